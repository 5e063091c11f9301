/*
 * Fills a page and answers queries on it. Each add call stores the element in the vector of its
 * kind and appends a kind-and-index entry to the shared order list, which the renderer walks to
 * paint kinds interleaved as they were added.
 */
#include "platform/report/PageModel.h"

#include <QStringList>

namespace nb::report {

void Page::addText(TextElement t)
{
    // The size before the push is the index the new element will get: the third text is recorded
    // as 2, so this must precede the push below.
    order_.push_back({PageElement::Kind::Text, int(texts_.size())});
    texts_.push_back(std::move(t));
}

void Page::addLine(LineElement l)
{
    order_.push_back({PageElement::Kind::Line, int(lines_.size())});
    lines_.push_back(std::move(l));
}

void Page::addShape(ShapeElement s)
{
    order_.push_back({PageElement::Kind::Shape, int(shapes_.size())});
    shapes_.push_back(std::move(s));
}

void Page::addImage(ImageElement i)
{
    order_.push_back({PageElement::Kind::Image, int(images_.size())});
    images_.push_back(std::move(i));
}

const TextElement* Page::findText(const QString& text) const
{
    // The pointer returned goes into the vector, so a later addText may leave it dangling.
    for (const auto& t : texts_)
        if (t.text == text)
            return &t;
    return nullptr;
}

QStringList Page::allTexts() const
{
    QStringList out;
    for (const auto& t : texts_)
        if (!t.text.isEmpty())
            out << t.text;
    return out;
}

QSizeF a4Size(Orientation o)
{
    // 210 x 297 mm at 96 units an inch gives 793.7 x 1122.5, rounded up.
    return o == Orientation::Portrait ? QSizeF(794, 1123) : QSizeF(1123, 794);
}

QString normaliseLineBreaks(const QString& text)
{
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            out += QLatin1Char('\n');
            // A pair of different break characters counts as one break.
            if (i + 1 < text.size()) {
                const QChar d = text.at(i + 1);
                // Requiring a different character keeps blank lines: CR LF CR LF gives two breaks,
                // and LF LF also stays two.
                if ((d == QLatin1Char('\n') || d == QLatin1Char('\r')) && d != c)
                    ++i;
            }
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace nb::report
