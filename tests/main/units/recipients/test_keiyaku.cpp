// Contracts without a database: amount and certificate texts, fields both ways, the entry
// check in its order, page states with their buttons, list order and what the newest row
// decides, history numbers, the pair numbering of each revision, the rows a bulk end ends.

#include "main/units/recipients/UnitKeiyaku.h"

#include <gtest/gtest.h>

namespace {

using namespace nb::contracts;
using U = AmountUnit;

TEST(Keiyaku, AmountAndCertificateTexts)
{
    struct Case { U unit; int value; const char* list; const char* supply; } cases[] = {
        {U::HoursMinutes, 90, "1.30H", "（支給量：1時間30分／月）"},
        {U::HoursMinutes, 30, "0.30H", "（支給量：0時間30分／月）"},
        {U::HoursMinutes, 0, "-----", "（支給量：----------）"},
        {U::TimesX60, 180, "3回", "（支給量：3回／月）"},
        {U::TimesX60, 0, "-----", "（支給量：----------）"},
        {U::Days, 12, "12日", "支給量：（12日／月）"},
        {U::Times, 4, "4回", "支給量：（4回／月）"},
        {U::Months, 2, "2ヶ月", "支給量：（2ヶ月）"},
        {U::Months, -1, "-1ヶ月", "支給量：（----------）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(AmountListText(c.unit, c.value), QString::fromUtf8(c.list));
        EXPECT_EQ(SupplyText(c.unit, c.value), QString::fromUtf8(c.supply));
    }
}

TEST(Keiyaku, FieldsBothWays)
{
    // A count of 3 on the home-care times page is stored as 180 and shown as 3 again.
    EXPECT_EQ(AmountFromFields(U::TimesX60, "3", ""), 180);
    EXPECT_EQ(AmountToFields(U::TimesX60, 180).first, "3");
    EXPECT_EQ(AmountFromFields(U::HoursMinutes, "1", "30"), 90);
    EXPECT_EQ(AmountFromFields(U::HoursMinutes, "", ""), 0);
    EXPECT_EQ(AmountToFields(U::HoursMinutes, 90).first, "1");
    EXPECT_EQ(AmountToFields(U::HoursMinutes, 90).minutes, "30");
    // Day service stores the number entered.
    EXPECT_EQ(AmountFromFields(U::Times, "7", ""), 7);
    EXPECT_EQ(AmountFromFields(U::Days, "-3", ""), std::nullopt);
    EXPECT_EQ(AmountFromFields(U::HoursMinutes, "1", "3a"), std::nullopt);
}

TEST(Keiyaku, PeriodTexts)
{
    EXPECT_EQ(SupplyPeriodText(20061001, 0), "（支給期間 ： 平成18年10月01日　～　--年--月--日）");
    EXPECT_EQ(PeriodCellText(20061001, 20070331), "H18/10/01～H19/03/31");
    EXPECT_EQ(PeriodCellText(20061001, 0), "H18/10/01～");
}

TKeiyakuEntry Good()
{
    TKeiyakuEntry e;
    e.reason = 1;
    e.kisaiNo = "2";
    e.office = 10;
    e.amount = "1";
    e.amountMinutes = "30";
    e.start = "2006/10/1";
    e.end = "";
    e.output = 0;
    return e;
}

TEST(Keiyaku, CheckInOrder)
{
    struct Case {
        const char* why;
        std::function<void(TKeiyakuEntry&, TKeiyakuCheckContext&)> change;
        const char* message;  // "" passes
        KField field;
    };
    const std::vector<Case> cases = {
        {"all good", [](auto&, auto&) {}, "", KField::None},
        {"no reason before anything", [](auto& e, auto&) { e.reason.reset(); e.kisaiNo = ""; }, "契約理由が選択されていません", KField::Reason},
        {"number 0", [](auto& e, auto&) { e.kisaiNo = "0"; }, "不正な事業者記入番号が入力されました", KField::KisaiNo},
        {"number in use by an ended contract", [](auto&, auto& c) { c.numbers = {{1, 2}, {2, 2}}; },
         "既に使用されている事業者記入番号が入力されました", KField::KisaiNo},
        {"ending row not tested for the number", [](auto& e, auto& c) { e.reason = 2; e.end = "2007/3/31"; c.state = PageState::End; c.numbers = {{1, 2}}; },
         "", KField::None},
        {"edit of a start row whose ending row carries its number",
         [](auto&, auto& c) { c.state = PageState::Edit; c.loadedRow = 1; c.loadedKisaiNo = 2; c.numbers = {{1, 2}, {2, 2}}; }, "", KField::None},
        {"edit changing the number to one in use",
         [](auto& e, auto& c) { e.kisaiNo = "3"; c.state = PageState::Edit; c.loadedRow = 1; c.loadedKisaiNo = 2; c.numbers = {{1, 2}, {3, 3}}; },
         "既に使用されている事業者記入番号が入力されました", KField::KisaiNo},
        {"no office", [](auto& e, auto&) { e.office.reset(); }, "契約する事業者が選択されていません", KField::Office},
        {"minutes 60", [](auto& e, auto&) { e.amountMinutes = "60"; }, "不正な契約支給量が入力されました　例：0～59", KField::AmountMinutes},
        {"0 h 0 min", [](auto& e, auto&) { e.amount = "0"; e.amountMinutes = "0"; }, "契約支給量が入力されていません", KField::Amount},
        {"0 h 30 min passes", [](auto& e, auto&) { e.amount = "0"; }, "", KField::None},
        {"count 0 on a times page", [](auto& e, auto& c) { c.unit = U::TimesX60; e.amount = ""; }, "契約支給量が入力されていません", KField::Amount},
        {"ending row: amount not checked", [](auto& e, auto&) { e.reason = 4; e.amount = ""; e.amountMinutes = "99"; e.end = "2007/1/1"; }, "", KField::None},
        {"empty start", [](auto& e, auto&) { e.start = ""; }, "契約開始日が入力されていません", KField::Start},
        {"start no date", [](auto& e, auto&) { e.start = "2006/13/1"; }, "不正な契約開始日が入力されました", KField::Start},
        {"end typo stays and is refused", [](auto& e, auto&) { e.end = "2007/2/30"; }, "不正な契約終了日が入力されました", KField::End},
        {"end a day before start", [](auto& e, auto&) { e.end = "2006/9/30"; }, "不正な契約開始日と終了日が入力されました", KField::Start},
        {"end on the start day", [](auto& e, auto&) { e.end = "H18/10/01"; }, "", KField::None},
        {"ending reason without end", [](auto& e, auto&) { e.reason = 2; }, "契約終了日が入力されていません", KField::End},
        {"no report state", [](auto& e, auto&) { e.output.reset(); }, "契約書提出の状態が選択されていません", KField::Output},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TKeiyakuEntry e = Good();
        TKeiyakuCheckContext ctx;
        ctx.state = PageState::New;
        c.change(e, ctx);
        const auto f = CheckKeiyaku(e, ctx);
        if (!*c.message) {
            EXPECT_FALSE(f.has_value()) << f->message.toStdString();
        } else {
            ASSERT_TRUE(f.has_value());
            EXPECT_EQ(f->message, QString::fromUtf8(c.message));
            EXPECT_EQ(int(f->field), int(c.field));
        }
    }
}

TEST(Keiyaku, PageStatesAndButtons)
{
    struct Case { PageState s; std::optional<int> newest; const char* buttons; /* save edit add end cancel del grid panel */ } cases[] = {
        {PageState::NoSupply, std::nullopt, "00000000"},
        {PageState::NoSupply, 1, "00010000"},   // a running newest row offers 契約終了 without a supply
        {PageState::NoSupply, 2, "00100000"},
        {PageState::Browse, std::nullopt, "01100010"},
        {PageState::Browse, 3, "01010010"},
        {PageState::Browse, 4, "01100010"},
        {PageState::Browse, 9, "01100010"},     // another reason code leaves them
        {PageState::New, 1, "10001011"},
        {PageState::Edit, 1, "10001111"},
        {PageState::End, 1, "10001011"},        // 削除 off while ending
    };
    for (const auto& c : cases) {
        const TPageButtons b = PageButtons(c.s, c.newest);
        const QString got = QString("%1%2%3%4%5%6%7%8").arg(b.save).arg(b.edit).arg(b.add).arg(b.end).arg(b.cancel).arg(b.del)
                                .arg(b.gridEnabled ? 1 : 0).arg(b.panelEnabled ? 1 : 0);
        EXPECT_EQ(got.toStdString(), c.buttons) << int(c.s) << " newest " << c.newest.value_or(-1);
    }
}

TKeiyakuRow R(int hno, int start, int reason, int kisai = 1, int end = 0)
{
    TKeiyakuRow r;
    r.riyousyaId = 1;
    r.riyousyaHistoryNo = 1;
    r.kind = 1;
    r.sub = 1;
    r.historyNo = hno;
    r.start = start;
    r.reason = reason;
    r.kisaiNo = kisai;
    r.end = end;
    return r;
}

TEST(Keiyaku, RowOrderAndRunning)
{
    // An ending row added with the start day of its contract lists before it.
    std::vector<TKeiyakuRow> rows = {R(1, 20061001, 1), R(3, 20070401, 1, 2), R(2, 20061001, 2, 1, 20070331)};
    SortKeiyakuRows(rows);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].historyNo, 3);
    EXPECT_EQ(rows[1].historyNo, 2);
    EXPECT_EQ(rows[2].historyNo, 1);
    EXPECT_TRUE(IsRunningRow(rows, 0));
    EXPECT_FALSE(IsRunningRow(rows, 1));  // ending row
    EXPECT_FALSE(IsRunningRow(rows, 2));  // ended by row 2
    // Equal start days and reasons: the newer entry first.
    std::vector<TKeiyakuRow> same = {R(1, 20061001, 1), R(2, 20061001, 3)};
    SortKeiyakuRows(same);
    EXPECT_EQ(same[0].historyNo, 2);
    EXPECT_EQ(NextKeiyakuHistoryNo({}), 1);
    EXPECT_EQ(NextKeiyakuHistoryNo({1, 5, 3}), 6);
}

