/*
 * Turns typed dates and months into the integers yyyymmdd and yyyymm and back. The line edits
 * store no number: ymd() and ym() parse the current text on each call, through the widget's own
 * function if set, otherwise through a fallback. When an editable field loses focus, readable text
 * is rewritten in the formatter's form, so a parser and its formatter must agree on the values.
 * Unreadable text stays in the field, and the getters return nullopt for it just as for a blank
 * one.
 */
#include "EraDateEdit.h"

#include <QDate>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpression>

namespace nb::widgets {

namespace {
// By default \d in QRegularExpression matches ASCII digits only, so full-width input such as
// ２０２４／４／１ has to be folded before matching.
QString halfWidth(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E) out += QChar(u - 0xFEE0);
        else if (u == 0x3000) out += QLatin1Char(' ');
        else out += c;
    }
    return out;
}
} // namespace

std::optional<int> parseGregorianDate(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{4})[/.\\-](\\d{1,2})[/.\\-](\\d{1,2})\\s*$"));
    static const QRegularExpression compact(QStringLiteral("^\\s*(\\d{4})(\\d{2})(\\d{2})\\s*$"));
    const QString t = halfWidth(text);
    auto m = re.match(t);
    if (!m.hasMatch()) m = compact.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const int y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
    // isValid knows month lengths and leap years, so 2023/2/29 is refused. The 1900 floor matches
    // formatGregorianDate, which returns an empty text for earlier years.
    if (!QDate::isValid(y, mo, d) || y < 1900) return std::nullopt;
    return y * 10000 + mo * 100 + d;
}

QString formatGregorianDate(int ymd)
{
    if (ymd <= 18999999) return {};
    // 20240401 splits into 2024, 202404 % 100 = 4 and 1, giving 2024/04/01.
    return QStringLiteral("%1/%2/%3").arg(ymd / 10000, 4, 10, QLatin1Char('0'))
        .arg(ymd / 100 % 100, 2, 10, QLatin1Char('0')).arg(ymd % 100, 2, 10, QLatin1Char('0'));
}

std::optional<int> parseYearMonth(const QString& text)
{
    static const QRegularExpression sep(QStringLiteral("^\\s*(\\d{4})\\s*[/.\\-]\\s*(\\d{1,2})\\s*$"));
    static const QRegularExpression kanji(QStringLiteral("^\\s*(\\d{4})\\s*年\\s*(\\d{1,2})\\s*月\\s*$"));
    static const QRegularExpression compact(QStringLiteral("^\\s*(\\d{4})(\\d{2})\\s*$"));
    const QString t = halfWidth(text);
    for (const QRegularExpression* re : {&sep, &kanji, &compact}) {
        const auto m = re->match(t);
        if (!m.hasMatch()) continue;
        const int y = m.captured(1).toInt(), mo = m.captured(2).toInt();
        // A form that matches but holds a bad month ends the search: 2024/13 gives nullopt.
        if (y < 1900 || mo < 1 || mo > 12) return std::nullopt;
        return y * 100 + mo;
    }
    return std::nullopt;
}

QString formatYearMonthSlash(int ym)
{
    if (ym <= 0) return {};
    return QStringLiteral("%1/%2").arg(ym / 100, 4, 10, QLatin1Char('0')).arg(ym % 100, 2, 10, QLatin1Char('0'));
}

QString formatYearMonthKanji(int ym)
{
    if (ym <= 0) return {};
    // Pads with blanks, so 202404 gives "2024年 4月"; the \s* after 年 in parseYearMonth lets that be
    // read back.
    return QStringLiteral("%1年%2月").arg(ym / 100, 4).arg(ym % 100, 2);
}

} // namespace nb::widgets

using namespace nb::widgets;

namespace {
// Looked up at each read by fields without a parser of their own, so replacing it also affects
// fields that already exist.
DateParser& defaultParser()
{
    static DateParser p = parseGregorianDate;
    return p;
}
DateFormatter& defaultFormatter()
{
    static DateFormatter f = formatGregorianDate;
    return f;
}
// Parsers receive this form, also trimmed by read(): r6.4.1 arrives as R6/4/1.
QString cleaned(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('.'), QLatin1Char('/'));
    return t.toUpper();
}
} // namespace

