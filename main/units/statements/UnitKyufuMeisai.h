#pragma once
// The benefit statement "介護給付費・訓練等給付費等明細書": one engine for the five revisions
// (2021-04, 2012-04, 2009-10 with every month of a mobility-support office from 2009-10,
// 2007-04, 2006-10). A revision profile holds what differs (addition lines, code cells, era,
// unit price, totals rows, benefit rate, grant area, margins and bands); BuildMeisai turns one
// recipient's plain rows at one office into the statement (header cells, line list, service
// kind columns, sheets), and MeisaiSheet gives the texts of one sheet, cell group by cell
// group. No widgets, no database: the loader (UnitKyufuMeisaiQuery) reads the rows and the
// report layout (Rep_KyotakuKyufuMeisai) prints the sheets.
//
// One statement per recipient and office: its header and cap areas read the recipient's first
// totals row in key order, its addition lines are those of every totals row in key order, and
// every service-kind column takes its values from its own totals row, as the claim file's
// basic, addition and totals records are built.
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace UnitKyufuMeisai {

enum class TMeisaiRevision { R0304, H2404, H2110, H1904, H1810 };

// Which addition lines follow the detail lines.
enum class TKasanList {
    Six,          // same building, corona, specific office, treatment improvement (2), base-up
    Three,        // specific office, treatment improvement, specific treatment improvement
    TokuteiOnly,  // the specific-office line only
    None
};
// Where the unit price comes from.
enum class TTankaRule {
    ByPeriod,    // the office's ratio column of the month's period from 2012-04, else the class price
    TiikiTanka   // the class price (or the office's own price) for every month
};
// The rows of the totals area.
enum class TTotalsLayout {
    OneTenth,     // 16 rows with "１割相当額" (2012-04, 2021-04)
    BenefitRate,  // 17 rows with "給付率" and the claim by the benefit rate (2007-04, 2009-10)
    H1810         // the 17 rows of the October 2006 form
};
// How the region class is named.
enum class TRegionRule {
    ByMonthNoMobility,  // empty for a mobility office; the 2006 table before 2012-04, else the 2012 one
    H1810NoMobility,    // empty for a mobility office; the 2006 table
    H1810All            // the 2006 table for every office
};
// Parts of the benefit units besides SERVICE_TOTAL_YEN.
enum TTaniPart : unsigned {
    TaniSyoguPoints = 1,   // SYOGU_KAIZEN_POINT + TOKUTEI_SYOGU_KAIZEN_POINT
    TaniTokutei = 2,       // KYOTAKU_TOKUTEI_POINT when KYOTAKU_TOKUTEI_CODE is not 0
    TaniSyoguSeikyu = 4,   // SYOGU_KAIZEN_SEIKYU_GAKU when SYOGU_KAIZEN is 1 or 2
    TaniBaseUp = 8         // BASEUP_KASAN_POINT
};

struct TMeisaiProfile {
    TMeisaiRevision Revision;
    QString ClassName;          // "TRepKyotakuKyufuMeisai_R0304"
    QString Title;              // the form's title line
    TKasanList Kasan;
    bool KasanCodeAsText;       // addition codes as their text from the first cell (else "%6d")
    bool CharServiceCodes;      // from 2018-04 detail lines and kinds by the master's character code
    bool FixedEraHeisei;        // the layout's "平成" (another era's name only for a date outside it)
    TTankaRule Tanka;
    TTotalsLayout Totals;
    TRegionRule Region;
    unsigned TaniParts;
    int CountCells;             // cells of the detail lines' count (2 or 3)
    bool SubsidyNo2;            // a second (always empty) subsidy municipality number
    bool SyafukuBoxes;          // the social-welfare reduction boxes in place of the A-type ones
    bool GrantArea;             // the treatment-improvement grant area "助成金" below the totals
    double MarginTop, MarginLeft, MarginRight, MarginBottom;
    double Band;                // blank band between the areas
    QString KyufuLabel;         // the special-benefit row's claim label
};

const TMeisaiProfile& GetMeisaiProfile(TMeisaiRevision revision);
// The profile of a report class name ("TRepKyotakuKyufuMeisai_H2110"); nullptr when none.
const TMeisaiProfile* FindMeisaiProfile(const QString& className);

// ---- input: one recipient's rows at one office in one service month ----

// One R_SERVICE_TOTAL row with the recipient's supply start dates.
struct TMeisaiTotal {
    int TotalId = 0;
    int JigyoServiceId = 0;
    int ServiceTotalYen = 0;
    int SienhiTotalYen = 0;
    int SienhiSeikyuYen = 0;
    int HonninRiyousyaHutan = 0;
    int JissekiUsedSu = 0;
    int JogenKanriKekka = 0;
    int JogenKanriGaku = 0;
    int RiyousyaHutanDefault = 0;
    int RiyousyaJougenGaku = 0;
    int JoseiSeikyu = 0;
    int KyotakuTokuteiCode = 0;
    int KyotakuTokuteiPoint = 0;
    int SyoguKaizen = 0;
    int SyoguKaizenSeikyuGaku = 0;
    int SyoguKaizenCode = 0;
    int SyoguKaizenPoint = 0;
    int TokuteiSyoguKaizenCode = 0;
    int TokuteiSyoguKaizenPoint = 0;
    QString CoronaCode;
    int CoronaPoint = 0;
    int TatemonoGensanNo = 0;
    QString TatemonoGensanCode;
    int TatemonoGensanPoint = 0;
    int BaseupKasanCode = 0;
    int BaseupKasanPoint = 0;
    int KyotakuSupplyStartDate = 0;  // YYYYMMDD
    int GaisyutuSupplyStartDate = 0; // YYYYMMDD
};

struct TMeisaiRecipient {
    int RiyousyaId = 0;
    QString RiyousyaName;
    QString JidouName;
    QString JyukyusyaNo;
    QString GaisyutuJyukyusyaNo;
    int HouKubun = 0;
    int SikyuSichosonId = 0;
    int RiyosyaKaisouId = 0;
    int FutanJigyousyo = 0;     // RIYOUSYA_FUTAN_JIGYOUSYO
    int FutanJosei = 0;         // RIYOUSYA_FUTAN_JOSEI
    int FutanSyafukuKeigen = 0; // RIYOUSYA_FUTAN_SYAFUKU_KEIGEN
};

// One detail row: the month's visit lines grouped by code, name, units, adjustment and remark.
struct TMeisaiDetail {
    std::optional<int> ServiceCode;
    QString CharServiceCode;
    QString ServiceName;
    int ServicePoint = 0;
    int ServiceCount = 0;
    int ServiceSum = 0;
    QString Tekiyou;
};

// One service kind of the month's lines (either part may be null).
struct TMeisaiKind {
    std::optional<int> JigyoServiceId;
    std::optional<int> ServiceClass;
};

struct TMeisaiOffice {
    bool Found = false;
    int JigyosyaId = 0;
    QString JigyosyaNo1;
    QString JigyosyaName;
    int SienKubunId = 0;
    int JigyoServiceId = 0;
    int TiikiKubunId = 0;
    int TiikiKubunWariai = 0;
    // The ratio column of the service month's period (from 2012-04); nothing when it is null.
    std::optional<int> WariaiOfMonth;
    int SyafukuKeigen = 0;
    // JIGYOSYA_NO1 cut to ten characters and filled out with "0" on the left.
    QString JigyosyoNo1Padded() const;
};

// The recipient's upper-limit management office (only when it is flagged as one).
struct TMeisaiKanriOffice {
    bool Found = false;
    QString JigyosyaNo1;
    QString JigyosyaName;
};

struct TMeisaiInput {
    int ServiceYM = 0;
    TMeisaiRecipient Recipient;
    std::vector<TMeisaiTotal> Totals;   // in key order; at least one
    std::vector<TMeisaiDetail> Details; // in the query's order
    std::vector<TMeisaiKind> Kinds;     // ordered by class
    // Codes of the month's lines that no imported code table holds, so that their service
    // kind is unknown (ascending); the statement is not printed while there are any.
    std::vector<int> UnknownServiceCodes;
    TMeisaiOffice Office;
    TMeisaiKanriOffice KanriOffice;
};

// ---- the statement ----

// One service kind of the totals area.
struct TSyukeiColumn {
    int JigyoServiceId = 0;
    int ServiceClass = 0;
    int StartDate = 0;   // YYYYMMDD
    int EndDate = 0;     // always 0
    int Nissuu = 0;
    int Tani = 0;
    int Tanka = 0;       // hundredths of a yen per unit
    int Kyufuritsu = 0;  // benefit rate in percent (revisions with a benefit-rate row)
    int Hiyou = 0;
    int Seikyu = 0;      // one tenth, or the claim by the benefit rate
    int Riyousya = 0;
    int JogenGetugaku = 0;
    int KeigenGoRiyousya = 0; // October 2006 form only
    int Keigen = 0;           // October 2006 form only
    int ChouseiRiyousya = 0;
    int ChouseiSyafuku = 0;
    int JogenKanriGo = 0;
    int KetteiRiyousyaFutan = 0;
    int SichousonSeikyu = 0;
    int Josei = 0;
    int Josei2 = 0;
    int SyoguKaizen = 0;
    int SyoguKaizenSeikyu = 0;
    int JogenKanriKekka = 0;  // of the column's totals row, for the display rules
};

// One line of the detail area (a detail or an addition).
struct TMeisaiLine {
    QString ServiceName;
    QString CodeText;       // as printed from the first code cell
    int ServiceTani = 0;
    int ServiceCount = 0;
    int ServiceGokei = 0;
    QString Tekiyou;
    bool Kasan = false;
};

inline constexpr int MeisaiLinesPerSheet = 13;
inline constexpr int SyukeiColumnCount = 5;  // entries 0 to 3 print, 4 never

struct TMeisaiStatement {
    const TMeisaiProfile* Profile = nullptr;
    TMeisaiInput Input;
    std::array<TSyukeiColumn, SyukeiColumnCount> Columns{};
    std::vector<TMeisaiLine> Lines;
    int SheetCount = 1;
    bool GrantShown = false;  // a column has a treatment-improvement grant (grant area)
};

// What keeps the statements from printing: the office's unit price of the month is missing
// (null or 0), so it would print as 0. The message names the office.
std::optional<QString> MeisaiInputError(const TMeisaiProfile& profile, const TMeisaiInput& input);

// What keeps the statements from printing with blank totals: lines whose service code no
// imported code table holds, so that their service kind is unknown. The message names each
// recipient with the codes.
std::optional<QString> MeisaiKindError(const std::vector<TMeisaiInput>& inputs);

// The statement of one recipient; the input must pass MeisaiInputError.
TMeisaiStatement BuildMeisai(const TMeisaiProfile& profile, TMeisaiInput input);

// ---- one sheet as texts ----

// A group of cells printed one character per cell (Cells > 0) or one text item (Cells 0).
struct TSheetCell {
    QString Group;
    QString Text;
    int Cells = 0;
    // The text is wider than its cells: printed whole over the cell run in a condensed font.
    bool overflows() const { return Cells > 0 && Text.size() > Cells; }
};

// One row of the totals area: heading, the cell count of its amounts, the texts of the class
// columns 0 to 3 and of the total column, and whether the total column is struck through.
struct TSyukeiRow {
    QString Key;
    QString Heading;
    int Cells = 6;
    std::array<QString, 5> Texts;
    bool StrikeTotal = false;
    bool TotalEmpty = false;   // the total column leaves this row out ("合計" spans it)
};

struct TMeisaiSheet {
    int SheetNo = 1;           // 1-based
    std::vector<TSheetCell> Cells;    // header, cap, management office, kinds, lines, sheet numbers
    std::vector<TSyukeiRow> Syukei;   // the totals area
    QStringList Overflows;            // groups printed condensed
    const TSheetCell* cell(const QString& group) const;
    QString text(const QString& group) const;
};

// The texts of sheet `sheetIndex` (0-based) of the statement.
TMeisaiSheet MeisaiSheet(const TMeisaiStatement& statement, int sheetIndex);

// ---- text helpers of the form ----
// The digits right-aligned in the width; the width in blanks for 0 or less; a longer number whole.
QString PadNumber(int width, int value);
// Format "%<width>d": right-aligned with leading blanks, negative numbers and 0 included.
QString FormatWidth(int width, int value);

} // namespace UnitKyufuMeisai
