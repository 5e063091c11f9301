#include "UnitRiyousyaSeikyu.h"

#include "UnitGaisyutuServiceCode_H1810.h"
#include "UnitShare.h"
#include "UnitStrConv.h"
#include "my_year.h"
#include "platform/report/DisplayMask.h"

#include <algorithm>
#include <tuple>

namespace nb::billing {

namespace {

using nb::report::formatMask;

// The profiles, one row per revision. Units count quarter hours from 2012-04 and half hours
// before; the register from 2006-10 numbers the child class 4, the older registers 3.
const TSeikyuProfile kProfiles[] = {
    {TSeikyuRevision::First, "TRepRiyousyaSeikyu",
     {"居宅身体", "居宅家事", "居宅移動", "居宅移動介護", "居宅日常"},
     50, false, false, TChildRule::JidouNameByHouKubun, 3, false, TTenthRule::RoundUp, false, false,
     TSlotRule::EveryRow, true, 1000000, true, false, false},
    {TSeikyuRevision::H1804, "TRepRiyousyaSeikyu_H1804",
     {"居宅身体", "居宅家事", "外出基本", "外出身体", "居宅日常"},
     50, false, false, TChildRule::JidouNameByHouKubun, 3, false, TTenthRule::RoundUp, false, false,
     TSlotRule::SlotFirstRow, true, 0, false, true, false},
    {TSeikyuRevision::H1810, "TRepRiyousyaSeikyu_H1810",
     {"居宅身体", "居宅家事", "外出基本", "外出身体", "居宅日常"},
     50, false, false, TChildRule::JidouNameByHouKubun, 4, true, TTenthRule::RoundUp, true, true,
     TSlotRule::SlotSummed, false, 0, false, true, true},
    {TSeikyuRevision::H2404, "TRepRiyousyaSeikyu_H2404",
     {"居宅身体", "居宅家事", "通院(伴う)", "通院２", "通院乗降"},
     25, true, true, TChildRule::JidouNameWhenGiven, 0, true, TTenthRule::RoundDown, true, true,
     TSlotRule::SlotSummed, false, 0, false, true, true},
};

QString wide(const QString& s) { return StrConv(s, SC_WIDE); }

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

struct EraParts {
    QString name;
    int year = 0;
    int month = 0;
    int day = 0;
};

EraParts eraOf(int ymd)
{
    TEraDateRec rec;
    DateToEraRec(ymd, rec);
    return {rec.EraName, rec.EraYear.toInt(), rec.Month.toInt(), rec.Day.toInt()};
}

QString yen(std::int64_t v) { return formatMask(QStringLiteral("#,##0"), v) + QStringLiteral(" 円"); }

// The key of a visit slot: date, start, end and the worker's ordinal.
auto slotKey(const TSeikyuVisitRow& r) { return std::tie(r.ServiceDate, r.StartJikan, r.EndJikan, r.HelperNumber); }

// A line as the document reads it: the row that prints, the units it adds to the sums, and
// the line id its car fare hangs on.
struct Printed {
    TSeikyuVisitRow row;
    std::int64_t unitsSummed = 0;
};

std::vector<Printed> printedLines(const TSeikyuProfile& p, const std::vector<TSeikyuVisitRow>& stored)
{
    std::vector<TSeikyuVisitRow> rows;
    rows.reserve(stored.size());
    for (const auto& r : stored)
        if (!p.CodeFilter || (r.ServiceCode > 0 && (p.CodeBelow == 0 || r.ServiceCode < p.CodeBelow)))
            rows.push_back(r);

    std::vector<Printed> out;
    if (p.SlotRule == TSlotRule::SlotSummed) {
        // Group by content and slot: units and co-payment summed, the lowest line id kept.
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return std::tie(a.ServiceDate, a.StartJikan, a.HelperNumber, a.EndJikan, a.ServiceNaiyoId, a.ServiceMeisaiId)
                 < std::tie(b.ServiceDate, b.StartJikan, b.HelperNumber, b.EndJikan, b.ServiceNaiyoId, b.ServiceMeisaiId);
        });
        std::vector<TSeikyuVisitRow> groups;
        for (const auto& r : rows) {
            if (!groups.empty() && slotKey(groups.back()) == slotKey(r)
                && groups.back().ServiceNaiyoId == r.ServiceNaiyoId) {
                auto& g = groups.back();
                g.ServiceJikanTani += r.ServiceJikanTani;
                g.HonninHutan += r.HonninHutan;
                g.ServiceMeisaiId = std::min(g.ServiceMeisaiId, r.ServiceMeisaiId);
            } else {
                groups.push_back(r);
            }
        }
        // One line per slot: a further group of the same slot (other content) is passed over.
        for (std::size_t i = 0; i < groups.size(); ++i)
            if (i == 0 || slotKey(groups[i - 1]) != slotKey(groups[i]))
                out.push_back({groups[i], groups[i].ServiceJikanTani});
        return out;
    }

