// Upper-limit management results: the line and result checks as tables of cases, the
// proposal from the month totals, the result sheet's pages, and the store on a working
// database (one head per recipient and month, lines rewritten in order), and two PCs saving
// the same month on the loopback server.

#include "claims/UnitJougenKanri.h"
#include "claims/UnitJougenFile.h"
#include "platform/text/Cp932.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/WorkingDatabase.h"

#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <type_traits>

using namespace nb::claims;

namespace {

// The amounts are 64-bit so that a test can pass a value the database column cannot hold, such as
// 99999999999. They fill the line by position: total cost, burden, then burden after the result.
// Swapping two of them would still compile.
TJougenOfficeLine line(const char* no, const char* name, long long souhiyou, long long futan, long long kekka)
{
    return {QString::fromUtf8(no), QString::fromUtf8(name), souhiyou, futan, kekka};
}

// Reduces the problems to their texts, so that one list comparison checks the number, wording and
// order of the messages together. The field each problem points at is dropped here, so the tests
// check it separately.
QStringList messages(const std::vector<TJougenProblem>& ps)
{
    QStringList out;
    for (const auto& p : ps)
        out << p.Message;
    return out;
}

} // namespace

// Each row gives the whole list expected, because the checks do not stop at the first failure. In
// the last row the office number, the total cost and the cap all fail, and three messages come
// back in that order. 37201 is one yen above the cap of 37200 passed below.
TEST(JougenKanri, LineChecksRunAllInOrder)
{
    struct Case {
        const char* no;
        const char* souhiyou;
        const char* futan;
        const char* kekka;
        QStringList want;
    } cases[] = {
        {"1310000001", "100000", "37200", "37200", {}},
        {"131000000", "100000", "0", "0", {"事業所番号は１０桁で入力して下さい。"}},
        {"1310000001", "100.5", "", "x",
         {"総費用額を入力してください。", "利用者負担額を入力してください。", "結果後利用者負担額を入力してください。"}},
        {"1310000001", "100000", "37201", "0", {"利用者負担上限月額を超えての登録はできません。"}},
        {"1310000001", "100000", "0", "37201", {"利用者負担上限月額を超えての登録はできません。"}},
        {"", "", "50000", "0",
         {"事業所番号は１０桁で入力して下さい。", "総費用額を入力してください。", "利用者負担上限月額を超えての登録はできません。"}},
    };
    for (const Case& c : cases) {
        // The four values go in as text, as typed, so "100.5", "" and "x" reach the check itself
        // and each is answered as a missing entry.
        const auto got = ValidateLineInput({QString::fromUtf8(c.no), QString::fromUtf8(c.souhiyou), QString::fromUtf8(c.futan),
                                            QString::fromUtf8(c.kekka)},
                                           37200);
        EXPECT_EQ(messages(got), c.want) << c.no << " " << c.souhiyou << " " << c.futan << " " << c.kekka;
    }
    // Only the burden "1.5" is wrong here, so there is exactly one problem and its field must name
    // that box. The cap of 100 is well above the other amounts and adds no message.
    const auto focus = ValidateLineInput({QStringLiteral("1310000001"), QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("0")}, 100);
    ASSERT_EQ(focus.size(), 1u);
    EXPECT_EQ(focus[0].Field, TJougenField::Futan);
}

