#pragma once
// The rows the claim writer reads for one office and service month, as plain values: the
// office, and per recipient its register row, its month-total rows at the office, its
// delivered lines grouped by service code, its contracts and its municipality. The reader
// (UnitSeikyuReader) fills them from the database; the record builders and the claim run
// take nothing else, so they are tested without a database.
//
// A NULL integer column reads as 0 and a NULL text as empty, except where a layout needs the
// value: those columns are listed in NullColumns of their row, and a recipient with such a
// row is left out of the file (the message names the column).

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace nb::claims {

// The office row (M_JIGYOSYA) of the claim.
struct TSeikyuOffice {
    int JigyosyaId = 0;
    QString JigyosyaNo1;       // the office number of the files
    QString JigyosyaName;
    QString JigyosyaNo2;       // the office's branch number (the layout before 2006-10)
    QString PayTypeId;         // the payment kind, as text (the layout before 2006-10; empty when NULL)
    int SienKubunId = 0;       // 2: mobility-support office (L records, mobility numbers)
    int TiikiKubunId = 0;      // region class
    int TiikiKubunWariai = 0;  // the office's own unit price before 2012-04 (0: the class's)
    int SyafukuKeigen = 0;     // the office's social-welfare reduction (2: present)
    // The unit price (hundredths of a yen per unit) of the service month from 2012-04, from
    // the ratio column of that month; none when the column is empty.
    std::optional<int> MonthWariai;
};

// The recipient's register row (M_RIYOUSYA) of the history number the totals name.
struct TSeikyuRecipient {
    int RiyousyaId = 0;
    int HistoryNo = 0;
    QString RiyousyaName;
    QString JyukyusyaNo;
    QString GaisyutuJyukyusyaNo;
    QString Kana;
    QString JidouKana;
    int SikyuSichosonId = 0;
    int SyougaiTeidoKubun = 0;
    int KyotakuSupplyStartDate = 0;
    std::optional<int> RiyousyaFutanJigyousyo;  // upper-limit management office; none when NULL
    int RiyousyaFutanJosei = 0;                 // municipal subsidy (the layouts before 2007-09)
    int RiyousyaFutanSyafukuKeigen = 0;         // social-welfare reduction (the 2006-10 layout)
    int RiyosyaKaisouId = 0;                    // burden class
    QString HouKubun;                           // law class, as text (the layout before 2006-10)
};

// One month-total row (R_SERVICE_TOTAL) of the recipient at the office.
struct TSeikyuTotalRow {
    int RServiceTotalId = 0;
    int JigyoServiceId = 0;
    int JissekiUsedSu = 0;
    int ServiceTotalYen = 0;       // units
    int SienhiTotalYen = 0;        // total cost
    int SienhiSeikyuYen = 0;       // claimed amount
    int HonninRiyousyaHutan = 0;   // co-payment
    int RiyousyaHutanDefault = 0;  // co-payment by rule
    int RiyousyaJougenGaku = 0;    // co-payment cap
    int JogenKanriKekka = 0;
    int JogenKanriGaku = 0;
    int JoseiJititai = 0;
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
    QString TatemonoGensanCode;
    int TatemonoGensanPoint = 0;
    int BaseupKasanCode = 0;
    int BaseupKasanPoint = 0;
    int OutputFlag = 0;
    // The layout before 2006-10: the dependant's co-payment and the unit co-payments; none
    // when NULL.
    std::optional<int> HuyoRiyousyaHutan;
    std::optional<int> HonninRiyousyaHutanTanka;
    std::optional<int> HuyoRiyousyaHutanTanka;
    QStringList NullColumns;  // columns a layout needs that are NULL
    // The row's record version as the run read it (RDB$RECORD_VERSION as text): the month
    // total is rewritten with every change of its lines, so a different version at marking
    // time means the row or its lines changed after the read.
    QString RowVersion;
    int RiyousyaHistoryNo = 0;  // the recipient history row the total was saved under
};

// The recipient's delivered lines of one service code (grouped as the claim query groups them).
struct TSeikyuMeisaiGroup {
    int ServiceCode = 0;
    int ServiceCount = 0;
    int ServicePoint = 0;
    QString Tekiyou;
    QString CharServiceCode;  // the code master's text code (codes below 1 from 2018-04)
    int KyotakuServiceNaiyoId = 0;
    std::optional<int> ServiceChouseiYen;  // the adjustment of the group; none when NULL
    int JigyoServiceId = 0;     // the lines' service business
    QStringList NullColumns;
};

// One contract row (M_KEIYAKU) of the recipient at the office, started by the month.
struct TSeikyuKeiyakuRow {
    int JigyoServiceNaiyouId = 0;
    int KeiyakuServiceId = 0;
    int KeiyakuServiceSu = 0;  // minutes
    int UsedServiceSu = 0;     // minutes (change reasons 2 and 4)
    int StartDate = 0;
    int EndDate = 0;           // 0: open
    int HenkouRiyuuId = 0;
    int KisaiNo = 0;
    int OutputFlag = 0;
};

// Everything one recipient's statement is built from. Totals holds the recipient's total
// rows at the office in the order of their key; the first is the month row whose recipient
// fields fill the basic record. A recipient whose totals point at history rows of two paying
// municipalities (moved within the month) or of two certificate numbers has one statement
// per municipality and number, each with the totals saved under those rows, and the lines,
// service pairs and contracts of those totals' businesses.
struct TStatementInput {
    TSeikyuRecipient Recipient;
    std::vector<TSeikyuTotalRow> Totals;
    std::vector<TSeikyuMeisaiGroup> Meisai;
    std::vector<TSeikyuKeiyakuRow> Keiyaku;  // in the contract query's order
    // (business service, service content) pairs with delivered lines in the month.
    std::vector<std::pair<int, int>> ServicePairs;
    std::optional<int> SichosonId;  // the paying municipality's row; none when missing
    QString HukusiJimusyoCode;      // the municipality's welfare-office code, as text (before 2006-10)
    QString ManagingOfficeNo;       // JIGYOSYA_NO1 of the upper-limit office; empty for none
    // Why the recipient's statements cannot be built apart by municipality (the recipient is
    // left out with this reason); empty otherwise.
    QString Refusal;
    // The refusal is the whole message the clerk is shown, not a reason of a data fault.
    bool RefusalIsMessage = false;
    // The service kinds (by name) of a split statement whose contracts none of the
    // recipient's rows of the month holds: the statement is written without their contract
    // records and the clerk is told.
    QStringList MissingContracts;
    // The numbers the recipient list shows for the statement's later month rows where they
    // differ from its first row's (the older form at a mobility-support office lists the
    // certificate number and keys its statements by the mobility number): a tick on any of
    // them claims the statement, as one on its first row's number does.
    QStringList OtherListNumbers;
};

} // namespace nb::claims
