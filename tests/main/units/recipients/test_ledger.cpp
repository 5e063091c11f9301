// The recipient ledger without widgets: the revision and the law classes of a provision
// month, the supply texts, the count texts, and a recipient's texts in each revision.

#include "main/units/recipients/UnitRiyousyaLedger.h"
#include "main/units/UnitShare.h"

#include <gtest/gtest.h>

using namespace nb::recipients;

// Exercises the ledger's pure text functions with fixed months and one recipient row. The
// provision month (yyyymm) picks the revision and, separately, the list of law classes. The
// revision then decides which texts LedgerValues draws from a row and which captions stand over
// them, so the two lists must stay equal in length and order.
TEST(RiyousyaLedger, RevisionAndClassesByProvisionMonth)
{
    EXPECT_EQ(LedgerRevisionFor(200603), LedgerRevision::First);
    EXPECT_EQ(LedgerRevisionFor(200604), LedgerRevision::H1804);
    // April 2012 still gives H1804, so the class list's change at 200610 below has to be decided
    // by the month, not by the revision.
    EXPECT_EQ(LedgerRevisionFor(201204), LedgerRevision::H1804);
    const auto older = LedgerClasses(200609);
    ASSERT_EQ(older.size(), 3u);
    EXPECT_EQ(older[2].code, 3);
    EXPECT_EQ(older[2].heading, QStringLiteral("法別【児童】"));
    const auto newer = LedgerClasses(200610);
    ASSERT_EQ(newer.size(), 4u);
    EXPECT_EQ(newer[2].heading, QStringLiteral("法別【精神】"));
    EXPECT_EQ(newer[3].code, 4);
    EXPECT_EQ(newer[3].heading, QStringLiteral("法別【障害児】"));
}

TEST(RiyousyaLedger, SupplyAndCountTexts)
{
    // Hours are padded to three places and minutes to two, so the texts line up: 90 gives 1 and
    // 30, 6000 gives 100 and 0. Zero gives no text at all.
    const std::pair<qlonglong, const char*> times[] = {
        {0, ""}, {90, "  1時間 30分/月"}, {60, "  1時間  0分/月"}, {5, "  0時間  5分/月"}, {6000, "100時間  0分/月"}};
    for (const auto& [m, text] : times)
        EXPECT_EQ(LedgerTimeText(m), QString::fromUtf8(text)) << m;
    EXPECT_EQ(LedgerCountText(0), QStringLiteral("０ 人"));
    EXPECT_EQ(LedgerCountText(120), QStringLiteral("１２０ 人"));
}

TEST(RiyousyaLedger, ValuesOfARecipientInBothRevisions)
{
    TRiyousyaRow r;
    r.values = {{"JYUKYUSYA_NO", "0123456789"}, {"KANA", "ﾔﾏﾀﾞ"}, {"RIYOUSYA_NAME", "山田"},
                {"BIRTH_DAY", qlonglong(19700304)}, {"SEX", qlonglong(2)},
                {"KYOTAKU_RIYOSYA_HUTAN_YEN", qlonglong(1200)}, {"KYOTAKU_HUYO_HUTAN_YEN", QVariant()},
                {"HONNIN_GENDO_YEN", qlonglong(37200)}, {"GIMUSYA_GENDO_YEN", qlonglong(0)},
                {"KOUHU_DATE", qlonglong(20060230)}, {"SIKYU_SUPPLY_DATE", qlonglong(20060301)},
                {"SICHOSON_NAME", "東区"}, {"KYOTAKU_SUPPLY_START_DATE", qlonglong(20060401)},
                {"KYOTAKU_SUPPLY_END_DATE", QVariant()}, {"KYOTAKU_SINTAI_MINUTE", qlonglong(90)},
                {"KYOTAKU_KAJI_MINUTE", qlonglong(0)}, {"KYOTAKU_IDO_MINUTE", qlonglong(600)},
                {"KYOTAKU_IDOSINTAI_MINUTE", QVariant()}, {"KYOTAKU_NITIJYO_MINUTE", qlonglong(30)}};
    const QString born = FormatEraDate(19700304);
    const QString decided = FormatEraDate(20060301);
    const QString from = FormatEraDate(20060401);
    // A null amount shows as nothing but a stored 0 shows as "0", as the two caps and burdens here
    // tell apart. For times, 0 and null both show empty.
    const std::vector<QString> first = {"0123456789", "ﾔﾏﾀﾞ", "山田", born, "女", "1,200", "", "37,200", "0",
                                        "" /* 30 February */, decided, "東区", from, "", "  1時間 30分/月", "",
                                        " 10時間  0分/月", "", "  0時間 30分/月"};
    EXPECT_EQ(LedgerValues(LedgerRevision::First, r), first);
    EXPECT_EQ(LedgerCaptions(LedgerRevision::First).size(), first.size());
    // H1804 has 17 texts against 19: one fixed "１割" replaces the two burden amounts, and the
    // second cap is dropped.
    const std::vector<QString> h1804 = {"0123456789", "ﾔﾏﾀﾞ", "山田", born, "女", "１割", "37,200", "", decided, "東区",
                                        from, "", "  1時間 30分/月", "", " 10時間  0分/月", "", "  0時間 30分/月"};
    EXPECT_EQ(LedgerValues(LedgerRevision::H1804, r), h1804);
    EXPECT_EQ(LedgerCaptions(LedgerRevision::H1804).size(), h1804.size());
}
