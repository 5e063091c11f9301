// The print dialog's button table: which report class each button prints for a mode, a
// service month and the office's support kind, the buttons shown with their captions, and
// the category column of a recipient.
#include "UnitJissekiPrintButtons.h"

#include <gtest/gtest.h>

using namespace UnitJissekiPrintButtons;

// Most rows come in pairs on either side of a month where the report class changes, so a
// comparison that is off by one month fails. For example 201803 must still give the _H2404 record
// sheet while 201804 gives _H3004. When a form gains a new revision, add both its first month and
// the month before it.
TEST(JissekiPrintButtons, ReportOfEachButton)
{
    struct Case {
        TPrintButton button;
        int mode;
        int month;
        const char* kind;
        const char* report;
        // Expected service kind of the call. It is 2 in just one row, the Idou button in mode 0
        // for 200610, and 1 in the rest, so a service kind leaking into other calls shows up here.
        int serviceKind;
    };
    using B = TPrintButton;
    // In the Idou rows of mode 1 the class depends on support kind as well as month. Kind "1"
    // moves to _H2404 at 201204 and to _R0304 at 202104, while kind "2" still gets _H2110 in
    // 201506 and 202104. Before 201204 the month alone decides in these rows, for instance 200909
    // with kind "2" and 200704 with kind "1" both give _H1904.
    const Case cases[] = {
        {B::Print, 0, 201804, "1", "TRepKyotakuSienJissekiKiroku2_H3004", 1},
        {B::Print, 0, 201803, "1", "TRepKyotakuSienJissekiKiroku2_H2404", 1},
        {B::Print, 0, 201204, "1", "TRepKyotakuSienJissekiKiroku2_H2404", 1},
        {B::Print, 0, 201203, "1", "TRepKyotakuSienJissekiKiroku2_H1810", 1},
        {B::Print, 0, 200610, "1", "TRepKyotakuSienJissekiKiroku2_H1810", 1},
        {B::Print, 0, 200609, "1", "TRepKyotakuSienJissekiKiroku2_H1804", 1},
        {B::Print, 0, 200604, "1", "TRepKyotakuSienJissekiKiroku2_H1804", 1},
        {B::Print, 0, 200603, "1", "TRepKyotakuSienJissekiKiroku2", 1},
        {B::Print, 1, 200604, "1", "TRepKyotakuSienMeisai2_H1804", 1},
        {B::Print, 1, 200603, "1", "TRepKyotakuSienMeisai2", 1},
        {B::Helper, 0, 202104, "1", "TRepKyotakuSienJissekiKirokuHelper", 1},
        {B::Helper, 1, 200401, "1", "TRepKyotakuKyufuSeikyu_H1810", 1},
        {B::Idou, 0, 200610, "1", "TRepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810", 2},
        {B::Idou, 0, 200605, "1", "TRepKyotakuSienJissekiKiroku2_Gaisyutu_H1804", 1},
        {B::Idou, 0, 200603, "1", "TRepKyotakuSienJissekiKiroku2", 1},
        {B::Idou, 1, 202104, "1", "TRepKyotakuKyufuMeisai_R0304", 1},
        {B::Idou, 1, 202104, "2", "TRepKyotakuKyufuMeisai_H2110", 1},
        {B::Idou, 1, 202103, "1", "TRepKyotakuKyufuMeisai_H2404", 1},
        {B::Idou, 1, 201506, "2", "TRepKyotakuKyufuMeisai_H2110", 1},
        {B::Idou, 1, 201204, "1", "TRepKyotakuKyufuMeisai_H2404", 1},
        {B::Idou, 1, 201203, "1", "TRepKyotakuKyufuMeisai_H2110", 1},
        {B::Idou, 1, 200910, "1", "TRepKyotakuKyufuMeisai_H2110", 1},
        {B::Idou, 1, 200909, "2", "TRepKyotakuKyufuMeisai_H1904", 1},
        {B::Idou, 1, 200704, "1", "TRepKyotakuKyufuMeisai_H1904", 1},
        {B::Idou, 1, 200703, "2", "TRepKyotakuKyufuMeisai_H1810", 1},
        {B::Idou, 1, 202104, "", "TRepKyotakuKyufuMeisai_R0304", 1},
    };
    for (const Case& c : cases) {
        const TPrintCall call = PrintCallFor(c.button, c.mode, c.month, QString::fromLatin1(c.kind));
        EXPECT_EQ(call.ReportClass, QString::fromLatin1(c.report)) << c.mode << " " << c.month << " " << c.kind;
        EXPECT_EQ(call.ServiceKind, c.serviceKind) << c.report;
    }
    // The entry kind is checked apart from the table because it follows the button and mode
    // together: the same mode 1 gives a benefit statement for Idou but a support statement for
    // Helper.
    EXPECT_EQ(PrintCallFor(B::Idou, 1, 202104, QStringLiteral("1")).Entry, TEntryKind::BenefitStatement);
    EXPECT_EQ(PrintCallFor(B::Helper, 1, 202104, QStringLiteral("1")).Entry, TEntryKind::SupportStatement);
    EXPECT_EQ(PrintCallFor(B::Print, 0, 202104, QStringLiteral("1")).Entry, TEntryKind::RecordSheet);
}

