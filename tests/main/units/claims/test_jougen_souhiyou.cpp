// A stored upper-limit result's own-office lines against the month as it stands: the reader on
// a real embedded database (own offices matched by their number as stored, the month total
// cost summed over the office's totals), which lines each run asks about, and the texts.

#include "claims/UnitJougenSouhiyou.h"
#include "tests/support/WorkingDatabase.h"

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup, so it stands in the global
// namespace, where QString lives, and not in the unnamed one below. Failed comparisons then print
// the Japanese text as UTF-8.
void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

using namespace nb::claims;

namespace {

// Written as year times 100 plus month. The inserts below spell 202502 out themselves, so a change
// here alone would leave the reader asking about a month without rows.
constexpr int kMonth = 202502;

// Own offices 901 (home care) and 902 (mobility), another office 950. Recipient 70 is managed
// by 901; its result holds a line for 901 (entered before the month changed), one for 950, one
// for 902 that agrees with the month, and one whose number is 901's with a trailing blank.
// Its month at 901: two totals, 30,000 and 8,738 yen; at 902 one of 4,000 yen whose register
// row carries the mobility number.
void addMonth(nb::test::WorkingDatabase& wdb) {
    const char* offices[] = {
        "(901, '1310000901', 'ひまわり居宅介護', 1, 0)",
        "(902, '1310000902', 'ひまわり移動支援', 2, 0)",
        "(950, '1320000950', 'あおば居宅介護', 1, 1)",
    };
    for (const char* o : offices)
        wdb.exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID, "
                                "TAJIGYOUSYO) VALUES ") + QString::fromUtf8(o));
    // RIYOUSYA_FUTAN_JIGYOUSYO is what the reader hands back as ManagingOfficeId, and the two
    // recipient numbers come back together as one ClaimNumbers pair.
    wdb.exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, JYUKYUSYA_NO, "
                            "GAISYUTU_JYUKYUSYA_NO, KANA, RIYOUSYA_FUTAN_JIGYOUSYO, HONNIN_GENDO_YEN) "
                            "VALUES (70, 1, '甲野　太郎', '1000000070', '2000000070', 'ｺｳﾉ', 901, 9300)"));
    // The head row carries the sums of the lines below: 32,492 + 50,000 + 4,000 = 86,492 and 3,249
    // + 5,000 + 400 = 8,649. The fourth line adds 0, so it leaves the sums alone.
    wdb.exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MONTH (RIYOUSYA_ID, HISTORY_NO, JOUGEN_MONTH, SAKUSEI, KANRI_KEKKA, "
                            "SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (70, 1, 202502, 1, 2, 86492, 8649, 8649)"));
    struct Line {
        int no;
        const char* number;
        int souhiyou, futan;
    } lines[] = {{1, "1310000901", 32492, 3249}, {2, "1320000950", 50000, 5000}, {3, "1310000902", 4000, 400},
                 {4, "1310000901 ", 0, 0}};
    // %4 stands twice in the text, so one argument fills both FUTAN and KEKKA_FUTAN: each line's
    // amount after management equals its co-payment.
    for (const Line& l : lines)
        wdb.exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MEISAI (RIYOUSYA_ID, JOUGEN_MONTH, LINE_NO, JIGYOUSYO_NO, SOUHIYOU, "
                                "FUTAN, KEKKA_FUTAN) VALUES (70, 202502, %1, '%2', %3, %4, %4)")
                     .arg(l.no).arg(QString::fromLatin1(l.number)).arg(l.souhiyou).arg(l.futan));
    // Office 901 gets two totals under different businesses (kind), so a reader that took only one
    // of them would give 30,000 or 8,738 instead of 38,738.
    struct Total {
        int id, office, kind, days, souhiyou;
    } totals[] = {{7001, 901, 1, 3, 30000}, {7002, 901, 2, 1, 8738}, {7003, 902, 1, 1, 4000}};
    for (const Total& t : totals)
        wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, JISSEKI_USED_SU, "
                                "SIENHI_TOTAL_YEN, RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_YMONTH) "
                                "VALUES (%1, %2, %3, %4, %5, 70, 1, 202502)")
                     .arg(t.id).arg(t.office).arg(t.kind).arg(t.days).arg(t.souhiyou));
}