    // Stored rows in code order within their slot.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return std::tie(a.ServiceDate, a.StartJikan, a.HelperNumber, a.EndJikan, a.ServiceCode, a.ServiceMeisaiId)
             < std::tie(b.ServiceDate, b.StartJikan, b.HelperNumber, b.EndJikan, b.ServiceCode, b.ServiceMeisaiId);
    });
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const bool firstOfSlot = i == 0 || slotKey(rows[i - 1]) != slotKey(rows[i]);
        if (p.SlotRule == TSlotRule::SlotFirstRow) {
            if (firstOfSlot)
                out.push_back({rows[i], rows[i].ServiceJikanTani});
        } else {
            // Every row prints; the slot's first row (the carrier) holds the visit's units.
            out.push_back({rows[i], firstOfSlot ? rows[i].ServiceJikanTani : 0});
        }
    }
    return out;
}

const TSeikyuCarFare* carFareOf(const TSeikyuProfile& p, const TSeikyuVisitRow& row,
                                const std::vector<TSeikyuCarFare>& fares)
{
    for (const auto& f : fares) {
        if (f.ServiceMeisaiId != row.ServiceMeisaiId)
            continue;
        if (p.CarFareBySlot
            && (f.ServiceDate != row.ServiceDate || f.StartJikan != row.StartJikan || f.EndJikan != row.EndJikan))
            continue;
        return &f;
    }
    return nullptr;
}

std::int64_t adjustedOf(const TSeikyuTotal& t)
{
    return (t.JogenKanriKekka >= 1 && t.JogenKanriKekka <= 3) ? t.JogenKanriGaku : t.HonninRiyousyaHutan;
}

} // namespace

TSeikyuRevision SeikyuRevisionOf(int m)
{
    if (m >= 201204)
        return TSeikyuRevision::H2404;
    if (m >= 200610)
        return TSeikyuRevision::H1810;
    if (m < 200604)
        return TSeikyuRevision::First;
    return TSeikyuRevision::H1804;
}

const TSeikyuProfile& SeikyuProfile(TSeikyuRevision revision)
{
    for (const auto& p : kProfiles)
        if (p.Revision == revision)
            return p;
    return kProfiles[3];
}

QString SeikyuMonthTitle(const TSeikyuProfile& p, int billingMonth)
{
    const EraParts e = eraOf(billingMonth * 100 + 10);
    QString text = e.name;
    if (p.Gannen)
        text += (e.year == 1 ? QStringLiteral("元年") : QString::number(e.year) + QStringLiteral("年"));
    else
        text += QString::asprintf("%02d", e.year) + QStringLiteral("年");
    text += QString::number(e.month);
    return wide(text) + QStringLiteral("月分");
}

QString SeikyuInvoiceDate(const TSeikyuProfile& p, int billingMonth)
{
    const EraParts e = eraOf(NextYm(billingMonth) * 100 + 10);
    QString text = e.name + QStringLiteral(" ");
    if (p.Gannen && e.year == 1)
        text += QStringLiteral("元年 ");
    else
        text += wide(QString::asprintf("%2d", e.year)) + QStringLiteral("年 ");
    text += wide(QString::asprintf("%2d", e.month)) + QStringLiteral("月 ");
    text += wide(QString::asprintf("%2d", e.day)) + QStringLiteral("日");
    return text;
}

QString SeikyuReceiptDate(int billingMonth)
{
    return eraOf(NextYm(billingMonth) * 100 + 10).name + QStringLiteral(" 　年　 　月　 　日");
}

