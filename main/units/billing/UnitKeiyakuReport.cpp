/*
 * Prepares the contract report: it picks the revision from the submission date, turns each
 * contract row into display texts, and divides those rows into pages. The revision decides codes,
 * units, titles and cell layout, so one value has to be used for a whole report. MakeSolutionInfo
 * gives each row a group key and keeps its change reason, and KeiyakuPages works from these two
 * alone. Reasons 1 and 3 print as contracts, 2 and 4 as terminations.
 */
#include "UnitKeiyakuReport.h"

#include "UnitKeiyakuFormat.h"
#include "UnitTypeDensou.h"
#include "UnitTypeDensou_H1810.h"

namespace nb::billing {

TKeiyakuRevision KeiyakuRevisionOf(int submissionDate)
{
    // Dropping the day compares months: 20060930 gives 200609 and the First revision, 20061001
    // gives 200610 and H1810.
    return submissionDate / 100 < 200610 ? TKeiyakuRevision::First : TKeiyakuRevision::H1810;
}

const TKeiyakuProfile& KeiyakuProfile(TKeiyakuRevision revision)
{
    // Static, because callers receive a reference that must outlive the call.
    static const TKeiyakuProfile first{TKeiyakuRevision::First, "TRepServiceKeiyaku2", 14, true};
    static const TKeiyakuProfile h1810{TKeiyakuRevision::H1810, "TRepServiceKeiyaku2_H1810", 10, false};
    return revision == TKeiyakuRevision::First ? first : h1810;
}

int KeiyakuServiceKey(int kind, int service, int startDate)
{
    // Services 3 and 4 of kind 1 become 6 and 7 for contracts starting on or after 1 April 2006.
    // The contract's own start date decides this, not the submission date, so one report can hold
    // both numberings.
    if (kind == 1 && (service == 3 || service == 4) && startDate >= 20060401)
        return service + 3;
    return service;
}

TKeiyakuCodeText KeiyakuCodeOf(const TKeiyakuRow& r, TKeiyakuRevision revision)
{
    TKeiyakuCodeText t;
    if (revision == TKeiyakuRevision::First) {
        UnitTypeDensou::GetKeiyakuCode(r.HouKubun, r.JigyoServiceNaiyouId,
                                       KeiyakuServiceKey(r.JigyoServiceNaiyouId, r.KeiyakuServiceId, r.StartDate),
                                       r.TeiinKiboId, r.TankiManenSyogai, r.TankiJyudoSyogai, t.Code, t.Name);
        return t;
    }
    int code = 0;
    UnitTypeDensou_H1810::GetKeiyakuCode_H1810(r.JigyoServiceNaiyouId, r.KeiyakuServiceId, code, t.Name);
    // A pair that is not in the table leaves the code at 0, which prints as "000000" with an empty
    // name; the lookup's result is not passed on.
    t.Code = QStringLiteral("%1").arg(code, 6, 10, QLatin1Char('0'));
    return t;
}

bool KeiyakuCountsMinutes(TKeiyakuRevision revision, int kind)
{
    return revision == TKeiyakuRevision::First ? kind == 1 : (kind == 1 || kind == 2);
}

QString KeiyakuUnit(TKeiyakuRevision revision, int kind, int service)
{
    const QString hours = QStringLiteral("時間"), times = QStringLiteral("回"), days = QStringLiteral("日"),
                  months = QStringLiteral("ヶ月");
    // The revisions number kinds differently: the First rules for kinds 2, 3 and 4 apply to kinds
    // 3, 4 and 5 here. A kind therefore has a meaning only together with its revision.
    if (revision == TKeiyakuRevision::H1810) {
        switch (kind) {
        case 1: return service == 5 ? times : hours;
        case 2: return hours;
        case 3: return service == 1 ? days : (service >= 2 && service <= 4 ? times : QString());
        case 4: return service == 1 ? days : (service == 2 ? times : QString());
        case 5: return months;
        }
        return {};
    }
    switch (kind) {
    case 1: return hours;
    case 2: return service == 1 ? days : (service >= 2 && service <= 4 ? times : QString());
    case 3: return service == 1 ? days : (service == 2 ? times : QString());
    case 4: return months;
    }
    return {};
}

QString KeiyakuTitle(TKeiyakuRevision revision, int houKubun)
{
    QString name;
    switch (houKubun) {
    case 1: name = QStringLiteral("身体障害者"); break;
    case 2: name = QStringLiteral("知的障害者"); break;
    // Class 3 is the child class in First but not in H1810, where it is 4. KeiyakuChildClass holds
    // the same rule and must change with this switch.
    case 3: name = revision == TKeiyakuRevision::First ? QStringLiteral("児童") : QStringLiteral("精神障害者"); break;
    case 4: if (revision == TKeiyakuRevision::H1810) name = QStringLiteral("児童"); break;
    }
    return QStringLiteral("（") + name + QStringLiteral("）　居宅支援");
}

int KeiyakuChildClass(TKeiyakuRevision revision) { return revision == TKeiyakuRevision::First ? 3 : 4; }

namespace {
template <std::size_t N> std::array<QString, N> spread(const QString& text)
{
    std::array<QString, N> cells;
    // Text beyond N characters is dropped, and cells beyond the end of the text stay empty.
    for (std::size_t i = 0; i < N && int(i) < text.size(); ++i)
        cells[i] = text.at(int(i));
    return cells;
}
int branchNumber(const QString& no2)
{
    bool ok = false;
    const int n = no2.trimmed().toInt(&ok);
    return ok ? n : 0;
}
} // namespace

std::array<QString, 16> KeiyakuOfficeCells(const QString& no1, const QString& no2, TKeiyakuRevision revision)
{
    // The number is padded with zeros on the left to 14 places in First and 10 in H1810. With the
    // two branch places that fills all 16 cells or the first 12. Padding does not shorten, so a
    // 14-character number keeps its length in H1810 too.
    QString text = no1.left(14).rightJustified(KeiyakuProfile(revision).OfficeNumberWidth, QLatin1Char('0'));
    const int branch = branchNumber(no2);
    // Branch 3 prints as "03"; a branch that is empty, zero or not a number prints as two blanks.
    text += branch > 0 ? QStringLiteral("%1").arg(branch, 2, 10, QLatin1Char('0')) : QStringLiteral("  ");
    return spread<16>(text);
}

std::array<QString, 6> KeiyakuSichosonCells(int sichosonId)
{
    return spread<6>(QStringLiteral("%1").arg(sichosonId, 6, 10, QLatin1Char('0')));
}

std::array<QString, 10> KeiyakuJukyuCells(const QString& jyukyusyaNo) { return spread<10>(jyukyusyaNo); }

QString BuildGroupKey(int riyousyaId, int riyousyaHistoryNo, int jigyosyaId, int sichosonId)
{
    // The labels between the numbers keep keys distinct: ids 1 and 23 cannot produce the same text
    // as 12 and 3.
    return QStringLiteral("RIYOUSYA_ID%1RIYOUSYA_HISTORY_NO%2JIGYOSYA_ID%3SIKYU_SICHOSON_ID%4")
        .arg(riyousyaId)
        .arg(riyousyaHistoryNo)
        .arg(jigyosyaId)
        .arg(sichosonId);
}

TSolutionInfo MakeSolutionInfo(const TKeiyakuRow& r, TKeiyakuRevision revision)
{
    TSolutionInfo s;
    s.SichosonName = r.SichosonName;
    s.SichosonId = r.SichosonId;
    s.HukusiJimusyoCode = r.HukusiJimusyoCode;
    s.JigyosyaNo1 = r.JigyosyaNo1;
    s.JigyosyaNo2 = branchNumber(r.JigyosyaNo2);
    s.JigyosyaNo2Text = r.JigyosyaNo2;
    s.JigyosyaName = r.JigyosyaName;
    s.JyukyusyaNo = r.JyukyusyaNo;
    s.RiyousyaName = r.RiyousyaName;
    s.JidouName = r.JidouName;
    s.HouKubun = r.HouKubun;
    s.ServiceNaiyouId = r.JigyoServiceNaiyouId;
    s.KeiyakuServiceId = r.KeiyakuServiceId;
    s.GroupKey = BuildGroupKey(r.RiyousyaId, r.RiyousyaHistoryNo, r.JigyosyaId, r.SichosonId);
    s.KisaiNo = (r.YobiKubun == 1 ? QStringLiteral("予備") : QString()) + r.KisaiNo;
    const TKeiyakuCodeText code = KeiyakuCodeOf(r, revision);
    s.ServiceCode = code.Code;
    s.ServiceName = code.Name;
    const bool minutes = KeiyakuCountsMinutes(revision, r.JigyoServiceNaiyouId);
    s.SupplyAmount = ContractReportAmount(r.KeiyakuServiceSu, minutes);
    s.UsedAmount = ContractReportAmount(r.UsedServiceSu, minutes);
    s.StartDate = FormatContractDate(r.StartDate);
    s.EndDate = FormatContractDate(r.EndDate);
    s.HenkouRiyuuId = r.HenkouRiyuuId;
    return s;
}

namespace {
bool isContract(int reason) { return reason == 1 || reason == 3; }
bool isTermination(int reason) { return reason == 2 || reason == 4; }
} // namespace

// Fills pages group by group, where a group is one recipient version at one office and
// municipality. Each page takes the group's next unprinted contracts and terminations in list
// order, so rows of a group need not be adjacent. The printed flags ensure that a row appears on
// one line only.
std::vector<TKeiyakuPage> KeiyakuPages(const TSolutionList& rows)
{
    std::vector<TKeiyakuPage> pages;
    std::vector<bool> printed(rows.size(), false);
    auto firstUnprinted = [&]() -> int {
        // Rows with a reason outside 1 to 4 are skipped here because no page line would ever take
        // them; choosing one as the current row would repeat the loop without end.
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (!printed[i] && (isContract(rows[i].HenkouRiyuuId) || isTermination(rows[i].HenkouRiyuuId)))
                return int(i);
        return -1;
    };
    auto findGroupRow = [&](const QString& key, bool contract) -> int {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int reason = rows[i].HenkouRiyuuId;
            if (!printed[i] && rows[i].GroupKey == key && (contract ? isContract(reason) : isTermination(reason)))
                return int(i);
        }
        return -1;
    };
    int current = firstUnprinted();
    while (current >= 0) {
        const QString key = rows[std::size_t(current)].GroupKey;
        TKeiyakuPage page;
        // On a group's first page this is its first unprinted row; on a continuation page it is
        // the last row printed on the page before, which has the same group key.
        page.HeadRow = current;
        for (int& line : page.Contract) {
            // Once the group has no more contracts, the remaining lines get -1 and stay blank.
            line = findGroupRow(key, true);
            if (line >= 0) {
                printed[std::size_t(line)] = true;
                current = line;
            }
        }
        for (int& line : page.Termination) {
            line = findGroupRow(key, false);
            if (line >= 0) {
                printed[std::size_t(line)] = true;
                current = line;
            }
        }
        pages.push_back(page);
        // Only leftover contracts continue the group at once. Leftover terminations wait until the
        // search from the top of the list reaches them, so their page can come after another
        // group's. Either way the next page takes at least one unprinted row, which guarantees
        // that the loop ends.
        if (findGroupRow(key, true) < 0)
            current = firstUnprinted();
    }
    return pages;
}

} // namespace nb::billing