// Builds a line without a database, for the functions that only choose lines or write texts. Name
// and number of the office stay those of 901 whatever `office` says; a test that needs others
// overwrites them.
TJougenOwnLine own(int office, long long souhiyou, long long month, int managing = 901,
                   const char* number = "1000000070", const char* mobility = "") {
    TJougenOwnLine l;
    l.RiyousyaId = 70;
    l.RiyousyaName = QStringLiteral("甲野　太郎");
    l.JyukyusyaNo = QStringLiteral("1000000070");
    l.ManagingOfficeId = managing;
    l.JigyosyaId = office;
    l.JigyosyaName = QStringLiteral("ひまわり居宅介護");
    l.JigyousyoNo = QStringLiteral("1310000901");
    l.Souhiyou = souhiyou;
    l.MonthSouhiyou = month;
    // With both numbers empty no pair is added. That is the state the reader gives for an office
    // without a total in the month, and JyukyusyaNo stays filled even then.
    if (*number || *mobility) l.ClaimNumbers.push_back({QString::fromUtf8(number), QString::fromUtf8(mobility)});
    return l;
}

} // namespace

TEST(JougenSouhiyou, ReadsTheOwnOfficeLinesWithTheirMonth) {
    nb::test::WorkingDatabase wdb;
    addMonth(wdb);
    nb::db::Connection& db = wdb.connection();
    // Recipient 0 sets no limit to one recipient, so both calls must give the same two lines.
    for (int riyousya : {0, 70}) {
        const std::vector<TJougenOwnLine> lines = ReadJougenOwnLines(db, kMonth, riyousya);
        // The other office's line and the number with a trailing blank are no own office's.
        ASSERT_EQ(lines.size(), 2u) << riyousya;
        EXPECT_EQ(lines[0].LineNo, 1);
        EXPECT_EQ(lines[0].JigyosyaId, 901);
        EXPECT_EQ(lines[0].JigyosyaName, QStringLiteral("ひまわり居宅介護"));
        EXPECT_EQ(lines[0].RiyousyaName, QStringLiteral("甲野　太郎"));
        EXPECT_EQ(lines[0].JyukyusyaNo, QStringLiteral("1000000070"));
        EXPECT_EQ(lines[0].ManagingOfficeId, 901);
        EXPECT_EQ(lines[0].Souhiyou, 32492);
        // 30,000 + 8,738 from the two totals at 901, against the 32,492 still stored in the
        // result; hence differs() below.
        EXPECT_EQ(lines[0].MonthSouhiyou, 38738);
        EXPECT_TRUE(lines[0].differs());
        // Two totals lead to the same recipient row, yet the pair is expected once: certificate
        // number first, mobility number second.
        EXPECT_EQ(lines[0].ClaimNumbers,
                  (std::vector<std::pair<QString, QString>>{{QStringLiteral("1000000070"), QStringLiteral("2000000070")}}));
        EXPECT_EQ(lines[1].LineNo, 3);
        EXPECT_EQ(lines[1].JigyosyaId, 902);
        EXPECT_FALSE(lines[1].differs());
    }
    EXPECT_TRUE(ReadJougenOwnLines(db, kMonth, 71).empty());
    EXPECT_TRUE(ReadJougenOwnLines(db, 202503).empty());
    // A line for an own office that has no total this month: its month total cost is 0.
    wdb.exec(QStringLiteral("DELETE FROM R_SERVICE_TOTAL WHERE JIGYOSYA_ID = 902"));
    const auto lines = ReadJougenOwnLines(db, kMonth);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].MonthSouhiyou, 0);
    // The recipient's own row still holds both numbers, but with the office's total deleted there
    // is nothing to claim, so the list is empty.
    EXPECT_TRUE(lines[1].ClaimNumbers.empty());
}

// The two runs choose by different offices. The claim run looks for lines of its own office whose
// claim number is checked; the result run looks for lines of results its office manages, by the
// recipient's certificate number. Both pass over a line whose figures agree.
TEST(JougenSouhiyou, EachRunAsksAboutTheLinesItWrites) {
    const QStringList checked{QStringLiteral("1000000070")};
    struct Case {
        const char* what;
        TJougenOwnLine line;
        int office;
        QStringList checked;
        // Chooses which half of the ClaimNumbers pair is compared with the checked numbers: the
        // second when true, the first when false. With the pair 1000000070 / 2000000070 and true,
        // checking 2000000070 asks and checking 1000000070 does not.
        bool byMobility;
        bool claimAsks, resultAsks;
    } cases[] = {
        {"differs", own(901, 32492, 38738), 901, checked, false, true, true},
        {"agrees", own(901, 38738, 38738), 901, checked, false, false, false},
        {"not checked", own(901, 32492, 38738), 901, {QStringLiteral("1000000071")}, false, false, false},
        // Office 902's claim asks about its own line only; 901 manages the result.
        {"another office's run", own(902, 32492, 38738), 901, checked, false, false, true},
        {"the line's office's run", own(902, 32492, 38738), 902, checked, false, true, false},
        {"managed elsewhere", own(901, 32492, 38738, 903), 901, checked, false, true, false},
        {"no delivered total at the office", own(901, 32492, 0, 901, ""), 901, checked, false, false, true},
        {"mobility number checked", own(902, 400, 4000, 901, "1000000070", "2000000070"), 902,
         {QStringLiteral("2000000070")}, true, true, false},
        {"certificate number at a mobility office", own(902, 400, 4000, 901, "1000000070", "2000000070"), 902, checked,
         true, false, false},
        {"no office", own(901, 32492, 38738), 0, checked, false, false, false},
    };
    // Each case passes a single line, so the size of the answer is 1 when the run asks about it
    // and 0 when it does not.
    for (const Case& c : cases) {
        EXPECT_EQ(JougenClaimRunGaps({c.line}, c.office, c.checked, c.byMobility).size(), c.claimAsks ? 1u : 0u) << c.what;
        EXPECT_EQ(JougenResultRunGaps({c.line}, c.office, c.checked).size(), c.resultAsks ? 1u : 0u) << c.what;
    }
}

