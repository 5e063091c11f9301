#pragma once
// The home-care service provision record sheet "居宅介護サービス提供実績記録票": one engine for
// the revisions from 2018-04, 2012-04 and 2006-10, and for the two sheets before 2006-10 (the
// first revision and 2006-04), which print one row per stored line. A revision profile holds what differs
// (content names, driving lines and addition marks, units per hour, hour formats, column
// widths); BuildKiroku turns one month row and the recipient's stored visit lines at its
// office into the sheets: one row per visit group with its continuation rows, the per-sheet
// totals by content and pay-rate column, the addition counts, the header texts and the sheet
// count and number. No widgets, no database: the loader (UnitJissekiKirokuQuery) reads the
// rows and the report (Rep_KyotakuSienJissekiKiroku) lays the sheets out.
//
// Hours are exact: units are integers (quarter hours from 2012-04, half hours before) and
// every printed figure is made from them in integers, rounded half away from zero to the
// decimals of its format.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace UnitJissekiKiroku {

enum class TKirokuRevision { H3004, H2404, H1810, H1804, First, Helper, GaisyutuH1804, Gaisyutu341008 };

// What the rows of a one-row-per-line sheet hold.
enum class TLineSheet {
    None,      // grouped visits (from 2006-10)
    HomeFirst, // first revision: co-payments of recipient and guardian with cap-reached marks
    Home0604,  // 2006-04: co-payment and benefit shift, five totals rows
    Outing,    // outing-care sheet of 2006-04: contents 3 and 4, three totals rows
    Book,      // mobility-support record book: 22 rows, visit hours, school-commute lines
};

struct TKirokuProfile {
    TKirokuRevision Revision;
    QString ClassName;            // "TRepKyotakuSienJissekiKiroku2_H3004"
    QString Caption;              // the window caption
    int FirstMonth;               // first service month served (YYYYMM)
    QStringList NaiyoNames;       // content names by SERVICE_NAIYO_ID 1..n
    bool Marks;                   // initial-visit, emergency and cooperation marks; driving lines as "運転"
    int UnitsPerHour;             // 4 (quarter hours) or 2 (half hours)
    bool ShortestLineHours;       // line hours as the shortest decimal (1, 1.25) or "#,##0.0"
    bool HelperCapped;            // workers sent: 2 or more prints "1"
    bool KajiTwoDecimals;         // totals row 3 "#,##0.0#" (else "#,##0.0")
    bool HoursCentred;            // line hours centred (else right-aligned)
    QString RateHeading;          // "内訳（適用単位別）"
    std::vector<double> ColumnWidths;  // the line grid's columns, left to right
    // Sheets before 2006-10: one row per stored line (a visit of several lines prints its
    // further lines as continuation rows), a fixed 31 rows a sheet, the service code and
    // co-payment columns, the 16-cell office number.
    bool PerLine = false;
    bool Outing = false;          // 2006-04: lines of contents 3 and 4 print on the outing sheet instead
    TLineSheet LineSheet = TLineSheet::None;
    bool HelperNames = false;     // the care-worker column in place of the two seal columns
    bool ClearPerSheet = false;   // the previous-line memory starts again on every sheet
    int Rows = 31;                // rows of a one-row-per-line sheet
    int LastMonth = 0;            // last service month served (YYYYMM), 0: no limit
};

const TKirokuProfile& GetKirokuProfile(TKirokuRevision revision);
// The profile of a report class name; nullptr when none.
const TKirokuProfile* FindKirokuProfile(const QString& className);
// The revision of the home-care sheet serving a service month (2018-04, 2012-04, 2006-10,
// 2006-04, the first revision).
std::optional<TKirokuRevision> KirokuRevisionForMonth(int month);
// The mobility sheet serving a service month: the record book from 2006-10, the outing-care
// sheet of 2006-04 to 2006-09; nothing before.
std::optional<TKirokuRevision> IdouRevisionForMonth(int month);
// The municipalities whose recipients get the 移動個別支援ⅠＢ rows of the record book.
bool IsIdou1BSichoson(int sichosonId);
// The care-worker sheet prints the half-hour months before 2006-10 only: the refusal for a
// later month ("" when the month is served).
QString HelperSheetRefusal(int month);

