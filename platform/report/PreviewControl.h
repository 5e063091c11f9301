#pragma once
// The preview store and its display (`TLRPreviewControl`): the images the preview has made,
// each holding one page at full size or a screenful of page thumbnails, the image shown, and
// for every page laid out the image that holds it. Pages are kept as laid-out pages, not as
// pixels, and painted when shown.
#include "platform/report/LightRep.h"
#include "platform/report/PageModel.h"

#include <QWidget>
#include <vector>

namespace nb::report {

class TLRPreviewControl : public QWidget {
    Q_OBJECT
public:
    explicit TLRPreviewControl(QWidget* parent = nullptr);

    // The engine whose pages this control lays out.
    void setReport(TLightRep* rep) { rep_ = rep; }
    TLightRep* report() const { return rep_; }

    // Empties the store and starts a preview run of the engine (its page count from 0).
    void reset();

    // Shows the next stored image, or lays out a new page and shows it.
    void nextPage();
    // Lays out one page into the store; shown at once or not.
    void layoutPage(bool show);
    // Lays out one thumbnail of the next page onto the open thumbnail screen, at (x, y) in
    // image units and `percent` of the page's size; shown at once or not.
    void layoutThumbnail(QPointF at, int percent, bool show);
    // Stores the open thumbnail screen; shown or not. An empty screen is not stored.
    void closeThumbnailScreen(bool show);
    bool thumbnailScreenOpen() const { return screenOpen_; }

    bool canStepNext() const { return current_ + 1 < imageCount(); }
    void stepNext();
    void priorImage();
    void firstImage();
    void lastImage();
    // Shows image n (1-based); false (and a beep) when there is no such image.
    bool showImage(int n);
    // Shows the image that holds page n (1-based); false (and a beep) when the page has not
    // been laid out.
    bool showPageImage(int n);

    int currentImageNumber() const { return current_ + 1; } // 0 when the store is empty
    int imageCount() const { return int(images_.size()); }
    int pagesLaidOut() const { return int(pageMarks_.size()); }
    bool isFirst() const { return current_ <= 0; }
    bool isLast() const { return images_.empty() || current_ >= imageCount() - 1; }
    // The pages (1-based, first and last) held by image n; {0, 0} when there is none.
    std::pair<int, int> pagesOfImage(int n) const;
    // The laid-out page n (1-based) as stored, or nullptr.
    const Page* storedPage(int n) const;

    // The size of one image: the report's page size.
    QSize imageSize() const;
    QSize sizeHint() const override { return imageSize(); }

    // Every element the current image shows, painted at scale 1 (tests grab this).
    QImage currentImage() const;

signals:
    void currentChanged();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    struct Placed {
        int page;      // index into pages_
        QPointF at;
        double scale;
    };
    struct Image {
        std::vector<Placed> placed;
    };
    void setCurrent(int index);
    void paintImage(QPainter& p, const Image& img) const;

    TLightRep* rep_ = nullptr;
    std::vector<Page> pages_;
    std::vector<Image> images_;
    std::vector<int> pageMarks_; // page index -> image index
    Image screen_;
    bool screenOpen_ = false;
    int current_ = -1;
};

} // namespace nb::report
