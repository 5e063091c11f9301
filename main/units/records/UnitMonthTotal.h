#pragma once
// Month totals of one recipient, office and service kind (R_SERVICE_TOTAL), current record
// form revision (service months from 2012-04; the older record forms add their own rule
// profiles to the same computation).
//
// CalcMonthTotals is pure: the caller reads the month's line sums (ReadMonthLineSums) and
// hands them in with the contract, career-path and ceiling figures; it returns every total
// exact to the yen. Units and yen are integers, rates are TRate (ten-thousandths of one),
// and each product is rounded only where the rule names it:
//   - specific-office, treatment-improvement, specific and base-up units: half up;
//   - the same-building reduction and the corona top-up: half away from zero;
//   - the cost in yen: down.
// MonthTotalColumns maps the totals to the columns of R_SERVICE_TOTAL the month writes
// (corona and reduction columns from 2021-04, base-up columns from 2022-10; other columns of
// an existing row are kept). SaveMonthTotal writes or deletes the row inside the caller's
// transaction: it never commits, so one user action commits once.

#include "FeeRate.h"
#include "platform/db/Database.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace nb::records {

// A rule or input a computation refuses (a kind other than 1 or 2, ...); message() is the
// Japanese text shown to the user.
class RecordsError : public std::runtime_error {
public:
    explicit RecordsError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }
private:
    QString message_;
};

inline constexpr int KindKyotaku = 1;  // home care
inline constexpr int KindIdou = 2;     // mobility support

// Service code of the upper-limit management addition line.
inline constexpr int JougenKanriKasanCode = 115010;

// Sums over the month's delivered lines of this office, kind and recipient.
struct TMonthLineSums {
    int TotalPoint = 0;        // SUM(SERVICE_POINT) of all lines
    int TotalHonninHutan = 0;  // SUM(HONNIN_HUTAN)
    int KihonPoint = 0;        // SUM(SERVICE_POINT) of the lines without an addition code
    bool JougenKasanAri = false;  // a line with code 115010 exists
    int LineCount = 0;         // number of lines (any content)
    int ServiceGaiTotal = 0;   // SUM(SERVICE_YEN) of the recipient's non-benefit lines of the office
};

struct TMonthTotalInput {
    int Kind = 0;    // 1 home care, 2 mobility support; anything else is refused
    int YMonth = 0;  // service month YYYYMM
    TMonthLineSums Lines;

    // Contract and office.
    int TiikiWariai = 0;          // regional ratio, hundredths of a yen per unit
    int TokuteiKasan = 0;         // specific-office addition grade 0..4
    int BaseUp = 0;               // base-up flag (> 0: the office takes it)
    TRate BaseUpRate;             // base-up rate
    int SyoguKaizenRateOld = 0;   // improvement rate before 2019-10, hundredths of a percent
    int CareerClass = 0;          // career-path class id (R_CAREER_PATH)

    // Career-path row of the month.
    bool CareerPathFound = false;
    bool SyoguKaizen2 = false;    // the special addition
    TRate SyoguKaizenFactor;      // reduction factor of the class (0 none)
    TRate SyoguKaizenRate;        // addition rate of the class (from 2019-10)
    int TokuteiKasanClass = 0;    // specific treatment-improvement class 0..2
    TRate TokuteiRate;

    // Recipient.
    int Tatemono = 0;             // building kind of the recipient (reduction from 2021-04)
    int HonninGendoYen = 0;       // home-care ceiling
    int GaisyutuGendoYen = 0;     // mobility ceiling

    // Upper-limit management panel.
    int JogenKanriKekka = -1;              // selected result 0..3; -1 none
    std::optional<int> JogenKanriGaku;     // adjusted co-payment; none when the field is empty
};

struct TMonthTotals {
    int ServiceTotal = 0;       // SERVICE_TOTAL_YEN (units, reduction and top-up included)
    int KihonPoint = 0;         // base of the specific-office addition
    int TatemonoKubun = 0;      // reduction class 0..2
    QString TatemonoCode;
    int TatemonoPoint = 0;      // 0 or negative
    QString CoronaCode;
    int CoronaPoint = 0;
    int KyotakuTokuteiCode = 0;
    int KyotakuTokuteiPoint = 0;
    int SyoguKaizenCode = 0;
    int SyoguKaizenPoint = 0;
    int TokuteiSyoguKaizenCode = 0;
    int TokuteiSyoguKaizenPoint = 0;
    int BaseupKasanCode = 0;
    int BaseupKasanPoint = 0;
    bool AdditionsApply = false;   // the office takes at least one addition
    int GokeiPoint = 0;         // claim units: ServiceTotal + the five addition units
    int SienhiTotalYen = 0;
    int RiyousyaHutanDefault = 0;
    bool HutanOverCeiling = false;  // the default co-payment is above the ceiling (red)
    int HonninRiyousyaHutan = 0;
    int HuyoRiyousyaHutan = 0;
    int SienhiSeikyuYen = 0;
    int ServiceGaiTotal = 0;
    bool JougenKasanAri = false;
    int IdouHutan = 0;          // mobility: the co-payment of the lines (TotalHonninHutan)
    int SyafukuGen = 0;         // social-welfare reduction taken off the claim (2006-10 home care)
    // What the treatment-improvement panel shows: the improvement units, or none when the
    // office takes no improvement or base-up addition.
    std::optional<int> SyoguSeikyuGaku;
};

