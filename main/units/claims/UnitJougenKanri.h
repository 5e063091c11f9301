#pragma once
// Upper-limit management results: the rules of the results entry (line check, result check,
// line sums, the proposal from the month total), the sheet model of the result sheet
// "利用者負担上限額管理結果票", and the store of R_JOUGEN_KANRI_MONTH / R_JOUGEN_KANRI_MEISAI.
// The rules take and return plain values; the store functions run in the caller's
// transaction and never commit (the action's one unit of work does).

#include "claims/UnitJougenFile.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace nb::claims {

// ---------------------------------------------------------------- entry rules

// The creation kinds (作成区分) in their order.
struct TJougenSakusei {
    int Code;
    QString Name;
};
const std::vector<TJougenSakusei>& JougenSakusei();

enum class TJougenField { JigyousyoNo, Souhiyou, Futan, KekkaFutan, Sakusei, Kekka };

struct TJougenProblem {
    QString Message;
    std::optional<TJougenField> Field;  // the field to focus
    std::optional<int> Line = std::nullopt;  // the line to select (0 the first)
};


// The inputs of one office line as the boxes hold them.
struct TJougenLineInput {
    QString JigyousyoNo;
    QString Souhiyou, Futan, KekkaFutan;
};

// The largest amount a result holds: its columns are INTEGER and the result file carries
// signed 32-bit integers.
constexpr long long kJougenMaxYen = 2147483647;

// Every check of a line, in order (office number of ten ASCII digits, the three amounts whole
// numbers from 0 to kJougenMaxYen, no co-payment above the cap); empty when the line may be
// added.
std::vector<TJougenProblem> ValidateLineInput(const TJougenLineInput& in, int gendoYen);

// A whole number as an amount box holds it (optional minus, digits); nothing for an empty
// text or a decimal.
std::optional<long long> JougenAmount(const QString& text);

// One office line of a result as the entry shows it and R_JOUGEN_KANRI_MEISAI stores it: the
// office with its name and its three amounts.
struct TJougenOfficeLine {
    QString JigyousyoNo;
    QString JigyousyoName;
    long long Souhiyou = 0;
    long long Futan = 0;
    long long KekkaFutan = 0;
};

struct TJougenSums {
    long long Souhiyou = 0, Futan = 0, KekkaFutan = 0;
};
TJougenSums SumLines(const std::vector<TJougenOfficeLine>& lines);

// The rule of result code `kekka` (1 to 3) over the lines and the cap; the message when it
// is broken.
std::optional<QString> ValidateResult(int kekka, const std::vector<TJougenOfficeLine>& lines, int gendoYen);

// The checks of "登録" in order: a line still being typed, no creation kind (0), a result
// outside 1 to 3, a line whose office number is not IsJougenOfficeNo (the first such line,
// also when it was stored before the line check refused such numbers), a line holding a
// figure below 0 (stored before its box refused one; that box's message), a sum over the
// lines above kJougenMaxYen, then ValidateResult.
std::optional<TJougenProblem> CheckSave(bool lineEdited, int sakusei, const QString& kekkaText,
                                        const std::vector<TJougenOfficeLine>& lines, int gendoYen);

// A month-total row of the recipient with its office.
struct TJougenMonthTotal {
    int JigyosyaId = 0;
    int TotalJigyoServiceId = 0;   // R_SERVICE_TOTAL.JIGYO_SERVICE_ID
    int OfficeJigyoServiceId = 0;  // the office's JIGYO_SERVICE_ID
    int OfficeSienKubunId = 0;
    QString JigyosyaNo1, JigyosyaName;
    std::optional<long long> SienhiTotalYen;  // none for NULL
    std::optional<long long> HonninHutan;     // none for NULL
    // Why the claim leaves the row out (nb::records::MonthRowLeaveOutReason), empty where it
    // claims it: its charge is then no co-payment to propose.
    QString MonthRowLeftOut = {};
};

// The proposed own-office line of a result not stored yet: the home-care month total at the
// recipient's managing office, when that office is home care of support kind 1 and its total
// cost and co-payment are figures to take (ProposalRefusal empty).
std::optional<TJougenOfficeLine> ProposeFromMonthTotal(const std::vector<TJougenMonthTotal>& totals, int managingOfficeId);
// Why that month total gives no line: its total cost or co-payment empty or below 0, in the
// claim's words (「総費用額が空です。」), or else the row left out by the claim (MonthRowLeftOut);
// empty where it gives one or there is none to give.
QString ProposalRefusal(const std::vector<TJougenMonthTotal>& totals, int managingOfficeId);
// The sentence the results entry tells that refusal with, naming the recipient and the office.
QString ProposalRefusalText(const std::vector<TJougenMonthTotal>& totals, int managingOfficeId, const QString& riyousyaName);

// "登録"'s question on a result 2 whose line holds an amount after management other than its
// co-payment (JougenResultTwoKekkaDiffers): the first such line with both figures, the line to
// select; none where there is nothing to ask.
std::optional<TJougenProblem> ResultTwoSaveQuestion(const QString& kekkaText, const std::vector<TJougenOfficeLine>& lines);

// ---------------------------------------------------------------- store

struct TJougenHead {
    int RiyousyaId = -1;
    int HistoryNo = 0;
    int JougenMonth = 0;
    int Sakusei = 0;
    int KanriKekka = 0;
    TJougenSums Sums;
};

