/*
 * Holds the shell's shared tables and globals, and the helpers that turn typed or stored text into
 * dates, numbers and fields and back again. Typed dates pass through ParseDateText, which yields a
 * YYYYMMDD integer, and FormatEraDate turns that integer into era text; NormalizeDateEntry chains
 * the two. Number reading rests on trimControl and strictInt, so the combo lookup and the list
 * comparison accept the same integers. The helpers keep no state between calls; only DataFiles,
 * DataIndex and ServiceYMonth can change.
 */
#include "UnitShare.h"

#include "platform/text/Cp932.h"
#include "platform/text/WidthKana.h"
#include "platform/win/FileOps.h"
#include "platform/win/IniFile.h"

#include <QRegularExpression>
#include <limits>

// The bands follow each other without a gap and cover the whole day: 12 + 4 + 20 + 8 + 4 = 48
// half-hour units. A changed boundary needs both neighbouring bands and their Units changed
// together; 08:00 to 17:59 is 10 hours, hence 20.
const std::array<TClassTime, 5> ClassTimes = {{
    {QStringLiteral("00:00"), QStringLiteral("05:59"), 12},
    {QStringLiteral("06:00"), QStringLiteral("07:59"), 4},
    {QStringLiteral("08:00"), QStringLiteral("17:59"), 20},
    {QStringLiteral("18:00"), QStringLiteral("21:59"), 8},
    {QStringLiteral("22:00"), QStringLiteral("23:59"), 4},
}};

// With Sunday at index 0, QDate::dayOfWeek() % 7 gives the index, since Qt counts Monday as 1 and
// Sunday as 7.
const std::array<TWeekName, 7> WeekNames = {{
    {QStringLiteral("日"), clRed},
    {QStringLiteral("月"), clBlack},
    {QStringLiteral("火"), clBlack},
    {QStringLiteral("水"), clBlack},
    {QStringLiteral("木"), clBlack},
    {QStringLiteral("金"), clBlack},
    {QStringLiteral("土"), clBlue},
}};

// A plain array with valid indexes 0 to 10; unlike OneBasedArray it does not check the index.
TDataFiles DataFiles[11];
int DataIndex = 0;
int ServiceYMonth = 0;

// ---------------------------------------------------------------------------------------------
// Dates

int DateToYmd(const QDate& date) { return date.year() * 10000 + date.month() * 100 + date.day(); }

// Splits the digits by division, so 20240230 becomes 2024, 2, 30 and QDate rejects it. Zero and
// negative values give nothing, which lets a field holding 0 pass through without an exception.
std::optional<QDate> TryYmdToDate(int ymd) {
    if (ymd <= 0) return std::nullopt;
    const QDate d(ymd / 10000, (ymd % 10000) / 100, ymd % 100);
    if (!d.isValid()) return std::nullopt;
    return d;
}

// Use this only where the value must be a date: 0 throws here just as an impossible date does.
QDate YmdToDate(int ymd) {
    if (auto d = TryYmdToDate(ymd)) return *d;
    throw EConvertError(QStringLiteral("%1 は正しい日付ではありません。").arg(ymd));
}

// 135 gives 2 and 15. The clamp comes first because / and % on a negative count would give
// negative parts.
void SplitMinutes(int count, int& quotient, int& remainder) {
    if (count < 0) count = 0;
    quotient = count / 60;
    remainder = count % 60;
}

// Goes to the first of the month before stepping, so month lengths and leap years are left to
// QDate: 2024-02-15 becomes 02-01, then 03-01, then 02-29.
QDate EndOfMonthDate(const QDate& date) {
    return QDate(date.year(), date.month(), 1).addMonths(1).addDays(-1);
}

