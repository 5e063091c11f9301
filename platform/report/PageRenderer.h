#pragma once
// Paints laid-out pages with QPainter: on the screen preview, a printer, a PDF file or an
// image. One renderer for all of them, so what the preview shows is what prints.
#include "platform/report/LightRep.h"
#include "platform/report/PageModel.h"

#include <QImage>
#include <QPainter>
#include <QString>
#include <memory>
#include <vector>

namespace nb::win {
class SafeFileWriter;
}

class QIODevice;
class QPagedPaintDevice;
class QPdfWriter;

namespace nb::report {

// Fonts and text widths kept across the pages painted onto one device.
class TextCache;

// Paints `page` scaled into `target` (in the painter's current coordinates). The painter's
// device decides the resolution fonts are prepared for. The second form keeps what it
// measures in `cache` for the next pages.
void renderPage(QPainter& painter, const Page& page, const QRectF& target);
void renderPage(QPainter& painter, const Page& page, const QRectF& target, TextCache& cache);

// The page as an image, `scale` device pixels per layout unit, on white.
QImage renderPageImage(const Page& page, double scale = 1.0);

// Outputs the pages of a print job onto a paged device (a QPrinter or a QPdfWriter), each page
// filling the device's full page. The painter begins with the first page printed, so a job
// whose range holds no page leaves the device untouched.
class PaintDeviceOutput : public PageOutput {
public:
    explicit PaintDeviceOutput(QPagedPaintDevice& device);
    ~PaintDeviceOutput() override;
    void printPage(const Page& page) override;
    void newPage() override;
    void endJob() override;
    int pagesPrinted() const { return pagesPrinted_; }

private:
    QPagedPaintDevice& device_;
    QPainter painter_;
    std::unique_ptr<TextCache> texts_;
    bool pendingNewPage_ = false;
    int pagesPrinted_ = 0;
};

// Keeps the pages a print job outputs (tests, and whoever wants the pages themselves).
class RecordingOutput : public PageOutput {
public:
    void beginJob(const QString& title) override { title_ = title; ++jobs_; }
    void printPage(const Page& page) override { pages_.push_back(page); }
    void newPage() override { ++newPageCalls_; }
    void endJob() override { ++jobsEnded_; }
    const std::vector<Page>& pages() const { return pages_; }
    int newPageCalls() const { return newPageCalls_; }
    int jobs() const { return jobs_; }
    int jobsEnded() const { return jobsEnded_; }
    const QString& title() const { return title_; }

private:
    std::vector<Page> pages_;
    QString title_;
    int newPageCalls_ = 0, jobs_ = 0, jobsEnded_ = 0;
};

// Writes a print job to a PDF file: into a temporary file in the same folder, flushed to disk
// and renamed into place when the job ends. Every write and the close are checked: a failure
// (a full disk, say) leaves no file under the real name and an existing file as it was;
// ok() and errorString() tell what happened. printPage() throws ReportError once a write has
// failed, so a long job stops at the page where the disk ran full.
class PdfFileOutput : public PageOutput {
public:
    explicit PdfFileOutput(QString path, Orientation orientation = Orientation::Portrait);
    ~PdfFileOutput() override;
    void beginJob(const QString& title) override;
    void printPage(const Page& page) override;
    void newPage() override;
    void endJob() override;
    bool ok() const { return ok_; }
    const QString& errorString() const { return error_; }
    int pagesPrinted() const;

private:
    void fail(QString reason);

    QString path_;
    Orientation orientation_;
    std::unique_ptr<nb::win::SafeFileWriter> file_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<PaintDeviceOutput> out_;
    bool ok_ = false;
    QString error_;
};

// Writes the given pages to a PDF file (safely, as PdfFileOutput does). Never throws: false
// with the reason in *error when the file could not be written whole.
bool writePdf(const QString& path, const std::vector<Page>& pages, const QString& title,
              QString* error = nullptr);

} // namespace nb::report
