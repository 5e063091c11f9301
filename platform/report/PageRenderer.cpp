#include "platform/report/PageRenderer.h"

#include "platform/report/Fonts.h"
#include "platform/win/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QTextOption>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace nb::report {
namespace {

int alignFlags(HAlign h, VAlign v)
{
    int f = 0;
    switch (h) {
    case HAlign::Left: f |= Qt::AlignLeft; break;
    case HAlign::Center: f |= Qt::AlignHCenter; break;
    case HAlign::Right: f |= Qt::AlignRight; break;
    }
    switch (v) {
    case VAlign::Top: f |= Qt::AlignTop; break;
    case VAlign::Center: f |= Qt::AlignVCenter; break;
    case VAlign::Bottom: f |= Qt::AlignBottom; break;
    }
    return f;
}

void drawVerticalText(QPainter& p, const TextElement& t)
{
    // Columns from right to left, characters top to bottom, each centred in its column.
    const QFontMetricsF fm(p.font());
    const QStringList columns = t.text.split(QLatin1Char('\n'));
    const double colWidth = fm.height();
    const double charHeight = fm.height();
    qsizetype longest = 0;
    for (const QString& c : columns)
        longest = std::max(longest, c.size());
    const double blockW = colWidth * columns.size();
    const double blockH = charHeight * double(longest);
    double right;
    switch (t.hAlign) {
    case HAlign::Left: right = t.rect.left() + blockW; break;
    case HAlign::Right: right = t.rect.right(); break;
    default: right = t.rect.center().x() + blockW / 2; break;
    }
    for (qsizetype ci = 0; ci < columns.size(); ++ci) {
        const QString& col = columns.at(ci);
        const double x = right - colWidth * double(ci + 1);
        const double colH = charHeight * double(col.size());
        double top;
        switch (t.vAlign) {
        case VAlign::Top: top = t.rect.top(); break;
        case VAlign::Bottom: top = t.rect.bottom() - colH; break;
        default: top = t.rect.center().y() - colH / 2; break;
        }
        (void)blockH;
        for (qsizetype i = 0; i < col.size(); ++i) {
            const QRectF cell(x, top + charHeight * double(i), colWidth, charHeight);
            p.drawText(cell, Qt::AlignCenter, QString(col.at(i)));
        }
    }
}

void drawText(QPainter& p, const TextElement& t, double dpi)
{
    p.save();
    p.setFont(makeFont(t.font, dpi));
    p.setPen(t.color);
    p.setClipRect(t.rect.adjusted(-2, 0, 2, 0), Qt::IntersectClip);
    if (t.vertical) {
        drawVerticalText(p, t);
    } else {
        int flags = alignFlags(t.hAlign, t.vAlign);
        if (t.wordWrap)
            flags |= Qt::TextWrapAnywhere;
        p.drawText(t.rect, flags, t.text);
    }
    p.restore();
}

// The rules of a page go out in batches: every line of one pen (style, width, colour) between
// two shapes or images is stroked by one call, so a ruled grid is one path on a PDF page, not
// one element per line. Lines are opaque ink of their pen, so the order among them does not
// show; a shape or an image (which may cover them) ends the batch.
class LineBatches {
public:
    void add(const LineElement& l)
    {
        if (l.style == LineStyle::None)
            return;
        Batch& b = batchFor(l);
        if (l.style == LineStyle::Double) {
            // Two thin lines 1.5 units either side of the rule's axis.
            const QLineF n = l.line.normalVector().unitVector();
            const QPointF off = (n.p2() - n.p1()) * 1.5;
            b.lines.push_back(l.line.translated(off));
            b.lines.push_back(l.line.translated(-off));
        } else {
            b.lines.push_back(l.line);
        }
    }

    void flush(QPainter& p)
    {
        for (Batch& b : batches_) {
            if (b.lines.empty())
                continue;
            QPen pen(b.color);
            pen.setCapStyle(Qt::FlatCap);
            pen.setWidthF(b.style == LineStyle::Half ? b.width * 0.5 : b.style == LineStyle::Double ? b.width * 0.6 : b.width);
            p.setPen(pen);
            p.drawLines(b.lines.data(), int(b.lines.size()));
            b.lines.clear();
        }
    }

private:
    struct Batch {
        LineStyle style;
        double width;
        QColor color;
        std::vector<QLineF> lines;
    };
    Batch& batchFor(const LineElement& l)
    {
        for (Batch& b : batches_)
            if (b.style == l.style && b.width == l.width && b.color == l.color)
                return b;
        batches_.push_back(Batch{l.style, l.width, l.color, {}});
        return batches_.back();
    }
    std::vector<Batch> batches_;
};

void drawShape(QPainter& p, const ShapeElement& s)
{
    if (s.penWidth > 0) {
        QPen pen(s.penColor);
        pen.setWidthF(s.penWidth);
        p.setPen(pen);
    } else {
        p.setPen(Qt::NoPen);
    }
    p.setBrush(s.filled ? QBrush(s.fillColor) : QBrush(Qt::NoBrush));
    if (s.kind == ShapeKind::Ellipse)
        p.drawEllipse(s.rect);
    else
        p.drawRect(s.rect);
    p.setBrush(Qt::NoBrush);
}

} // namespace

void renderPage(QPainter& painter, const Page& page, const QRectF& target)
{
    painter.save();
    const double sx = target.width() / page.size().width();
    const double sy = target.height() / page.size().height();
    painter.translate(target.topLeft());
    painter.scale(sx, sy);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    LineBatches rules;
    for (const PageElement& e : page.order()) {
        switch (e.kind) {
        case PageElement::Kind::Text:
            drawText(painter, page.texts()[e.index], dpi);
            break;
        case PageElement::Kind::Line:
            rules.add(page.lines()[e.index]);
            break;
        case PageElement::Kind::Shape:
            rules.flush(painter);
            drawShape(painter, page.shapes()[e.index]);
            break;
        case PageElement::Kind::Image: {
            rules.flush(painter);
            const ImageElement& im = page.images()[e.index];
            painter.drawImage(im.rect, im.image);
            break;
        }
        }
    }
    rules.flush(painter);
    painter.restore();
}

