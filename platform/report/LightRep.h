#pragma once
// The report engine: a page (`TLightRep`) holding layout panels stacked from the top of the
// page, grids whose cells print sub panels chosen per cell, and items (text with frame lines,
// shapes, pictures). Laying out one page runs every panel with its before-print and
// after-print events, in order, and yields a `Page`. The report moves its data in those events
// and in its per-page hooks; the engine never moves data itself.
//
// Nothing here needs widgets: a page can be laid out in any thread that owns the report, with
// or without a QGuiApplication (fonts are only needed when a page is painted).
#include "platform/report/PageModel.h"

#include <QPointF>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace nb::report {

// What a before-print event may tell the engine about the panel at hand.
enum class PrintStatus {
    Normal,   // print the panel
    LineOnly, // print only the frame lines of its items, no texts, no further events inside
    EndNow    // a sub panel in a grid: stop the grid here (this cell and the rest stay empty)
};
inline constexpr PrintStatus psNormal = PrintStatus::Normal;
inline constexpr PrintStatus psLineOnly = PrintStatus::LineOnly;
inline constexpr PrintStatus psEndNow = PrintStatus::EndNow;

inline constexpr LineStyle lsNone = LineStyle::None;
inline constexpr LineStyle lsSingle = LineStyle::Single;
inline constexpr LineStyle lsDouble = LineStyle::Double;
inline constexpr LineStyle lsHalf = LineStyle::Half;

// Refused engine operations (a print job while one runs, an invalid page range, ...).
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }
private:
    QString message_;
};

class TLightRep;
class TLRPanel;
class TLRGrid;
class TLRItem;

// Where a node is laid out: the page being filled.
struct LayoutContext {
    Page& page;
    TLightRep& report;
};

// Anything placed in a panel, positioned in the panel's own units.
class TLRNode {
public:
    virtual ~TLRNode() = default;
    QString Name;
    double Left = 0, Top = 0, Width = 0, Height = 0;
    bool Visible = true;

    QRectF boundsRect() const { return QRectF(Left, Top, Width, Height); }
    void setBounds(const QRectF& r) { Left = r.left(); Top = r.top(); Width = r.width(); Height = r.height(); }

    // Lays the node out at `origin` (its parent's top-left corner on the page).
    virtual void layout(LayoutContext& ctx, QPointF origin, bool lineOnly) = 0;
    // Looks up a text item by name in this node and below.
    virtual TLRItem* findItem(const QString& name) { return nullptr; }
    virtual void forEachItem(const std::function<void(TLRItem&)>& fn) {}
};

// A text item with frame lines on each side (the engine's `TLRItem` / `TLRItemExt`).
class TLRItem : public TLRNode {
public:
    QString Text;          // line breaks in any of the reports' forms; normalised when laid out
    FontSpec Font;
    HAlign Alignment = HAlign::Left;
    VAlign Layout = VAlign::Center;  // vertical placement of the text in the item
    bool WordWrap = false;
    bool Vertical = false;           // vertical writing: characters top to bottom
    bool DrawText = true;            // false: only the frame lines print
    QString Mask;                    // display mask for setValue()
    QColor FontColor = Qt::black;
    QColor FillColor = Qt::transparent;
    LineStyle LineLeft = LineStyle::None, LineTop = LineStyle::None,
              LineRight = LineStyle::None, LineBottom = LineStyle::None;
    double LineWidth = 1.0;
    double Padding = 2.0;            // inset of the text from the left and right edges

    void setLines(LineStyle all) { LineLeft = LineTop = LineRight = LineBottom = all; }
    // Text := the value formatted with `Mask` (an exact decimal: mantissa / 10^scale).
    void setValue(std::int64_t mantissa, int scale = 0);

    void layout(LayoutContext& ctx, QPointF origin, bool lineOnly) override;
    TLRItem* findItem(const QString& name) override { return name == Name ? this : nullptr; }
    void forEachItem(const std::function<void(TLRItem&)>& fn) override { fn(*this); }
};

// The extended item of the report pack: per-side frame lines and text drawing that can be
// switched off are part of every item here.
using TLRItemExt = TLRItem;