// DateToEra returns the table row and the date packed with the era year in front: 60401 splits
// into 6, 4 and 1 and shows as "R06/04/01". The zero padding keeps the month and day at two digits
// each.
QString FormatEraDate(int ymd) {
    if (ymd <= 18999999) return {};
    const TEraDate era = DateToEra(ymd);
    const int y = era.EraDate / 10000, m = (era.EraDate / 100) % 100, d = era.EraDate % 100;
    return QStringLiteral("%1%2/%3/%4")
        .arg(EraTable[era.Row].EraLetterText())
        .arg(y, 2, 10, QChar('0'))
        .arg(m, 2, 10, QChar('0'))
        .arg(d, 2, 10, QChar('0'));
}

// Needs a full YYYYMMDD value although the day is not shown: a YYYYMM value such as 202404 lies
// below the limit and gives an empty text.
QString FormatEraYm(int ymd) {
    if (ymd <= 18999999) return {};
    const TEraDate era = DateToEra(ymd);
    return QStringLiteral("%1%2/%3")
        .arg(EraTable[era.Row].EraLetterText())
        .arg(era.EraDate / 10000)
        .arg((era.EraDate / 100) % 100);
}

namespace {

// Writes the message only when the caller passed a place for it. A successful parse leaves that
// text untouched, so callers must test the returned value and not the message.
bool fail(QString* error, const QString& message) {
    if (error) *error = message;
    return false;
}

// Serves both era patterns, as it matches either the letter or the full name. The scan stops at
// the table size or at a row with an empty letter, whichever comes first.
int eraRowOf(const QString& letterOrName) {
    for (int i = 0; i < EraTableSize && EraTable[i].EraLetter[0] != '\0'; ++i)
        if (letterOrName == EraTable[i].EraLetterText() || letterOrName == EraTable[i].EraNameText()) return i;
    return -1;
}

} // namespace

namespace {
constexpr int kFirstShownDate = 19000101;
constexpr int kLastShownDate = 21171231;  // 令和99年12月31日
} // namespace

// Works in stages: normalise the characters, match one of five patterns, turn an era year into a
// Gregorian one, then check that the date exists, is in the shown range and lies in the named era.
// Each failure fills the message and returns nothing at once.
std::optional<int> ParseDateText(const QString& text, QString* error) {
    // Full-width digits, letters and marks typed with the input method read as their ASCII
    // twins.
    const QString t = nb::text::toUpperCase(nb::text::toHalfWidth(text)).trimmed();
    if (t.isEmpty()) {
        fail(error, QStringLiteral("日付が入力されていません。"));
        return std::nullopt;
    }
    static const QRegularExpression gregorian(QStringLiteral("^(\\d{4})\\s*[/.\\-]\\s*(\\d{1,2})\\s*[/.\\-]\\s*(\\d{1,2})$"));
    static const QRegularExpression gregorianKanji(QStringLiteral("^(\\d{4})年(\\d{1,2})月(\\d{1,2})日?$"));
    // Needs exactly eight digits, so a six-digit entry such as 240401 is refused and not guessed
    // at.
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression era(QStringLiteral("^([A-Z])\\s*(\\d{1,2}|元)\\s*[/.\\-]\\s*(\\d{1,2})\\s*[/.\\-]\\s*(\\d{1,2})$"));
    static const QRegularExpression eraKanji(QStringLiteral("^(明治|大正|昭和|平成|令和)\\s*(\\d{1,2}|元)年(\\d{1,2})月(\\d{1,2})日?$"));

    // row stays -1 for the Gregorian patterns, which is what skips the era check at the end.
    int year = 0, month = 0, day = 0, row = -1, eraYear = 0;
    QRegularExpressionMatch m;
    if ((m = gregorian.match(t)).hasMatch() || (m = gregorianKanji.match(t)).hasMatch()
        || (m = compact.match(t)).hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    } else if ((m = era.match(t)).hasMatch() || (m = eraKanji.match(t)).hasMatch()) {
        row = eraRowOf(m.captured(1));
        if (row < 0) {
            fail(error, QStringLiteral("元号 %1 はありません。").arg(m.captured(1)));
            return std::nullopt;
        }
        // 元 stands for the first year of an era and counts as 1; a typed 0 is refused just below.
        eraYear = m.captured(2) == QStringLiteral("元") ? 1 : m.captured(2).toInt();
        if (eraYear < 1) {
            fail(error, QStringLiteral("年が正しくありません: %1").arg(text));
            return std::nullopt;
        }
        // Era year 1 is the calendar year in which the era starts, hence the - 1: Reiwa starts in
        // 2019, so R6 gives 2019 + 6 - 1 = 2024.
        year = EraTable[row].StartDate / 10000 + eraYear - 1;
        month = m.captured(3).toInt();
        day = m.captured(4).toInt();
    } else {
        fail(error, QStringLiteral("日付として読めません: %1").arg(text));
        return std::nullopt;
    }
    if (year < 1000 || year > 9999 || !QDate(year, month, day).isValid()) {
        fail(error, QStringLiteral("存在しない日付です: %1").arg(text));
        return std::nullopt;
    }
    const int ymd = year * 10000 + month * 100 + day;
    // What is accepted must show again and read back: FormatEraDate shows nothing before
    // 1900 and, from 2118 on, an era year of three digits that no field reads.
    if (ymd < kFirstShownDate || ymd > kLastShownDate) {
        fail(error, QStringLiteral("日付は1900/01/01から2117/12/31までの範囲で入力してください: %1").arg(text));
        return std::nullopt;
    }
    // The year arithmetic alone would accept dates outside the era. With Reiwa starting on
    // 20190501, R1/4/30 is too early and H31/5/1 too late. An era ends the day before the next
    // row's start; a start of 0, or no next row, means it has no end.
    if (row >= 0) {
        const bool beforeStart = ymd < EraTable[row].StartDate;
        const int next = row + 1 < EraTableSize ? EraTable[row + 1].StartDate : 0;
        const bool afterEnd = next > 0 && ymd >= next;
        if (beforeStart || afterEnd) {
            fail(error, QStringLiteral("%1 は%2の期間にない日付です。").arg(text, EraTable[row].EraNameText()));
            return std::nullopt;
        }
    }
    return ymd;
}