// The month's totals. Throws RecordsError for a kind other than 1 or 2.
TMonthTotals CalcMonthTotals(const TMonthTotalInput& in);

// Key of a month row.
struct TMonthTotalKey {
    int JigyosyaId = 0;
    int Kind = 0;
    int RiyousyaId = 0;
    int YMonth = 0;
};

// Everything a month row stores beside the totals.
struct TMonthTotalRecord {
    TMonthTotalKey Key;
    int RiyousyaHistoryNo = 0;
    int HonninJogenGaku = 0;       // the ceiling of the kind
    int KeiyakuSikyuRyo[5] = {0, 0, 0, 0, 0};
    int HonninHutanTanka = 0;      // supply figure 6 of the contract
    int HuyoHutanTanka = 0;        // supply figure 7
    int PlanDays = 0;              // days with plan lines
    int RecordDays = 0;            // days with delivered lines of contents 1-4 (1-3 mobility)
    bool JissekiMode = true;
    int JogenKanriKekka = -1;
    std::optional<int> JogenKanriGaku;
    int JogenKanriChoseiGaku = 0;
    int TokuteiKasan = 0;          // specific-office grade (its code is stored)
    bool CareerPathFound = false;
    bool SyoguKaizen2 = false;
    TMonthTotals Totals;
};

using TColumnValues = std::vector<std::pair<QString, QVariant>>;

// Columns and values of the month row other than its key and R_SERVICE_TOTAL_ID, in the
// order the row lists them. A null QVariant stores NULL (JOGEN_KANRI_GAKU left empty).
TColumnValues MonthTotalColumns(const TMonthTotalRecord& rec);

// Reads the month's line sums of the key (lines of the key's office, kind and recipient;
// non-benefit lines of the same office, kind and recipient) in the given transaction.
// The lines are found through the recipient index (recipient, date) whatever the index
// statistics say: see MonthLineSumsSql.
// The statement of the line sums: the month's first and last day bound as :FROM_DATE and
// :TO_DATE, the other keys bound by name.
QString MonthLineSumsSql();
TMonthLineSums ReadMonthLineSums(nb::db::Connection& db, nb::db::Transaction& tr,
                                 const TMonthTotalKey& key);

enum class TSaveMonthResult { Inserted, Updated, Deleted, Unchanged };

// Writes the month row of rec.Key in the caller's transaction (never commits):
// - no plan days, no delivered days and no line of the office in the month: deletes the
//   row (rows of other offices stay) -> Deleted (Unchanged when there was none);
// - otherwise inserts the row or updates the existing one by R_SERVICE_TOTAL_ID, writing
//   the columns of MonthTotalColumns (OUTPUT_FLAG and the month's absent column groups are
//   kept on update).
// A database failure throws nb::db::DbError; the caller rolls back and shows
// "月次データの更新に失敗しました。" with the error's text.
TSaveMonthResult SaveMonthTotal(nb::db::Connection& db, nb::db::Transaction& tr,
                                const TMonthTotalRecord& rec);

// SaveMonthTotal with the columns given (the older record forms write their own column sets).
TSaveMonthResult SaveMonthTotalColumns(nb::db::Connection& db, nb::db::Transaction& tr,
                                       const TMonthTotalKey& key, int planDays, int recordDays,
                                       const TColumnValues& cols);

// The settled amount after upper-limit management (JOGEN_KANRI_GAKU) the month row of `key`
// holds, read in `tr`; none when there is no row or no amount.
std::optional<int> StoredJogenKanriGaku(nb::db::Connection& db, nb::db::Transaction& tr,
                                        const TMonthTotalKey& key);

// The failure message of a month-total save, with the error's own text.
QString MonthTotalSaveFailedMessage(const QString& errorText);

} // namespace nb::records
