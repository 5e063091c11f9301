// The claim run's two ways of reading an office's month (one recipient at a time through the
// recipient's indexes, or the office's month at once, grouped here) give every recipient the
// same rows in the same order, and so the same file, on a database whose rows hold what the
// grouping and the orders have to get right: codes whose text-code order differs from their
// number order, one code with two remarks or two adjustments, a remark NULL beside an empty
// one, names with trailing blanks, units all NULL, codes 0 and below, codes the master lacks or
// holds twice, pairs with NULL, contracts in mixed order, with a NULL reason and with two rows
// of one order key, lines and contracts of another office, another month or another history.

#include "claims/UnitSeikyuReader.h"
#include "tests/support/WorkingDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

using namespace nb::claims;

namespace {

constexpr int kOffice = 901;
constexpr int kRecipients = 30;  // the last two unchecked

QString no(int r) { return QStringLiteral("20000000%1").arg(r, 2, 10, QLatin1Char('0')); }

QString opt(const std::optional<int>& v) { return v ? QString::number(*v) : QStringLiteral("-"); }

// Everything the run read, one line a row.
QString dump(const TSeikyuRunInput& in) {
    QStringList out;
    for (const TStatementInput& s : in.Recipients) {
        const TSeikyuRecipient& r = s.Recipient;
        out << QStringLiteral("recipient %1 %2 %3 %4 sichoson %5 %6 managing %7")
                   .arg(r.RiyousyaId)
                   .arg(r.HistoryNo)
                   .arg(r.JyukyusyaNo, r.Kana)
                   .arg(opt(s.SichosonId), s.HukusiJimusyoCode, s.ManagingOfficeNo);
        for (const TSeikyuTotalRow& t : s.Totals)
            out << QStringLiteral("  total %1 %2 %3 %4 %5 [%6]")
                       .arg(t.RServiceTotalId)
                       .arg(t.JigyoServiceId)
                       .arg(t.JissekiUsedSu)
                       .arg(t.ServiceTotalYen)
                       .arg(t.RowVersion, t.NullColumns.join(QLatin1Char(',')));
        for (const TSeikyuMeisaiGroup& g : s.Meisai)
            out << QStringLiteral("  meisai %1 n%2 p%3 '%4' '%5' %6 %7 %8 [%9]")
                       .arg(g.ServiceCode)
                       .arg(g.ServiceCount)
                       .arg(g.ServicePoint)
                       .arg(g.Tekiyou, g.CharServiceCode)
                       .arg(g.KyotakuServiceNaiyoId)
                       .arg(opt(g.ServiceChouseiYen))
                       .arg(g.JigyoServiceId)
                       .arg(g.NullColumns.join(QLatin1Char(',')));
        for (const auto& [jigyo, naiyo] : s.ServicePairs) out << QStringLiteral("  pair %1 %2").arg(jigyo).arg(naiyo);
        for (const TSeikyuKeiyakuRow& k : s.Keiyaku)
            out << QStringLiteral("  keiyaku %1 %2 %3 %4 %5 %6 %7 %8 %9")
                       .arg(k.JigyoServiceNaiyouId)
                       .arg(k.KeiyakuServiceId)
                       .arg(k.KeiyakuServiceSu)
                       .arg(k.UsedServiceSu)
                       .arg(k.StartDate)
                       .arg(k.EndDate)
                       .arg(k.HenkouRiyuuId)
                       .arg(k.KisaiNo)
                       .arg(k.OutputFlag);
    }
    return out.join(QLatin1Char('\n'));
}

class ClaimReadWays : public ::testing::Test {
protected:
    void SetUp() override {
        wdb.exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME, HUKUSI_JIMUSYO_CODE) "
                                "VALUES (131016, 'A', 4)"));
        for (int office : {kOffice, kOffice + 1})
            wdb.exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID, "
                                    "TIIKI_KUBUN_ID, TIIKI_KUBUN_WARIAI_4, NOT_USE, TAJIGYOUSYO) "
                                    "VALUES (%1, '13100%1', 'OFFICE', 1, 3, 1072, 0, 0)")
                         .arg(office));
        // The code master of both revisions: text-code order (content, then text) differs from
        // the codes' order; 113333 is held twice, 119999 not at all, 118888 has a text code
        // of small letters.
        int id = 0;
        for (int supply : {20150401, 20210401}) {
            const std::vector<std::tuple<int, const char*, int>> codes{
                {111111, "111111", 1}, {112222, "112222", 1}, {121111, "121111", 2}, {110100, "A10100", 3},
                {-5, "K5", 0},         {113333, "113333", 1}, {113333, "113334", 5}, {118888, "ab12", 4}};
            for (const auto& [code, text, naiyo] : codes)
                wdb.exec(QStringLiteral("INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_ID, SUPPLY_DATE, SERVICE_CODE, "
                                        "CHAR_SERVICE_CODE, KYOTAKU_SERVICE_NAIYO_ID) VALUES (%1, %2, %3, '%4', %5)")
                             .arg(++id)
                             .arg(supply)
                             .arg(code)
                             .arg(QString::fromLatin1(text))
                             .arg(naiyo));
        }
        for (int r = 1; r <= kRecipients; ++r) {
            const int rid = 1000 + r;
            wdb.exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, JYUKYUSYA_NO, KANA, "
                                    "SIKYU_SICHOSON_ID, SYOUGAI_TEIDO_KUBUN, KYOTAKU_SUPPLY_START_DATE, "
                                    "RIYOUSYA_FUTAN_JIGYOUSYO) VALUES (%1, 1, 'NAME%2', '%3', 'KANA%4', %5, 3, 20150401, %6)")
                         .arg(rid)
                         .arg(r)
                         .arg(no(r))
                         .arg((r * 7) % kRecipients, 2, 10, QLatin1Char('0'))
                         .arg(r % 3 == 0 ? 131024 : 131016)
                         .arg(r % 4 == 0 ? QStringLiteral("902") : QStringLiteral("NULL")));
            for (int month : {201703, 202305}) {
                total(month * 10 + 1, kOffice, rid, month, 1, 2);
                if (r % 10 == 9) {
                    total(month * 10 + 2, kOffice, rid, month, 2, 0);  // a second total, nothing used
                    total(month * 10 + 3, kOffice + 1, rid, month, 1, 2);
                }
                addLines(r, rid, month);
            }
            addContracts(r, rid);
        }
    }

    void total(int key, int office, int rid, int month, int jigyo, int used) {
        wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU, SERVICE_TOTAL_YEN, "
                                "SIENHI_TOTAL_YEN, SIENHI_SEIKYU_YEN, HONNIN_RIYOUSYA_HUTAN, RIYOUSYA_HUTAN_DEFAULT, "
                                "RIYOUSYA_JOUGEN_GAKU, JOGEN_KANRI_KEKKA) "
                                "VALUES (%1, %2, %3, %4, 1, %5, %6, 400, 4288, 3860, 428, 428, 9300, 0)")
                     .arg(rid * 100000 + key % 100000)
                     .arg(office)
                     .arg(jigyo)
                     .arg(rid)
                     .arg(month)
                     .arg(used));
    }

    // One line; texts and numbers as SQL literals ("NULL" for none).
    void line(int office, int rid, int date, int code, const QString& name, const QString& point,
              const QString& chousei, const QString& tekiyou, const QString& jigyo, int naiyo) {
        wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, "
                                "SERVICE_NAME, SERVICE_POINT, SERVICE_CHOUSEI_YEN, TEKIYOU) "
                                "VALUES (%1, %2, %3, %4, 1, %5, %6, %7, %8, %9, %10, %11)")
                     .arg(++lineId)
                     .arg(office)
                     .arg(jigyo)
                     .arg(rid)
                     .arg(date)
                     .arg(naiyo)
                     .arg(code)
                     .arg(name, point, chousei, tekiyou));
    }

    void addLines(int r, int rid, int month) {
        const QString x = QStringLiteral("'X'"), null = QStringLiteral("NULL"), p = QStringLiteral("200");
        const QString one = QStringLiteral("1");
        const int d = month * 100;
        // Lines around the month and at the other office, which no read keeps.
        line(kOffice, rid, d + 0, 111111, x, p, null, null, one, 1);
        line(kOffice, rid, d + 32, 111111, x, p, null, null, one, 1);
        line(kOffice + 1, rid, d + 5, 112222, x, p, null, null, one, 1);
        switch (r % 10) {
        case 0:  // the month's first and last day; a code the master holds twice
            line(kOffice, rid, d + 1, 111111, x, p, null, null, one, 1);
            line(kOffice, rid, d + 31, 111111, x, p, null, null, one, 1);
            line(kOffice, rid, d + 15, 113333, x, p, null, null, one, 1);
            break;
        case 1:  // four codes: number order 110100 111111 112222 121111, text order differs
            for (int code : {121111, 111111, 110100, 112222, 111111})
                line(kOffice, rid, d + 3, code, x, p, null, null, code == 121111 ? QStringLiteral("2") : one, code % 7);
            break;
        case 2:  // one code with two remarks; NULL and '' remarks group together
            line(kOffice, rid, d + 3, 111111, x, p, null, QStringLiteral("'A'"), one, 1);
            line(kOffice, rid, d + 4, 111111, x, p, null, QStringLiteral("'B'"), one, 1);
            line(kOffice, rid, d + 5, 112222, x, p, null, null, one, 1);
            line(kOffice, rid, d + 6, 112222, x, p, null, QStringLiteral("''"), one, 1);
            break;
        case 3:  // a name with a trailing blank beside the same name without
            line(kOffice, rid, d + 3, 111111, QStringLiteral("'X '"), p, null, null, one, 1);
            line(kOffice, rid, d + 4, 111111, x, p, null, null, one, 1);
            line(kOffice, rid, d + 5, 121111, x, p, null, QStringLiteral("'R '"), one, 2);
            break;
        case 4:  // units all NULL; code 0 and a code below 0
            line(kOffice, rid, d + 3, 121111, x, null, null, null, one, 2);
            line(kOffice, rid, d + 4, 121111, x, null, null, null, one, 2);
            line(kOffice, rid, d + 5, 0, x, p, null, null, one, 3);
            line(kOffice, rid, d + 6, -5, x, p, null, null, one, 3);
            line(kOffice, rid, d + 7, 111111, null, p, null, null, one, 1);
            break;
        case 5:  // a code the master lacks; pairs with a NULL business
            line(kOffice, rid, d + 3, 119999, x, p, null, null, null, 1);
            line(kOffice, rid, d + 4, 119999, x, p, null, null, one, 1);
            break;
        case 6:  // one code with and without an adjustment; a code the master holds twice
            line(kOffice, rid, d + 3, 111111, x, p, null, null, one, 1);
            line(kOffice, rid, d + 4, 111111, x, p, QStringLiteral("-50"), null, one, 1);
            line(kOffice, rid, d + 5, 113333, x, p, null, null, one, 1);
            break;
        case 7:  // a text code of small letters beside another code; a code the master lacks alone
            line(kOffice, rid, d + 3, 118888, x, p, null, null, one, 4);
            line(kOffice, rid, d + 4, 111111, x, p, null, null, one, 1);
            break;
        case 8:  // nothing in the month at the office
            break;
        case 9:  // a code the master lacks beside one it holds twice
            line(kOffice, rid, d + 5, 113333, x, p, null, null, one, 1);
            line(kOffice, rid, d + 3, 119999, x, p, null, null, one, 1);
            line(kOffice, rid, d + 4, 119999, x, QStringLiteral("150"), null, null, QStringLiteral("2"), 1);
            break;
        }
    }

    void addContracts(int r, int rid) {
        int history = 0;
        auto contract = [&](int history1, int naiyou, int service, int office, int su, int start, const QString& reason) {
            wdb.exec(QStringLiteral("INSERT INTO M_KEIYAKU (RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYO_SERVICE_NAIYOU_ID, "
                                    "KEIYAKU_SERVICE_ID, HISTORY_NO, JIGYOSYA_ID, KEIYAKU_SERVICE_SU, START_DATE, END_DATE, "
                                    "USED_SERVICE_SU, HENKOU_RIYUU_ID, KISAI_NO, OUTPUT_FLAG) "
                                    "VALUES (%1, %2, %3, %4, %5, %6, %7, %8, 0, 60, %9, 1, 0)")
                         .arg(rid)
                         .arg(history1)
                         .arg(naiyou)
                         .arg(service)
                         .arg(++history)
                         .arg(office)
                         .arg(su)
                         .arg(start)
                         .arg(reason));
        };
        const QString one = QStringLiteral("1");
        contract(1, 2, 1, kOffice, 600, 20230401, one);
        contract(1, 1, 3, kOffice, 610, 20160101, QStringLiteral("2"));
        contract(1, 1, 1, kOffice, 620, 20170301, one);
        if (r % 3 == 0) contract(1, 1, 1, kOffice, 630, 20170301, one);  // the same order key
        if (r % 4 == 0) contract(1, 1, 2, kOffice, 640, 20170201, QStringLiteral("NULL"));
        contract(1, 1, 1, kOffice, 650, 20230601, one);      // after the month
        contract(2, 1, 1, kOffice, 660, 20170101, one);      // another history row
        contract(1, 1, 1, kOffice + 1, 670, 20170101, one);  // another office
    }

    QStringList checked() const {
        QStringList c;
        for (int r = 1; r <= kRecipients - 2; ++r) c << no(r);
        return c;
    }

    nb::test::WorkingDatabase wdb;
    int lineId = 0;
};

