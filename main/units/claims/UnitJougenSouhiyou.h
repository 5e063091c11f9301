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
//   - where the month's first total (as the claim orders them) holds a management result 1-3,
//     the amount after management (管理結果後利用者負担額): that total's JOGEN_KANRI_GAKU, which
//     the claim's basic record carries.
// A mobility-support office's claim carries neither co-payment, and a total without its
// co-payment figures is one the claim refuses: there the total cost alone is held.
//
// The reader takes bound parameters and runs in the caller's transaction; the rest takes and
// returns plain values.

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

    bool souhiyouDiffers() const { return Souhiyou != MonthSouhiyou; }
    bool futanDiffers() const { return MonthFutan && Futan != *MonthFutan; }
    bool kekkaFutanDiffers() const { return MonthKekkaFutan && KekkaFutan != *MonthKekkaFutan; }
    bool differs() const { return souhiyouDiffers() || futanDiffers() || kekkaFutanDiffers(); }
};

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

// The run's question before its file is chosen: a sentence for each figure that differs,
// naming the recipient, the office and both figures; empty when there is nothing to ask.
QString JougenSouhiyouRunQuestion(const std::vector<TJougenOwnLine>& gaps);
// The results entry's offer for the lines of the result it opened; empty when none differs.
QString JougenSouhiyouOffer(const std::vector<TJougenOwnLine>& gaps);
// The line as the offer leaves it: each figure that differs replaced by the month's.
void TakeJougenMonthFigures(const TJougenOwnLine& gap, long long& souhiyou, long long& futan, long long& kekkaFutan);

} // namespace nb::claims