// Passes no error text, so an unreadable entry and an empty one both come back as "". Example:
// "h18/10/1" parses to 20061001 and returns as "H18/10/01".
QString NormalizeDateEntry(const QString& text) {
    QString t = text;
    t.replace('.', '/');
    t = t.toUpper();
    if (t.trimmed().isEmpty()) return {};
    const auto ymd = ParseDateText(t);
    return ymd ? FormatEraDate(*ymd) : QString();
}

// ---------------------------------------------------------------------------------------------
// Text and list helpers

namespace {

// Trims characters up to the blank (blanks and control characters) from both ends.
template <typename S>
S trimControl(const S& s) {
    int b = 0, e = static_cast<int>(s.size());
    // The cast through unsigned char matters: where char is signed, the bytes of double-byte
    // characters would be negative and the comparison would depend on the conversion.
    auto low = [](auto c) { return static_cast<unsigned>(static_cast<unsigned char>(c)) <= 0x20; };
    if constexpr (std::is_same_v<S, QString>) {
        while (b < e && s[b].unicode() <= 0x20) ++b;
        while (e > b && s[e - 1].unicode() <= 0x20) --e;
    } else {
        while (b < e && low(s[b])) ++b;
        while (e > b && low(s[e - 1])) --e;
    }
    return s.mid(b, e - b);
}

// Strict integer reading: optional sign and decimal digits only, in 32-bit range.
std::optional<int> strictInt(const QString& s) {
    if (s.isEmpty()) return std::nullopt;
    int i = 0;
    bool negative = false;
    if (s[0] == '-' || s[0] == '+') {
        negative = s[0] == '-';
        i = 1;
    }
    // A sign with no digit after it is no number.
    if (i >= s.size()) return std::nullopt;
    qint64 v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i].unicode() - '0');
        // Checked after each digit so that a long text cannot overflow the 64-bit sum. One more
        // than the maximum is let through because -2147483648 needs it; the final range test
        // refuses the same digits without a minus.
        if (v > qint64(std::numeric_limits<int>::max()) + 1) return std::nullopt;
    }
    if (negative) v = -v;
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

} // namespace