TEST(Keiyaku, PairsOfEachRevision)
{
    const auto& h1804 = KeiyakuProfileH1804();
    // 外出介護 is stored as home care 3 and shown there again; 日常生活 as home care 5.
    EXPECT_EQ(h1804.storedPair(2, 1), std::make_pair(1, 3));
    EXPECT_EQ(h1804.pageOf(1, 3), std::make_optional(std::make_pair(2, 1)));
    EXPECT_EQ(h1804.storedPair(1, 3), std::make_pair(1, 5));
    EXPECT_EQ(h1804.pageOf(2, 4), std::make_optional(std::make_pair(3, 4)));
    EXPECT_EQ(h1804.pageOf(4, 2), std::nullopt);  // group living has one page
    EXPECT_EQ(h1804.pageOf(5, 1), std::nullopt);
    const auto& first = KeiyakuProfileFirst();
    EXPECT_EQ(first.storedPair(1, 3), std::make_pair(1, 3));
    EXPECT_EQ(first.pageOf(3, 3), std::nullopt);
    const auto& h1810 = KeiyakuProfileH1810();
    EXPECT_EQ(h1810.pageOf(2, 3), std::make_optional(std::make_pair(2, 3)));
    EXPECT_FALSE(h1810.tab(3).visible);
    EXPECT_EQ(h1810.page(1, 5)->unit, U::TimesX60);
}