// Writes `text` one character per item from the first item of a row of cells (a number or
// code printed in boxes); items beyond the text get an empty text, characters beyond
// `lastIndex` are not written. A null item is skipped.
void SpreadTextToItems(const std::vector<TLRItem*>& items, int lastIndex, const QString& text);

enum class TLRShapeKind { Rectangle, Ellipse, FilledSquare, HorizontalLine, VerticalLine, DiagonalDown, DiagonalUp };

class TLRShape : public TLRNode {
public:
    TLRShapeKind Shape = TLRShapeKind::Rectangle;
    double PenWidth = 1.0;
    QColor PenColor = Qt::black;
    QColor BrushColor = Qt::black; // fill of filled squares
    LineStyle Style = LineStyle::Single; // for the line shapes

    void layout(LayoutContext& ctx, QPointF origin, bool lineOnly) override;
};

class TLRImage : public TLRNode {
public:
    QImage Picture;
    void layout(LayoutContext& ctx, QPointF origin, bool lineOnly) override;
};

// A panel: items, nested panels and grids, with its print events.
class TLRPanel : public TLRNode {
public:
    std::function<void(TLRPanel&, PrintStatus&)> OnBeforePrint;
    std::function<void(TLRPanel&)> OnAfterPrint;

    TLRItem* addItem(const QString& name, const QRectF& r, const QString& text = QString());
    TLRShape* addShape(const QString& name, const QRectF& r, TLRShapeKind kind);
    TLRImage* addImage(const QString& name, const QRectF& r, const QImage& img);
    TLRPanel* addPanel(const QString& name, const QRectF& r);
    TLRGrid* addGrid(const QString& name, const QRectF& r, int colCount, int rowCount);

    // Drawing for this print of the panel only, over its items (a before-print event calls
    // these, for example to strike cells through); positions in the panel's units.
    void drawLine(const QLineF& line, double width = 1.0, const QColor& color = Qt::black);
    void drawImage(const QRectF& r, const QImage& img);

    const std::vector<std::unique_ptr<TLRNode>>& children() const { return children_; }
    TLRItem* findItem(const QString& name) override;
    TLRItem* item(const QString& name); // findItem that throws ReportError when missing
    void forEachItem(const std::function<void(TLRItem&)>& fn) override;

    void layout(LayoutContext& ctx, QPointF origin, bool lineOnly) override;

    // The status the last before-print event set (for tests and for reports that ask).
    PrintStatus lastStatus() const { return lastStatus_; }

protected:
    template <class T> T* adopt(std::unique_ptr<T> n)
    {
        T* raw = n.get();
        children_.push_back(std::move(n));
        return raw;
    }

private:
    struct Overlay {
        bool isImage;
        QLineF line;
        double width;
        QColor color;
        QRectF rect;
        QImage image;
    };
    std::vector<std::unique_ptr<TLRNode>> children_;
    std::vector<Overlay> overlays_;
    PrintStatus lastStatus_ = PrintStatus::Normal;
};

// A band placed on the page. Unless `Top` is fixed (`AutoTop` false) bands stack from the top
// margin, each `SpaceBefore` units below the previous one; `AlignBottom` bands sit on the
// bottom margin. `Width` 0 means the page's width inside the margins.
class TLRLayoutPanel : public TLRPanel {
public:
    bool AutoTop = true;
    double SpaceBefore = 0;
    bool AlignBottom = false;
    // Set when Width was taken from the page, which then sets it again on every page (the
    // orientation may change between runs).
    bool WidthFromPage = false;
};

// A band that carries a grid (`Grid`, created by addGrid).
class TLRGridPanel : public TLRLayoutPanel {
public:
    TLRGrid* Grid = nullptr;
};

// A panel printed into grid cells; owned by the report, chosen per cell.
class TLRSubPanel : public TLRPanel {};

