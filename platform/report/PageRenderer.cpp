#include "platform/report/PageRenderer.h"

#include "platform/report/Fonts.h"
#include "platform/win/FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QTextLayout>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QTextOption>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace nb::report {
namespace {

// The cells of a vertical text: columns from right to left, characters top to bottom, each
// cell one line high and wide. `cell(character, rectangle)` is called for every character.
template <typename Cell>
void forEachVerticalCell(const QFontMetricsF& fm, const TextElement& t, const QStringList& columns, Cell cell)
{
    const double colWidth = fm.height();
    const double charHeight = fm.height();
    const double blockW = colWidth * columns.size();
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
        for (qsizetype i = 0; i < col.size(); ++i)
            cell(col.at(i), QRectF(x, top + charHeight * double(i), colWidth, charHeight));
    }
}

void drawVerticalText(QPainter& p, const TextElement& t)
{
    // Each character centred in its cell.
    const QFontMetricsF fm(p.font());
    forEachVerticalCell(fm, t, t.text.split(QLatin1Char('\n')), [&](QChar c, const QRectF& cell) {
        p.drawText(cell, Qt::AlignCenter, QString(c));
    });
}

} // namespace

// What the texts of a page need again and again, kept across the pages of one job: the font
// of each FontSpec (made for the device's resolution) and the texts laid out in it. Report pages
// repeat most of their texts (captions, digits in boxes), so a text is shaped once a job and
// drawn from its layout after that.
class TextCache {
public:
    // A text laid out as the painter lays out a text drawn into a rectangle: its lines at
    // their positions, each with its advance, and the block's width and height.
    struct Block {
        std::shared_ptr<QTextLayout> layout;
        std::vector<double> advances; // per line
        // The glyphs of one font of a line, at the layout's own positions.
        struct Glyphs {
            int font = 0; // in rawFont()
            QList<quint32> indexes;
            QList<QPointF> positions;
        };
        std::vector<std::vector<Glyphs>> glyphs; // per line
        double width = 0, height = 0;
    };
    struct Font {
        FontSpec spec;
        double dpi = 0;
        QFont font;
        QHash<QString, Block> blocks; // by text, and the wrapping width where it wraps
    };

    Font& fontFor(const FontSpec& spec, double dpi)
    {
        if (last_ && last_->spec == spec && last_->dpi == dpi)
            return *last_;
        for (const auto& f : fonts_)
            if (f->spec == spec && f->dpi == dpi)
                return *(last_ = f.get());
        auto f = std::make_unique<Font>();
        f->spec = spec;
        f->dpi = dpi;
        f->font = makeFont(spec, dpi);
        fonts_.push_back(std::move(f));
        return *(last_ = fonts_.back().get());
    }

    // `text` laid out in the painter's font (that of `f`) for `rect`: broken at its line
    // breaks, and anywhere at the rectangle's width where `wrap`; lines after the one that
    // reaches the rectangle's bottom are left out, as the painter leaves them out.
    const Block& blockOf(QPainter& p, Font& f, const QString& text, const QRectF& rect, bool wrap)
    {
        // A single line does not depend on the rectangle; more lines depend on its height
        // (where they stop) and, wrapped, on its width.
        QString key = text;
        if (wrap || text.contains(QLatin1Char('\n'))) {
            key += QChar(1) + QString::number(rect.height(), 'g', 17);
            if (wrap)
                key += QChar(2) + QString::number(rect.width(), 'g', 17);
        }
        auto it = f.blocks.constFind(key);
        if (it != f.blocks.constEnd())
            return *it;
        if (f.blocks.size() > 20000)
            f.blocks.clear();
        Block b;
        QString laidOut = text;
        laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
        b.layout = std::make_shared<QTextLayout>(laidOut, p.font(), p.device());
        QTextOption option;
        option.setWrapMode(wrap ? QTextOption::WrapAnywhere : QTextOption::ManualWrap);
        b.layout->setTextOption(option);
        b.layout->setCacheEnabled(true);
        const double leading = QFontMetricsF(p.font(), p.device()).leading();
        const double lineWidth = wrap ? std::max(0.0, rect.width()) : 1e9;
        double height = -leading;
        b.layout->beginLayout();
        for (;;) {
            QTextLine line = b.layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(lineWidth);
            height += leading;
            height = std::ceil(height); // lines start on whole units
            line.setPosition(QPointF(0, height));
            height += line.ascent() + line.descent(); // not height(), which rounds up
            b.width = std::max({b.width, line.naturalTextWidth(), line.horizontalAdvance()});
            b.advances.push_back(line.horizontalAdvance());
            if (height >= rect.height())
                break;
        }
        b.layout->endLayout();
        b.height = std::max(0.0, height);
        for (int i = 0; i < b.layout->lineCount(); ++i) {
            std::vector<Block::Glyphs> line;
            for (const QGlyphRun& run : b.layout->lineAt(i).glyphRuns())
                line.push_back({rawFontId(run.rawFont()), run.glyphIndexes(), run.positions()});
            b.glyphs.push_back(std::move(line));
        }
        return *f.blocks.insert(key, std::move(b));
    }

