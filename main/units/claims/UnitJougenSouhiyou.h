#pragma once
// A stored upper-limit result against the month as it stands now: a line the result holds for
// one of this database's own offices, beside the figures that office's claim of the month
// carries for the recipient. A result saved before a visit was added or changed keeps the
// figures of its day, so the result file would report one amount while the claim of the same
// month carries another; the claim data form asks before it writes either file, and the
// results entry offers the current figures. Three figures are held against the month:
//   - the total cost (総費用額): the sum of the office's month totals' SIENHI_TOTAL_YEN;
//   - the co-payment before management (利用者負担額): the sum over them of
//     min(RIYOUSYA_HUTAN_DEFAULT, RIYOUSYA_JOUGEN_GAKU), the claim's totals records carry it;
//   - the amount after management (管理結果後利用者負担額): under a stored result 2, where the
//     offices' co-payments together stay below the cap and nothing is adjusted, the month's
//     co-payment; else, where the month's first total (as the claim orders them) holds a
//     management result 1-3, that total's JOGEN_KANRI_GAKU, which the claim's basic record
//     carries.
// A mobility-support office's claim carries neither co-payment: there the total cost alone is
// held. A month figure the claim refuses (an empty or negative total cost; for any other
// office an empty or negative co-payment figure, and under a result 1-3 an amount after
// management the month-row rule refuses or one below 0) is no figure to hold a line against:
// the line is named with the claim's reason, whatever it holds, and no figure of that month
// ever enters it.
//
// The reader takes bound parameters and runs in the caller's transaction; the rest takes and
// returns plain values.

#include "claims/UnitJougenFile.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace nb::claims {

// One line of a stored result whose office number is the number (JIGYOSYA_NO1, compared as
// stored text) of one of this database's own offices, with that office's month. A number two
// own offices carry gives a line for each of them.
struct TJougenOwnLine {
    int RiyousyaId = 0;
    QString RiyousyaName;      // of the result's recipient row
    QString JyukyusyaNo;       // of the result's recipient row: the result run's key
    int ManagingOfficeId = 0;  // the result's recipient row's RIYOUSYA_FUTAN_JIGYOUSYO
    int LineNo = 0;
    QString JigyousyoNo;       // the line's office number as stored
    long long Souhiyou = 0;    // the line's total cost
    long long Futan = 0;       // the line's co-payment before management
    long long KekkaFutan = 0;  // the line's co-payment after management
    int JigyosyaId = 0;        // the own office of that number
    QString JigyosyaName;
    long long MonthSouhiyou = 0;  // the office's month total cost for the recipient
    // The co-payment before management and the amount after management the office's claim
    // carries for the recipient; none where it carries none (see above).
    std::optional<long long> MonthFutan;
    std::optional<long long> MonthKekkaFutan;
    // The certificate and mobility numbers of the history rows of the recipient's month
    // totals with delivered days at the office: the numbers its claim run keys it by.
    std::vector<std::pair<QString, QString>> ClaimNumbers;
    // Why the office's month figures are no figures to hold the line against, in the claim's
    // words (「総費用額が空です。」); empty where they are.
    QStringList MonthRefusals;

    bool monthRefused() const { return !MonthRefusals.isEmpty(); }
    bool souhiyouDiffers() const { return !monthRefused() && Souhiyou != MonthSouhiyou; }
    bool futanDiffers() const { return !monthRefused() && MonthFutan && Futan != *MonthFutan; }
    bool kekkaFutanDiffers() const { return !monthRefused() && MonthKekkaFutan && KekkaFutan != *MonthKekkaFutan; }
    bool figuresDiffer() const { return souhiyouDiffers() || futanDiffers() || kekkaFutanDiffers(); }
    bool differs() const { return monthRefused() || figuresDiffer(); }
};

// Why a month figure of `column` (R_SERVICE_TOTAL) is no figure to take: empty (NULL), with the
// claim's sentence 「総費用額が空です。」, or below 0 (「総費用額が 0 円未満です。」); empty where
// it may be taken.
QString JougenMonthFigureRefusal(const QString& column, const std::optional<long long>& value);

// The own-office lines of the results of `month` (YYYYMM), of every recipient or, with
// `riyousyaId` above 0, of that recipient only; by kana, recipient and LINE_NO.
// Throws nb::db::DbError.
std::vector<TJougenOwnLine> ReadJougenOwnLines(nb::db::Connection& db, nb::db::Transaction& tr, int month,
                                               int riyousyaId = 0);
// The same in a read transaction of its own, committed before it returns.
std::vector<TJougenOwnLine> ReadJougenOwnLines(nb::db::Connection& db, int month, int riyousyaId = 0);

// The lines that differ from the month which the managing office's result run writes: the
// results the office manages whose recipient is checked (by certificate number).
std::vector<TJougenOwnLine> JougenResultRunGaps(const std::vector<TJougenOwnLine>& lines, int officeId,
                                                const QStringList& checked);
// The lines that differ from the month which the office's claim run claims: the office's own
// lines whose recipient is claimed under a checked number (the mobility number where the claim
// keys the office's recipients by it, else the certificate number).
std::vector<TJougenOwnLine> JougenClaimRunGaps(const std::vector<TJougenOwnLine>& lines, int officeId,
                                               const QStringList& checked, bool byMobilityNumber);

// The sentence naming a line whose office's month figures are refused: the recipient, the
// office and the claim's reasons.
QString JougenMonthRefusalSentence(const TJougenOwnLine& line);
QString JougenMonthRefusalSentence(const QString& riyousyaName, const QString& officeName, const QString& officeNo,
                                   const QString& reasons);

// Under result 2 nothing is adjusted: a line's amount after management is its co-payment.
// True where the line of a result `kanriKekka` breaks that.
bool JougenResultTwoKekkaDiffers(int kanriKekka, long long futan, long long kekkaFutan);
// The sentence naming such a line (`line`, e.g. 「事業所『…』の行」) and both its figures.
QString JougenResultTwoSentence(const QString& line, long long futan, long long kekkaFutan);
// The lines of the results that the result run writes (their lines read) breaking the rule
// above, each as a sentence with its recipient; a line of an own office already named among
// `gaps` is not named twice.
QStringList JougenResultTwoRunSentences(const std::vector<TJougenResult>& results,
                                        const std::vector<TJougenOwnLine>& gaps);

// The run's question before its file is chosen: a sentence for each figure that differs,
// naming the recipient, the office and both figures, one for each line beside a refused month,
// then `more` (JougenResultTwoRunSentences); empty when there is nothing to ask.
QString JougenSouhiyouRunQuestion(const std::vector<TJougenOwnLine>& gaps, const QStringList& more = {});
// The results entry's offer for the lines of the result it opened; empty when none differs.
// Where no figure can be offered (only refused months) it tells, and asks nothing:
// JougenSouhiyouOfferAsks is false.
QString JougenSouhiyouOffer(const std::vector<TJougenOwnLine>& gaps);
bool JougenSouhiyouOfferAsks(const std::vector<TJougenOwnLine>& gaps);
// The line as the offer leaves it: each figure that differs replaced by the month's; a line
// beside a refused month as it is.
void TakeJougenMonthFigures(const TJougenOwnLine& gap, long long& souhiyou, long long& futan, long long& kekkaFutan);

} // namespace nb::claims