QString ReadIniString(const QString& section, const QString& key, const QString& def) {
    return nb::win::TIniFile(nb::win::programFilePath(QStringLiteral("nobelsa.ini"))).ReadString(section, key, def);
}

QString CodeOfItem(const QString& item) {
    const int tab = item.indexOf('\t');
    return tab < 0 ? QString() : item.left(tab);
}

// Codes compare as numbers, so an item coded "03" matches 3. An item without a TAB has an empty
// code, which strictInt refuses, so it is skipped.
int ComboIndexByCode(const QStringList& items, int code, int defaultIndex) {
    for (int i = 0; i < items.size(); ++i) {
        const auto c = strictInt(trimControl(CodeOfItem(items[i])));
        if (c && *c == code) return i;
    }
    return defaultIndex;
}

// Collects one field at a time and throws it away at each separator until the wanted number is
// reached. An empty separator makes the whole text field 0.
QString GetCsvField(const QString& separator, int index, const QString& text) {
    if (index < 0) return {};
    const QChar sep = separator.isEmpty() ? QChar() : separator[0];
    QString field;
    int number = 0;
    for (QChar c : text) {
        if (!separator.isEmpty() && c == sep) {
            if (number == index) break;
            field.clear();
            ++number;
        } else {
            field += c;
        }
    }
    if (number != index) return {};
    // Trimming comes before the quotes are removed, so blanks inside the quotes survive: "12 " in
    // quotes yields 12 with its trailing blank.
    field = trimControl(field);
    field.remove('"');
    return field;
}

QByteArray GetCsvField(char separator, int index, const QByteArray& cp932) {
    if (index < 0) return {};
    QByteArray field;
    int number = 0;
    for (int i = 0; i < cp932.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(cp932[i]);
        // Copies a double-byte character as a pair, because its second byte can equal a separator
        // such as | (0x7C). A lead byte at the very end has no partner and is handled as a single
        // byte.
        if (nb::text::isCp932LeadByte(b) && i + 1 < cp932.size()) {
            field += cp932[i];
            field += cp932[++i];
            continue;
        }
        if (cp932[i] == separator) {
            if (number == index) break;
            field.clear();
            ++number;
        } else {
            field += cp932[i];
        }
    }
    if (number != index) return {};
    // Working by bytes cannot cut a character here: the second byte of a CP932 pair is 0x40 or
    // higher, above both the trimmed range and the double quote.
    field = trimControl(field);
    field.replace('"', QByteArray());
    return field;
}

int TextPos(const QString& text, const QString& sub) {
    if (sub.isEmpty()) return 0;
    const int nul = text.indexOf(QChar(0));
    const QString searched = nul < 0 ? text : text.left(nul);
    return searched.indexOf(sub) + 1;
}

void ReplaceAll(QString& text, const QString& oldText, const QString& newText) {
    if (oldText.isEmpty()) return;
    // Searching again from the start would find oldText inside each inserted newText and never
    // finish, so this case takes a single pass.
    if (newText.contains(oldText)) {
        text.replace(oldText, newText);
        return;
    }
    // Restarting from the beginning catches matches formed by a removal: deleting "ab" from "aabb"
    // leaves "ab", which then goes too. TextPos is 1-based, hence pos - 1.
    for (int pos = TextPos(text, oldText); pos > 0; pos = TextPos(text, oldText))
        text = text.left(pos - 1) + newText + text.mid(pos - 1 + oldText.size());
}

QString ZeroPad(int number, int width) {
    QString s = QString::number(number);
    while (s.size() < width) s.prepend('0');
    return s;
}

