#pragma once
// The monthly record form's database work without widgets: the month reads (visit-list
// rows, used units per content, calendar marks, non-benefit lines, the office's career-path
// row, the saved upper-limit result), the month and non-benefit deletes, the upper-limit
// management addition line, and the pure texts and checks the form shows (amount panels,
// what is left of the contract, the close checks in their order).
//
// Every read and delete is limited to the contract's office, kind and recipient: another
// office's visits of the same recipient are neither shown, counted nor deleted here. The
// visit delete itself is DeleteVisit of the visit store (it re-codes the rest of a two-hour
// join and moves the month's upper-limit addition line off the visit it deletes).
//
// Nothing here commits: the form wraps each action in its own TDM1::Work. Every value is a
// bound parameter.

#include "UnitMonthTotal.h"
#include "FeeRate.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace nb::db {
class Connection;
class Transaction;
}

namespace nb::records {

struct TMonthTotalEraProfile;

// The month of one record form: recipient, contract office and service kind.
struct TJissekiMonthKey {
    int YMonth = 0;
    int RiyousyaId = 0;
    int JigyosyaId = 0;
    int Kind = 1;             // ServiceKind: 1 home care, 2 mobility support, 3..5 day service, short stay, community living
};

int JissekiLastDate(int ymonth);
// Contents listed for a kind: home care 1..5, mobility 1..3, day service, short stay and
// community living (3..5) 1..2. The calendar takes the same, home care only to 4.
int MaxContentOf(int kind);
// 1 Sunday .. 7 Saturday of a YYYYMMDD day; 0 for no day.
int WeekdayNumber(int ymd);
// Minutes of a stored time text (" 9:00", "09:00"); none when it is no time.
std::optional<int> TimeTextMinutes(const QString& text);

// One row of the visit list.
struct TVisitListRow {
    int Date = 0;              // SERVICE_DATE
    bool FirstOfDay = false;   // day and weekday shown
    bool Continuation = false; // start, end and ordinal shown blank
    QString Start, End;        // as stored
    int Content = 0;           // SERVICE_NAIYO_ID (kept in a hidden cell)
    int KasanCode = 0;
    int Code = 0;              // shown code: the addition code, else the content
    QString Jikan;
    int HelperNumber = 0;
    QString Sikaku;            // qualification short name
    QString HelperName;
    QString Tekiyou;
    int GaiId = 0;             // a line of the row carries non-benefit lines
    int Unten = 0;
    // The visit this row belongs to, from its first row: what edit and delete address.
    QString KeyStart, KeyEnd;
    int KeyHelperNumber = 0;
};

// The month's visit rows of the office, kind and recipient: one row per distinct visit-level
// combination, by day, start, ordinal, end and content, a visit's own lines before its
// addition lines.
std::vector<TVisitListRow> ReadVisitList(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key);

struct TServiceGaiRow {
    int Id = 0;                // SERVICE_GAI_MEISAI_ID
    int MeisaiId = 0;
    int Date = 0;
    QString Name;
    int Su = 0;
    QString Tani;
    int Tanka = 0;
    int Yen = 0;
    QString Bikou;
};
std::vector<TServiceGaiRow> ReadServiceGaiList(nb::db::Connection& db, nb::db::Transaction& tr,
                                               const TJissekiMonthKey& key);

// Days (texts "1".."31") with delivered lines of contents 1..4 (mobility 1..3) and with plan
// lines of the kind, both of the office. UsedDays counts the days with delivered lines of any
// content of the kind (home care 1..5, mobility 1..3): the month's days used, so that a month of
// content-5 visits alone (not marked on the calendar) is still claimed. The upper-limit
// addition line (115010) is no delivery: a day whose only line it is counts nowhere.
struct TCalendarMarks {
    QStringList RecordDays;
    QStringList PlanDays;
    int UsedDays = 0;
};
TCalendarMarks ReadCalendarMarks(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key);

// Delivered 15-minute units per content 1..5 (index 0 unused).
std::array<int, 6> ReadUsedTani(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key);

// An amount panel: "-----" for 0, hours "h:mm" of minutes, or times for home-care content 5.
QString AmountText(int minutes, bool times);
// What is left of a contract amount after the used units, each `unitMinutes` long (15 on the
// current form, 30 under the rules of 2006-10 to 2012-03).
struct TZanText {
    QString Text;
    bool Over = false;         // below 0 (light red)
};
TZanText ZanText(int contractMinutes, int usedTani, bool times, int unitMinutes = 15);

// Cap-reached day as "１２月２３日"; empty for no day.
QString HonninJogenDateText(int ymonth, int day);

// The office's treatment-improvement row of the month, as the form reads it.
struct TFormCareerPath {
    bool CareerPathFound = false;
    bool SyoguKaizen2 = false;
    TRate Factor, Rate;
    QString Name;
    int TokuteiKasanClass = 0;
    TRate TokuteiFactor, TokuteiRate;
    QString TokuteiName;
    std::optional<bool> UtieakeEnabled;  // none: the button keeps its state
};
TFormCareerPath ReadFormCareerPath(nb::db::Connection& db, nb::db::Transaction& tr, int jigyosyaId, int ymonth,
                                   int syoguKaizen);

// The saved upper-limit result of the month row.
struct TJogenKanriRow {
    bool Found = false;
    int Kekka = -1;
    std::optional<int> Gaku;
    int ChoseiGaku = 0;
};
TJogenKanriRow ReadJogenKanri(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key);

// The region name of the older record forms' header: the class name of the shipped table
// M_TIIKI_KUBUN (the classes in force before 2012-04); none when the class has no row.
std::optional<QString> ReadTiikiKubunName(nb::db::Connection& db, nb::db::Transaction& tr, int tiikiKubunId);
// Their header text: the name, " 【" and the unit price (hundredths of a yen) as "#0.00" in
// full-width digits, then "】" (1073 gives "１０．７３"); empty without a name.
QString TiikiPanelTextEra(const std::optional<QString>& name, int tiikiTanka);
// The combo item a stored result selects: 0..3 the item, anything else none (-1).
int JogenKanriItemFor(int stored);
// The same on the forms of the months before 2012-04: 1..3 the item, anything else (a stored
// 0 too) none.
int JogenKanriItemEra(int stored);

// The month delete: plan and delivered lines and non-benefit lines of the office, kind and
// recipient; the cap-reached day of the month only on the mobility form (home care has none).
void DeleteJissekiMonth(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key);
// One non-benefit line of the recipient; false when no such line.
bool DeleteServiceGai(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key, int gaiId);

// The upper-limit management addition line (115010) of the month, office and kind.
void DeleteJougenKanriKasan(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key);
// Removes the old line and writes one on the month's latest line; false when the month has
// no line to put it on (the old line is removed all the same). From 2012-04 (no era) the line
// has an empty SERVICE_JIKAN and KASAN_CODE 115010; on the forms of an era it copies the
// template line's SERVICE_JIKAN and carries KASAN_CODE only where the era's lines carry it
// (from the 2009-04 rules), else the column keeps the table's default.
bool AddJougenKanriKasan(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key,
                         const TMonthTotalEraProfile* era = nullptr);
// True when an upper-limit addition line of the month stands on a day that holds no other
// line of its office and kind (the visits it was put on are gone).
bool JougenKanriKasanWithoutVisit(nb::db::Connection& db, nb::db::Transaction& tr, const TJissekiMonthKey& key);

// The questions and the refusal that may keep the form open, in their order.
struct TCloseCheckInput {
    int Kind = 1;
    std::array<int, 6> ContractAmounts{};  // minutes per content 1..5
    std::array<int, 6> UsedTani{};
    int UnitMinutes = 15;                  // length of one stored unit
    int Ceiling = 0;                       // the kind's monthly ceiling
    int HonninRiyousyaHutan = 0;
    int GimusyaGendoYen = 0;
    int HuyoRiyousyaHutan = 0;
    int FutanJigyousyo = 0;
    int JogenKanriItem = -1;
    bool JogenKekkaIsInteger = false;
    int JogenKekka = 0;                    // the typed amount after management, when an integer
    // The month's co-payment as the lines stand now, before upper-limit management: a tenth of
    // the cost within the recipient's ceiling.
    int MonthHutan = 0;
    // Mobility: a typed amount after management is the month's co-payment whatever the result,
    // and the month save cuts one above the month's total cost down to that cost.
    bool JogenKekkaWithinCost = false;
    int SienhiTotalYen = 0;
};
struct TCloseChecks {
    QStringList Questions;                 // each: No keeps the form open
    QString Refusal;                       // non-empty: the form stays open after the questions
    bool FocusJogenKekka = false;          // the refusal is about the amount after management
    bool FocusJogenKanri = false;          // the refusal is about the result itself
};
// A result 1..3 stored for a recipient without a managing office is refused first; then the
// refusals of the amount after management (JogenKanriGakuRefusal): missing for a result 1..3; for result 2 (no
// adjustment) other than the month's co-payment; for result 1 or 3 above it; on a mobility
// form above the month's total cost. A month changed after the amount was typed (a visit
// added or removed) thus cannot close with a claim that no longer follows its lines, nor
// with an amount the save would replace by another.
TCloseChecks CloseChecks(const TCloseCheckInput& in);
// A recipient with an upper-limit managing office, a result 1..3 and no settled amount: the
// month may be neither saved nor closed.
bool JogenKanriGakuMissing(int futanJigyousyo, int jogenKanriItem, bool jogenKekkaIsInteger);

// ------------------------------------------------------------------ month row amount rule
//
// One rule for the amount after upper-limit management (JOGEN_KANRI_GAKU) of a month row,
// used by the record form's close, by every write of the month row and its panels, and by the
// runs that read a stored row (claim, record and result runs, statement and billing prints).

// The month an amount after management is judged against, as its lines stand.
struct TJogenKanriMonth {
    int Kind = 1;
    bool Managed = false;          // the recipient has an upper-limit managing office
    int JogenKanriKekka = -1;      // result 0..3; -1 none
    // The month's co-payment before management: a tenth of the cost within the recipient's
    // ceiling, never above the cost (JogenKanriMonthHutan).
    int MonthHutan = 0;
    int SienhiTotalYen = 0;        // the month's total cost
    // The close refuses an amount above the month's total cost whatever the result (mobility).
    bool WithinCost = false;
};

// The month's co-payment before management of a default co-payment (a tenth of the cost),
// the kind's ceiling and the total cost.
int JogenKanriMonthHutan(int riyousyaHutanDefault, int ceiling, int sienhiTotalYen);

// The close's refusal of an amount after management against the month, empty where the close
// takes it; `amount` none is an empty box (or one that holds no number). In the close's order:
// under a result 1..3 with a managing office 「上限管理後調整額を入力して下さい。」 for no amount,
// for result 2 an amount other than the month's co-payment, for result 1 or 3 one above it;
// with WithinCost an amount above the month's total cost.
QString JogenKanriGakuRefusal(const TJogenKanriMonth& m, const std::optional<int>& amount);

// The amount a month row takes: the box's amount where the close's result rules take it and it
// is within the month's total cost; else, under a result 1..3 with a managing office (where the
// close refuses an empty box), the amount the row already holds where the same rules take it;
// else none (an empty box). The charge and claim of the row are computed from this amount.
std::optional<int> MonthRowJogenKanriGaku(const TJogenKanriMonth& m, const std::optional<int>& box,
                                          const std::optional<int>& stored);

// Whether a month row of the result needs its amount after management: a result 1..3, whether
// or not the recipient still has a managing office. Such a row without an amount stores none
// (NULL), never the 0 the older pages store for an empty box, and the runs leave it out
// (MonthRowLeaveOutReason).
bool MonthRowNeedsJogenKanriGaku(int jogenKanriKekka);

// A stored month row as the runs read it (R_SERVICE_TOTAL).
struct TStoredMonthRow {
    int Kind = 1;                          // JIGYO_SERVICE_ID
    int JogenKanriKekka = -1;              // JOGEN_KANRI_KEKKA
    std::optional<int> JogenKanriGaku;     // JOGEN_KANRI_GAKU, none for NULL (a stored 0 is an amount)
    // The month's own figures, none for NULL.
    std::optional<int> RiyousyaHutanDefault = 0;  // RIYOUSYA_HUTAN_DEFAULT
    std::optional<int> RiyousyaJougenGaku = 0;    // RIYOUSYA_JOUGEN_GAKU
    int HonninRiyousyaHutan = 0;                  // HONNIN_RIYOUSYA_HUTAN
    std::optional<int> SienhiTotalYen = 0;        // SIENHI_TOTAL_YEN
};

// Why the runs leave the recipient's month out, empty where the row is read as today. Under a
// result 1..3 (whether or not the recipient still has a managing office): no amount gives
// 「上限管理後調整額が空です。」, an amount the close's rules refuse gives the close's sentence, one
// that no month row takes (MonthRowJogenKanriGaku: below 0) 「上限管理後調整額が 0 円未満です。」, and a
// charge that is not the amount gives the close's sentence for it; at any result an amount the
// close refuses as above the month's total cost (mobility) gives the cost sentence. A row whose
// total cost, or under a result 1..3 whose co-payment, is empty or below 0 gives no reason here:
// no amount can be judged against it, and the runs refuse such a month by that figure itself.
QString MonthRowLeaveOutReason(const TStoredMonthRow& row);

// The sentence of a managed result 1..3 whose amount after management is not typed.
QString JogenKanriGakuMissingText();
// The sentence of a stored result 1..3 without an amount after management.
QString JogenKanriGakuEmptyText();
// The sentence of a stored amount after management below 0.
QString JogenKanriGakuBelowZeroText();

} // namespace nb::records
