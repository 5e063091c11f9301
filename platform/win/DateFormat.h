#pragma once
// The process-wide short date format that date texts are written with (Qt format letters,
// "yyyy/MM/dd" by default as on a Japanese desktop), and a scope that sets it and puts the
// previous one back.

#include <QDate>
#include <QString>
#include <optional>

namespace nb::win {

QString ShortDateFormat();
void SetShortDateFormat(const QString& format);

// The date as text in the short date format.
QString DateToStr(const QDate& date);
// Reads a date written in the short date format; nothing when it does not match or the date
// does not exist.
std::optional<QDate> StrToDate(const QString& text);

class ShortDateFormatScope {
public:
    explicit ShortDateFormatScope(const QString& format) : previous_(ShortDateFormat()) {
        SetShortDateFormat(format);
    }
    ~ShortDateFormatScope() { SetShortDateFormat(previous_); }
    ShortDateFormatScope(const ShortDateFormatScope&) = delete;
    ShortDateFormatScope& operator=(const ShortDateFormatScope&) = delete;
private:
    QString previous_;
};

} // namespace nb::win