TEST_F(ClaimReadWays, TheOfficesMonthGivesEveryRecipientTheRowsOfItsOwnRead) {
    struct {
        int month;
        TSeikyuForm form;
    } runs[] = {{202305, TSeikyuForm::Claim}, {201703, TSeikyuForm::Claim}, {202305, TSeikyuForm::Older},
                {201703, TSeikyuForm::Older}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.month);
        SCOPED_TRACE(run.form == TSeikyuForm::Older ? "older form" : "claim form");
        const TSeikyuRunInput one = ReadSeikyuInput(wdb.connection(), run.month, 20230610, kOffice, checked(),
                                                    run.form, TSeikyuReadWay::ByRecipient);
        const TSeikyuRunInput all = ReadSeikyuInput(wdb.connection(), run.month, 20230610, kOffice, checked(),
                                                    run.form, TSeikyuReadWay::ByOffice);
        const TSeikyuRunInput chosen =
            ReadSeikyuInput(wdb.connection(), run.month, 20230610, kOffice, checked(), run.form);
        EXPECT_EQ(dump(all).toStdString(), dump(one).toStdString());
        EXPECT_EQ(dump(chosen).toStdString(), dump(one).toStdString());
        const auto build = [&](const TSeikyuRunInput& in) {
            return run.form == TSeikyuForm::Older ? CreateSeikyuFile_Old(in) : CreateSeikyuFile(in);
        };
        const TSeikyuRunResult a = build(one), b = build(all);
        EXPECT_EQ(a.StopMessage.toStdString(), b.StopMessage.toStdString());
        EXPECT_TRUE(a.FileBytes == b.FileBytes);
        EXPECT_EQ(a.TotalIds, b.TotalIds);

        // The rows hold what the comparison is about.
        ASSERT_EQ(one.Recipients.size(), std::size_t(kRecipients));
        std::size_t groups = 0, contracts = 0, read = 0;
        for (const TStatementInput& s : one.Recipients) {
            groups = std::max(groups, s.Meisai.size());
            contracts = std::max(contracts, s.Keiyaku.size());
            read += s.Totals.empty() ? 0 : 1;
        }
        EXPECT_EQ(read, std::size_t(kRecipients - 2));
        EXPECT_GE(groups, 4u);
        EXPECT_GE(contracts, 4u);
    }
}