// The rule applied depends on the result code. Code 1 wants the burden after the result to equal
// the cap, with nothing left at the other office. Code 2 wants the burdens together to stay within
// the cap. Code 3 wants the burden after the result to equal the cap, while the burden before it
// may be higher.
TEST(JougenKanri, ResultRulesWithTheCap)
{
    const int cap = 37200;
    // Several rows are built so that one rule alone can refuse them. In the first, 37100 + 100 is
    // exactly the cap, so the refusal comes from the 100 left at the second office. In "2: over
    // the cap", 30000 + 7201 is one yen too much, although the amounts after the result are only
    // 30000.
    struct Case {
        const char* what;
        bool lineEdited;
        int sakusei;
        const char* kekka;
        std::vector<TJougenOfficeLine> lines;
        QString want;  // empty: saved
    } cases[] = {
        {"1: other office charges", false, 1, "1", {line("1310000001", "甲", 1, 37100, 37100), line("1310000002", "乙", 1, 100, 100)},
         QStringLiteral("乙の管理結果後利用者負担額がエラーです。")},
        {"1: all at the managing office", false, 1, "1", {line("1310000001", "甲", 1, 37200, 37200), line("1310000002", "乙", 1, 100, 0)}, {}},
        {"1: under the cap", false, 1, "1", {line("1310000001", "甲", 1, 30000, 30000)},
         QStringLiteral("管理結果後利用者負担額と利用者負担上限月額が一致していません。")},
        {"2: over the cap", false, 1, "2", {line("1310000001", "甲", 1, 30000, 30000), line("1310000002", "乙", 1, 7201, 0)},
         QStringLiteral("利用者負担額の合算額は利用者負担上限月額を超えて登録はできません。")},
        {"2: at the cap", false, 2, "2", {line("1310000001", "甲", 1, 30000, 30000), line("1310000002", "乙", 1, 7200, 7200)}, {}},
        {"3: one yen short", false, 1, "3", {line("1310000001", "甲", 1, 37199, 37199)},
         QStringLiteral("管理結果後利用者負担額と利用者負担上限月額が一致していません。")},
        {"3: exact", false, 3, "3", {line("1310000001", "甲", 1, 40000, 37200)}, {}},
        {"after over the cap", false, 1, "3", {line("1310000001", "甲", 1, 40000, 37300)},
         QStringLiteral("管理結果後利用者負担額は利用者負担上限月額を超えて登録はできません。")},
        {"code 0", false, 1, "0", {}, QStringLiteral("上限額管理結果は１～３までの数字を入力して下さい。")},
        {"code 4", false, 1, "4", {}, QStringLiteral("上限額管理結果は１～３までの数字を入力して下さい。")},
        {"code empty", false, 1, "", {}, QStringLiteral("上限額管理結果は１～３までの数字を入力して下さい。")},
        {"no kind", false, 0, "1", {}, QStringLiteral("作成区分が設定されていません。")},
        {"line typed", true, 1, "1", {}, QStringLiteral("実績情報は修正されています。\n\r『追加』または『編集』ボタンをクリックしてください。")},
    };
    for (const Case& c : cases) {
        // One problem at most comes back, so the order of the rules shows. The rows "no kind" and
        // "line typed" have no lines and so a sum of 0 under code 1, yet they are answered with
        // the missing kind and the unsaved typing rather than with the cap.
        const auto got = CheckSave(c.lineEdited, c.sakusei, QString::fromUtf8(c.kekka), c.lines, cap);
        // A result that may be saved gives no problem, which is turned into an empty string here
        // to match the empty text of the table.
        EXPECT_EQ(got ? got->Message : QString(), c.want) << c.what;
    }
}

TEST(JougenKanri, ProposalTakesTheHomeCareTotalOfTheManagingOffice)
{
    // The first value of each total is compared with the managing office, 5 in the calls below.
    TJougenMonthTotal other{2, 1, 1, 1, QStringLiteral("1320000002"), QStringLiteral("他事業所"), 90000, 9000};
    // This total has the same office as the next one and differs in its second value. It stands
    // earlier in the list passed below, so a search by office alone would stop here and propose
    // 1000 and 100.
    TJougenMonthTotal ownDay{5, 2, 1, 1, QStringLiteral("1310000005"), QStringLiteral("本事業所"), 1000, 100};
    TJougenMonthTotal own{5, 1, 1, 1, QStringLiteral("1310000005"), QStringLiteral("本事業所"), 120000, 12000};
    const auto p = ProposeFromMonthTotal({other, ownDay, own}, 5);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->JigyousyoNo, QStringLiteral("1310000005"));
    EXPECT_EQ(p->Souhiyou, 120000);
    EXPECT_EQ(p->Futan, 12000);
    // The month total has a single burden, and the proposal puts it in both places: 12000 before
    // the result and 12000 after it.
    EXPECT_EQ(p->KekkaFutan, 12000);
    // Not the managing office, or the office not home care of support kind 1: no line.
    EXPECT_FALSE(ProposeFromMonthTotal({other}, 5));
    // Only the support kind changes on a total that was accepted a moment ago, so the missing
    // proposal can come from nothing else.
    own.OfficeSienKubunId = 2;
    EXPECT_FALSE(ProposeFromMonthTotal({own}, 5));
    EXPECT_FALSE(ProposeFromMonthTotal({}, 5));
}

