// How the month reads of one recipient and of one office are planned on a working database
// whose index statistics are those of empty tables (the seed's, as a new data folder has
// them): every statement the claim run, the provision-record run, the record form and the
// month-total save prepare is caught with its plan, and each read of one recipient's lines or
// totals goes through the recipient's index, each read of one office's month through the
// office's index, never through the date or month index that holds every recipient.
// The rows read are checked too, so that a plan that bounds the read also keeps its rows.

#include "claims/UnitSeikyuReader.h"
#include "platform/db/Planning.h"
#include "records/UnitBandCoding.h"
#include "records/UnitBandMonth.h"
#include "records/UnitGendoStore.h"
#include "records/UnitJissekiMonth.h"
#include "records/UnitMonthTotal.h"
#include "tests/support/WorkingDatabase.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

constexpr int kOffice = 901;
constexpr int kMonth = 202302;

struct Prepared {
    QString sql, plan;
};

// Catches the plan of every statement prepared while it lives.
class PlanLog {
public:
    PlanLog()
    {
        nb::db::setPlanObserver([this](const QString& sql, const QString& plan) { all.push_back({sql, plan}); });
    }
    ~PlanLog() { nb::db::setPlanObserver({}); }
    // The statements that read `table` and whose text holds `condition`.
    std::vector<Prepared> reading(const QString& table, const QString& condition) const
    {
        std::vector<Prepared> out;
        for (const Prepared& p : all)
            if (p.sql.contains(QStringLiteral("FROM ") + table + QLatin1Char(' ')) && p.sql.contains(condition) &&
                !p.sql.startsWith(QStringLiteral("INSERT")) && !p.sql.startsWith(QStringLiteral("UPDATE")))
                out.push_back(p);
        return out;
    }
    std::vector<Prepared> all;
};

// Two recipients of the office with lines on the first and last day of February and on the
// days around it, a month total each, and a recipient of another office on the same days.
void addRows(nb::test::WorkingDatabase& wdb)
{
    wdb.exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME) VALUES (131016, 'A')"));
    for (int office : {kOffice, kOffice + 1})
        wdb.exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID, "
                                "TIIKI_KUBUN_ID, TIIKI_KUBUN_WARIAI_4, NOT_USE, TAJIGYOUSYO) "
                                "VALUES (%1, '13100%1', 'OFFICE', 1, 3, 1072, 0, 0)")
                     .arg(office));
    int line = 0;
    for (int r = 1; r <= 3; ++r) {
        const int office = r == 3 ? kOffice + 1 : kOffice;
        wdb.exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, JYUKYUSYA_NO, KANA, "
                                "SIKYU_SICHOSON_ID, SYOUGAI_TEIDO_KUBUN, KYOTAKU_SUPPLY_START_DATE, KYOTAKU_SUPPLY_END_DATE) "
                                "VALUES (%1, 1, 'NAME%1', '100000000%1', 'KANA%1', 131016, 3, 20220401, 20240331)")
                     .arg(r));
        wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU, SERVICE_TOTAL_YEN, "
                                "SIENHI_TOTAL_YEN, SIENHI_SEIKYU_YEN, HONNIN_RIYOUSYA_HUTAN, RIYOUSYA_HUTAN_DEFAULT, "
                                "RIYOUSYA_JOUGEN_GAKU, JOGEN_KANRI_KEKKA) "
                                "VALUES (%1, %2, 1, %3, 1, %4, 2, 400, 4288, 3860, 428, 428, 9300, 0)")
                     .arg(9000 + r)
                     .arg(office)
                     .arg(r)
                     .arg(kMonth));
        wdb.exec(QStringLiteral("INSERT INTO M_KEIYAKU (RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYO_SERVICE_NAIYOU_ID, "
                                "KEIYAKU_SERVICE_ID, HISTORY_NO, JIGYOSYA_ID, KEIYAKU_SERVICE_SU, START_DATE, END_DATE, "
                                "HENKOU_RIYUU_ID, KISAI_NO, OUTPUT_FLAG) VALUES (%1, 1, 1, 1, 1, %2, 2700, 20230201, 0, 1, 1, 0)")
                     .arg(r)
                     .arg(office));
        for (int date : {20230131, 20230201, 20230228, 20230301})
            wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                    "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, "
                                    "SERVICE_NAME, SERVICE_POINT, SERVICE_JIKAN_TANI, START_JIKAN, END_JIKAN, HELPER_NUMBER, "
                                    "KASAN_CODE) VALUES (%1, %2, 1, %3, 1, %4, 1, 111111, 'X', 200, 4, ' 9:00', '10:00', 1, 0)")
                         .arg(++line)
                         .arg(office)
                         .arg(r)
                         .arg(date));
        for (int date : {20230131, 20230201, 20230228, 20230301})
            wdb.exec(QStringLiteral("INSERT INTO R_SERVICE_GAI_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                    "RIYOUSYA_ID, SERVICE_DATE, SERVICE_GAI_ID, SERVICE_SU, SERVICE_TANKA, SERVICE_YEN) "
                                    "VALUES (%1, %2, 1, %3, %4, 1, 1, 150, 150)")
                         .arg(line)
                         .arg(office)
                         .arg(r)
                         .arg(date));
    }
}