// ---- input ----

// One stored visit line (R_SERVICE_MEISAI) with its code's SERVICE_SIKAKU in the month's
// code revision (none when the code is not in it).
struct TKirokuVisitLine {
    int ServiceDate = 0;      // YYYYMMDD
    int ServiceNaiyoId = 0;
    QString StartJikan;
    QString EndJikan;
    int HelperNumber = 0;
    int JikanTani = 0;        // SERVICE_JIKAN_TANI
    int ServiceCode = 0;
    QString ServiceName;
    int Unten = 0;            // driving line when not 0
    int KasanCode = 0;        // addition line when not 0
    std::optional<int> ServiceSikaku;
    // Co-payments of the line and their cap-reached flags, and the benefit shift (sheets
    // before 2006-10).
    int HonninHutan = 0;
    int HuyouHutan = 0;
    int HonninHutanOver = 0;
    int HuyouHutanOver = 0;
    int KyufuIkougaku = 0;
    QString HelperName;   // the line's first care worker, else its second (care-worker sheet)
    int Tugaku = 0;       // school commute when not 0 (record book)
};

struct TKirokuInput {
    int ServiceYM = 0;
    QString RiyousyaName;
    QString JidouName;
    QString JyukyusyaNo;
    QString SichosonId;       // text of the paying municipality's id; empty when its row is missing
    QString SichosonName;
    QString JigyosyaNo1;      // empty when the office row is missing
    QString JigyosyaName;
    QString JigyosyaNo2;      // the office number's suffix (sheets before 2006-10)
    std::array<int, 4> KeiyakuSikyuRyo{};  // contract supply amounts in minutes
    int KeiyakuSikyuRyo5 = 0;             // daily-life support, minutes (sheets before 2006-10)
    int HonninGendoYen = 0;               // the co-payment cap (outing-care sheet)
    int SikyuSichosonId = 0;              // the paying municipality (record book)
    QString GaisyutuJyukyusyaNo;          // the mobility certificate number (record book)
    int GaisyutuGendoYen = 0;             // the mobility co-payment cap (record book)
    // First revision: legal class, the co-payments per half hour of recipient and guardian,
    // the guardian's cap, the welfare-office code.
    QString HouKubun;
    int HonninTanka = 0, HuyoTanka = 0, GimusyaGendoYen = 0;
    QString HukusiCode;
    std::vector<TKirokuVisitLine> Lines;   // the recipient's lines of the month at the office, in any order
};

// ---- the sheets ----

inline constexpr int RateColumns = 4;   // "100%", "90%", "70%", "重訪"
inline constexpr int TotalsRows = 5;

struct TKirokuRow {
    QString Day, Week, Naiyo, Helper;
    QString PlanStart, PlanEnd, PlanHours, PlanRides;
    QString Start, End, Hours, Rides;
    QString Syokai, Kinkyu, Fukusi;   // "1" when marked
    // Sheets before 2006-10: the six code cells, the co-payments with their cap-reached
    // marks (true = filled), the benefit shift; all empty on a continuation row but the code
    // and the benefit shift.
    QString Code;
    QString Hutan, Huyou, Ikou;
    bool HutanOver = false, HuyouOver = false;
    QString HelperName;
    bool Continuation = false;
};

// One totals row's texts: plan, the four rate columns, reckoned; the rate cells the row has
// no column for are struck (StruckRate).
struct TKirokuTotalsRow {
    QString Label;
    QString Plan;
    std::array<QString, RateColumns> Rates;
    std::array<bool, RateColumns> StruckRate{};
    QString Provided;
    bool Rides = false;   // the plan and reckoned values stand in the rides columns
};

