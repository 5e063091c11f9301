/*
 * Converts dates to and from text in one shared format, which a mutex guards so that threads may
 * read and change it.
 */
#include "platform/win/DateFormat.h"

#include <mutex>

namespace nb::win {

namespace {
std::mutex& formatMutex() {
    static std::mutex m;
    return m;
}
// Use the reference only while holding formatMutex(); callers outside get a copy.
QString& formatRef() {
    static QString format = QStringLiteral("yyyy/MM/dd");
    return format;
}
} // namespace

QString ShortDateFormat() {
    std::lock_guard lock(formatMutex());
    return formatRef();
}

void SetShortDateFormat(const QString& format) {
    std::lock_guard lock(formatMutex());
    formatRef() = format;
}

QString DateToStr(const QDate& date) {
    if (!date.isValid()) return {};
    return date.toString(ShortDateFormat());
}

std::optional<QDate> StrToDate(const QString& text) {
    // One copy serves both attempts, even if another thread changes the format meanwhile.
    const QString format = ShortDateFormat();
    QDate d = QDate::fromString(text.trimmed(), format);
    if (!d.isValid() && format.contains(QLatin1String("MM")) && format.contains(QLatin1String("dd"))) {
        // Month and day may be typed without their leading zeros.
        QString loose = format;
        // "yyyy/MM/dd" becomes "yyyy/M/d", so "2024/3/5" is read as 5 March 2024.
        loose.replace(QLatin1String("MM"), QLatin1String("M")).replace(QLatin1String("dd"), QLatin1String("d"));
        d = QDate::fromString(text.trimmed(), loose);
    }
    if (!d.isValid()) return std::nullopt;
    return d;
}

} // namespace nb::win