// The index names of a plan. No read walks a primary key in its order ("ORDER PK_..."): that
// walk visits every row of the table to keep the recipient's few.
void expectIndex(const std::vector<Prepared>& statements, const QString& index, const char* what)
{
    ASSERT_FALSE(statements.empty()) << what;
    for (const Prepared& p : statements) {
        EXPECT_TRUE(p.plan.contains(index)) << what << ": " << qPrintable(p.plan) << "\n" << qPrintable(p.sql);
        EXPECT_FALSE(p.plan.contains(QStringLiteral("ORDER PK_"))) << what << ": " << qPrintable(p.plan);
        for (const char* other : {"_IDX1", "_IDX2", "_IDX3"}) {
            if (!index.endsWith(QString::fromLatin1(other))) {
                EXPECT_FALSE(p.plan.contains(index.left(index.size() - 5) + QString::fromLatin1(other)))
                    << what << ": " << qPrintable(p.plan);
            }
        }
    }
}

const QString kMeisai = QStringLiteral("R_SERVICE_MEISAI");
const QString kKeikaku = QStringLiteral("R_KEIKAKU_MEISAI");
const QString kTotal = QStringLiteral("R_SERVICE_TOTAL");
const QString kByRecipient = QStringLiteral("RIYOUSYA_ID = :RIYOUSYA_ID");

} // namespace

TEST(MonthPlans, TheClaimRunReadsEachRecipientThroughTheRecipientIndexes)
{
    nb::test::WorkingDatabase wdb;
    addRows(wdb);
    PlanLog log;
    const nb::claims::TSeikyuRunInput in = nb::claims::ReadSeikyuInput(
        wdb.connection(), kMonth, 20230310, kOffice, {QStringLiteral("1000000001"), QStringLiteral("1000000002")});

    expectIndex(log.reading(kMeisai, kByRecipient), QStringLiteral("R_SERVICE_MEISAI_IDX1"), "lines of a recipient");
    expectIndex(log.reading(kTotal, kByRecipient), QStringLiteral("R_SERVICE_TOTAL_IDX1"), "totals of a recipient");
    expectIndex(log.reading(QStringLiteral("M_KEIYAKU"), kByRecipient), QStringLiteral("M_KEIYAKU_IDX1"),
                "contracts of a recipient");

    // February's first and last day count, the days around it do not.
    ASSERT_EQ(in.Recipients.size(), 2u);
    for (const auto& s : in.Recipients) {
        ASSERT_EQ(s.Meisai.size(), 1u);
        EXPECT_EQ(s.Meisai[0].ServiceCount, 2);
        EXPECT_EQ(s.Totals.size(), 1u);
        EXPECT_EQ(s.Keiyaku.size(), 1u);
    }
}