    // The fonts glyphs are drawn in, numbered as the blocks name them.
    const QRawFont& rawFont(int id) const { return rawFonts_[std::size_t(id)]; }
    int rawFontCount() const { return int(rawFonts_.size()); }

private:
    int rawFontId(const QRawFont& font)
    {
        for (std::size_t i = 0; i < rawFonts_.size(); ++i)
            if (rawFonts_[i] == font)
                return int(i);
        rawFonts_.push_back(font);
        return int(rawFonts_.size() - 1);
    }

    std::vector<std::unique_ptr<Font>> fonts_;
    std::vector<QRawFont> rawFonts_;
    Font* last_ = nullptr;
};

namespace {

// The texts of a page that fit their rectangles go out in batches too: the glyphs of one
// font and colour between two shapes or images are drawn by one call, at the places their
// texts put them, so a PDF page holds one text object a font rather than one a text. Texts are
// opaque ink like the rules, so the order among texts and rules does not show; a shape or an
// image ends the batch. Underlined texts are drawn one by one (their decoration is laid out
// with the text).
class GlyphBatches {
public:
    explicit GlyphBatches(const TextCache& cache) : cache_(cache) {}

    void add(const TextCache::Block::Glyphs& run, const QPointF& at, const QColor& color)
    {
        Batch& b = batchFor(run.font, color);
        b.glyphs.append(run.indexes);
        for (const QPointF& q : run.positions)
            b.positions.push_back(q + at);
    }

    void flush(QPainter& p)
    {
        for (Batch& b : batches_) {
            if (b.glyphs.isEmpty())
                continue;
            QGlyphRun run;
            run.setRawFont(cache_.rawFont(b.font));
            run.setGlyphIndexes(b.glyphs);
            run.setPositions(b.positions);
            p.setPen(b.color);
            p.drawGlyphRun(QPointF(0, 0), run);
            b.glyphs.clear();
            b.positions.clear();
        }
    }

private:
    struct Batch {
        int font;
        QColor color;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    Batch& batchFor(int font, const QColor& color)
    {
        if (last_ < batches_.size() && batches_[last_].font == font && batches_[last_].color == color)
            return batches_[last_];
        for (std::size_t i = 0; i < batches_.size(); ++i)
            if (batches_[i].font == font && batches_[i].color == color)
                return batches_[last_ = i];
        batches_.push_back(Batch{font, color, {}, {}});
        return batches_[last_ = batches_.size() - 1];
    }
    const TextCache& cache_;
    std::vector<Batch> batches_;
    std::size_t last_ = 0;
};

// A vertical text whose columns fit its rectangle, its characters placed as
// drawVerticalText places them, into the glyph batches. False (nothing drawn) where the
// columns reach past the rectangle: the text is then drawn clipped.
bool drawVerticalGlyphs(QPainter& p, const TextElement& t, TextCache& cache, TextCache::Font& f, GlyphBatches& glyphs)
{
    const QFontMetricsF fm(p.font());
    const QStringList columns = t.text.split(QLatin1Char('\n'));
    qsizetype longest = 0;
    for (const QString& c : columns)
        longest = std::max(longest, c.size());
    if (fm.height() * double(columns.size()) > t.rect.width() || fm.height() * double(longest) > t.rect.height())
        return false;
    forEachVerticalCell(fm, t, columns, [&](QChar c, const QRectF& cell) {
        const TextCache::Block& b = cache.blockOf(p, f, QString(c), cell, false);
        if (b.glyphs.empty())
            return;
        const QPointF at(cell.x() + (cell.width() - b.advances.front()) / 2, cell.y() + (cell.height() - b.height) / 2);
        for (const TextCache::Block::Glyphs& run : b.glyphs.front())
            glyphs.add(run, at, t.color);
    });
    return true;
}

// Draws one text. The painter's font and pen are left set to the text's, so a run of texts
// in one font sets it once. A text is clipped to its rectangle (2 units of slack either
// side) only where it could reach past it: a text whose lines fit is drawn as it stands,
// without the clip path and saved state that would otherwise go into a PDF page for every
// text. The lines are placed as a text drawn into its rectangle is placed: the block set
// against the rectangle by the vertical alignment, each line by the horizontal one.
void drawText(QPainter& p, const TextElement& t, double dpi, TextCache& cache, const TextCache::Font*& current,
              GlyphBatches& glyphs)
{
    if (t.text.isEmpty())
        return;
    TextCache::Font& f = cache.fontFor(t.font, dpi);
    if (current != &f) {
        p.setFont(f.font);
        current = &f;
    }
    p.setPen(t.color);
    if (t.vertical) {
        if (!t.font.underline && drawVerticalGlyphs(p, t, cache, f, glyphs))
            return;
        p.save();
        p.setClipRect(t.rect.adjusted(-2, 0, 2, 0), Qt::IntersectClip);
        drawVerticalText(p, t);
        p.restore();
        return;
    }
    const QRectF& r = t.rect;
    const TextCache::Block& b = cache.blockOf(p, f, t.text, r, t.wordWrap);
    const bool fits = b.height <= r.height() && b.width <= r.width();
    const bool batched = fits && !t.font.underline;
    if (!fits) {
        p.save();
        p.setClipRect(r.adjusted(-2, 0, 2, 0), Qt::IntersectClip);
    }
    const double y = t.vAlign == VAlign::Bottom ? r.height() - b.height
        : t.vAlign == VAlign::Center            ? (r.height() - b.height) / 2 : 0.0;
    for (std::size_t i = 0; i < b.advances.size(); ++i) {
        const double advance = b.advances[i];
        const double x = t.hAlign == HAlign::Right ? r.width() - advance
            : t.hAlign == HAlign::Center           ? (r.width() - advance) / 2 : 0.0;
        const QPointF at(r.x() + x, r.y() + y);
        if (batched) {
            for (const TextCache::Block::Glyphs& run : b.glyphs[i])
                glyphs.add(run, at, t.color);
        } else {
            b.layout->lineAt(int(i)).draw(&p, at);
        }
    }
    if (!fits)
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
            joinRuns(b.lines);
            p.drawLines(b.lines.data(), int(b.lines.size()));
            b.lines.clear();
        }
    }