struct TKirokuSheet {
    int SheetNo = 1;
    std::vector<TKirokuRow> Rows;      // the sheet's filled rows (at most the lines per sheet)
    std::array<TKirokuTotalsRow, TotalsRows> Totals;
    // The recipient's addition counts up to the end of this sheet (empty when 0).
    QString SyokaiCount, KinkyuCount, FukusiCount;
    // Sheets before 2006-10: the sheet's co-payment sums ("0" when nothing) and the
    // benefit-shift sum (empty when 0); the first revision's single "合計" row is Totals[0].
    QString HutanSum, HuyouSum, IkouSum;
};

struct TKirokuReport {
    const TKirokuProfile* Profile = nullptr;
    QString Title;         // "令和 3 年  4 月分"
    QString Name;          // recipient, with the child's name in "（）"
    QString KeiyakuText;
    QString JukyuNo;       // up to ten characters, one per cell
    QString SichosonNo;    // six cells
    QString JigyosyaNo;    // ten cells
    QString SichosonName, JigyosyaName;
    // Sheets before 2006-10: the office number over 16 cells (14 characters and a two-digit
    // suffix or two blanks) and the five contract cells (" 1.1H"; empty when not printed).
    QString JigyosyaNo16;
    std::array<QString, 5> KeiyakuCells;
    // Sheets before 2006-10 and the mobility sheets: the title's month (full-width digits
    // before 2006-10), the cap text ("12,300 円", "0 円").
    QString MonthText;
    QString CapText;
    // Record book: the title, the municipality number (as stored, six cells), the contract
    // marks ("■" / "□") of ⅠＡ, ⅠＢ, ⅠＣ and school commute (their amounts in
    // KeiyakuCells[0..3]), and whether the ⅠＢ rows print.
    QString BookTitle;
    // First revision: the recipient's four amounts ("1000円"; empty when below 1): recipient's
    // co-payment per half hour, recipient's cap, guardian's per half hour, guardian's cap; the
    // legal class and the welfare-office code as stored.
    std::array<QString, 4> FirstAmounts;
    QString HouKubun, HukusiCode;
    std::array<QString, 4> BookMarks;
    bool Show1B = false;
    int SheetCount = 1;
    std::vector<TKirokuSheet> Sheets;
};

// Builds the recipient's sheets at `linesPerSheet` rows a sheet (31 or 22; the sheets before
// 2006-10 always have 31).
TKirokuReport BuildKiroku(const TKirokuProfile& profile, const TKirokuInput& input, int linesPerSheet);

// ---- text helpers ----
// units / divisor rounded half away from zero to between minDecimals and maxDecimals
// decimals (trailing zeros beyond minDecimals dropped), with thousands separators; empty when
// units is below 1.
QString FormatUnits(int units, int divisor, int minDecimals, int maxDecimals);
// The contract text of the four amounts (minutes), hours with one decimal, halves up.
QString KeiyakuText(const std::array<int, 4>& minutes);
// The title's month: era name, era year "%2d", " 年 ", month "%2d", " 月分".
QString KirokuTitle(int month);
// A contract amount of the sheets before 2006-10: hours with one decimal, halves up, right
// in four characters, then "H" (66 minutes -> " 1.1H"); empty when the hours are not above
// `above` tenths.
QString KeiyakuCell(int minutes, int above);
// The office number of 16 cells: the first 14 characters of number 1 filled on the left
// with "0", then the suffix "%.2d" when it is a number of 1 or more, two blanks otherwise;
// empty when number 1 is empty.
QString JigyosyaNo16(const QString& no1, const QString& no2);
// The month's emergency-response codes: 116025, and from 2021-04 also 116026, as the service
// provision file counts them.
bool IsKinkyuCode(int serviceCode, int month);

} // namespace UnitJissekiKiroku