// The text-code order: content first, then the text code; the number order before 2018-04.
TEST_F(ClaimReadWays, TheOfficesMonthOrdersTheGroupsAsTheRecipientsRead) {
    for (const auto& [month, codes] : std::vector<std::pair<int, std::vector<int>>>{
             {202305, {111111, 112222, 121111, 110100}}, {201703, {110100, 111111, 112222, 121111}}}) {
        const TSeikyuRunInput in = ReadSeikyuInput(wdb.connection(), month, 20230610, kOffice, checked(),
                                                   TSeikyuForm::Claim, TSeikyuReadWay::ByOffice);
        const auto it = std::find_if(in.Recipients.begin(), in.Recipients.end(),
                                     [](const TStatementInput& s) { return s.Recipient.RiyousyaId == 1001; });
        ASSERT_NE(it, in.Recipients.end());
        std::vector<int> got;
        for (const TSeikyuMeisaiGroup& g : it->Meisai) got.push_back(g.ServiceCode);
        EXPECT_EQ(got, codes) << month;
        ASSERT_EQ(it->Meisai.size(), 4u);
        EXPECT_EQ(it->Meisai[month == 202305 ? 0 : 1].ServiceCount, 2);
    }
}

TEST(ClaimReadWay, TheOfficesMonthIsReadForManyOfTheMonthsRecipients) {
    const struct {
        std::size_t read, recipients;
        bool office;
    } cases[] = {{0, 0, false},   {2, 2, false},    {15, 15, false},      {16, 16, true},
                 {16, 48, true},  {16, 49, false},  {1000, 3000, true},   {999, 3000, false},
                 {3000, 3000, true}};
    for (const auto& c : cases)
        EXPECT_EQ(ReadsSeikyuByOffice(c.read, c.recipients), c.office) << c.read << " of " << c.recipients;
}

} // namespace