TEST(JougenSouhiyou, TheTextsNameTheRecipientTheOfficeAndBothFigures) {
    // An empty text means there is nothing to ask: no lines for the question, or only agreeing
    // lines for the offer.
    EXPECT_EQ(JougenSouhiyouRunQuestion({}), QString());
    EXPECT_EQ(JougenSouhiyouOffer({own(901, 38738, 38738)}), QString());
    TJougenOwnLine unnamed = own(902, 4000, 0);
    unnamed.RiyousyaName = QStringLiteral("乙山　花子");
    // Without a name the text falls back to the office number, and its label changes from 事業所 to
    // 事業所番号. The month figure of 0 is written out as 0 円, not left away.
    unnamed.JigyosyaName.clear();
    unnamed.JigyousyoNo = QStringLiteral("1310000902");
    // One sentence per line in the order given, each closed by "\n\r", then the question once at
    // the end. Figures are grouped by thousands.
    EXPECT_EQ(JougenSouhiyouRunQuestion({own(901, 32492, 38738), unnamed}),
              QStringLiteral("甲野　太郎 さんの上限管理結果は、事業所『ひまわり居宅介護』の総費用額が 32,492 円ですが、"
                             "実績の総費用額は 38,738 円です。\n\r"
                             "乙山　花子 さんの上限管理結果は、事業所番号『1310000902』の総費用額が 4,000 円ですが、"
                             "実績の総費用額は 0 円です。\n\r"
                             "上限管理結果と請求の総費用額が一致しません。このまま作成しますか？"));
    // The second line agrees (400 and 400) and must leave no trace in the text. Unlike the run
    // question, this sentence does not name the recipient.
    EXPECT_EQ(JougenSouhiyouOffer({own(901, 32492, 38738), own(902, 400, 400)}),
              QStringLiteral("上限管理結果の事業所『ひまわり居宅介護』の総費用額が 32,492 円ですが、実績の総費用額は 38,738 円です。\n\r"
                             "実績の総費用額を上限管理結果の行に入れますか？\n\r（上限管理結果は『登録』で保存されます。）"));
}