TEST(JougenKanri, SheetPagesOfNineColumnsWithRunningTotals)
{
    TJougenSheetInput in;
    in.SichosonNo = QStringLiteral("131016");
    in.JyukyusyaNo = QStringLiteral("0000012345");
    in.RiyousyaName = QStringLiteral("甲野太郎");
    in.JigyosyaNo1 = QStringLiteral("1310000001");
    in.GendoYen = QStringLiteral("37200");
    in.KanriKekka = 3;
    // Line i has a cost of 10000 and a burden of 1000 × i, so each total shows how many lines went
    // into it. The number is padded to two digits to keep the office number at ten.
    for (int i = 1; i <= 12; ++i)
        in.Lines.push_back({QStringLiteral("13100000%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("事業所%1").arg(i),
                            10000, 1000 * i, 100 * i});
    // A head with a cap but no lines, placed second so that its page must follow both pages of the
    // first recipient.
    TJougenSheetInput empty;
    empty.GendoYen = QStringLiteral("9300");
    const TJougenSheets s = BuildJougenSheets({in, empty});
    // Twelve lines at nine to a page take two pages, and the head without lines takes the third.
    ASSERT_EQ(s.Pages.size(), 3u);
    const auto& p1 = s.Pages[0];
    const auto& p2 = s.Pages[1];
    EXPECT_EQ(p1.GendoCells, (QStringList{"3", "7", "2", "0", "0"}));
    EXPECT_EQ(p1.SichosonCells.join(QString()), QStringLiteral("131016"));
    EXPECT_EQ(p1.Kekka, QStringLiteral("3"));
    EXPECT_EQ(p1.Columns[8].ItemNo, 9);
    // Amounts stand to the right in six cells with blanks in front: nine lines of 10000 make
    // 90000, which leaves the first cell blank.
    EXPECT_EQ(p1.TotalSouhiyou.cells, (QStringList{" ", "9", "0", "0", "0", "0"}));
    // 1000 × (1 + 2 + … + 9) = 45000.
    EXPECT_EQ(p1.TotalFutan.cells.join(QString()).trimmed(), QStringLiteral("45000"));
    EXPECT_EQ(p2.Columns[0].ItemNo, 10);
    EXPECT_EQ(p2.Columns[2].ItemNo, 12);
    EXPECT_TRUE(p2.Columns[3].empty);
    EXPECT_TRUE(p2.Columns[8].empty);
    // The totals run on from the page before. The three lines of this page alone would give 30000,
    // while all twelve give 120000, and the burdens likewise reach 78000 instead of 33000.
    EXPECT_EQ(p2.TotalSouhiyou.cells.join(QString()), QStringLiteral("120000"));
    EXPECT_EQ(p2.TotalFutan.cells.join(QString()).trimmed(), QStringLiteral("78000"));
    // The recipient's cells are repeated on the following page, so each sheet can be read by
    // itself.
    EXPECT_EQ(p2.JyukyusyaCells, p1.JyukyusyaCells);
    // A cap under 10,000 leaves the first cell blank; a head without lines gets one page.
    EXPECT_EQ(s.Pages[2].GendoCells, (QStringList{" ", "9", "3", "0", "0"}));
    EXPECT_TRUE(s.Pages[2].Columns[0].empty);
    EXPECT_EQ(s.Pages[2].TotalFutan.cells.join(QString()).trimmed(), QStringLiteral("0"));
    EXPECT_TRUE(s.Overflows.isEmpty());
}

TEST(JougenKanri, SevenDigitAmountIsNeverCut)
{
    // Seven digits do not fit six cells. Dropping a digit would print a different, believable
    // amount, so the cells must stay blank, the full text is kept beside them and the recipient is
    // listed for the caller.
    TJougenSheetInput in;
    in.RiyousyaName = QStringLiteral("乙野花子");
    in.GendoYen = QStringLiteral("37200");
    in.Lines = {{QStringLiteral("1310000001"), QStringLiteral("甲"), 1234567, 37200, 37200}};
    const TJougenSheets s = BuildJougenSheets({in});
    ASSERT_EQ(s.Pages.size(), 1u);
    const TJougenCells& c = s.Pages[0].Columns[0].Souhiyou;
    EXPECT_TRUE(c.overflow());
    EXPECT_EQ(c.whole, QStringLiteral("1234567"));
    // Six empty strings, not six blanks: an amount that overflows leaves its cells unfilled,
    // whereas a fitting one pads with a blank, as in " 37200" below.
    EXPECT_EQ(c.cells, QStringList(6, QString()));
    EXPECT_EQ(s.Pages[0].Columns[0].Futan.cells.join(QString()), QStringLiteral(" 37200"));
    // The list holds the recipient's name once, although it is a single column that overflowed.
    EXPECT_EQ(s.Overflows, QStringList{QStringLiteral("乙野花子")});
}

TEST(JougenKanri, StoreKeepsOneHeadAndRewritesTheLines)
{
    nb::test::WorkingDatabase wdb;
    nb::db::Connection& db = wdb.connection();
    nb::db::Transaction tr(db);
    tr.start();
    TJougenHead head;
    head.RiyousyaId = 7;
    head.HistoryNo = 3;
    head.JougenMonth = 202405;
    head.Sakusei = 1;
    head.KanriKekka = 3;
    SaveJougenResult(db, tr, head,
                     {line("1310000001", "甲", 100000, 30000, 30000), line("1310000002", "乙", 50000, 10000, 7200),
                      line("1310000003", "丙", 1000, 100, 0)});
    tr.commit();
    // The second of three lines removed, saved again as a correction: one head, lines 1 and 2.
    tr.start();
    head.Sakusei = 2;
    SaveJougenResult(db, tr, head, {line("1310000001", "甲", 100000, 30000, 30000), line("1310000003", "丙", 1000, 100, 0)});
    tr.commit();
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT COUNT(*) FROM R_JOUGEN_KANRI_MONTH WHERE RIYOUSYA_ID = 7")).toInt(), 1);
    // LIST alone promises no order, so the inner query sorts the rows by line number before they
    // are joined.
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT LIST(LINE_NO || ':' || JIGYOUSYO_NO) FROM "
                                        "(SELECT LINE_NO, JIGYOUSYO_NO FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 7 ORDER BY LINE_NO)"))
                  .toString(),
              QStringLiteral("1:1310000001,2:1310000003"));
    tr.start();
    const auto h = ReadJougenHead(db, tr, 7, 202405);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->HistoryNo, 3);
    EXPECT_EQ(h->Sakusei, 2);
    // The test never sets sums on the head, so these come from the lines of the second save:
    // 100000 + 1000, 30000 + 100 and 30000 + 0.
    EXPECT_EQ(h->Sums.Souhiyou, 101000);
    EXPECT_EQ(h->Sums.Futan, 30100);
    EXPECT_EQ(h->Sums.KekkaFutan, 30000);
    const auto lines = ReadJougenLines(db, tr, 7, 202405);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].JigyousyoName, QStringLiteral("丙"));
    // Deleting has to clear both tables, the lines as well as the head, which the two counts below
    // confirm.
    DeleteJougenResult(db, tr, 7, 202405);
    tr.commit();
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT COUNT(*) FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 7")).toInt(), 0);
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT COUNT(*) FROM R_JOUGEN_KANRI_MONTH WHERE RIYOUSYA_ID = 7")).toInt(), 0);
}

