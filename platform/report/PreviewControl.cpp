/*
 * Lays out a report page by page for the screen and paints the image being viewed. Every page
 * taken from the engine is appended to pages_, and images point to it by index, so pages, images
 * and marks are emptied together in reset(). Thumbnails gather on screen_ until
 * closeThumbnailScreen() moves it into images_. Moving between stored images goes through
 * setCurrent(), which schedules the repaint and signals the change.
 */
#include "platform/report/PreviewControl.h"

#include "platform/report/PageRenderer.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>

namespace nb::report {

TLRPreviewControl::TLRPreviewControl(QWidget* parent) : QWidget(parent)
{
    // Qt does not erase the background for an opaque widget, so paintEvent() has to fill the
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(imageSize());
}

QSize TLRPreviewControl::imageSize() const
{
    const QSizeF s = rep_ ? rep_->pageSize() : a4Size(Orientation::Portrait);
    return QSize(int(s.width()), int(s.height()));
}

void TLRPreviewControl::reset()
{
    pages_.clear();
    images_.clear();
    pageMarks_.clear();
    screen_ = Image();
    screenOpen_ = false;
    current_ = -1;
    if (rep_) {
        rep_->endPreview();
        rep_->beginPreview();
    }
    setFixedSize(imageSize());
    update();
    emit currentChanged();
}

// Does no range check: callers pass an index that exists in images_.
void TLRPreviewControl::setCurrent(int index)
{
    current_ = index;
    update();
    emit currentChanged();
}

void TLRPreviewControl::nextPage()
{
    if (canStepNext())
        stepNext();
    else
        layoutPage(true);
}

void TLRPreviewControl::layoutPage(bool show)
{
    if (!rep_)
        return;
    pages_.push_back(rep_->layoutNextPage());
    images_.push_back(Image{{Placed{int(pages_.size()) - 1, QPointF(0, 0), 1.0}}});
    pageMarks_.push_back(int(images_.size()) - 1);
    if (show)
        setCurrent(int(images_.size()) - 1);
}

void TLRPreviewControl::layoutThumbnail(QPointF at, int percent, bool show)
{
    if (!rep_)
        return;
    if (!screenOpen_) {
        screen_ = Image();
        screenOpen_ = true;
    }
    pages_.push_back(rep_->layoutNextPage());
    screen_.placed.push_back(Placed{int(pages_.size()) - 1, at, percent / 100.0});
    // With 4 images stored the mark is 4, the slot push_back gives the screen when it closes. This
    // holds only if no other image is stored in between, so close the screen before calling
    // layoutPage().
    pageMarks_.push_back(int(images_.size())); // the index the screen will have
    if (show)
        update();
}

void TLRPreviewControl::closeThumbnailScreen(bool show)
{
    if (!screenOpen_)
        return;
    screenOpen_ = false;
    if (screen_.placed.empty())
        return;
    images_.push_back(std::move(screen_));
    screen_ = Image();
    if (show)
        setCurrent(int(images_.size()) - 1);
}

void TLRPreviewControl::stepNext()
{
    if (canStepNext())
        setCurrent(current_ + 1);
}

void TLRPreviewControl::priorImage()
{
    if (current_ > 0)
        setCurrent(current_ - 1);
}

void TLRPreviewControl::firstImage()
{
    if (!images_.empty())
        setCurrent(0);
}

void TLRPreviewControl::lastImage()
{
    if (!images_.empty())
        setCurrent(imageCount() - 1);
}

bool TLRPreviewControl::showImage(int n)
{
    if (n < 1 || n > imageCount()) {
        QApplication::beep();
        return false;
    }
    setCurrent(n - 1);
    return true;
}

bool TLRPreviewControl::showPageImage(int n)
{
    // A page on the still open thumbnail screen has a mark equal to imageCount(), so it is refused
    // until that screen is stored.
    if (n < 1 || n > pagesLaidOut() || pageMarks_[size_t(n - 1)] >= imageCount()) {
        QApplication::beep();
        return false;
    }
    setCurrent(pageMarks_[size_t(n - 1)]);
    return true;
}

// Scans the marks; 0 in first means no page found yet. Marks {0, 1, 1, 1} give {2, 4} for image 2.
std::pair<int, int> TLRPreviewControl::pagesOfImage(int n) const
{
    int first = 0, last = 0;
    for (int i = 0; i < pagesLaidOut(); ++i)
        if (pageMarks_[size_t(i)] == n - 1) {
            if (first == 0)
                first = i + 1;
            last = i + 1;
        }
    return {first, last};
}

// The pointer leads into pages_, so it is good only until the next page is laid out or the store
// is reset.
const Page* TLRPreviewControl::storedPage(int n) const
{
    if (n < 1 || n > int(pages_.size()))
        return nullptr;
    return &pages_[size_t(n - 1)];
}

void TLRPreviewControl::paintImage(QPainter& p, const Image& img) const
{
    for (const Placed& pl : img.placed) {
        const Page& page = pages_[size_t(pl.page)];
        const QRectF target(pl.at, page.size() * pl.scale);
        p.fillRect(target, Qt::white);
        renderPage(p, page, target);
        if (pl.scale < 1.0) {
            // Width 0 is a cosmetic pen: the frame stays one pixel wide under any painter scaling.
            p.setPen(QPen(Qt::gray, 0));
            p.drawRect(target);
        }
    }
}

QImage TLRPreviewControl::currentImage() const
{
    QImage out(imageSize(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    if (current_ >= 0 && current_ < imageCount())
        paintImage(p, images_[size_t(current_)]);
    else if (screenOpen_)
        paintImage(p, screen_);
    // The painter must let go of the image before it is returned.
    p.end();
    return out;
}

void TLRPreviewControl::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.fillRect(e->rect(), Qt::white);
    // An open thumbnail screen takes precedence over the stored image that is current.
    if (screenOpen_)
        paintImage(p, screen_); // thumbnails shown as they are laid out
    else if (current_ >= 0 && current_ < imageCount())
        paintImage(p, images_[size_t(current_)]);
}

} // namespace nb::report