TEraDateEdit::TEraDateEdit(QWidget* parent) : QLineEdit(parent) {}

void TEraDateEdit::setDefaultFunctions(DateParser parse, DateFormatter format)
{
    defaultParser() = parse ? std::move(parse) : DateParser(parseGregorianDate);
    defaultFormatter() = format ? std::move(format) : DateFormatter(formatGregorianDate);
}

void TEraDateEdit::setFunctions(DateParser parse, DateFormatter format)
{
    parse_ = std::move(parse);
    format_ = std::move(format);
}

std::optional<int> TEraDateEdit::read(const QString& text) const
{
    const QString t = cleaned(text).trimmed();
    if (t.isEmpty()) return std::nullopt;
    return parse_ ? parse_(t) : defaultParser()(t);
}

std::optional<int> TEraDateEdit::ymd() const
{
    return read(text());
}

void TEraDateEdit::setYmd(int ymd)
{
    if (ymd <= 18999999) {
        clear();
        return;
    }
    setText(format_ ? format_(ymd) : defaultFormatter()(ymd));
}

void TEraDateEdit::normalize()
{
    const QString t = cleaned(text());
    if (t.trimmed().isEmpty()) {
        if (!text().isEmpty()) setText(QString());
        return;
    }
    if (const auto v = read(t)) {
        // A parser result of 18999999 or less empties the field here.
        setYmd(*v);
    } else if (t != text()) {
        setText(t);
    }
}

void TEraDateEdit::focusOutEvent(QFocusEvent* e)
{
    // Comes first because QLineEdit's handler can emit editingFinished, whose listeners then see
    // the rewritten text.
    if (!isReadOnly()) normalize();
    QLineEdit::focusOutEvent(e);
}

TEraMonthEdit::TEraMonthEdit(QWidget* parent) : QLineEdit(parent) {}

void TEraMonthEdit::setFunctions(MonthParser parse, MonthFormatter format)
{
    parse_ = std::move(parse);
    format_ = std::move(format);
}

// The text is compared with cleaned, trimmed input, so it matches only without dots, lower-case
// letters or outer blanks. The value must be above 0, or setYm clears the field before comparing
// it.
void TEraMonthEdit::setOpenEnd(const QString& text, int value)
{
    openText_ = text;
    openValue_ = value;
}

std::optional<int> TEraMonthEdit::read(const QString& text) const
{
    const QString t = cleaned(text).trimmed();
    if (t.isEmpty()) return std::nullopt;
    if (!openText_.isEmpty() && t == openText_) return openValue_;
    return parse_ ? parse_(t) : parseYearMonth(t);
}

std::optional<int> TEraMonthEdit::ym() const
{
    return read(text());
}

bool TEraMonthEdit::isOpenEnd() const
{
    return !openText_.isEmpty() && cleaned(text()).trimmed() == openText_;
}

void TEraMonthEdit::setYm(int ym)
{
    if (ym <= 0) {
        clear();
        return;
    }
    if (!openText_.isEmpty() && ym == openValue_) {
        setText(openText_);
        return;
    }
    setText(format_ ? format_(ym) : formatYearMonthSlash(ym));
}

void TEraMonthEdit::normalize()
{
    const QString t = cleaned(text());
    if (const auto v = read(t)) setYm(*v);
    else if (t != text()) setText(t);
}

void TEraMonthEdit::focusOutEvent(QFocusEvent* e)
{
    if (!isReadOnly()) normalize();
    QLineEdit::focusOutEvent(e);
}

void TEraMonthEdit::keyPressEvent(QKeyEvent* e)
{
    // Backspace, Enter and Tab carry control characters as their text, so they are let through by
    // key code. Ctrl combinations pass too, which means pasted text is not filtered here.
    if (digitKeysOnly_ && !e->text().isEmpty() && e->key() != Qt::Key_Backspace && e->key() != Qt::Key_Return
        && e->key() != Qt::Key_Enter && e->key() != Qt::Key_Tab && !(e->modifiers() & Qt::ControlModifier)) {
        const QChar c = e->text().at(0);
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('/') && c != QLatin1Char('.')) {
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}
