#pragma once
// The service contract report ("居宅介護契約内容（居宅受給者証記載事項）報告書"): the rows of
// the contracts as printed, the two revisions as profiles (before 2006-10 and from 2006-10),
// and the pager that lays the rows out on pages of 8 contract rows and 4 termination rows per
// recipient, office and municipality. No widgets, no database.
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace nb::billing {

// One contract with what the report and the contract data file read of its recipient
// version, office and municipality.
struct TKeiyakuRow {
    int SichosonId = 0;            // M_RIYOUSYA.SIKYU_SICHOSON_ID
    QString SichosonName;
    QString HukusiJimusyoCode;     // as text, empty when not set
    QString JigyosyaNo1, JigyosyaNo2, JigyosyaName;
    int TeiinKiboId = 0, SiteiKijyunKubunId = 0;
    QString JyukyusyaNo, RiyousyaName, Kana, JidouName, JidouKana;
    int HouKubun = 0, TankiManenSyogai = 0, TankiJyudoSyogai = 0;
    // The contract's key.
    int RiyousyaId = 0, RiyousyaHistoryNo = 0, JigyoServiceNaiyouId = 0, KeiyakuServiceId = 0, HistoryNo = 0;
    int JigyosyaId = 0;
    int StartDate = 0, EndDate = 0;
    std::int64_t KeiyakuServiceSu = 0, UsedServiceSu = 0;
    int HenkouRiyuuId = 0;
    QString KisaiNo;               // as text, empty when not set
    int YobiKubun = 0, OutputFlag = 0;
};

enum class TKeiyakuRevision { First, H1810 };

// The report revision of a submission date (YYYYMMDD): before 20061001 the first.
TKeiyakuRevision KeiyakuRevisionOf(int submissionDate);

// What differs between the two revisions of the report.
struct TKeiyakuProfile {
    TKeiyakuRevision Revision;
    const char* ClassName;   // the report form of the revision
    int OfficeNumberWidth;   // the office number is left-padded with "0" to this width
    bool TriangleMark;       // a mark between the office number and the branch number
};
const TKeiyakuProfile& KeiyakuProfile(TKeiyakuRevision revision);

// The service key of the first revision's contract code: a home-care contract of service 3
// or 4 starting on 20060401 or later is looked up as the outing-support service (plus 3).
int KeiyakuServiceKey(int kind, int service, int startDate);

// The six-character contract code and its name under the revision. First revision: the code
// table's text (six blanks when no row matches); from 2006-10 the number as six digits
// ("000000" when no row matches).
struct TKeiyakuCodeText {
    QString Code;
    QString Name;
};
TKeiyakuCodeText KeiyakuCodeOf(const TKeiyakuRow& row, TKeiyakuRevision revision);

// Whether the kind's amounts are minutes shown as hours: home care in the first revision,
// home care and mobility support from 2006-10.
bool KeiyakuCountsMinutes(TKeiyakuRevision revision, int kind);
// The unit printed after an amount; empty for a combination without unit.
QString KeiyakuUnit(TKeiyakuRevision revision, int kind, int service);
// The title above the heading: "（身体障害者）　居宅支援" and so on; nothing between the
// brackets for a class the revision does not name.
QString KeiyakuTitle(TKeiyakuRevision revision, int houKubun);
// The law class whose recipients the form's "児童" column marks: 3 before 2006-10, 4 from then.
int KeiyakuChildClass(TKeiyakuRevision revision);

// The sixteen office-number cells: the first 14 characters of the number left-padded with
// "0" to the revision's width, then the branch as two digits when above 0 (else two blanks);
// cells beyond the text are empty. A branch that is no number counts as 0.
std::array<QString, 16> KeiyakuOfficeCells(const QString& jigyosyaNo1, const QString& jigyosyaNo2,
                                           TKeiyakuRevision revision);
// The six municipality-number cells ("%.6d").
std::array<QString, 6> KeiyakuSichosonCells(int sichosonId);
// The ten certificate-number cells.
std::array<QString, 10> KeiyakuJukyuCells(const QString& jyukyusyaNo);

// One row as the report prints it.
struct TSolutionInfo {
    int Printed = 0;
    QString SichosonName;
    int SichosonId = 0;
    QString HukusiJimusyoCode;
    QString JigyosyaNo1;
    int JigyosyaNo2 = 0;
    QString JigyosyaName;
    QString JyukyusyaNo;
    QString RiyousyaName;
    QString JidouName;
    int HouKubun = 0;
    int ServiceNaiyouId = 0;
    int KeiyakuServiceId = 0;
    QString GroupKey;
    QString KisaiNo;
    QString ServiceName;
    QString ServiceCode;
    QString SupplyAmount;
    QString UsedAmount;  // "0" stands for none
    QString StartDate;
    QString EndDate;
    int HenkouRiyuuId = 0;
    QString JigyosyaNo2Text; // as stored, for the office cells
};
using TSolutionList = std::vector<TSolutionInfo>;

QString BuildGroupKey(int riyousyaId, int riyousyaHistoryNo, int jigyosyaId, int sichosonId);
TSolutionInfo MakeSolutionInfo(const TKeiyakuRow& row, TKeiyakuRevision revision);

// One page: the row whose recipient, office and municipality head the page, and the rows of
// the 8 contract and 4 termination lines (-1 for a blank line).
inline constexpr int KeiyakuContractLines = 8;
inline constexpr int KeiyakuTerminationLines = 4;
struct TKeiyakuPage {
    int HeadRow = 0;
    std::array<int, KeiyakuContractLines> Contract{};
    std::array<int, KeiyakuTerminationLines> Termination{};
};
// Lays the rows out in their order: a group's page takes its first 8 unprinted contract rows
// (reason 1 or 3) and first 4 unprinted termination rows (reason 2 or 4); more contract rows
// continue the group on the next page; otherwise the next page opens the group of the first
// unprinted row. Rows with any other reason are never printed.
std::vector<TKeiyakuPage> KeiyakuPages(const TSolutionList& rows);

} // namespace nb::billing
