#pragma once
// What every form of the main program shares: the records handed between forms, the shell's
// globals, the date conversions and era texts, and the text and list helpers.
//
// Texts are Unicode here; where a rule counts bytes (widths, PadStrLeft) it counts CP932
// bytes, and positions (TextPos) count characters. A combo item reads "code", TAB, "name".

#include "FeeRate.h"
#include "UnitRound.h"
#include "my_year.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>

// The conversion error: a text that is no number, a YYYYMMDD value that is no date.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& userMessage() const { return message_; }
private:
    QString message_;
};

// A fixed array indexed 1..N as the records declare it; an index out of range throws
// std::out_of_range instead of touching another field.
template <typename T, int N>
struct OneBasedArray {
    std::array<T, N> items{};
    T& operator[](int i) { return items.at(static_cast<std::size_t>(i - 1)); }
    const T& operator[](int i) const { return items.at(static_cast<std::size_t>(i - 1)); }
    static constexpr int low() { return 1; }
    static constexpr int high() { return N; }
    void fill(const T& v) { items.fill(v); }
    friend bool operator==(const OneBasedArray&, const OneBasedArray&) = default;
};

// Colours of the tables, as the platform's colour values (0x00BBGGRR).
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;
// 0xRRGGBB of a colour value (for QColor::fromRgb).
constexpr std::uint32_t ColorToRgb(TColor c) {
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// ---------------------------------------------------------------------------------------------
// Records

// One entry of the data list.
struct TDataFiles {
    QString Name;          // display name (ini key "Name" + index)
    QString DatabaseName;  // a file path in the entry's data folder; only its folder is used
};

// One time band of the day.
struct TClassTime {
    QString StartTime;  // "hh:mm"
    QString EndTime;    // "hh:mm", the band's last minute
    int Units = 0;      // 30-minute units in the band
};
extern const std::array<TClassTime, 5> ClassTimes;

struct TWeekName {
    QString Name;
    TColor Color = clBlack;
};
// Sunday first.
extern const std::array<TWeekName, 7> WeekNames;

// One service-code candidate.
struct TService {
    int ServiceId = 0;     // the service or kind id (1 to 3 for the outing-support kinds)
    int ServiceCode = 0;
    QString ServiceName;
    int ServicePoint = 0;  // units
    int BandValue = 0;     // the visit-entry dialogs' own, from the time band found
    int BandIndex = 0;
};

// One column of a list grid.
struct TGridType {
    QString Title;
    int Width = 0;             // pixels; -1 hides the column
    std::uint8_t Flag1 = 0;
    std::uint8_t Alignment = 0;  // 0 left, 1 right, 2 centre
    std::uint8_t Flag2 = 0;
    QString Text1;
    QString Text2;
};

// A print request of the care-worker print dialog.
struct THelperPrint {
    std::uint8_t PrintKind = 0;  // which document; 3 = the yearly wage ledger
    QString Caption;
};

// One service-day line of a record sheet.
struct TServiceTeikyobi {
    int Value1 = 0;
    QString Text1;
    QString Text2;
    int Value2 = 0;
};

// A home-care service content or addition.
struct TKyotakuInfo {
    int Code = 0;
    QString Name;
};

// One recipient as the service record list hands it to a record form.
struct TRiyousyaInfo {
    int RiyousyaId = 0;
    int HistoryNo = 0;
    QString JyukyusyaNo;
    QString RiyousyaName;
    int HouKubun = 0;
    QString JidouName;           // "----------" when empty
    int SichosonId = 0;
    int HukusiJimusyoCode = 0;
    QString SichosonName;
    int HonninGendoYen = 0;
    int GimusyaGendoYen = 0;
    int SyougaiTeidoKubun = 0;
    int FutanJigyousyo = 0;
    QString FutanJigyosyaNo;
    QString FutanJigyosyaName;
    QString GaisyutuJyukyusyaNo;
    int GaisyutuGendoYen = 0;
    int SyafukuKeigen = 0;
    int KaisouId = 0;
    int FutanJosei = 0;
    int FutanJoseiGaku = 0;
    int Tatemono = 0;
};

// One contract slot with its office.
struct TKeiyakuInfo {
    int RiyousyaHistoryNo = 0;
    int JigyosyaId = 0;
    QString JigyosyaNo1;
    QString JigyosyaNo2;
    QString JigyosyaName;
    int TiikiKubunId = 0;
    int TiikiWariai = 0;
    int TokuteiKasan = 0;
    int SupplyStart = 0;   // YYYYMMDD
    int SupplyEnd = 0;     // YYYYMMDD
    int StartDate = 0;     // YYYYMMDD
    int ExtraValue1 = 0;
    int EndDate = 0;       // YYYYMMDD
    int ExtraValue2 = 0;
    int JigyoServiceNaiyouId = 0;  // 1 home care, 2 mobility, 3 day, 4 short stay
    int JigyoServiceId = 0;
    int SupplyTotal = 0;
    OneBasedArray<int, 5> KeiyakuAmount;  // by KEIYAKU_SERVICE_ID 1 to 5
    OneBasedArray<int, 5> SupplyAmount;   // by service id 1 to 5
    int ExtraValue3 = 0;
    int ExtraValue4 = 0;
    int SyoguKaizen = 0;
    int SyoguKaizenStartMonth = 0;  // YYYYMM
    int SyoguKaizenRate = 0;        // rate x 100, rounded down
    int CareerPath = 0;
    int Syoninsya = 0;
    int BaseUp = 0;
    TRate BaseUpRate;               // exact ten-thousandths; zero unless BaseUp is 1
    std::uint8_t SintaiKousokuGensan = 0;
    std::uint8_t GyakutaiBousiGensan = 0;
    std::uint8_t JouhouKohyoGensan = 0;
    std::uint8_t GyoumuKeizokuKeikakuGensan = 0;
};

// ---------------------------------------------------------------------------------------------
// Globals of the shell

extern TDataFiles DataFiles[11];
extern int DataIndex;
extern int ServiceYMonth;

// ---------------------------------------------------------------------------------------------
// Dates

// year x 10000 + month x 100 + day.
int DateToYmd(const QDate& date);
// The date of a YYYYMMDD value; throws EConvertError for an impossible date.
QDate YmdToDate(int ymd);
// The same without throwing.
std::optional<QDate> TryYmdToDate(int ymd);
// Minutes into hours and minutes (a negative count counts as 0).
void SplitMinutes(int count, int& quotient, int& remainder);
// The last day of the date's month.
QDate EndOfMonthDate(const QDate& date);
// "R06/04/01"; an empty text for values up to 18999999.
QString FormatEraDate(int ymd);
// "R6/4"; an empty text for values up to 18999999.
QString FormatEraYm(int ymd);

// Reads a date typed into an entry field: Gregorian "2024/4/1", "2024-04-01", "2024.4.1",
// "20240401", "2024年4月1日", or era "R6/4/1", "H18.10.1", "h18/10/1", "R06/04/01",
// "令和6年4月1日", "R元/5/1" (full-width digits and letters too). The date must exist and, in
// era form, lie within that era, and lie from 1900-01-01 to 2117-12-31 (what FormatEraDate
// can show and this routine read back). Nothing (and, when asked, a message) for anything else.
std::optional<int> ParseDateText(const QString& text, QString* error = nullptr);
// What a date field shows after it is left: the era text of what was typed, or an empty text
// when it is empty or cannot be read.
QString NormalizeDateEntry(const QString& text);

// ---------------------------------------------------------------------------------------------
// Text and list helpers

// Reads a key of "nobelsa.ini" in the program's folder (missing file, section or key ->
// the default). The file is CP932.
QString ReadIniString(const QString& section, const QString& key, const QString& def);

// The code part of a combo item: the text before the first TAB; "" without a TAB.
QString CodeOfItem(const QString& item);
// The index SelectComboByCode selects: the first item whose code is an integer equal to
// `code` (items whose code is no integer are skipped), else defaultIndex.
int ComboIndexByCode(const QStringList& items, int code, int defaultIndex);

// The index-th (0-based) field of a separated line: the separator's first character splits
// wherever it stands (double quotes do not protect it); the field is trimmed of blanks and
// control characters and loses every double quote; "" when the line has fewer fields.
QString GetCsvField(const QString& separator, int index, const QString& text);
// The same over CP932 bytes: the second byte of a double-byte character never splits.
QByteArray GetCsvField(char separator, int index, const QByteArray& cp932);

// 1-based position of sub in text (0 when absent or sub is empty); the search ends at a NUL.
int TextPos(const QString& text, const QString& sub);
// Replaces every occurrence of oldText, searching again from the start after each
// replacement (so occurrences that a replacement forms anew go as well). A replacement that
// contains oldText itself is done in one left-to-right pass (it could never end otherwise).
void ReplaceAll(QString& text, const QString& oldText, const QString& newText);

// "0" prepended until the width is reached ("05"); a negative number gets the zeros before
// its minus sign ("0-5").
QString ZeroPad(int number, int width);
// 0 -> " " (one blank); otherwise the number with blanks prepended up to the width.
QString PadNumLeft(int number, int width);
// Blanks prepended up to width CP932 bytes; a longer text is returned whole.
QString PadStrLeft(const QString& text, int width);

// Keeps only "0123456789-" and converts; 0 when that fails.
int StrToIntDigits(const QString& text);
// Keeps only "0123456789-." and converts to a money value; 0 when that fails.
TCurrency StrToCurrDigits(const QString& text);

// Item i gets character i of the text (or "" past its end): numbers printed one digit per box.
QStringList SpreadTextToItems(const QString& text, int itemCount);

// Decimal text, "" for 0.
QString IntToStrOrEmpty(int number);

// Compares two items of a list as integers: 0 equal, 1 when a's is greater, -1 when smaller;
// throws EConvertError for an item that is no integer (or an index out of range).
int CompareAsInteger(const QStringList& list, int a, int b);

// Empties the first eleven fields (RiyousyaId .. GimusyaGendoYen); the rest keep their values.
void ClearRiyousyaInfo(TRiyousyaInfo& info);
// Empties RiyousyaHistoryNo, JigyosyaId, the three texts, TiikiKubunId, SupplyStart ..
// JigyoServiceNaiyouId, SupplyTotal, both arrays, ExtraValue3 and ExtraValue4.
void ClearKeiyakuInfo(TKeiyakuInfo& info);