TEST(JissekiPrintButtons, ButtonsShownForModeAndMonth)
{
    struct Case {
        int mode, month;
        bool print, idou, helper;
        const char* idouA;
        const char* idouB;
    };
    // The rows bracket the two switching months. In mode 0 Idou appears at 200604 and Helper
    // disappears at 200610; in mode 1 the buttons shown stay the same but the Idou captions change
    // at 200610.
    const Case cases[] = {
        {0, 200603, true, false, true, "移動支援", "実績記録印刷"},
        {0, 200604, true, true, true, "移動支援", "実績記録印刷"},
        {0, 200609, true, true, true, "移動支援", "実績記録印刷"},
        {0, 200610, true, true, false, "移動支援", "実績記録印刷"},
        {1, 200609, false, true, false, "移動支援", "実績記録印刷"},
        {1, 200610, false, true, false, "給付費", "請求明細印刷"},
    };
    for (const Case& c : cases) {
        const TDialogButtons b = DialogButtonsFor(c.mode, c.month);
        EXPECT_EQ(b.Print.Visible, c.print) << c.mode << " " << c.month;
        EXPECT_EQ(b.Idou.Visible, c.idou) << c.mode << " " << c.month;
        EXPECT_EQ(b.Helper.Visible, c.helper) << c.mode << " " << c.month;
        // Captions are compared even in the 200603 row, where Idou is hidden, so they must be
        // filled in whether or not the button is visible.
        EXPECT_EQ(b.Idou.CaptionA, QString::fromUtf8(c.idouA)) << c.mode << " " << c.month;
        EXPECT_EQ(b.Idou.CaptionB, QString::fromUtf8(c.idouB)) << c.mode << " " << c.month;
        // Derived from the mode instead of a table column: in mode 1 the Print button is hidden
        // and Idou takes its place.
        EXPECT_EQ(b.IdouAtPrintPosition, c.mode == 1);
    }
    EXPECT_EQ(DialogButtonsFor(0, 202104).Caption, QStringLiteral("サービス実績印刷"));
    EXPECT_EQ(DialogButtonsFor(1, 202104).Caption, QStringLiteral("サービス明細印刷"));
    EXPECT_EQ(DialogButtonsFor(0, 200601).Helper.CaptionA, QStringLiteral("ヘルパー実績"));
    EXPECT_EQ(DialogButtonsFor(0, 200601).Print.CaptionA, QStringLiteral("居宅介護"));
}

TEST(JissekiPrintButtons, CategoryColumnFollowsTheRegisterOfTheMonth)
{
    EXPECT_EQ(CategoryColumn(1, 202104), 5);
    EXPECT_EQ(CategoryColumn(2, 202104), 6);
    // Categories 3 and 4 trade columns between 200609 and 200610: category 3 reads column 7 up to
    // 200609 and column 8 from 200610, and category 4 does the reverse. Mixing up the month would
    // read the other category's value.
    EXPECT_EQ(CategoryColumn(3, 200610), 8);
    EXPECT_EQ(CategoryColumn(4, 200610), 7);
    EXPECT_EQ(CategoryColumn(3, 200609), 7);
    EXPECT_EQ(CategoryColumn(4, 200609), 8);
    // Categories just outside 1 to 4 give -1, which is not a column index, so a caller has to test
    // for it before using the result.
    EXPECT_EQ(CategoryColumn(0, 202104), -1);
    EXPECT_EQ(CategoryColumn(5, 202104), -1);
}