QImage renderPageImage(const Page& page, double scale)
{
    QImage img(QSize(int(page.size().width() * scale + 0.5), int(page.size().height() * scale + 0.5)),
               QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    renderPage(p, page, QRectF(QPointF(0, 0), QSizeF(img.size())));
    p.end();
    return img;
}

// ---- paged devices ------------------------------------------------------------------------

PaintDeviceOutput::PaintDeviceOutput(QPagedPaintDevice& device) : device_(device) {}

PaintDeviceOutput::~PaintDeviceOutput()
{
    if (painter_.isActive())
        painter_.end();
}

void PaintDeviceOutput::printPage(const Page& page)
{
    const QPageLayout::Orientation o = page.orientation() == Orientation::Landscape
        ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (!painter_.isActive()) {
        device_.setPageOrientation(o);
        if (!painter_.begin(&device_))
            throw ReportError(QStringLiteral("印刷を開始できません。"));
    } else if (pendingNewPage_) {
        device_.setPageOrientation(o);
        if (!device_.newPage())
            throw ReportError(QStringLiteral("次のページを開始できません。"));
    } else if (pagesPrinted_ > 0) {
        // A page printed without a new page started before it goes onto a fresh sheet, not
        // over the one before.
        device_.newPage();
    }
    pendingNewPage_ = false;
    const QRect full = painter_.viewport();
    renderPage(painter_, page, QRectF(full));
    ++pagesPrinted_;
}

void PaintDeviceOutput::newPage()
{
    pendingNewPage_ = true;
}

void PaintDeviceOutput::endJob()
{
    if (painter_.isActive())
        painter_.end();
    pendingNewPage_ = false;
}

// ---- PDF files ------------------------------------------------------------------------------

PdfFileOutput::PdfFileOutput(QString path, Orientation orientation)
    : path_(std::move(path)), orientation_(orientation) {}

PdfFileOutput::~PdfFileOutput()
{
    out_.reset();
    writer_.reset();
    file_.reset(); // an uncommitted file removes its temporary file
}

void PdfFileOutput::fail(QString reason)
{
    // `reason` is a copy: it may have come from the file dropped here.
    out_.reset();
    writer_.reset();
    file_.reset();
    ok_ = false;
    error_ = reason.isEmpty() ? QStringLiteral("PDF ファイルを書き込めません: %1").arg(path_)
                              : QStringLiteral("PDF ファイルを書き込めません: %1（%2）").arg(path_, reason);
}

void PdfFileOutput::beginJob(const QString& title)
{
    ok_ = false;
    error_.clear();
    auto file = std::make_unique<nb::win::SafeFileWriter>(path_);
    if (!file->begin()) {
        fail(file->failure());
        return;
    }
    file_ = std::move(file);
    writer_ = std::make_unique<QPdfWriter>(file_.get());
    writer_->setTitle(title);
    writer_->setCreator(QStringLiteral("Nobelsa2012"));
    writer_->setResolution(600);
    writer_->setPageSize(QPageSize(QPageSize::A4));
    writer_->setPageMargins(QMarginsF(0, 0, 0, 0));
    writer_->setPageOrientation(orientation_ == Orientation::Landscape ? QPageLayout::Landscape
                                                                       : QPageLayout::Portrait);
    out_ = std::make_unique<PaintDeviceOutput>(*writer_);
}

void PdfFileOutput::printPage(const Page& page)
{
    if (!out_)
        throw ReportError(error_.isEmpty() ? QStringLiteral("印刷ジョブが開始されていません。") : error_);
    try {
        out_->printPage(page);
    } catch (const ReportError&) {
        const QString reason = file_ && file_->failed() ? file_->failure() : QString();
        fail(reason);
        if (reason.isEmpty())
            error_ = QStringLiteral("PDF ファイルを作成できません: %1").arg(path_);
        throw ReportError(error_);
    }
    if (file_->failed()) {
        fail(file_->failure());
        throw ReportError(error_);
    }
}

void PdfFileOutput::newPage()
{
    if (out_)
        out_->newPage();
}

int PdfFileOutput::pagesPrinted() const
{
    return out_ ? out_->pagesPrinted() : 0;
}

void PdfFileOutput::endJob()
{
    if (!out_)
        return;
    const int printed = out_->pagesPrinted();
    out_->endJob(); // the writer puts the fonts, the page tree and the trailer out here
    out_.reset();
    writer_.reset();
    if (printed == 0) {
        fail(QString());
        error_ = QStringLiteral("印刷するページがありません。");
        return;
    }
    // The file is flushed to disk and renamed over an existing one in one step.
    if (!file_->commit()) {
        fail(file_->failure());
        return;
    }
    file_.reset();
    ok_ = true;
}

bool writePdf(const QString& path, const std::vector<Page>& pages, const QString& title, QString* error)
{
    PdfFileOutput out(path, pages.empty() ? Orientation::Portrait : pages.front().orientation());
    try {
        out.beginJob(title);
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i > 0)
                out.newPage();
            out.printPage(pages[i]);
        }
        out.endJob();
    } catch (const ReportError&) {
        // the output has recorded why and removed its temporary file
    }
    if (!out.ok() && error)
        *error = out.errorString().isEmpty() ? QStringLiteral("PDF ファイルを書き込めません: %1").arg(path)
                                             : out.errorString();
    return out.ok();
}

} // namespace nb::report
