#pragma once
// The laid-out page: what one page of a report prints, in layout units (1/96 inch; an A4
// portrait page is 794 x 1123 units). The layout loop fills it, the renderer paints it on the
// screen, a printer or a PDF. It holds no reference to the panels that produced it, so stored
// preview pages stay valid however the report's panels change afterwards.
#include <QColor>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

namespace nb::report {

enum class Orientation { Portrait, Landscape };

// Frame-line style of one side of an item (none, single, double, half weight).
enum class LineStyle { None, Single, Double, Half };

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

// A font as the report names it; the family is mapped to an installed font at render time.
struct FontSpec {
    QString name = QStringLiteral("ＭＳ 明朝");
    double pointSize = 10.5;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec&) const = default;
};

struct TextElement {
    QRectF rect;
    QString text;          // line breaks already normalised to '\n'
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = false;
    bool vertical = false; // characters stacked top to bottom
    QColor color = Qt::black;
};

struct LineElement {
    QLineF line;
    LineStyle style = LineStyle::Single;
    double width = 1.0;    // pen width of a single line in layout units
    QColor color = Qt::black;
};

enum class ShapeKind { Rectangle, Ellipse, FilledSquare };

struct ShapeElement {
    QRectF rect;
    ShapeKind kind = ShapeKind::Rectangle;
    double penWidth = 1.0; // 0 = no outline
    QColor penColor = Qt::black;
    bool filled = false;
    QColor fillColor = Qt::black;
};

struct ImageElement {
    QRectF rect;
    QImage image;
};

// One element of a page, in paint order.
struct PageElement {
    enum class Kind { Text, Line, Shape, Image } kind;
    int index; // into the page's vector of that kind
};

class Page {
public:
    Page() = default;
    Page(QSizeF size, Orientation orientation) : size_(size), orientation_(orientation) {}

    QSizeF size() const { return size_; }
    Orientation orientation() const { return orientation_; }
    int number() const { return number_; }
    void setNumber(int n) { number_ = n; }

    void addText(TextElement t);
    void addLine(LineElement l);
    void addShape(ShapeElement s);
    void addImage(ImageElement i);

    const std::vector<TextElement>& texts() const { return texts_; }
    const std::vector<LineElement>& lines() const { return lines_; }
    const std::vector<ShapeElement>& shapes() const { return shapes_; }
    const std::vector<ImageElement>& images() const { return images_; }
    const std::vector<PageElement>& order() const { return order_; }

    // The first text element whose text equals `text`, or nullptr.
    const TextElement* findText(const QString& text) const;
    // Every non-empty text of the page in paint order (handy for checks and searches).
    QStringList allTexts() const;
    bool isEmpty() const { return order_.empty(); }

private:
    QSizeF size_{794, 1123};
    Orientation orientation_ = Orientation::Portrait;
    int number_ = 0;
    std::vector<TextElement> texts_;
    std::vector<LineElement> lines_;
    std::vector<ShapeElement> shapes_;
    std::vector<ImageElement> images_;
    std::vector<PageElement> order_;
};

// A4 in layout units.
QSizeF a4Size(Orientation o);

// Line breaks as the reports write them (LF CR, CR LF, LF or CR alone) become one '\n'.
QString normaliseLineBreaks(const QString& text);

} // namespace nb::report
