#pragma once
// The home-care service provision record sheet "居宅介護サービス提供実績記録票": one engine for
// the revisions from 2018-04, 2012-04 and 2006-10. A revision profile holds what differs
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

enum class TKirokuRevision { H3004, H2404, H1810 };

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
};

const TKirokuProfile& GetKirokuProfile(TKirokuRevision revision);
// The profile of a report class name; nullptr when none.
const TKirokuProfile* FindKirokuProfile(const QString& className);
// The revision serving a service month; nothing before 2006-10.
std::optional<TKirokuRevision> KirokuRevisionForMonth(int month);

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
    std::array<int, 4> KeiyakuSikyuRyo{};  // contract supply amounts in minutes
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
    int SheetCount = 1;
    std::vector<TKirokuSheet> Sheets;
};

// Builds the recipient's sheets at `linesPerSheet` rows a sheet (31 or 22).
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
// The month's emergency-response codes: 116025, and from 2021-04 also 116026, as the service
// provision file counts them.
bool IsKinkyuCode(int serviceCode, int month);

} // namespace UnitJissekiKiroku
