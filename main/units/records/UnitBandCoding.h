#pragma once
// Band-by-band coding of a home-care visit under the rules before 2006-10 (the April 2006
// rules and the first revision as two profiles of one engine), the visit's lines, the
// co-payment split (one payer against the ceiling; two payers, the user and the liable
// person, each against their own cap) and the month totals as plain sums of the lines.
//
// Pure up to the code lookup: every band cell of the visit (early morning, daytime, evening,
// night) is one piece coded on its own by its length in 30-minute units and its band class;
// the chosen start addition is a fifth piece. Amounts are yen. The lookup goes through a
// TBandCodeSource (the code master with bound parameters, or a table in tests).

#include "UnitGendoRewrite.h"
#include "UnitKagenzan.h"
#include "UnitMonthTotal.h"
#include "UnitVisitLines.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace nb::db {
class Connection;
class Transaction;
}

namespace nb::records {

// What differs between the two revisions.
struct TBandRules {
    const char* Name = "";
    int FirstYMonth = 0;    // first service month served (0: from the start)
    int LastYMonth = 0;     // last one
    TKagenzanRevision Kasan = TKagenzanRevision::H1804;
    // Two payers: the co-payments (user and liable person) are units x burden per unit on the
    // start-addition line (the carrier line when the visit has none); the carrier gets the
    // visit's units. One payer: a tenth of the amounts on the totals line, which also carries
    // the amount and the benefit transfer.
    bool TwoPayers = false;
    // Day counts of the month row: lines of contents 3 and 4 only (outing care), or all.
    bool CountsOutingOnly = true;
    // The cap-reached day rewrite leaves every line whose payer's over flag is set (its burden
    // typed by hand, or cut at the cap when it was entered) as stored, also from the new
    // point on; otherwise such a line at or after the point pays 0 like the others.
    bool OverFlagKeepsBurden = false;
    bool covers(int ymonth) const { return ymonth >= FirstYMonth && ymonth <= LastYMonth; }
};
const TBandRules& BandRulesH1804();  // 2006-04 .. 2006-09
const TBandRules& BandRulesFirst();  // before 2006-04
// The rules of a month before 2006-10; none from 2006-10.
const TBandRules* BandRulesFor(int ymonth);

// A band cell "hh:mm" -> 30-minute units: minutes 1-29 count as 30, 31-59 as a full hour,
// at least one unit ("00:00" is one). None when the cell is empty or no time.
std::optional<int> BandCellUnits(const QString& cell);
// Band class of the master per band: early morning and evening 2, daytime 1, night 3.
int JikantaiIdOf(int band);

// The parameters of one band lookup in M_KYOTAKU_SERVICE_CODE.
struct TBandLookup {
    int ServiceYMonth = 0;   // SUPPLY_DATE <= its first day, and the month's code period
    int TiikiKubunId = 0;
    int JigyoServiceId = 0;
    int HelperNumber = 1;
    int Naiyo = 0;
    int JikanId = 0;         // units
    int JikantaiId = 0;      // band class
    friend bool operator==(const TBandLookup&, const TBandLookup&) = default;
};

class TBandCodeSource {
public:
    virtual ~TBandCodeSource() = default;
    // None when the master has no row; a failing lookup throws.
    virtual std::optional<TService> FindBand(const TBandLookup& lookup) = 0;
};

// The code master in the given transaction, one prepared statement, bound parameters.
class TDbBandCodeSource : public TBandCodeSource {
public:
    TDbBandCodeSource(nb::db::Connection& db, nb::db::Transaction& tr);
    ~TDbBandCodeSource() override;
    std::optional<TService> FindBand(const TBandLookup& lookup) override;
private:
    struct Impl;
    Impl* impl_;
};

// The contract figures the coding reads.
struct TBandCodingContext {
    int ServiceYMonth = 0;
    int TiikiKubunId = 0;     // region class 1..5
    int JigyoServiceId = 0;
};

inline constexpr int BandPieceCount = 5;  // bands 0..3 and the start addition
inline constexpr int KasanPiece = 4;

struct TBandPiece {
    TService Code;           // ServiceCode 0: empty, writes no line
    int Units = 0;
    QString Cell;            // the band cell's text ("" for the addition)
    bool empty() const { return Code.ServiceCode == 0; }
};

struct TBandCoding {
    std::array<TBandPiece, BandPieceCount> Pieces;
    int Units = 0;        // U: sum of the pieces' units
    int Amount = 0;       // A: sum of the pieces' amounts (a reduction subtracts)
    int BurdenBase = 0;   // B0: sum of each piece's amount / 10 toward zero
    int TotalsPiece = -1; // the piece with the smallest positive code (the first of equals)
    bool found() const;   // a band found a code
};

// Codes the band cells (texts as the grid shows them) and adds the chosen addition (none or
// empty: no addition piece). A band without a code stays empty; a failing lookup throws.
TBandCoding CodeBandVisit(const TBandCodingContext& ctx, const std::array<QString, BandCount>& cells,
                          int content, bool secondWorker, const std::optional<TService>& kasan,
                          TBandCodeSource& source);
// U, A, B0 and the totals piece of the pieces as they are.
void TotalBandVisit(TBandCoding& coding);

// The message when no band found a code.
QString BandCodeMissingMessage();  // "サービスコードは取得できませんでした。"
// The message when no start addition is chosen.
QString KasanNotChosenMessage();   // "開始加減算を設定してください。"

// --- Co-payments -----------------------------------------------------------------------------

// One payer's figures for a month.
struct TPayerRule {
    int Cap = 0;       // monthly cap; 0 or less: pays nothing
    int PerUnit = 0;   // burden per 30-minute unit (two-payer rules)
    int CapDay = 0;    // cap-reached day, 0 none
    int CapTime = 0;   // its time, hours x 100 + minutes
};

struct TPayerCharge {
    int Amount = 0;
    bool Over = false;     // cut at the cap (the over flag of the line)
    bool Reached = false;  // this visit reached the cap (the information is shown)
};

// The two-payer rule for one visit: units x burden per unit; 0 after the cap-reached point;
// before a later cap day the full amount; otherwise held against the cap with the running
// sum: the visit that reaches it pays what is left, and once the cap is reached a visit pays
// 0. startHhmm: hours x 100 + minutes.
TPayerCharge CalcPayerHutan(const TPayerRule& r, int units, int soFar, int day, int startHhmm);
// The liable person's information when the cap is reached.
QString HuyouHutanReachedMessage();

// A payer's box as entered: "上限" ticked fixes the amount by hand.
struct TPayerEntry {
    bool Ticked = false;
    int Typed = 0;        // 0..99999
};

// The money of one visit line for one day.
struct TBandMoney {
    int Day = 0;
    int HonninHutan = 0;
    int HonninOver = 0;
    int KyufuIkougaku = 0;           // one payer: B0 - the burden
    std::optional<int> HuyouHutan;   // two payers only
    std::optional<int> HuyouOver;
    bool HonninReached = false;
    bool HuyouReached = false;
};

// The payers' month state entering a save.
struct TBandPayers {
    TPayerRule Honnin;   // one payer: Cap = the ceiling (HonninGendoYen)
    TPayerRule Huyou;    // two payers only
    int HonninSoFar = 0; // the month's burden so far (without the edited visit's own)
    int HuyouSoFar = 0;
};

// The money of a visit on each day in picking order, the running sums carried from day to
// day (and returned in payers). One payer: the tenth B0 split against the ceiling; two
// payers: each payer by CalcPayerHutan with the visit's units.
std::vector<TBandMoney> SplitBandVisit(const TBandRules& rules, const TBandCoding& coding,
                                       const std::vector<int>& days, int startMinutes,
                                       const TPayerEntry& honnin, const TPayerEntry& huyou,
                                       TBandPayers& payers);

// --- Lines -----------------------------------------------------------------------------------

// What every line of the visit on one day carries.
struct TBandVisitValues {
    int JigyosyaId = 0;
    int Kind = 1;
    int RiyousyaId = 0;
    int ServiceDate = 0;
    int Content = 0;
    int StartMinutes = 0;
    int EndMinutes = 0;
    bool SecondWorker = false;
    int HelperId = 0;
    int HonninTanka = 0;
    int HuyouTanka = 0;
    bool Manual = false;
};

// The index of the piece that carries the money: the totals piece (one payer); the
// start-addition piece, or the totals piece when there is none (two payers).
int MoneyPieceOf(const TBandRules& rules, const TBandCoding& coding);

// One line per non-empty piece in piece order, ids from nextId (returned past the last);
// band = the piece number ("4" the addition), SERVICE_JIKAN the cell's text, the totals
// piece with U, the money piece with the money. moneyRow: index of the money line.
std::vector<TMeisaiRow> BuildBandLines(const TBandRules& rules, const TBandVisitValues& v,
                                       const TBandCoding& coding, const TBandMoney& money,
                                       int& nextId, int* moneyRow = nullptr);

// --- Month totals as sums of the lines --------------------------------------------------------

struct TLineSums {
    int TotalPoint = 0;     // SUM(SERVICE_POINT) of the kind's lines of the office
    int HonninHutan = 0;    // SUM(HONNIN_HUTAN)
    int HuyouHutan = 0;     // SUM(HUYOU_HUTAN)
    int ServiceGai = 0;     // SUM(SERVICE_YEN) of the non-benefit lines of the office
    int JissekiLines = 0;   // delivered lines counted by the rules (JISSEKI_USED_SU)
    int KeikakuLines = 0;   // planned lines (KEIKAKU_USED_SU)
};

struct TLineSumTotals {
    int TotalPoint = 0;
    int RiyousyaSeikyu = 0;
    int HuyoSeikyu = 0;
    int Hutan = 0;          // both burdens: charged to the user side
    int SienTotal = 0;      // kind 1: TotalPoint
    int SienSeikyu = 0;     // kind 1: TotalPoint - both burdens
    int ServiceGaiTotal = 0;
    bool HonninRed = false; // the user's burden above the cap
    bool HuyoRed = false;   // the liable person's burden above the cap
};

TLineSumTotals CalcLineSumTotals(int kind, const TLineSums& sums, int honninCap, int huyouCap);

// The questions before closing, in order (each Yes/No; a No keeps the form open): contents
// 1..5 whose used units x 30 exceed the contracted minutes, then the two caps.
std::vector<QString> LineSumCloseQuestions(const std::array<int, 5>& contractMinutes,
                                           const std::array<int, 5>& usedUnits,
                                           const TLineSumTotals& t, int honninCap, int huyouCap);

struct TLineSumRecord {
    TMonthTotalKey Key;
    int RiyousyaHistoryNo = 0;
    std::array<int, 5> KeiyakuSikyuRyo{};
    int HonninTanka = 0;
    int HuyouTanka = 0;
    TLineSums Sums;
    TLineSumTotals Totals;
};

// The twenty columns of the month row, key columns included, in their order.
TColumnValues LineSumTotalColumns(const TLineSumRecord& rec);

// The month's sums of the key (office, kind, recipient, month) in the given transaction.
TLineSums ReadLineSums(nb::db::Connection& db, nb::db::Transaction& tr, const TBandRules& rules,
                       const TMonthTotalKey& key);

// Writes the office's month row in the caller's transaction (never commits): deleted when
// the month has no delivered and no planned line counted, else inserted or updated. Months
// outside the rules' period are refused with RecordsError and nothing is written.
TSaveMonthResult SaveLineSumMonthTotal(nb::db::Connection& db, nb::db::Transaction& tr,
                                       const TBandRules& rules, const TLineSumRecord& rec);

// What a month outside the rules' period is told.
QString BandRulesPeriodMessage(const TBandRules& rules);

// --- Cap-reached day rewrite -------------------------------------------------------------------

enum class TBandPayer { Honnin, Huyou };

// One stored line of the month as the rewrite and the store read it.
struct TStoredBandLine {
    int Id = 0;
    int Date = 0;               // YYYYMMDD
    QString StartJikan, EndJikan;
    int Content = 0;
    int HelperNumber = 1;
    int Code = 0;
    int Units = 0;              // SERVICE_JIKAN_TANI
    int HonninHutan = 0, HonninOver = 0;
    int HuyouHutan = 0, HuyouOver = 0;
    int KyufuIkougaku = 0;
    int HonninTanka = 0, HuyouTanka = 0;
};

// The stored visits of the month for one payer, in date and start order: lines are grouped
// into visits (consecutive ids with the same date, times, content and worker count); the
// money line is the one MoneyPieceOf chooses when the visit was written. The amount split is
// the visit's tenth (one payer: burden + transfer as stored) or its units x the payer's
// burden per unit (two payers).
std::vector<TGendoVisit> BandGendoVisits(const TBandRules& rules, TBandPayer payer,
                                            const std::vector<TStoredBandLine>& linesInIdOrder);

// The new burdens after a change of the payer's cap-reached point, through the shared
// rewrite, split to the payer's cap (nothing beyond it).
std::vector<TGendoLine> RewriteBandGendo(const TBandRules& rules, TBandPayer payer,
                                         const std::vector<TStoredBandLine>& linesInIdOrder,
                                         std::optional<TGendoPoint> oldPoint,
                                         std::optional<TGendoPoint> newPoint, int cap);

// The month's delivered lines of the key in id order.
std::vector<TStoredBandLine> ReadBandMonthLines(nb::db::Connection& db, nb::db::Transaction& tr,
                                                const TMonthTotalKey& key);
// Writes the changed lines of a rewrite for the payer (the one payer's transfer with it) in
// the caller's transaction; returns the number written.
int ApplyBandGendo(nb::db::Connection& db, nb::db::Transaction& tr, const TBandRules& rules,
                   TBandPayer payer, const std::vector<TGendoLine>& lines);

} // namespace nb::records