// Amounts a result cannot hold (its columns are INTEGER, the result file signed 32-bit):
// "追加" refuses a negative amount or one above 2,147,483,647 in its box, "登録" a result whose
// sums pass it, and the store refuses rather than narrowing what still reaches it.
TEST(JougenKanri, AmountsThatDoNotFitAreRefusedNeverNarrowed)
{
    // The values are chosen for how they would fail if cut to 32 bits: 2147483648 would turn
    // negative and 4294967296 would become 0. The twenty-digit text exceeds 64 bits too and must
    // still get the range message. A lone "-" is no number, so it counts as a missing entry.
    struct Case {
        const char* souhiyou;
        const char* futan;
        const char* kekka;
        QStringList want;
        TJougenField focus;
    } cases[] = {
        {"-1", "0", "0", {"総費用額は 0 から 2,147,483,647 までの金額を入力してください。"}, TJougenField::Souhiyou},
        {"-5000", "0", "0", {"総費用額は 0 から 2,147,483,647 までの金額を入力してください。"}, TJougenField::Souhiyou},
        {"2147483648", "0", "0", {"総費用額は 0 から 2,147,483,647 までの金額を入力してください。"}, TJougenField::Souhiyou},
        {"4294967296", "0", "0", {"総費用額は 0 から 2,147,483,647 までの金額を入力してください。"}, TJougenField::Souhiyou},
        {"99999999999", "0", "0", {"総費用額は 0 から 2,147,483,647 までの金額を入力してください。"}, TJougenField::Souhiyou},
        {"99999999999999999999", "0", "0", {"総費用額は 0 から 2,147,483,647 までの金額を入力してください。"},
         TJougenField::Souhiyou},
        {"100000", "-9300", "0", {"利用者負担額は 0 から 2,147,483,647 までの金額を入力してください。"}, TJougenField::Futan},
        {"100000", "0", "-9300", {"結果後利用者負担額は 0 から 2,147,483,647 までの金額を入力してください。"},
         TJougenField::KekkaFutan},
        // Above the cap as well: the box's own message only.
        {"100000", "2147483648", "0", {"利用者負担額は 0 から 2,147,483,647 までの金額を入力してください。"}, TJougenField::Futan},
        {"-", "0", "0", {"総費用額を入力してください。"}, TJougenField::Souhiyou},
    };
    for (const Case& c : cases) {
        const auto got = ValidateLineInput({QStringLiteral("1310000001"), QString::fromUtf8(c.souhiyou), QString::fromUtf8(c.futan),
                                            QString::fromUtf8(c.kekka)},
                                           37200);
        EXPECT_EQ(messages(got), c.want) << c.souhiyou << " " << c.futan << " " << c.kekka;
        // Stops the test before got[0] is read from an empty list.
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got[0].Field, c.focus) << c.souhiyou;
    }
    // The largest amount passes. It is far above the cap of 37200, which limits the burdens and
    // not the total cost.
    EXPECT_TRUE(ValidateLineInput({QStringLiteral("1310000001"), QStringLiteral("2147483647"), QStringLiteral("0"),
                                   QStringLiteral("0")},
                                  37200)
                    .empty());

    const QString sum = QStringLiteral("合計が 2,147,483,647 円を超えるため登録できません。");
    // Each amount fits by itself and only the sum, 2147483647 + 1, does not. The burden after the
    // result is exactly the cap, so code 3 has no objection of its own and the sum's message is
    // what must appear.
    const std::vector<TJougenOfficeLine> over{line("1310000001", "甲", 2147483647, 37200, 37200), line("1310000002", "乙", 1, 0, 0)};
    const auto refused = CheckSave(false, 1, QStringLiteral("3"), over, 37200);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Message, sum);
    // Without the second line's single yen the same result may be saved.
    EXPECT_FALSE(CheckSave(false, 1, QStringLiteral("3"), {line("1310000001", "甲", 2147483647, 37200, 37200)}, 37200));

    nb::test::WorkingDatabase wdb;
    nb::db::Connection& db = wdb.connection();
    nb::db::Transaction tr(db);
    TJougenHead head;
    head.RiyousyaId = 8;
    head.HistoryNo = 1;
    head.JougenMonth = 202405;
    head.Sakusei = 1;
    head.KanriKekka = 3;
    tr.start();
    try {
        SaveJougenResult(db, tr, head, over);
        ADD_FAILURE() << "a sum above 2,147,483,647 was saved";
    } catch (const nb::db::DbError& e) {
        // The store repeats the check with the same sentence as "登録", so a caller that skips
        // CheckSave is still refused.
        EXPECT_EQ(e.message(), sum);
    }
    // Here one line alone is too large, not just the sum.
    EXPECT_THROW(SaveJougenResult(db, tr, head, {line("1310000001", "甲", 99999999999, 0, 0)}), nb::db::DbError);
    tr.rollback();
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT COUNT(*) FROM R_JOUGEN_KANRI_MONTH WHERE RIYOUSYA_ID = 8")).toInt(), 0);
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT COUNT(*) FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 8")).toInt(), 0);
    // The largest amount is stored as it is.
    tr.start();
    SaveJougenResult(db, tr, head, {line("1310000001", "甲", 2147483647, 37200, 37200)});
    tr.commit();
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT SOUHIYOU FROM R_JOUGEN_KANRI_MONTH WHERE RIYOUSYA_ID = 8")).toLongLong(), 2147483647);
    EXPECT_EQ(wdb.scalar(QStringLiteral("SELECT SOUHIYOU FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 8")).toLongLong(), 2147483647);
}