std::optional<TJougenHead> ReadJougenHead(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId, int month);
// The lines in LINE_NO order.
std::vector<TJougenOfficeLine> ReadJougenLines(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId, int month);
// The month totals of the recipient with their offices (for ProposeFromMonthTotal).
std::vector<TJougenMonthTotal> ReadJougenMonthTotals(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId,
                                                     int month);
// Writes the result: the one head of (recipient, month) updated or inserted, its sums taken
// from the lines, and the lines rewritten as LINE_NO 1..n. An amount or a sum that an INTEGER
// column cannot hold is refused with a DbError before anything is written, never stored as
// another value. When another PC saved or is saving
// the same month's result in an overlapping unit of work, throws a DbError carrying
// JougenSaveClashMessage() (the caller rolls back; nothing of this save stays).
void SaveJougenResult(nb::db::Connection& db, nb::db::Transaction& tr, const TJougenHead& head,
                      const std::vector<TJougenOfficeLine>& lines);
// What the PC that lost a race for the month's result is told.
QString JougenSaveClashMessage();
// Deletes the head and the lines of (recipient, month).
void DeleteJougenResult(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId, int month);

// The recipients of the entry's list for month YYYYMM: rows of M_RIYOUSYA whose managing
// office is an own office in use and whose management period covers the month, by kana then
// name (a recipient with two such history rows is listed twice), with the stored creation
// kind (0 when there is no head).
struct TJougenRecipientRow {
    int RiyousyaId = -1;
    int HistoryNo = 0;
    QString JyukyusyaNo, RiyousyaName;
    int Sakusei = 0;
};
std::vector<TJougenRecipientRow> ReadJougenRecipients(nb::db::Connection& db, nb::db::Transaction& tr, int month);

// The recipient row of (id, history) with its managing office; nothing when it is missing.
struct TJougenRecipient {
    QString JyukyusyaNo, RiyousyaName, JidouName, JigyosyaName;
    int GendoYen = 0;
    int ManagingOfficeId = 0;
};
std::optional<TJougenRecipient> ReadJougenRecipient(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId,
                                                    int historyNo);

// The offices in use for the office choice: number and name, by name.
std::vector<std::pair<QString, QString>> ReadJougenOffices(nb::db::Connection& db, nb::db::Transaction& tr);

// The stored results of a month for the result list, by kana.
struct TJougenResultListRow {
    QString JyukyusyaNo, RiyousyaName, SichosonName, JigyosyaNo1;
    int Sakusei = 0, KanriKekka = 0;
    long long Souhiyou = 0, Futan = 0, KekkaFutan = 0;
};
std::vector<TJougenResultListRow> ReadJougenResultList(nb::db::Connection& db, nb::db::Transaction& tr, int month);
// The warning for results whose recipient has no usable managing office; empty when none.
QString JougenAnomalyMessage(const std::vector<TJougenResultListRow>& rows);

// ---------------------------------------------------------------- result sheet

// A head as the sheet prints it, with its lines.
struct TJougenSheetInput {
    QString SichosonNo;      // SIKYU_SICHOSON_ID as text ("" when the recipient row is missing)
    QString JyukyusyaNo;
    QString RiyousyaName, JidouName;
    QString JigyosyaNo1, JigyosyaName;  // the managing office
    QString GendoYen;        // HONNIN_GENDO_YEN as text
    int KanriKekka = 0;
    std::vector<TJougenOfficeLine> Lines;
};

// An amount over its cells: one character a cell, right-aligned. One that does not fit is
// never cut: `cells` stays blank and `whole` holds the number to print over them.
struct TJougenCells {
    QStringList cells;
    QString whole;
    bool overflow() const { return !whole.isEmpty(); }
};
TJougenCells JougenAmountCells(long long amount, int cellCount);

struct TJougenSheetColumn {
    bool empty = true;
    int ItemNo = 0;
    QString JigyousyoNo, JigyousyoName;
    TJougenCells Souhiyou, Futan, KekkaFutan;
};

constexpr int kJougenColumnsPerPage = 9;

struct TJougenSheetPage {
    int Input = 0;  // index of the head
    QStringList SichosonCells, JyukyusyaCells, JigyosyaCells, GendoCells;
    QString GendoWhole;  // the cap when it is wider than its cells (which then stay blank)
    QString RiyousyaName, JidouName, JigyosyaName, Kekka;
    std::array<TJougenSheetColumn, kJougenColumnsPerPage> Columns;
    TJougenCells TotalSouhiyou, TotalFutan, TotalKekkaFutan;  // of every line printed so far
};

struct TJougenSheets {
    std::vector<TJougenSheetPage> Pages;
    // Recipients (名前) with an amount wider than its cells, to name after layout.
    QStringList Overflows;
};

// One page per nine lines of each head (a head without lines gets one page with empty
// columns), item numbers and totals running on over the head's pages.
TJougenSheets BuildJougenSheets(const std::vector<TJougenSheetInput>& heads);

// The heads of a month by kana with their recipient, managing office and lines (by LINE_NO).
std::vector<TJougenSheetInput> ReadJougenSheetInputs(nb::db::Connection& db, nb::db::Transaction& tr, int month);

} // namespace nb::claims
