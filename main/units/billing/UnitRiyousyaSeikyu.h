#pragma once
// The recipient invoice and receipt: one engine for the four revisions of the document
// (from 2012-04, from 2006-10, 2006-04 to 2006-09, and the first revision before 2006-04).
//
// From one recipient's plain rows of a billing month at one office (the month totals, the
// history row, the stored visit rows, the car-fare lines and the sum of the non-benefit
// lines) it builds the document: the visit lines, the pages of 20 lines with their totals
// row ("小　　計" / "合　　計"), the invoice amount, the cost summary and the remarks; and,
// per run, the titles, the month title and the date. A revision profile holds what differs
// between the revisions, as data. No widgets, no database: the report reads the rows and
// lays the document out.
//
// Money and units are integers; hours are written from integer units (a quarter hour from
// 2012-04, half an hour before) as exact decimals, never through binary floating point.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace nb::billing {

// The revisions, by the billing month (the first matching row wins: 201204 or later, 200610
// or later, before 200604, and 200604 to 200609).
enum class TSeikyuRevision { First, H1804, H1810, H2404 };
TSeikyuRevision SeikyuRevisionOf(int billingMonth);

// Which name follows "ご利用者名".
enum class TChildRule {
    JidouNameWhenGiven, // the child's name when it is not blank, else the holder's
    JidouNameByHouKubun // the child's name (even blank) when HOU_KUBUN is the profile's class
};

// How the stored rows of a visit become lines.
enum class TSlotRule {
    SlotSummed,   // rows grouped by content and slot, units and co-payment summed; one line per slot
    SlotFirstRow, // one line per slot: its row of the lowest code, that row's values alone
    EveryRow      // every stored row its own line; the slot's hours count once, from its first row
};

// "利用者１割負担額" of the cost summary.
enum class TTenthRule { RoundDown, RoundUp };

struct TSeikyuProfile {
    TSeikyuRevision Revision;
    const char* ClassName;                // the report class of the revision
    std::array<const char*, 5> ContentNames; // by SERVICE_NAIYO_ID 1 to 5
    int UnitHundredths;                   // hours per unit of SERVICE_JIKAN_TANI, in hundredths
    bool LineHoursShortest;               // line hours in the shortest decimal form, else "#,##0.0"
    bool Gannen;                          // era year 1 written "元年" in the month title and date
    TChildRule ChildRule;
    int ChildHouKubun;                    // for JidouNameByHouKubun
    bool CostSummary;                     // the cost summary box (not for mobility-support offices)
    TTenthRule Tenth;
    bool Subsidy;                         // the municipal subsidy rule of the amount and the box
    bool OutingSupportNames;              // mobility-support offices name contents by the outing-support short names
    TSlotRule SlotRule;
    bool CodeFilter;                      // only rows with SERVICE_CODE above 0 ...
    int CodeBelow;                        // ... and below this (0: no upper bound)
    bool HuyouHutanColumn;                // the untitled column sums HUYOU_HUTAN on "合　　計"
    bool SecondWorkerRemark;              // the remark once a second worker's line printed
    bool CarFareBySlot;                   // car fare matched by line id, date and times (else by line id)
};

const TSeikyuProfile& SeikyuProfile(TSeikyuRevision revision);
inline const TSeikyuProfile& SeikyuProfileOf(int billingMonth) { return SeikyuProfile(SeikyuRevisionOf(billingMonth)); }

inline constexpr int kSeikyuLinesPerPage = 20;

// ---- input ----------------------------------------------------------------------------------

// The office the documents are printed for.
struct TSeikyuOffice {
    int SienKubunId = 0;    // 2: community-life support (mobility support)
    int JigyoServiceId = 0;
};

// One month total of the recipient at the office (empty amount columns read as 0).
struct TSeikyuTotal {
    int JigyoServiceId = 0;
    int RiyousyaHistoryNo = 0;
    std::int64_t SienhiTotalYen = 0;
    std::int64_t HonninRiyousyaHutan = 0;
    std::int64_t HuyoRiyousyaHutan = 0;
    int JogenKanriKekka = 0;
    std::int64_t JogenKanriGaku = 0;
    int JoseiJititai = 0;
    std::optional<std::int64_t> JoseiRiyousyaFutan; // may be empty
};

// The recipient's history row the document is addressed from.
struct TSeikyuRecipient {
    QString PostNumber, Address1, Address2;
    QString HuyoPostNumber, HuyoAddress1, HuyoAddress2;
    QString RiyousyaName, HuyoName, JidouName;
    int HouKubun = 0;
};

