/*
 * Checks a visit as typed, works out how it overlaps or joins other visits of its day, splits its
 * co-payment and lays the coded result out as rows to store. No function touches a database or
 * carries results from one call to the next; the id counter belongs to the caller. In a save the
 * input checks come first, because the texts are then parsed again without a test for failure. The
 * join plan follows, since it decides which units are coded together, and only the finished coding
 * reaches the row builder. The overlap and join checks measure visits through one shared interval
 * helper.
 */
#include "UnitVisitLines.h"

#include "UnitStrConv.h"
#include "my_year.h"

#include <QRegularExpression>
#include <algorithm>
#include <numeric>

namespace nb::records {

// Each row starts as a copy of one base row, then gets its code from Codes and its units from
// BandUnits. The two lists are walked separately, so a row can have a code without units or units
// without a code. Ids only need to be consecutive here: the store passes a counter starting at 0
// and shifts the finished rows to real ids.
std::vector<TMeisaiRow> BuildVisitRows(const TVisitRuleProfile& p, const TVisitRowValues& v,
                                       const TVisitCoding& coding, bool withKasan, int& nextId)
{
    std::vector<TMeisaiRow> rows;
    int bandsWithUnits = 0;
    for (int u : coding.BandUnits)
        if (u > 0)
            ++bandsWithUnits;
    const int bandsUsed = std::max(bandsWithUnits - 1, 0);
    // The longer of the two lists sets the row count. The floor of 0 gives at least one row even
    // without codes or units, and the store relies on that when it takes the front row as the
    // money row of a joined visit.
    const int last = std::max(static_cast<int>(coding.Codes.size()) - 1, bandsUsed);

    TMeisaiRow base;
    base.JigyosyaId = v.JigyosyaId;
    base.JigyoServiceId = v.Kind;
    base.RiyousyaId = v.RiyousyaId;
    base.ServiceDate = v.ServiceDate;
    base.ServiceNaiyoId = v.Content;
    base.StartJikan = StoredTimeText(v.StartMinutes);
    base.EndJikan = StoredTimeText(v.EndMinutes);
    base.ServiceJikan = HhMm(coding.Units * p.UnitMinutes);
    // Any ordinal other than 2 becomes 1, as when rows are read back, and it alone decides which
    // of the two helper columns holds the care worker.
    base.HelperNumber = v.HelperNumber == 2 ? 2 : 1;
    base.HonninTanka = v.HonninTanka;
    base.HuyouTanka = v.HuyouTanka;
    base.ServiceYen = coding.BaseSum;
    base.HelperId1 = base.HelperNumber == 1 ? v.HelperId : 0;
    base.HelperId2 = base.HelperNumber == 2 ? v.HelperId : 0;
    base.HonninHutanOver = v.HonninHutanOver;
    base.ManualJikantai = v.Manual;
    base.Tekiyou = v.Tekiyou;
    base.GaisyutuTugaku = v.Tuugaku ? 1 : 0;
    base.Unten = v.Unten ? 1 : 0;

    // With one code and band units {0, 2, 1, 0}, row 0 skips to band 1 and takes the code and 2
    // units. Row 1 has no code and takes band 2 with 1 unit. Once the cursor runs out of bands,
    // further rows get 0 units and band 0.
    int cursor = 0;
    for (int row = 0; row <= last; ++row) {
        TMeisaiRow r = base;
        r.ServiceMeisaiId = nextId++;
        if (row < static_cast<int>(coding.Codes.size())) {
            const TService& s = coding.Codes[static_cast<std::size_t>(row)];
            r.ServiceCode = s.ServiceCode;
            r.ServiceName = s.ServiceName;
            r.ServicePoint = s.ServicePoint;
        }
        // Co-payment and transfer go on the first piece row alone, so that a sum over the piece
        // rows counts them once.
        if (row == 0) {
            r.HonninHutan = v.HonninHutan;
            r.KyufuIkougaku = v.KyufuIkougaku;
        }
        // Driving rows and content-5 rows after the first carry no units and stay where the
        // cursor is; every row then moves the cursor on by one, so each row keeps its own band.
        if (v.Unten || (row > 0 && v.Content == p.BandFlagsContent)) {
            r.ServiceJikanTani = 0;
            r.ServiceJikantai = cursor < BandCount ? cursor : 0;
        } else {
            while (cursor < BandCount && coding.BandUnits[cursor] == 0)
                ++cursor;
            r.ServiceJikanTani = cursor < BandCount ? coding.BandUnits[cursor] : 0;
            r.ServiceJikantai = cursor < BandCount ? cursor : 0;
        }
        ++cursor;
        rows.push_back(r);
    }

    if (withKasan) {
        bool first = true;
        for (const TService& s : coding.Kasan) {
            TMeisaiRow r = base;
            r.ServiceMeisaiId = nextId++;
            r.ServiceCode = s.ServiceCode;
            r.ServiceName = s.ServiceName;
            r.ServicePoint = s.ServicePoint;
            r.KasanCode = p.WritesKasanCode ? s.ServiceCode : 0;
            r.ServiceJikanTani = 0;
            // Band -1 keeps an addition row from being taken for a band line even when KasanCode
            // stays 0, so a later re-code of the visit neither deletes nor rewrites it.
            r.ServiceJikantai = -1;
            r.HelperId1 = 0;
            r.HelperId2 = 0;
            r.Tekiyou.clear();
            r.ManualJikantai = false;
            r.HonninHutan = first ? v.HonninHutan : 0;
            r.KyufuIkougaku = first ? v.KyufuIkougaku : 0;
            first = false;
            rows.push_back(r);
        }
    }
    return rows;
}

THonninSplit SplitHonninHutan(int cap, int soFar, int amount, int capDay, int capTime, int day,
                              int startMinutes)
{
    THonninSplit s;
    const int e = std::max(amount, 0);
    // Minutes become the hours x 100 + minutes form of capTime: 570 gives 930, which can be
    // compared directly with a stored 930.
    const int start = (startMinutes / 60) * 100 + startMinutes % 60;
    // A visit starting exactly at the cap time already counts as past it. In the month's re-split,
    // the visit whose ticked box set that point is therefore kept out of this function.
    const bool capPassed = capDay > 0 && (capDay < day || (capDay == day && capTime <= start));
    if (cap <= 0 || capPassed) {
        s.Transfer = e;
        return s;
    }
    // With cap 1000, 800 so far and an amount of 500, the room is 200: 200 is charged, 300
    // transferred and Reached set. Once soFar is at the cap the room is 0 and everything is
    // transferred.
    const int room = std::max(0, cap - std::max(soFar, 0));
    s.HonninHutan = std::min(e, room);
    s.Transfer = e - s.HonninHutan;
    // Only the visit that crosses the cap is marked: landing exactly on it does not set the flag,
    // nor does a visit that begins with the cap used up.
    s.Reached = soFar < cap && soFar + e > cap;
    return s;
}

QString HonninHutanReachedMessage()
{
    return QStringLiteral("本人負担額が上限額に到達しました。これ以降の負担額は０円になります");
}

std::optional<int> ParseYenText(const QString& text)
{
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    if (t.isEmpty())
        return 0;
    // Nine digits at most keep the value within an int, so toInt cannot overflow. Commas are
    // already gone, so "1,200" gives 1200, while a sign or a decimal point is refused.
    static const QRegularExpression re(QStringLiteral("^\\d{1,9}$"));
    if (!re.match(t).hasMatch())
        return std::nullopt;
    return t.toInt();
}

// Stops at the first problem, so the order of the tests decides which message and focus the user
// gets. The save dereferences the parsed times and amounts on the strength of this check; dropping
// one of those tests would leave it reading an empty optional.
std::optional<TEntryProblem> CheckInput(const TVisitRuleProfile& p, const TVisitEntry& e)
{
    if (e.Content <= 0)
        return TEntryProblem{QStringLiteral("サービス内容を選択してください。"), TEntryFocus::Content};
    const std::optional<int> start = ParseTimeText(e.StartText);
    if (!start)
        return TEntryProblem{QStringLiteral("提供開始時間を確認してください。"), TEntryFocus::Start};
    const std::optional<int> end = ParseTimeText(e.EndText);
    if (!end)
        return TEntryProblem{QStringLiteral("提供終了時間を確認してください。"), TEntryFocus::End};
    // Equal times must stop here: the interval helper places an end equal to the start on the next
    // day and would make a 24-hour visit of it.
    if (*start == *end)
        return TEntryProblem{QStringLiteral("開始時間と終了時間は同じ時間に設定されています。"), TEntryFocus::Start};
    if (p.EmergencyPairCheck &&
        std::count(e.Kasan.begin(), e.Kasan.end(), TKasanBox::Kinkyu) > 0 &&
        std::count(e.Kasan.begin(), e.Kasan.end(), TKasanBox::KinkyuTiiki) > 0)
        return TEntryProblem{QStringLiteral("緊急時対応加算は１つのみチェックしてください。\n\r"
                                            "地域生活拠点の場合は一方のチェックを外してください。"),
                             TEntryFocus::Kinkyu};
    // Blank cells pass, as the save treats them as not entered. Cell texts are ignored unless the
    // bands are entered by hand.
    if (e.ManualBands)
        for (const QString& cell : e.BandCellTexts)
            if (!cell.trimmed().isEmpty() && !ParseTimeText(cell))
                return TEntryProblem{QStringLiteral("時間帯は３０分単位で入力してください。"), TEntryFocus::BandCells};
    if (e.Tekiyou.size() > TekiyouMaxLength)
        return TEntryProblem{QStringLiteral("備考は１００文字以内で入力してください。"), TEntryFocus::Tekiyou};
    if (!ParseYenText(e.CarFareText))
        return TEntryProblem{QStringLiteral("交通費は円単位の金額で入力してください。"), TEntryFocus::CarFare};
    if (!ParseYenText(e.HonninYenText))
        return TEntryProblem{QStringLiteral("利用者負担額は円単位の金額で入力してください。"), TEntryFocus::HonninYen};
    return std::nullopt;
}

namespace {

QString full(const QString& s) { return StrConv(s, 4); }
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

} // namespace

std::optional<TEntryProblem> CheckPickedDays(int ymonth, const std::vector<int>& days, int startDate,
                                             int endDate)
{
    const int month = ymonth % 100;
    // A day the month does not have would be stored as a date no month reads (20230500,
    // 20230532): refused before anything else, whatever the contract.
    for (int day : days)
        if (day < 1 || day > DaysInMonthYm(ymonth))
            return TEntryProblem{QStringLiteral("指定された日付（") +
                                     full(QString::number(month) + QStringLiteral("月") + QString::number(day)) +
                                     QStringLiteral("日）は存在しません。"),
                                 TEntryFocus::Days};
    // A separate second pass, so a day missing from the month is reported first even when an
    // earlier picked day lies outside the contract. Dates compare as plain numbers: 202305 and day
    // 7 give 20230507. Both contract dates count as inside, and 0 for both switches the test off,
    // which is how an edit calls it.
    for (int day : days) {
        const int date = ymonth * 100 + day;
        if (startDate > date || (endDate != 0 && endDate < date)) {
            QString msg = QStringLiteral("指定された日付（") + full(QString::number(month) + QStringLiteral("月") + QString::number(day)) +
                          QStringLiteral("日）は契約年月日の範囲外です。\n\r") +
                          QStringLiteral("契約開始年月日（") +
                          full(two(startDate / 100 % 100) + QStringLiteral("月") + two(startDate % 100)) +
                          QStringLiteral("日）\n\r契約終了年月日（");
            // An open contract has no end date to show.
            msg += endDate != 0 ? full(two(endDate / 100 % 100) + QStringLiteral("月") + two(endDate % 100)) +
                                      QStringLiteral("日）")
                                : QStringLiteral("なし）");
            return TEntryProblem{msg, TEntryFocus::Days};
        }
    }
    return std::nullopt;
}

// {5, 3, 5} gives {5, 3}. The order matters to the save, which writes the addition rows on the
// first day of the list only.
std::vector<int> PickedDaysOnce(const std::vector<int>& days)
{
    std::vector<int> once;
    for (int day : days)
        if (std::find(once.begin(), once.end(), day) == once.end())
            once.push_back(day);
    return once;
}

namespace {

// Start and end as an interval on the visit's day (an end at or before the start: next day).
std::pair<int, int> span(const TDayVisit& v)
{
    // 23:00 to 01:00 becomes 1380 to 1500, so plain comparisons work across midnight.
    return {v.StartMinutes, v.EndMinutes > v.StartMinutes ? v.EndMinutes : v.EndMinutes + 1440};
}

} // namespace

// The result holds positions in the list as passed, and skip is such a position too, so the edited
// visit must stay in the list rather than be filtered out beforehand.
std::vector<int> CheckTimeOverlap(const std::vector<TDayVisit>& stored, const TDayVisit& v, int skip)
{
    std::vector<int> out;
    const auto [s, e] = span(v);
    for (int i = 0; i < static_cast<int>(stored.size()); ++i) {
        if (i == skip || stored[static_cast<std::size_t>(i)].HelperNumber != v.HelperNumber)
            continue;
        const auto [ss, se] = span(stored[static_cast<std::size_t>(i)]);
        // Strict comparisons let visits touch: 9:00-10:00 and 10:00-11:00 do not overlap.
        if (ss < e && s < se)
            out.push_back(i);
    }
    return out;
}

QString OverlapQuestion(int kind, const std::vector<int>& days, int month)
{
    QString q = kind == 1 ? QStringLiteral("居宅サービスでこの時間範囲は登録されています。")
                          : QStringLiteral("移動支援サービスでこの時間範囲は登録されています。");
    // Days are named if there are several, or if a single one comes with a month, as when only one
    // of many picked days overlaps. Month may be a full YYYYMM: 202305 with days 5 and 7 names May
    // 5 and 7. An empty list gives the bare question.
    if (days.size() > 1 || (!days.empty() && month > 0)) {
        QStringList names;
        for (int d : days)
            names << full(QString::number(d)) + QStringLiteral("日");
        q += QStringLiteral("（") + full(QString::number(month % 100)) + QStringLiteral("月") +
             names.join(QStringLiteral("・")) + QStringLiteral("）");
    }
    return q + QStringLiteral("\n\r登録を行いますか？");
}

namespace {

bool joinable(const TDayVisit& a, const TDayVisit& b)
{
    return a.Kind == 1 && a.Kind == b.Kind && a.JigyosyaId == b.JigyosyaId && a.Content == b.Content &&
           a.HelperNumber == b.HelperNumber && !a.Unten && !b.Unten;
}

bool withinTwoHours(const TVisitRuleProfile& p, int gapMinutes)
{
    // A gap of 119 minutes joins and 120 does not; the profile decides only whether a gap of 0
    // counts.
    return gapMinutes < 120 && (p.TwoHourIncludesZeroGap ? gapMinutes >= 0 : gapMinutes > 0);
}

} // namespace

// Visits are walked by start time, and each one not yet used opens a chain that later visits
// extend. Results stay in the positions of the input list, because only an index list is sorted.
TJoinPlan CheckTwoHourRule(const TVisitRuleProfile& p, const std::vector<TDayVisit>& visits)
{
    const int n = static_cast<int>(visits.size());
    TJoinPlan plan;
    plan.CarrierOf.resize(static_cast<std::size_t>(n));
    plan.Extra.assign(static_cast<std::size_t>(n), TBandArray{});
    // Every visit starts as its own carrier, which remains the answer for visits that join
    // nothing.
    std::iota(plan.CarrierOf.begin(), plan.CarrierOf.end(), 0);

    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return visits[static_cast<std::size_t>(a)].StartMinutes < visits[static_cast<std::size_t>(b)].StartMinutes;
    });

    std::vector<bool> used(static_cast<std::size_t>(n), false);
    for (int k = 0; k < n; ++k) {
        const int head = order[static_cast<std::size_t>(k)];
        if (used[static_cast<std::size_t>(head)])
            continue;
        used[static_cast<std::size_t>(head)] = true;
        std::vector<int> chain{head};
        int lastEnd = span(visits[static_cast<std::size_t>(head)]).second;
        for (int j = k + 1; j < n; ++j) {
            const int c = order[static_cast<std::size_t>(j)];
            const TDayVisit& v = visits[static_cast<std::size_t>(c)];
            if (used[static_cast<std::size_t>(c)] || !joinable(visits[static_cast<std::size_t>(head)], v))
                continue;
            // The gap runs from the end of the latest visit in the chain, not from its head.
            // 9:00-10:00, 11:00-12:00 and 13:30-14:00 all join, with gaps of 60 and 90 minutes.
            // Overlapping visits never join, and one running past midnight closes its chain, as no
            // start of the day lies after its end.
            if (lastEnd > v.StartMinutes || !withinTwoHours(p, v.StartMinutes - lastEnd))
                continue;
            chain.push_back(c);
            used[static_cast<std::size_t>(c)] = true;
            lastEnd = std::max(lastEnd, span(v).second);
        }
        if (chain.size() < 2)
            continue;
        // The chain grows in start order, so its back is the latest visit.
        const int carrier = chain.back();
        for (int m : chain) {
            plan.CarrierOf[static_cast<std::size_t>(m)] = carrier;
            if (m == carrier)
                continue;
            // Extra holds only the other members' units; the carrier's own stay in its BandUnits
            // and are left out, or coding would count them twice.
            for (int b = 0; b < BandCount; ++b)
                plan.Extra[static_cast<std::size_t>(carrier)][b] += visits[static_cast<std::size_t>(m)].BandUnits[b];
        }
    }
    return plan;
}

QString TwoHourMessage()
{
    return QStringLiteral("このサービスの２時間以内にもサービスがあります。");
}

} // namespace nb::records
