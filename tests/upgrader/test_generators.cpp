// The upgrade steps behind the keys the program takes from generators, and the one month
// total per office, kind, recipient and month: run on a working database whose generators
// were left behind its keys and whose month totals were written twice.
#include "upgrader/DBChangeRun.h"
#include "tests/support/WorkingDatabase.h"

#include <gtest/gtest.h>

using namespace nb::upgrader;

namespace {

int scalarInt(nb::test::WorkingDatabase& w, const QString& sql) { return w.scalar(sql).toInt(); }

} // namespace

TEST(UpgradeKeys, GeneratorsStartAboveTheKeysInUseAndDoubledMonthTotalsKeepOneRow)
{
    nb::test::WorkingDatabase w;
    // The upgraded seed has every generator and the month key.
    EXPECT_EQ(scalarInt(w, QStringLiteral("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME IN "
                                          "('GEN_R_SERVICE_MEISAI_ID', 'GEN_R_SERVICE_TOTAL_ID', "
                                          "'GEN_R_SERVICE_GAI_MEISAI_ID', 'GEN_R_HELPER_JISSEKI_ID')")),
              4);
    EXPECT_EQ(scalarInt(w, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS "
                                          "WHERE RDB$CONSTRAINT_NAME = 'UQ_R_SERVICE_TOTAL_MONTH'")),
              1);

    // An older database: keys written by a program that counted them itself, the month key
    // missing and a month written twice (once claimed), another month twice unclaimed.
    w.exec(QStringLiteral("ALTER TABLE R_SERVICE_TOTAL DROP CONSTRAINT UQ_R_SERVICE_TOTAL_MONTH"));
    w.exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, RIYOUSYA_ID, SERVICE_DATE) VALUES (70000, 1, 20230501)"));
    w.exec(QStringLiteral("INSERT INTO R_KEIKAKU_MEISAI (SERVICE_MEISAI_ID, RIYOUSYA_ID, SERVICE_DATE) VALUES (80000, 1, 20230501)"));
    w.exec(QStringLiteral("INSERT INTO R_SERVICE_GAI_MEISAI (SERVICE_GAI_MEISAI_ID, RIYOUSYA_ID, SERVICE_DATE) VALUES (900, 1, 20230501)"));
    const struct {
        int id, riyousya, month, flag, units;
    } totals[] = {{50, 7, 202305, 1, 400}, {51, 7, 202305, 0, 980}, {60, 8, 202305, 0, 100}, {61, 8, 202305, 0, 200},
                  {70, 8, 202306, 0, 300}};
    for (const auto& t : totals)
        w.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                              "SERVICE_YMONTH, OUTPUT_FLAG, SERVICE_TOTAL_YEN) VALUES (%1, 3, 1, %2, %3, %4, %5)")
                   .arg(t.id).arg(t.riyousya).arg(t.month).arg(t.flag).arg(t.units));
    // A month doubled with its kind empty is reduced too: the unique key counts two empty
    // kinds as the same.
    for (int id : {80, 81})
        w.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, RIYOUSYA_ID, SERVICE_YMONTH) "
                              "VALUES (%1, 3, 9, 202305)").arg(id));
    for (const char* g : {"GEN_R_SERVICE_MEISAI_ID", "GEN_R_SERVICE_TOTAL_ID", "GEN_R_SERVICE_GAI_MEISAI_ID"})
        w.exec(QStringLiteral("SET GENERATOR %1 TO 3").arg(QString::fromLatin1(g)));
    w.connection().close();

    const DatabaseResult r = upgradeDatabase(w.path(), Credentials{});
    ASSERT_FALSE(r.failed()) << r.missingSteps().join(QLatin1Char(' ')).toStdString();

    EXPECT_EQ(scalarInt(w, QStringLiteral("SELECT GEN_ID(GEN_R_SERVICE_MEISAI_ID, 0) FROM RDB$DATABASE")), 80000);
    EXPECT_EQ(scalarInt(w, QStringLiteral("SELECT GEN_ID(GEN_R_SERVICE_TOTAL_ID, 0) FROM RDB$DATABASE")), 81);
    EXPECT_EQ(scalarInt(w, QStringLiteral("SELECT GEN_ID(GEN_R_SERVICE_GAI_MEISAI_ID, 0) FROM RDB$DATABASE")), 900);
    // The claimed row of a doubled month stays; of an unclaimed pair the later one.
    EXPECT_EQ(w.scalar(QStringLiteral("SELECT LIST(R_SERVICE_TOTAL_ID, ',') FROM (SELECT R_SERVICE_TOTAL_ID FROM "
                                      "R_SERVICE_TOTAL ORDER BY 1)"))
                  .toString(),
              QStringLiteral("50,61,70,81"));
    EXPECT_EQ(scalarInt(w, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS "
                                          "WHERE RDB$CONSTRAINT_NAME = 'UQ_R_SERVICE_TOTAL_MONTH'")),
              1);
    // A second month row of the same key is refused from now on.
    EXPECT_ANY_THROW(w.exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                                           "SERVICE_YMONTH) VALUES (3, 1, 7, 202305)")));

    // A second run finds nothing to do and keeps the generators where they are.
    w.connection().close();
    const DatabaseResult again = upgradeDatabase(w.path(), Credentials{});
    ASSERT_FALSE(again.failed());
    for (const char* label : {"92a", "92b", "92c", "92d", "92e", "92f", "92g", "92h", "92i"}) {
        const StepResult* s = again.step(QString::fromLatin1(label));
        ASSERT_TRUE(s) << label;
        EXPECT_FALSE(s->ran) << label;
    }
    EXPECT_EQ(scalarInt(w, QStringLiteral("SELECT GEN_ID(GEN_R_SERVICE_MEISAI_ID, 0) FROM RDB$DATABASE")), 80000);
}