// The entry's office lines and the result file's are two types of their own in one program
// (both headers in one file): the lines the entry sums go out as the file's office lines.
TEST(JougenKanri, EntryLinesGoOutAsTheFilesOfficeLines)
{
    // The build stops here if one type becomes an alias of the other, which would make the
    // conversion below meaningless.
    static_assert(!std::is_same_v<TJougenOfficeLine, TJougenFileLine>);
    const std::vector<TJougenOfficeLine> entry{line("1310000001", "甲", 100000, 37200, 37200), line("1320000002", "乙", 5000, 500, 0)};
    // The sums are 105000, 37700 and 37200, the figures looked for in the head record below. All
    // are far below the 32-bit limit, so the casts to int lose nothing.
    const TJougenSums sums = SumLines(entry);
    TJougenResult r;
    r.JyukyusyaNo = QStringLiteral("1000000001");
    r.RiyousyaName = QStringLiteral("利用者");
    r.SikyuSichosonId = 131016;
    r.ManagingOfficeNo = QStringLiteral("1310000001");
    r.Sakusei = 1;
    r.KanriKekka = 1;
    r.HonninGendoYen = 37200;
    r.Souhiyou = static_cast<int>(sums.Souhiyou);
    r.Futan = static_cast<int>(sums.Futan);
    r.KekkaFutan = static_cast<int>(sums.KekkaFutan);
    int no = 0;
    for (const TJougenOfficeLine& l : entry)
        r.Lines.push_back({++no, l.JigyousyoNo, static_cast<int>(l.Souhiyou), static_cast<int>(l.Futan), static_cast<int>(l.KekkaFutan)});
    TJougenRunInput in;
    in.Month = 202405;
    in.ClaimDate = 20240601;
    TSeikyuOffice o;
    o.JigyosyaId = 1;
    o.JigyosyaNo1 = QStringLiteral("1310000001");
    in.Office = o;
    in.Results = {r};
    in.Checked = {r.JyukyusyaNo};
    const TSeikyuRunResult run = CreateJougenFile(in);
    ASSERT_TRUE(run.ok()) << run.StopMessage.toStdString();
    const QString text = nb::text::fromCp932(QByteArray::fromStdString(run.FileBytes));
    // The CR LF in each searched text ties the figures to the end of a record, so a match in the
    // middle of a longer one does not count.
    EXPECT_TRUE(text.contains(QStringLiteral(",37200,1,105000,37700,37200\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(",1,1310000001,100000,37200,37200\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(",2,1320000002,5000,500,0\r\n"))) << text.toStdString();
}

// Two PCs on one server save the first result of the same recipient-month at once: the
// second save is refused with the Japanese sentence and leaves nothing, so the month keeps
// one head with the first PC's lines; saved again, it corrects that head. Once with the
// second PC's unit of work begun before the first one's commit, once with the second save
// waiting on the first PC's uncommitted head.
TEST(JougenKanri, TwoPcsSavingTheFirstResultOfAMonthAtOnceKeepOneHead)
{
    QString why;
    // The case needs a real server with two connections. Where none is available it is skipped
    // with the reason and does not fail.
    if (!nb::test::FirebirdServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    nb::test::FirebirdServer server;
    ASSERT_TRUE(server.start(&why)) << why.toStdString();
    nb::test::WorkingDatabase wdb(false);
    const QString file = server.dir() + QStringLiteral("/jougen.fdb");
    // The database is copied into the server's own directory, and both connections then open that
    // one copy through the server.
    ASSERT_TRUE(QFile::copy(wdb.path(), file));
    nb::db::Connection pcA, pcB;
    pcA.open(server.remote(file), nb::test::WorkingDatabase::user(), server.password());
    pcB.open(server.remote(file), nb::test::WorkingDatabase::user(), server.password());
    pcB.setLockTimeout(20);

    // Each case has its own recipient, so the second one also starts from a month without a head.
    const struct {
        const char* name;
        int riyousya;
        bool waits;  // B writes while A's head is not committed yet
    } cases[] = {{"overlapping", 21, false}, {"waiting", 22, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TJougenHead head;
        head.RiyousyaId = c.riyousya;
        head.HistoryNo = 1;
        head.JougenMonth = 202405;
        head.Sakusei = 1;
        head.KanriKekka = 2;
        const std::vector<TJougenOfficeLine> linesA{line("1310000001", "甲", 100000, 10000, 10000),
                                                    line("1310000002", "乙", 50000, 5000, 5000)};
        const std::vector<TJougenOfficeLine> linesB{line("1310000009", "丁", 70000, 7000, 7000)};

        nb::db::Transaction trA(pcA), trB(pcB);
        trA.start();
        // Both units of work begin before A writes, so B starts with no head to be seen for this
        // month.
        trB.start();
        SaveJougenResult(pcA, trA, head, linesA);
        QString told;
        // Errors are caught inside the lambda because it also runs as a thread, where an escaping
        // exception would end the whole program. The rollback frees trB to be started again
        // further down.
        auto saveB = [&] {
            try {
                SaveJougenResult(pcB, trB, head, linesB);
                trB.commit();
            } catch (const nb::db::DbError& e) {
                told = e.message();
                trB.rollback();
            }
        };
        if (c.waits) {
            std::thread b(saveB);
            // Gives B time to reach the save and wait there. If B is slower, A has simply
            // committed first, and the same refusal is expected.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            trA.commit();
            // The join must come before told is read, since the thread writes it.
            b.join();
        } else {
            trA.commit();
            saveB();
        }
        // If B's save had gone through, told would still be empty and this would fail.
        EXPECT_EQ(told, JougenSaveClashMessage());

        auto count = [&](const char* table) {
            return nb::test::scalarAndCommit(pcA, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RIYOUSYA_ID = %2")
                                                      .arg(QLatin1String(table))
                                                      .arg(c.riyousya))
                .toInt();
        };
        EXPECT_EQ(count("R_JOUGEN_KANRI_MONTH"), 1);
        // Two lines can only be A's, because B's set has one.
        EXPECT_EQ(count("R_JOUGEN_KANRI_MEISAI"), 2);

        // PC B, having looked again, saves its correction over the one head.
        trB.start();
        head.Sakusei = 2;
        // In a new unit of work B now finds A's committed head and corrects it. Its single line
        // replaces both of A's.
        SaveJougenResult(pcB, trB, head, linesB);
        trB.commit();
        EXPECT_EQ(count("R_JOUGEN_KANRI_MONTH"), 1);
        // Read through A's connection in a fresh unit of work, which shows that B's correction
        // reached the other PC.
        trA.start();
        const auto lines = ReadJougenLines(pcA, trA, c.riyousya, 202405);
        const auto h = ReadJougenHead(pcA, trA, c.riyousya, 202405);
        trA.commit();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].JigyousyoNo, QStringLiteral("1310000009"));
        ASSERT_TRUE(h);
        EXPECT_EQ(h->Sakusei, 2);
        // B's line alone gives 70000. A's lines would have given 150000, and both sets together
        // 220000.
        EXPECT_EQ(h->Sums.Souhiyou, 70000);
    }
}