// Many checked recipients of the month: the claim run reads the office's month at once, each
// kind through the office's index, and gives the same rows.
TEST(MonthPlans, TheClaimRunReadsTheOfficesMonthThroughTheOfficeIndexes)
{
    nb::test::WorkingDatabase wdb;
    addRows(wdb);
    PlanLog log;
    const nb::claims::TSeikyuRunInput in = nb::claims::ReadSeikyuInput(
        wdb.connection(), kMonth, 20230310, kOffice, {QStringLiteral("1000000001"), QStringLiteral("1000000002")},
        nb::claims::TSeikyuForm::Claim, nb::claims::TSeikyuReadWay::ByOffice);

    const QString byOffice = QStringLiteral("JIGYOSYA_ID = :JIGYOSYA_ID");
    auto officeReads = [&](const QString& table) {
        std::vector<Prepared> out;
        for (const Prepared& p : log.reading(table, byOffice))
            if (!p.sql.contains(kByRecipient)) out.push_back(p);
        return out;
    };
    expectIndex(officeReads(kMeisai), QStringLiteral("R_SERVICE_MEISAI_IDX2"), "lines of the office");
    expectIndex(officeReads(kTotal), QStringLiteral("R_SERVICE_TOTAL_IDX2"), "totals of the office");
    expectIndex(officeReads(QStringLiteral("M_KEIYAKU")), QStringLiteral("M_KEIYAKU_IDX2"), "contracts of the office");

    ASSERT_EQ(in.Recipients.size(), 2u);
    for (const auto& s : in.Recipients) {
        ASSERT_EQ(s.Meisai.size(), 1u);
        EXPECT_EQ(s.Meisai[0].ServiceCount, 2);
        EXPECT_EQ(s.Totals.size(), 1u);
        EXPECT_EQ(s.Keiyaku.size(), 1u);
    }
}

TEST(MonthPlans, TheProvisionRecordRunReadsTheOfficeThroughTheOfficeIndex)
{
    nb::test::WorkingDatabase wdb;
    addRows(wdb);
    PlanLog log;
    const nb::claims::TJissekiRunInput in =
        nb::claims::ReadJissekiInput(wdb.connection(), kMonth, 20230310, kOffice, {QStringLiteral("1000000001")});
    expectIndex(log.reading(kMeisai, QStringLiteral("JIGYOSYA_ID = :JIGYOSYA_ID")),
                QStringLiteral("R_SERVICE_MEISAI_IDX2"), "lines of the office");
    ASSERT_EQ(in.Totals.size(), 2u);
    std::size_t visits = 0;
    for (const auto& t : in.Totals)
        visits += t.Visits.size();
    EXPECT_EQ(visits, 2u);
}

TEST(MonthPlans, TheRecordFormAndTheMonthTotalReadTheRecipientThroughTheRecipientIndexes)
{
    nb::test::WorkingDatabase wdb;
    addRows(wdb);
    nb::db::Connection& db = wdb.connection();
    nb::db::Transaction& tr = db.defaultTransaction();
    PlanLog log;
    const nb::records::TJissekiMonthKey key{kMonth, 1, kOffice, 1};
    const auto visits = nb::records::ReadVisitList(db, tr, key);
    const auto used = nb::records::ReadUsedTani(db, tr, key);
    const auto marks = nb::records::ReadCalendarMarks(db, tr, key);
    const auto gai = nb::records::ReadServiceGaiList(db, tr, key);
    const nb::records::TMonthTotalKey totalKey{kOffice, 1, 1, kMonth};
    const auto sums = nb::records::ReadMonthLineSums(db, tr, totalKey);
    EXPECT_EQ(nb::records::SaveMonthTotalColumns(db, tr, totalKey, 2, 2,
                                                 {{QStringLiteral("JIGYOSYA_ID"), kOffice},
                                                  {QStringLiteral("JISSEKI_USED_SU"), 2}}),
              nb::records::TSaveMonthResult::Updated);
    tr.commit();

    expectIndex(log.reading(kMeisai, kByRecipient), QStringLiteral("R_SERVICE_MEISAI_IDX1"), "lines of a recipient");
    expectIndex(log.reading(kKeikaku, kByRecipient), QStringLiteral("R_KEIKAKU_MEISAI_IDX1"), "plan lines of a recipient");
    expectIndex(log.reading(kTotal, kByRecipient), QStringLiteral("R_SERVICE_TOTAL_IDX1"), "month total of a recipient");
    expectIndex(log.reading(QStringLiteral("R_SERVICE_GAI_MEISAI"), kByRecipient),
                QStringLiteral("R_SERVICE_GAI_MEISAI_IDX1"), "non-benefit lines of a recipient");
    // Each listed line finds its non-benefit line through that line's index: a whole-table read
    // per line would make the list grow with every office's non-benefit lines.
    std::size_t joins = 0;
    for (const Prepared& p : log.all)
        if (p.sql.contains(QStringLiteral("JOIN R_SERVICE_GAI_MEISAI G ON G.SERVICE_MEISAI_ID"))) {
            ++joins;
            EXPECT_TRUE(p.plan.contains(QStringLiteral("G INDEX (R_SERVICE_GAI_MEISAI_IDX2)"))) << qPrintable(p.plan);
            EXPECT_FALSE(p.plan.contains(QStringLiteral("G NATURAL"))) << qPrintable(p.plan);
        }
    EXPECT_GE(joins, 1u);

    ASSERT_EQ(visits.size(), 2u);
    EXPECT_EQ(visits[0].Date, 20230201);
    EXPECT_EQ(visits[1].Date, 20230228);
    EXPECT_EQ(used[1], 8);
    EXPECT_EQ(marks.RecordDays, (QStringList{QStringLiteral("1"), QStringLiteral("28")}));
    EXPECT_EQ(sums.LineCount, 2);
    EXPECT_EQ(sums.TotalPoint, 400);
    ASSERT_EQ(gai.size(), 2u);
    EXPECT_EQ(gai[0].Date, 20230201);
    EXPECT_EQ(gai[1].Date, 20230228);
    EXPECT_EQ(sums.ServiceGaiTotal, 300);
}