TEST(Keiyaku, BulkEndRows)
{
    auto row = [](int id, int rh, int sub, int hno, int start, int reason, int end = 0) {
        TKeiyakuRow r = R(hno, start, reason, 1, end);
        r.riyousyaId = id;
        r.riyousyaHistoryNo = rh;
        r.sub = sub;
        return r;
    };
    const std::vector<TKeiyakuRow> rows = {
        row(1, 1, 1, 1, 20060401, 1),                 // running: ended
        row(1, 1, 2, 1, 20060401, 1),                 // ended by an added row: left
        row(1, 1, 2, 2, 20060401, 2, 20060930),
        row(1, 1, 3, 1, 20061001, 3),                 // starts on the day: ended
        row(1, 1, 4, 1, 20061002, 1),                 // starts after the day: left
        row(1, 1, 5, 1, 20060101, 1),                 // older running row under a newer one
        row(1, 1, 5, 2, 20060601, 1, 20060830),       // newest, already ended by the end day: left
        row(2, 1, 1, 1, 20050401, 1),                 // older history row of recipient 2: ended
        row(2, 2, 1, 1, 20060401, 3, 20070331),       // open until after the end day: ended
    };
    const TBulkEndPlan plan = PlanBulkEnd(rows, 20061001, 20060930);
    std::vector<std::tuple<int, int, int, int>> keys;
    for (const auto& r : plan.rows) keys.emplace_back(r.riyousyaId, r.riyousyaHistoryNo, r.sub, r.historyNo);
    const std::vector<std::tuple<int, int, int, int>> expected = {{1, 1, 1, 1}, {1, 1, 3, 1}, {2, 1, 1, 1}, {2, 2, 1, 1}};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(plan.startsAfterEnd, 1);  // sub 3 starts 2006-10-01, after the end day
}

} // namespace