// The office's month as its rows hold it: a figure the claim refuses names the line with the
// claim's reasons and no figure of that month is held against it or taken into it; under a
// stored result 2 the amount after management held against the line is the month's
// co-payment over all its rows, not the first row's JOGEN_KANRI_GAKU.
TEST(JougenSouhiyou, RefusedMonthFiguresAndTheResultTwoAmountAfterManagement) {
    // The amounts are texts because they go into the INSERT as they stand; that lets a case write
    // NULL as well as a number.
    struct Row {
        const char* cost;
        const char* hutanDefault;
        const char* cap;
        int kekka;
        const char* gaku;
        int honnin;
    };
    struct Case {
        const char* what;
        int result;
        std::vector<Row> rows;
        QStringList refusals;
        // Compared only for a month without refusals. Under result 2 the rows give 2,000 + 1,000 =
        // 3,000; under result 3 the first row's 1,500 counts and the second row's 500 is not
        // added.
        std::optional<long long> monthKekka;
        long long taken;  // the line's amount after management after TakeJougenMonthFigures
    } cases[] = {
        {"result 2 over two rows", 2, {{"20000", "2000", "9300", 2, "2000", 2000}, {"10000", "1000", "9300", 2, "1000", 1000}},
         {}, 3000, 3000},
        {"result 3, first row's amount", 3, {{"20000", "2000", "9300", 3, "1500", 1500}, {"10000", "1000", "9300", 3, "500", 500}},
         {}, 1500, 1500},
        {"cap empty", 2, {{"30000", "3000", "NULL", 0, "NULL", 3000}}, {QStringLiteral("利用者負担上限月額が空です。")},
         std::nullopt, 2000},
        {"amount after management -1, result 3", 3, {{"30000", "3000", "9300", 3, "-1", 3000}},
         {QStringLiteral("上限管理後調整額が 0 円未満です。")}, -1, 2000},
        {"cost and co-payment empty", 2, {{"NULL", "NULL", "9300", 0, "NULL", 3000}},
         {QStringLiteral("総費用額が空です。"), QStringLiteral("利用者負担額が空です。")}, std::nullopt, 2000},
    };
    // A new database for each case keeps one case's totals out of the next case's sums.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nb::test::WorkingDatabase wdb;
        wdb.exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID, TAJIGYOUSYO) "
                                "VALUES (901, '1310000901', 'ひまわり居宅介護', 1, 0)"));
        wdb.exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, JYUKYUSYA_NO, KANA, "
                                "RIYOUSYA_FUTAN_JIGYOUSYO) VALUES (70, 1, '甲野　太郎', '1000000070', 'ｺｳﾉ', 901)"));
        wdb.exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MONTH (RIYOUSYA_ID, HISTORY_NO, JOUGEN_MONTH, SAKUSEI, KANRI_KEKKA, "
                                "SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (70, 1, 202502, 1, %1, 30000, 3000, 2000)")
                     .arg(c.result));
        // The stored line is the same in every case: 30,000, 3,000 and 2,000 after management. In
        // the two cases without refusals the rows add up to the same cost and co-payment, so only
        // the amount after management differs.
        wdb.exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MEISAI (RIYOUSYA_ID, JOUGEN_MONTH, LINE_NO, JIGYOUSYO_NO, SOUHIYOU, "
                                "FUTAN, KEKKA_FUTAN) VALUES (70, 202502, 1, '1310000901', 30000, 3000, 2000)"));
        int id = 7001;  // the business of the office's rows: 1, then 2
        for (const Row& r : c.rows) {
            // The arguments fill the placeholders by number, not by place: %8, the business,
            // stands third in the values but is filled last. A new argument has to keep to that
            // numbering.
            wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                    "JISSEKI_USED_SU, SIENHI_TOTAL_YEN, RIYOUSYA_HUTAN_DEFAULT, RIYOUSYA_JOUGEN_GAKU, "
                                    "JOGEN_KANRI_KEKKA, JOGEN_KANRI_GAKU, HONNIN_RIYOUSYA_HUTAN, RIYOUSYA_ID, "
                                    "RIYOUSYA_HISTORY_NO, SERVICE_YMONTH) VALUES (%1, 901, %8, 1, %2, %3, %4, %5, %6, %7, 70, 1, 202502)")
                         .arg(id)
                         .arg(QString::fromLatin1(r.cost), QString::fromLatin1(r.hutanDefault), QString::fromLatin1(r.cap))
                         .arg(r.kekka)
                         .arg(QString::fromLatin1(r.gaku))
                         .arg(r.honnin)
                         .arg(id - 7000));
            ++id;
        }
        const std::vector<TJougenOwnLine> lines = ReadJougenOwnLines(wdb.connection(), kMonth);
        ASSERT_EQ(lines.size(), 1u);
        const TJougenOwnLine& l = lines[0];
        EXPECT_EQ(l.MonthRefusals, c.refusals);
        if (c.refusals.isEmpty()) {
            EXPECT_EQ(l.MonthKekkaFutan, c.monthKekka);
        }
        // True for refused months as well, although figuresDiffer() is false for them below: a
        // refusal alone is enough to bring the line before the claim run.
        EXPECT_TRUE(l.differs());
        EXPECT_EQ(JougenClaimRunGaps(lines, 901, {QStringLiteral("1000000070")}, false).size(), 1u);
        // Copies, because TakeJougenMonthFigures writes its result into the three variables.
        // Starting from the stored amounts shows whether a refused month leaves them as they were.
        long long souhiyou = l.Souhiyou, futan = l.Futan, kekka = l.KekkaFutan;
        TakeJougenMonthFigures(l, souhiyou, futan, kekka);
        EXPECT_EQ(kekka, c.taken);
        // A refused month changes nothing: 30,000, 3,000 and, through c.taken, 2,000 stay. The
        // offer then gives the reasons one after another without a separator and is a notice, not
        // a question, so JougenSouhiyouOfferAsks is false.
        if (!c.refusals.isEmpty()) {
            EXPECT_FALSE(l.figuresDiffer());
            EXPECT_EQ(souhiyou, 30000);
            EXPECT_EQ(futan, 3000);
            EXPECT_EQ(JougenSouhiyouOffer(lines),
                      QStringLiteral("甲野　太郎 さんの事業所『ひまわり居宅介護』の実績のデータに異常があります。") +
                          c.refusals.join(QString()) + QStringLiteral("\n\r（上限管理結果の行は保存されている金額のままです。）"));
            EXPECT_FALSE(JougenSouhiyouOfferAsks(lines));
        }
    }
}