    // The rules of one pen with flat ends: a horizontal or vertical rule that continues or
    // overlaps another on the same axis is one rule with it. The cells of a grid each draw
    // their own sides, so a grid's row of cells becomes one line and a shared side one line,
    // not two. The ink is the same; the page holds a fraction of the path elements.
    static void joinRuns(std::vector<QLineF>& lines)
    {
        struct Run {
            bool vertical;
            double axis, from, to;
        };
        std::vector<Run> runs;
        std::vector<QLineF> other;
        runs.reserve(lines.size());
        for (const QLineF& l : lines) {
            if (l.y1() == l.y2() && l.x1() != l.x2())
                runs.push_back({false, l.y1(), std::min(l.x1(), l.x2()), std::max(l.x1(), l.x2())});
            else if (l.x1() == l.x2() && l.y1() != l.y2())
                runs.push_back({true, l.x1(), std::min(l.y1(), l.y2()), std::max(l.y1(), l.y2())});
            else
                other.push_back(l);
        }
        std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
            if (a.vertical != b.vertical)
                return a.vertical < b.vertical;
            if (a.axis != b.axis)
                return a.axis < b.axis;
            return a.from < b.from;
        });
        lines.clear();
        auto put = [&](const Run& r) {
            lines.push_back(r.vertical ? QLineF(r.axis, r.from, r.axis, r.to) : QLineF(r.from, r.axis, r.to, r.axis));
        };
        // Ends closer than this meet (layout units; a thousandth of a printed point).
        constexpr double kMeet = 1e-3;
        for (std::size_t i = 0; i < runs.size();) {
            Run r = runs[i++];
            while (i < runs.size() && runs[i].vertical == r.vertical && runs[i].axis == r.axis &&
                   runs[i].from <= r.to + kMeet) {
                r.to = std::max(r.to, runs[i].to);
                ++i;
            }
            put(r);
        }
        lines.insert(lines.end(), other.begin(), other.end());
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

void renderPage(QPainter& painter, const Page& page, const QRectF& target, TextCache& cache)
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
    const TextCache::Font* font = nullptr;
    LineBatches rules;
    GlyphBatches glyphs(cache);
    for (const PageElement& e : page.order()) {
        switch (e.kind) {
        case PageElement::Kind::Text:
            drawText(painter, page.texts()[e.index], dpi, cache, font, glyphs);
            break;
        case PageElement::Kind::Line:
            rules.add(page.lines()[e.index]);
            break;
        case PageElement::Kind::Shape:
            rules.flush(painter);
            glyphs.flush(painter);
            drawShape(painter, page.shapes()[e.index]);
            break;
        case PageElement::Kind::Image: {
            rules.flush(painter);
            glyphs.flush(painter);
            const ImageElement& im = page.images()[e.index];
            painter.drawImage(im.rect, im.image);
            break;
        }
        }
    }
    rules.flush(painter);
    glyphs.flush(painter);
    painter.restore();
}

void renderPage(QPainter& painter, const Page& page, const QRectF& target)
{
    TextCache cache;
    renderPage(painter, page, target, cache);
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

PaintDeviceOutput::PaintDeviceOutput(QPagedPaintDevice& device)
    : device_(device), texts_(std::make_unique<TextCache>()) {}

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
    renderPage(painter_, page, QRectF(full), *texts_);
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