// Zero gives a single blank whatever the width, so a caller that needs a fixed width must pad that
// case itself.
QString PadNumLeft(int number, int width) {
    if (number == 0) return QStringLiteral(" ");
    QString s = QString::number(number);
    while (s.size() < width) s.prepend(' ');
    return s;
}

// Double-byte characters count as two: "日本" is 4 bytes, so width 6 adds two blanks.
QString PadStrLeft(const QString& text, int width) {
    const int len = nb::text::cp932Length(text);
    if (len >= width) return text;
    return QString(width - len, ' ') + text;
}

// Dropping other characters lets "1,234円" read as 1234, but it also drops a decimal point: "1.50"
// becomes 150. A minus sign anywhere but in front, as in "12-3", makes the result 0.
int StrToIntDigits(const QString& text) {
    QString kept;
    for (QChar c : text)
        if ((c >= '0' && c <= '9') || c == '-') kept += c;
    return strictInt(kept).value_or(0);
}

TCurrency StrToCurrDigits(const QString& text) {
    QString kept;
    for (QChar c : text)
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') kept += c;
    if (kept.isEmpty()) return {};
    return TCurrency::fromString(kept).value_or(TCurrency());
}

// The list has exactly itemCount entries; characters beyond that are left out.
QStringList SpreadTextToItems(const QString& text, int itemCount) {
    QStringList out;
    for (int i = 0; i < itemCount; ++i) out << (i < text.size() ? QString(text[i]) : QString());
    return out;
}

QString IntToStrOrEmpty(int number) { return number == 0 ? QString() : QString::number(number); }

// Both items are read before comparing, so a bad one throws even when a equals b. Blanks around a
// number are ignored, while the message quotes the item as it stands.
int CompareAsInteger(const QStringList& list, int a, int b) {
    auto valueAt = [&](int i) {
        if (i < 0 || i >= list.size())
            throw EConvertError(QStringLiteral("リストの位置 %1 は範囲外です。").arg(i));
        const QString t = trimControl(list[i]);
        const auto v = strictInt(t);
        if (!v) throw EConvertError(QStringLiteral("'%1' は正しい整数ではありません。").arg(list[i]));
        return *v;
    };
    const int va = valueAt(a), vb = valueAt(b);
    // Compares instead of subtracting, since the difference of two large values of opposite sign
    // can overflow an int.
    return va == vb ? 0 : (va > vb ? 1 : -1);
}

// A caller that reuses a record must set the later fields, such as FutanJigyousyo or Tatemono,
// itself; otherwise the previous recipient's values remain.
void ClearRiyousyaInfo(TRiyousyaInfo& info) {
    info.RiyousyaId = 0;
    info.HistoryNo = 0;
    info.JyukyusyaNo.clear();
    info.RiyousyaName.clear();
    info.HouKubun = 0;
    info.JidouName.clear();
    info.SichosonId = 0;
    info.HukusiJimusyoCode = 0;
    info.SichosonName.clear();
    info.HonninGendoYen = 0;
    info.GimusyaGendoYen = 0;
}

// Some fields between the cleared ones stay as they were, such as TiikiWariai, TokuteiKasan and
// JigyoServiceId, as does everything from SyoguKaizen on. Refill them when the record is used for
// another contract.
void ClearKeiyakuInfo(TKeiyakuInfo& info) {
    info.RiyousyaHistoryNo = 0;
    info.JigyosyaId = 0;
    info.JigyosyaNo1.clear();
    info.JigyosyaNo2.clear();
    info.JigyosyaName.clear();
    info.TiikiKubunId = 0;
    info.SupplyStart = 0;
    info.SupplyEnd = 0;
    info.StartDate = 0;
    info.ExtraValue1 = 0;
    info.EndDate = 0;
    info.ExtraValue2 = 0;
    info.JigyoServiceNaiyouId = 0;
    info.SupplyTotal = 0;
    info.KeiyakuAmount.fill(0);
    info.SupplyAmount.fill(0);
    info.ExtraValue3 = 0;
    info.ExtraValue4 = 0;
}