TSeikyuTitles SeikyuTitles(const TSeikyuProfile& p, int billingMonth, int mode)
{
    TSeikyuTitles t;
    t.MonthTitle = SeikyuMonthTitle(p, billingMonth);
    if (mode == 1) {
        t.Caption = QStringLiteral("利用者請求書");
        t.Title = QStringLiteral("請　　　求　　　書");
        t.AmountTitle = QStringLiteral("御請求金額");
        t.Message = QStringLiteral("上記のとおりご請求申し上げます。");
        t.Date = SeikyuInvoiceDate(p, billingMonth);
    } else {
        t.Caption = QStringLiteral("利用者領収書");
        t.Title = QStringLiteral("領　　　収　　　書");
        t.AmountTitle = QStringLiteral("領収金額");
        t.Message = QStringLiteral("上記のとおり領収いたしました。");
        t.Date = SeikyuReceiptDate(billingMonth);
    }
    return t;
}

QString SeikyuLineHours(const TSeikyuProfile& p, std::int64_t units)
{
    if (!p.LineHoursShortest)
        return formatMask(QStringLiteral("#,##0.0"), units * p.UnitHundredths, 2);
    // The shortest decimal form of units x hours per unit (1, 1.5, 0.75).
    const std::int64_t h = units * p.UnitHundredths;
    const std::int64_t a = h < 0 ? -h : h;
    QString text = QString::number(a / 100);
    if (a % 100 != 0) {
        QString frac = QString::asprintf("%02d", int(a % 100));
        while (frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
        text += QLatin1Char('.') + frac;
    }
    return h < 0 ? QStringLiteral("-") + text : text;
}

QString SeikyuTotalHours(const TSeikyuProfile& p, std::int64_t units)
{
    // Rounded half away from zero to one decimal (1 quarter hour gives 0.3).
    return formatMask(QStringLiteral("#,##0.0"), units * p.UnitHundredths, 2);
}

QString SeikyuContentName(const TSeikyuProfile& p, const TSeikyuOffice& office, int billingMonth, int id)
{
    if (p.OutingSupportNames && office.SienKubunId == 2 && office.JigyoServiceId == 1) {
        UnitGaisyutuServiceCode_H1810::TGaisyutuService row;
        if (!UnitGaisyutuServiceCode_H1810::GetGaisyutuServiceRec(id, billingMonth, row))
            return QString();
        return row.ShortName;
    }
    if (id < 1 || id > 5)
        return QString();
    return QString::fromUtf8(p.ContentNames[std::size_t(id - 1)]);
}

std::int64_t SeikyuTenth(TTenthRule rule, std::int64_t total)
{
    if (rule == TTenthRule::RoundDown)
        return floorDiv(total, 10);
    return total - floorDiv(total * 9, 10);
}

std::int64_t SeikyuAmountYen(const TSeikyuProfile& p, const std::vector<TSeikyuTotal>& totals,
                             std::optional<std::int64_t> gaiSum)
{
    std::int64_t amount = 0;
    for (const auto& t : totals) {
        if (p.Subsidy && t.JoseiJititai != 0 && t.JoseiRiyousyaFutan)
            amount += *t.JoseiRiyousyaFutan;
        else
            amount += t.HonninRiyousyaHutan + t.HuyoRiyousyaHutan;
    }
    if (gaiSum)
        amount += *gaiSum;
    return amount;
}

TSeikyuCost SeikyuCost(const TSeikyuProfile& p, const std::vector<TSeikyuTotal>& totals)
{
    TSeikyuCost c;
    for (const auto& t : totals) {
        c.Total += t.SienhiTotalYen;
        c.Tenth += SeikyuTenth(p.Tenth, t.SienhiTotalYen);
        const std::int64_t adjusted = adjustedOf(t);
        c.Adjusted += adjusted;
        if (p.Subsidy && t.JoseiJititai != 0) {
            c.Josei = true;
            c.JoseiFutan += t.JoseiRiyousyaFutan.value_or(0);
        } else {
            // An unsubsidised total charges its adjusted co-payment after the subsidy too.
            c.JoseiFutan += adjusted;
        }
    }
    return c;
}

TSeikyuDocument BuildSeikyuDocument(const TSeikyuProfile& p, const TSeikyuInput& in)
{
    TSeikyuDocument doc;
    if (in.Recipient) {
        const TSeikyuRecipient& r = *in.Recipient;
        if (!r.HuyoName.isEmpty()) {
            doc.AddresseePost = r.HuyoPostNumber;
            doc.AddresseeAddress1 = r.HuyoAddress1;
            doc.AddresseeAddress2 = r.HuyoAddress2;
            doc.AddresseeName = r.HuyoName;
        } else {
            doc.AddresseePost = r.PostNumber;
            doc.AddresseeAddress1 = r.Address1;
            doc.AddresseeAddress2 = r.Address2;
            doc.AddresseeName = r.RiyousyaName;
        }
        if (p.ChildRule == TChildRule::JidouNameWhenGiven)
            doc.RiyousyaName = r.JidouName.trimmed().isEmpty() ? r.RiyousyaName : r.JidouName;
        else
            doc.RiyousyaName = r.HouKubun == p.ChildHouKubun ? r.JidouName : r.RiyousyaName;
    }
    doc.AmountYen = SeikyuAmountYen(p, in.Totals, in.GaiSum);
    doc.CostBox = p.CostSummary && in.Office.SienKubunId != 2;
    doc.Cost = SeikyuCost(p, in.Totals);

    const std::vector<Printed> lines = printedLines(p, in.Visits);
    bool secondWorker = false;
    std::size_t next = 0;
    do {
        TSeikyuPage page;
        page.RecipientPage = int(doc.Pages.size());
        TSeikyuSums pageSums;
        for (int i = 0; i < kSeikyuLinesPerPage && next < lines.size(); ++i, ++next) {
            const Printed& pr = lines[next];
            const TSeikyuVisitRow& r = pr.row;
            TSeikyuLine line;
            const int month = (r.ServiceDate / 100) % 100;
            const int day = r.ServiceDate % 100;
            QString week;
            if (auto d = TryYmdToDate(r.ServiceDate))
                week = WeekNames[std::size_t(d->dayOfWeek() % 7)].Name;
            line.Date = QString::asprintf("%2d", month) + QStringLiteral("月") + QString::asprintf("%2d", day)
                      + QStringLiteral("日(") + week + QStringLiteral(")");
            line.Content = SeikyuContentName(p, in.Office, in.BillingMonth, r.ServiceNaiyoId);
            line.Time = r.StartJikan + QStringLiteral("～") + r.EndJikan;
            line.Hours = SeikyuLineHours(p, r.ServiceJikanTani);
            line.Helper = formatMask(QStringLiteral("#,##0"), r.HelperNumber);
            if (r.HelperNumber == 2)
                secondWorker = true;
            line.Hutan = formatMask(QStringLiteral("#,###"), r.HonninHutan);
            std::int64_t fare = 0;
            if (const TSeikyuCarFare* f = carFareOf(p, r, in.CarFares)) {
                fare = f->ServiceYen;
                line.CarFare = formatMask(QStringLiteral("#,##0"), fare);
            }
            pageSums.Units += pr.unitsSummed;
            pageSums.Hutan += r.HonninHutan;
            pageSums.CarFare += fare;
            doc.RecipientSums.Units += pr.unitsSummed;
            doc.RecipientSums.Hutan += r.HonninHutan;
            doc.RecipientSums.CarFare += fare;
            if (p.HuyouHutanColumn)
                doc.RecipientSums.Untitled += r.HuyouHutan;
            page.Lines.push_back(std::move(line));
        }
        page.Last = next >= lines.size();
        page.Sums = page.Last ? doc.RecipientSums : pageSums;
        page.TotalsTitle = page.Last ? QStringLiteral("合　　計") : QStringLiteral("小　　計");
        page.TotalsHours = SeikyuTotalHours(p, page.Sums.Units);
        page.TotalsHutan = formatMask(QStringLiteral("#,###"), page.Sums.Hutan);
        page.TotalsUntitled = formatMask(QStringLiteral("#,###"), page.Sums.Untitled);
        page.TotalsCarFare = formatMask(QStringLiteral("#,###"), page.Sums.CarFare);
        const bool first = page.RecipientPage == 0;
        if (first)
            page.Amount = QStringLiteral("￥ ") + wide(formatMask(QStringLiteral("#,##0"), doc.AmountYen))
                        + QStringLiteral("．－");
        if (doc.CostBox) {
            if (first) {
                page.Cost.Total = yen(doc.Cost.Total);
                page.Cost.Tenth = yen(doc.Cost.Tenth);
                page.Cost.Adjusted = yen(doc.Cost.Adjusted);
            }
            if (doc.Cost.Josei) {
                page.Cost.JoseiTitle = QStringLiteral("助成後利用者負担額");
                if (first)
                    page.Cost.Josei = yen(doc.Cost.JoseiFutan);
            }
        }
        if (p.SecondWorkerRemark && secondWorker)
            page.Remarks = QStringLiteral(" 派遣人数欄の数字は人目を表します。");
        doc.Pages.push_back(std::move(page));
    } while (next < lines.size());
    return doc;
}

} // namespace nb::billing
