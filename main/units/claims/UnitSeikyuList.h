#pragma once
// What the claim data forms show and check without a window: the selection dialog's default
// claim month and its checks, the recipient lists' cells from their query rows, the check of
// the ticked rows before a file is made, and the grid's column sets. The forms only put these
// cells into their grids and show these messages.

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace nb::claims {

// The data kinds of the selection.
enum TSeikyuKubun : unsigned char {
    SeikyuKubunNone = 0,
    SeikyuKubunSeikyu = 1,   // claim and statements
    SeikyuKubunJisseki = 2,  // service provision records
    SeikyuKubunJougen = 3,   // upper-limit management results
    SeikyuKubunKeikaku = 4,  // plan fee claim (hidden; writes nothing)
};

// --- the selection dialog ------------------------------------------------------------------

// The claim month proposed on `today`: the next month on the days to the 10th and from the
// 25th, else the current month (YYYYMM).
int DefaultSeikyuMonth(const QDate& today);

struct TSeikyuSelectInput {
    int TeikyouMonth = 0;      // YYYYMM from the provision fields
    QString SeikyuYearText;    // the claim fields as typed
    QString SeikyuMonthText;
    TSeikyuKubun Kubun = SeikyuKubunNone;  // the first checked radio button
    int JigyosyaId = 0;        // the selected office; 0 when none is selected (no office in use)
};

struct TSeikyuSelectCheck {
    QString Message;            // empty when the choice is accepted
    bool FocusSeikyuYear = false;  // the claim year field takes the focus after the message
    int SeikyuDate = 0;         // YYYYMM01 when accepted
};

// The checks of "作成" in their order: the claim month is a date, a kind is chosen, an office
// is in use (no writer runs with office 0), the claim month is after the provision month.
TSeikyuSelectCheck CheckSeikyuSelect(const TSeikyuSelectInput& in);

// --- the recipient lists -------------------------------------------------------------------

// One row of the claim list's query (a NULL number reads 0, a NULL text empty; the subsidy
// amounts keep whether they were NULL).
struct TSeikyuListRow {
    QString JyukyusyaNo;
    QString GaisyutuJyukyusyaNo;
    QString RiyousyaName;
    QString SichosonName;
    int SienKubunId = 0;      // of the total's office
    int JigyoServiceId = 0;   // of the total's office
    long long ServiceTotalYen = 0;
    long long KyotakuTokuteiPoint = 0;
    long long SyoguKaizenPoint = 0;
    long long TokuteiSyoguKaizenPoint = 0;
    long long BaseupKasanPoint = 0;
    long long HonninRiyousyaHutan = 0;
    long long HuyoRiyousyaHutan = 0;
    int OutputFlag = 0;
    int RiyousyaFutanJigyousyo = 0;
    std::optional<int> JogenKanriKekka;
    int JoseiJititai = 0;
    std::optional<int> JoseiSeikyu;
    std::optional<int> JoseiRiyousyaFutan;
    // Why the claim run leaves the row out for its amount after management (the record form's
    // close refuses it); empty when it does not.
    QString MonthRowLeftOut;
};

// The columns of the claim list (kinds 1 and 2) and of the upper-limit list (kind 3).
enum { SeikyuColCreate = 7, SeikyuColRemark = 8, SeikyuColCount = 9 };
enum { JougenColCreate = 10, JougenColCount = 11 };

struct TListColumn {
    QString Caption;
    int Width;
    int Alignment;  // 0 left, 1 right, 2 centre
    bool CheckBox;
};
const std::vector<TListColumn>& SeikyuListColumns();
const std::vector<TListColumn>& JougenListColumns();

// The cells of one claim-list row. `formSienKubun` is the chosen office's support kind
// (2: the mobility number is shown). The amount counts every addition the claim file claims,
// the base-up addition included.
QStringList SeikyuListCells(const TSeikyuListRow& row, int formSienKubun);

// The older claim data form's list row: the certificate number, the units without additions
// in plain digits, no remark column.
QStringList OldSeikyuListCells(const TSeikyuListRow& row);
// The older form's question before it creates a month from 2007-09, whose claim the menu's
// "国保連請求データ作成" writes with every addition record.
QString OldFormLaterMonthQuestion(int serviceMonth);

// One row of the upper-limit list's query.
struct TJougenListRow {
    QString JyukyusyaNo;
    QString RiyousyaName;
    QString SichosonName;
    int Sakusei = 0;
    int KanriKekka = 0;
    long long Souhiyou = 0;
    long long Futan = 0;
    long long KekkaFutan = 0;
};
QStringList JougenListCells(const TJougenListRow& row);

// Whether a grid row is a recipient row (its number cell is a whole number of up to ten
// digits).
bool IsRecipientCell(const QString& numberCell);

// The recipient numbers ticked in the grid's rows (cells by column), and the refusal of a
// claim whose ticked rows carry a remark. `createCol` is the create column of the kind.
QStringList CheckedRecipients(const std::vector<QStringList>& rows, int createCol);
QString CheckSeikyuRemarks(const std::vector<QStringList>& rows);

// The labels of the form: the kind's title and a month as "平成１９年１０月分".
QString SeikyuKubunTitle(int kubun);
QString SeikyuMonthLabel(int ymd);

QString FormatAmount(long long v);  // "#,##0"

} // namespace nb::claims
