#pragma once
// Date and month entry fields.
//
// `TEraDateEdit` holds a day date. The user types Gregorian or era text; leaving the field
// turns "." into "/", upper-cases the text and, when it reads as a date, shows it again in
// the form's display format (era text such as "R06/04/01"). A text that does not read stays
// as typed, so the form's check can refuse it with its own message; nothing typed is lost.
// The value is a YYYYMMDD integer.
//
// `TEraMonthEdit` holds a month: "2012/4", "2012/04", "2012.4", "2012年 4月" and "201204"
// read as 201204; leaving the field shows a readable month in the display format (by
// default "2012/04"). An open end can be given a text of its own ("9999/99" for 999999).
//
// The reading and showing are functions handed in, so this layer needs no date tables: the
// main program sets the defaults once at start-up (its ParseDateText / FormatEraDate), a
// form may give a field its own. Without any, the date field reads "yyyy/m/d" and shows
// "yyyy/MM/dd".

#include <QLineEdit>

#include <functional>
#include <optional>

namespace nb::widgets {
using DateParser = std::function<std::optional<int>(const QString& text)>;   // -> YYYYMMDD
using DateFormatter = std::function<QString(int ymd)>;
using MonthParser = std::function<std::optional<int>(const QString& text)>;  // -> YYYYMM
using MonthFormatter = std::function<QString(int ym)>;

// The built-in readers and writers (Gregorian only).
std::optional<int> parseGregorianDate(const QString& text);
QString formatGregorianDate(int ymd);                 // "2024/04/01"
std::optional<int> parseYearMonth(const QString& text);
QString formatYearMonthSlash(int ym);                 // "2012/04"
QString formatYearMonthKanji(int ym);                 // "2012年 4月"
} // namespace nb::widgets

class TEraDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEraDateEdit(QWidget* parent = nullptr);

    static void setDefaultFunctions(nb::widgets::DateParser parse, nb::widgets::DateFormatter format);
    void setFunctions(nb::widgets::DateParser parse, nb::widgets::DateFormatter format);

    // The caption the form's messages name the field by ("採用年月日").
    void setCaption(const QString& caption) { caption_ = caption; }
    const QString& caption() const { return caption_; }

    bool isBlank() const { return text().trimmed().isEmpty(); }
    // The date the text reads as; nullopt when blank or unreadable.
    std::optional<int> ymd() const;
    // Blank, or a readable date.
    bool isValidOrBlank() const { return isBlank() || ymd().has_value(); }
    // Shows a date; 0 or less (and anything up to 18999999) empties the field.
    void setYmd(int ymd);
    // What leaving the field does (see above); also run by the form before it reads.
    void normalize();

    // The same reading for a text (the field's functions).
    std::optional<int> read(const QString& text) const;

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    nb::widgets::DateParser parse_;
    nb::widgets::DateFormatter format_;
    QString caption_;
};

class TEraMonthEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEraMonthEdit(QWidget* parent = nullptr);

    void setFunctions(nb::widgets::MonthParser parse, nb::widgets::MonthFormatter format);
    // An open end: `text` reads as `value` and `value` shows as `text`.
    void setOpenEnd(const QString& text, int value);
    // Lets only digits, "/", "." and editing keys through (the forms' month fields).
    void setDigitKeysOnly(bool on) { digitKeysOnly_ = on; }

    void setCaption(const QString& caption) { caption_ = caption; }
    const QString& caption() const { return caption_; }

    bool isBlank() const { return text().trimmed().isEmpty(); }
    std::optional<int> ym() const;
    bool isOpenEnd() const;
    void setYm(int ym);                  // 0 or less empties the field
    void normalize();
    std::optional<int> read(const QString& text) const;

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    nb::widgets::MonthParser parse_;
    nb::widgets::MonthFormatter format_;
    QString openText_;
    int openValue_ = 0;
    bool digitKeysOnly_ = false;
    QString caption_;
};