// A grid of cells with a fixed number of rows per page; cells print in rows from the top, each
// row from its left cell. For every cell `OnPrintPanel` chooses the sub panel to print (the
// default sub panel `SubPanel` when no handler is set or it returns none: then the cell stays
// empty if there is no default either). A sub panel's before-print status `EndNow` stops the
// grid. Columns are of equal width unless `ColWidths` gives them.
class TLRGrid : public TLRNode {
public:
    int ColCount = 1;
    int RowCount = 1;
    std::vector<double> ColWidths;
    TLRSubPanel* SubPanel = nullptr;
    std::function<TLRSubPanel*(TLRGrid&, int col, int row)> OnPrintPanel;
    std::function<void(TLRGrid&, PrintStatus&)> OnBeforePrint;
    std::function<void(TLRGrid&)> OnAfterPrint;

    int currentCol() const { return col_; }
    int currentRow() const { return row_; }
    QRectF cellRect(int col, int row) const; // in the grid's own units
    // Cells printed in the last layout (for tests).
    int cellsPrinted() const { return cellsPrinted_; }

    void layout(LayoutContext& ctx, QPointF origin, bool lineOnly) override;

private:
    int col_ = -1, row_ = -1;
    int cellsPrinted_ = 0;
};

// Receives the pages of a print job that fall within the range.
class PageOutput {
public:
    virtual ~PageOutput() = default;
    virtual void beginJob(const QString& title) {}
    virtual void printPage(const Page& page) = 0;
    virtual void newPage() {}
    virtual void endJob() {}
};

// The report page and its layout runs.
class TLightRep {
public:
    enum class State { Idle, Printing, Previewing, Paginating };

    TLightRep();
    ~TLightRep();
    TLightRep(const TLightRep&) = delete;
    TLightRep& operator=(const TLightRep&) = delete;

    Orientation orientation() const { return orientation_; }
    void setOrientation(Orientation o) { orientation_ = o; }
    QSizeF pageSize() const { return a4Size(orientation_); }
    double MarginLeft = 36, MarginTop = 36, MarginRight = 36, MarginBottom = 36;
    QString Title;
    int FirstPage = 0; // print range; 0 = no limit
    int LastPage = 0;

    TLRLayoutPanel* addLayoutPanel(const QString& name, double height);
    TLRGridPanel* addGridPanel(const QString& name, double height, const QRectF& gridRect, int colCount, int rowCount);
    TLRSubPanel* addSubPanel(const QString& name, double width, double height);
    const std::vector<std::unique_ptr<TLRLayoutPanel>>& panels() const { return panels_; }
    TLRItem* findItem(const QString& name);
    void forEachItem(const std::function<void(TLRItem&)>& fn);

    State state() const { return state_; }
    // Pages laid out in the current run (preview, print or pagination).
    int pagesLaidOut() const { return pagesLaidOut_; }
    // Pages counted by the last pagination.
    int pageCount() const { return pageCount_; }

    // A preview run: the page count starts again from 0.
    void beginPreview();
    void endPreview();

    // Lays out the next page of the current run (the page number is the run's count).
    Page layoutNextPage();

    // Print job. Refused while printing or paginating, and when LastPage lies before
    // FirstPage. Pages before FirstPage are laid out but not output.
    void beginPrintJob(PageOutput& out);
    void printNextPage();
    bool isPageInRange(int pageNo) const;
    // Starts a new printer page: only while printing and only when the page just laid out lies
    // in the range and is not the last of the range.
    void newPage();
    void endPrintJob();

    // One whole print job: from the current data, while `atEnd` is false, the before-page
    // hook, the next page, the after-page hook, and a new printer page when more follows.
    // The job is ended also when a step fails. Returns the pages laid out.
    int runPrintJob(PageOutput& out, const std::function<bool()>& atEnd,
                    const std::function<void()>& beforePage = {},
                    const std::function<void()>& afterPage = {});

    void beginPaginate();
    void paginateNextPage();
    void endPaginate();

private:
    Orientation orientation_ = Orientation::Portrait;
    std::vector<std::unique_ptr<TLRLayoutPanel>> panels_;
    std::vector<std::unique_ptr<TLRSubPanel>> subPanels_;
    State state_ = State::Idle;
    int pagesLaidOut_ = 0;
    int pageCount_ = 0;
    PageOutput* output_ = nullptr;
};

} // namespace nb::report