// The band and cap stores read a recipient's few lines (or month rows) in id order: they sort
// those rows rather than walk the primary key's index in its order, which visits every line of
// the office to keep the recipient's. The rows still come in id order.
TEST(MonthPlans, TheBandAndCapStoresSortTheRecipientsLinesInsteadOfWalkingTheKey)
{
    nb::test::WorkingDatabase wdb;
    addRows(wdb);
    nb::db::Connection& db = wdb.connection();
    nb::db::Transaction& tr = db.defaultTransaction();
    PlanLog log;
    const nb::records::TJissekiMonthKey key{kMonth, 1, kOffice, 1};
    const nb::records::TMonthTotalKey totalKey{kOffice, 1, 1, kMonth};
    const auto edit = nb::records::ReadBandVisitForEdit(db, tr, key, 20230228, QStringLiteral(" 9:00"),
                                                        QStringLiteral("10:00"), 1, 1);
    const auto bandLines = nb::records::ReadBandMonthLines(db, tr, totalKey);
    const auto capVisits = nb::records::ReadGendoVisits(db, tr, key);
    nb::records::TLineSumRecord rec;
    rec.Key = nb::records::TMonthTotalKey{kOffice, 1, 1, nb::records::BandRulesFirst().LastYMonth};
    EXPECT_EQ(nb::records::SaveLineSumMonthTotal(db, tr, nb::records::BandRulesFirst(), rec),
              nb::records::TSaveMonthResult::Unchanged);
    tr.commit();

    for (const QString& table : {kMeisai, kTotal}) {
        const std::vector<Prepared> reads = log.reading(table, kByRecipient);
        ASSERT_FALSE(reads.empty()) << qPrintable(table);
        for (const Prepared& p : reads)
            EXPECT_FALSE(p.plan.contains(QStringLiteral("ORDER PK_"))) << qPrintable(p.plan) << "\n" << qPrintable(p.sql);
    }

    // Lines 2 and 3 are the recipient's February lines (the 1st and the 28th), in id order.
    ASSERT_EQ(edit.Lines.size(), 1u);
    ASSERT_EQ(bandLines.size(), 2u);
    EXPECT_EQ(bandLines[0].Date, 20230201);
    EXPECT_EQ(bandLines[1].Date, 20230228);
    ASSERT_EQ(capVisits.size(), 2u);
    EXPECT_EQ(capVisits[0].Day, 1);
    EXPECT_EQ(capVisits[1].Day, 28);
}