// One stored row of the month's visit lines (empty numbers read as 0).
struct TSeikyuVisitRow {
    int ServiceMeisaiId = 0;
    int ServiceNaiyoId = 0;
    int ServiceDate = 0;     // YYYYMMDD
    QString StartJikan, EndJikan;
    int ServiceCode = 0;
    int ServiceJikanTani = 0;
    int HelperNumber = 0;
    std::int64_t HonninHutan = 0;
    std::int64_t HuyouHutan = 0;
};

// A non-benefit line marked as car fare, in line-id order (the first match counts).
struct TSeikyuCarFare {
    int ServiceMeisaiId = 0;
    int ServiceDate = 0;
    QString StartJikan, EndJikan;
    std::int64_t ServiceYen = 0;
};

struct TSeikyuInput {
    int BillingMonth = 0;
    TSeikyuOffice Office;
    std::vector<TSeikyuTotal> Totals;           // in key order
    std::optional<TSeikyuRecipient> Recipient;  // none: empty addressee
    std::vector<TSeikyuVisitRow> Visits;
    std::vector<TSeikyuCarFare> CarFares;
    std::optional<std::int64_t> GaiSum;          // sum of the month's non-benefit lines; none without lines
};

// ---- output ---------------------------------------------------------------------------------

struct TSeikyuLine {
    QString Date, Time, Content, Hours, Helper, Hutan, CarFare; // the untitled cell stays empty
};

// The four sums of a page or of the recipient.
struct TSeikyuSums {
    std::int64_t Units = 0, Hutan = 0, Untitled = 0, CarFare = 0;
    bool operator==(const TSeikyuSums&) const = default;
};

// The cost summary box: four rows of title and value.
struct TSeikyuCostBox {
    QString Total, Tenth, Adjusted; // values ("#,##0 円"), empty on continuation pages
    QString JoseiTitle, Josei;      // the fourth row
};

struct TSeikyuPage {
    int RecipientPage = 0;          // 0 on the recipient's first page
    std::vector<TSeikyuLine> Lines; // at most 20; the rest of the grid prints ruled rows only
    bool Last = false;              // the totals row is "合　　計" with the recipient's sums
    QString TotalsTitle, TotalsHours, TotalsHutan, TotalsUntitled, TotalsCarFare;
    TSeikyuSums Sums;               // the sums the totals row shows
    QString Amount;                 // "￥ １２，３４５．－" on the first page, else empty
    TSeikyuCostBox Cost;
    QString Remarks;
};

// The figures of the cost summary, summed over the recipient's totals.
struct TSeikyuCost {
    std::int64_t Total = 0;    // サービス総費用
    std::int64_t Tenth = 0;    // 利用者１割負担額
    std::int64_t Adjusted = 0; // 調整後利用者負担額
    bool Josei = false;        // a municipality subsidises one of the totals
    std::int64_t JoseiFutan = 0; // 助成後利用者負担額
};

struct TSeikyuDocument {
    QString AddresseePost, AddresseeAddress1, AddresseeAddress2, AddresseeName;
    QString RiyousyaName;    // after "ご利用者名"
    bool CostBox = false;    // the box prints (profile and office)
    std::int64_t AmountYen = 0;
    TSeikyuCost Cost;
    TSeikyuSums RecipientSums;
    std::vector<TSeikyuPage> Pages;
};

TSeikyuDocument BuildSeikyuDocument(const TSeikyuProfile& profile, const TSeikyuInput& input);

// The texts of one run (mode 1 invoices, any other mode receipts).
struct TSeikyuTitles {
    QString Caption, Title, AmountTitle, Message, MonthTitle, Date;
};
TSeikyuTitles SeikyuTitles(const TSeikyuProfile& profile, int billingMonth, int mode);

// ---- the rules, for the report and for tests ----------------------------------------------

QString SeikyuMonthTitle(const TSeikyuProfile& profile, int billingMonth);
QString SeikyuInvoiceDate(const TSeikyuProfile& profile, int billingMonth);
QString SeikyuReceiptDate(int billingMonth);
// Hours of a visit line and of a totals row from integer units.
QString SeikyuLineHours(const TSeikyuProfile& profile, std::int64_t units);
QString SeikyuTotalHours(const TSeikyuProfile& profile, std::int64_t units);
QString SeikyuContentName(const TSeikyuProfile& profile, const TSeikyuOffice& office, int billingMonth,
                          int serviceNaiyoId);
// One tenth of a total cost by the profile's rule.
std::int64_t SeikyuTenth(TTenthRule rule, std::int64_t total);
// The invoice amount: each total's co-payment (the subsidised one where the profile applies
// the subsidy and one is stored), plus the non-benefit sum once.
std::int64_t SeikyuAmountYen(const TSeikyuProfile& profile, const std::vector<TSeikyuTotal>& totals,
                             std::optional<std::int64_t> gaiSum);
TSeikyuCost SeikyuCost(const TSeikyuProfile& profile, const std::vector<TSeikyuTotal>& totals);

} // namespace nb::billing
