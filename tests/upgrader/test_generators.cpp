// The upgrade steps behind the keys the program takes from generators, and the one month
// total per office, kind, recipient and month: run on a working database whose generators
// were left behind its keys and whose month totals were written twice.
#include "upgrader/DBChangeRun.h"
#include "tests/support/WorkingDatabase.h"

#include <gtest/gtest.h>

#include <QHash>

#include <string>
#include <vector>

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

namespace {

// One save of an upper-limit result as the entry writes it: the head and its lines (the sum
// of the lines' total cost in the head). `lines` are office numbers.
QString jougenRows(int riyousya, std::initializer_list<const char*> lines)
{
    QString sql = QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MONTH (RIYOUSYA_ID, HISTORY_NO, JOUGEN_MONTH, SAKUSEI, "
                                 "KANRI_KEKKA, SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (%1, 1, 202405, 1, 2, %2, 0, 0);\n")
                      .arg(riyousya)
                      .arg(lines.size() * 1000);
    int no = 0;
    for (const char* l : lines)
        sql += QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MEISAI (RIYOUSYA_ID, JOUGEN_MONTH, LINE_NO, JIGYOUSYO_NO, "
                              "SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (%1, 202405, %2, '%3', 1000, 0, 0);\n")
                   .arg(riyousya)
                   .arg(++no)
                   .arg(QLatin1String(l));
    return sql;
}

// Statements run as one transaction.
QString inOneTransaction(const QString& statements)
{
    return QStringLiteral("EXECUTE BLOCK AS BEGIN\n") + statements + QStringLiteral("END");
}

} // namespace

// Upper-limit results and cap-reached days that two PCs wrote twice for one recipient-month
// are joined by the upgrade into one of each, then kept so by their unique keys. A result
// keeps the newest save, its head and the lines written with it; saves that one transaction
// wrote together (a restored database) keep the head and the lines stored last. A cap-reached
// row keeps each payer's day and time from the newest row that has them.
TEST(UpgradeKeys, DoubledUpperLimitResultsAndCapDaysAreJoinedIntoOne)
{
    nb::test::WorkingDatabase w;
    for (const char* c : {"UQ_R_JOUGEN_KANRI_MONTH", "UQ_R_SERVICE_OVER_MONTH"})
        EXPECT_EQ(scalarInt(w, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = '%1'")
                                   .arg(QLatin1String(c))),
                  1)
            << c;
    w.exec(QStringLiteral("ALTER TABLE R_JOUGEN_KANRI_MONTH DROP CONSTRAINT UQ_R_JOUGEN_KANRI_MONTH"));
    w.exec(QStringLiteral("ALTER TABLE R_SERVICE_OVER DROP CONSTRAINT UQ_R_SERVICE_OVER_MONTH"));

    // 31: two saves, the later one with three lines; 32: the later one without lines; 33:
    // both in one transaction; 34: saved once.
    w.exec(inOneTransaction(jougenRows(31, {"A1", "A2"})));
    w.exec(inOneTransaction(jougenRows(31, {"B1", "B2", "B3"})));
    w.exec(inOneTransaction(jougenRows(32, {"A1", "A2"})));
    w.exec(inOneTransaction(jougenRows(32, {})));
    w.exec(inOneTransaction(jougenRows(33, {"A1", "A2"}) + jougenRows(33, {"B1", "B2", "B3"})));
    w.exec(inOneTransaction(jougenRows(34, {"C1", "C2"})));
    // Cap-reached rows: 7 by the user on one PC and the liable person on the other; 8 by the
    // user twice; 9 once.
    const char* over[] = {
        "INSERT INTO R_SERVICE_OVER (SERVICE_YMONTH, RIYOUSYA_ID, HONNIN_HUTAN_OVER, HONNIN_HUTAN_OVER_YOBI) VALUES (202305, 7, 10, 930)",
        "INSERT INTO R_SERVICE_OVER (SERVICE_YMONTH, RIYOUSYA_ID, HUYOU_HUTAN_OVER, HUYOU_HUTAN_OVER_YOBI) VALUES (202305, 7, 12, 1400)",
        "INSERT INTO R_SERVICE_OVER (SERVICE_YMONTH, RIYOUSYA_ID, HONNIN_HUTAN_OVER, HONNIN_HUTAN_OVER_YOBI) VALUES (202305, 8, 5, 800)",
        "INSERT INTO R_SERVICE_OVER (SERVICE_YMONTH, RIYOUSYA_ID, HONNIN_HUTAN_OVER, HONNIN_HUTAN_OVER_YOBI) VALUES (202305, 8, 9, 1000)",
        "INSERT INTO R_SERVICE_OVER (SERVICE_YMONTH, RIYOUSYA_ID, HONNIN_HUTAN_OVER, HONNIN_HUTAN_OVER_YOBI) VALUES (202305, 9, 3, 700)",
    };
    for (const char* sql : over)
        w.exec(QString::fromLatin1(sql));
    ASSERT_EQ(scalarInt(w, QStringLiteral("SELECT COUNT(*) FROM R_JOUGEN_KANRI_MONTH")), 7);
    w.connection().close();

    const DatabaseResult r = upgradeDatabase(w.path(), Credentials{});
    ASSERT_FALSE(r.failed()) << r.missingSteps().join(QLatin1Char(' ')).toStdString();

    const struct {
        int riyousya;
        int souhiyou;
        const char* lines;
    } results[] = {{31, 3000, "B1,B2,B3"}, {32, 0, ""}, {33, 3000, "B1,B2,B3"}, {34, 2000, "C1,C2"}};
    for (const auto& e : results) {
        SCOPED_TRACE(e.riyousya);
        EXPECT_EQ(w.scalar(QStringLiteral("SELECT LIST(SOUHIYOU) FROM R_JOUGEN_KANRI_MONTH WHERE RIYOUSYA_ID = %1")
                               .arg(e.riyousya))
                      .toString(),
                  QString::number(e.souhiyou));
        EXPECT_EQ(w.scalar(QStringLiteral("SELECT LIST(LINE_NO || ':' || JIGYOUSYO_NO) FROM (SELECT LINE_NO, JIGYOUSYO_NO "
                                          "FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = %1 ORDER BY LINE_NO)")
                               .arg(e.riyousya))
                      .toString(),
                  [&] {
                      QStringList out;
                      const QStringList ls = QString::fromLatin1(e.lines).split(QLatin1Char(','), Qt::SkipEmptyParts);
                      for (int i = 0; i < ls.size(); ++i)
                          out << QStringLiteral("%1:%2").arg(i + 1).arg(ls[i]);
                      return out.join(QLatin1Char(','));
                  }());
    }
    EXPECT_EQ(w.scalar(QStringLiteral("SELECT LIST(RIYOUSYA_ID || '=' || COALESCE(HONNIN_HUTAN_OVER, 0) || '/' || "
                                      "COALESCE(HONNIN_HUTAN_OVER_YOBI, 0) || '/' || COALESCE(HUYOU_HUTAN_OVER, 0) || '/' || "
                                      "COALESCE(HUYOU_HUTAN_OVER_YOBI, 0)) FROM (SELECT * FROM R_SERVICE_OVER ORDER BY RIYOUSYA_ID)"))
                  .toString(),
              QStringLiteral("7=10/930/12/1400,8=9/1000/0/0,9=3/700/0/0"));
    // A second head or cap-reached row of a month is refused from now on.
    EXPECT_ANY_THROW(w.exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MONTH (RIYOUSYA_ID, HISTORY_NO, JOUGEN_MONTH, SAKUSEI, "
                                           "KANRI_KEKKA, SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (34, 1, 202405, 1, 2, 0, 0, 0)")));
    EXPECT_ANY_THROW(w.exec(QStringLiteral("INSERT INTO R_SERVICE_OVER (SERVICE_YMONTH, RIYOUSYA_ID) VALUES (202305, 9)")));

    // A second run finds nothing to do.
    w.connection().close();
    const DatabaseResult again = upgradeDatabase(w.path(), Credentials{});
    ASSERT_FALSE(again.failed());
    for (const char* label : {"92l", "92m", "92n", "92o"}) {
        const StepResult* s = again.step(QString::fromLatin1(label));
        ASSERT_TRUE(s) << label;
        EXPECT_FALSE(s->ran) << label;
    }
}

namespace {

// A row of an upper-limit result as a restored database holds it: 'H' a head with its three
// amounts, 'L' the next line of save `save` (numbered on from 1, office number save + number).
struct JougenRow {
    char kind;
    char save;
    int souhiyou, futan, kekkaFutan;
};

// Writes the rows in the order given in one transaction, so that every row carries the same
// record version, as every row of a database restored from a backup does.
void storeRestored(nb::test::WorkingDatabase& w, int riyousya, const std::vector<JougenRow>& rows)
{
    nb::db::Transaction tr(w.connection());
    tr.start();
    nb::db::Query head(w.connection(), &tr);
    head.setSql(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MONTH (RIYOUSYA_ID, HISTORY_NO, JOUGEN_MONTH, SAKUSEI, "
                               "KANRI_KEKKA, SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (:R, 1, 202405, 1, 2, :S, :F, :K)"));
    nb::db::Query line(w.connection(), &tr);
    line.setSql(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MEISAI (RIYOUSYA_ID, JOUGEN_MONTH, LINE_NO, JIGYOUSYO_NO, "
                               "SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (:R, 202405, :N, :J, :S, :F, :K)"));
    QHash<char, int> lineNo;
    for (const JougenRow& r : rows) {
        nb::db::Query& q = r.kind == 'H' ? head : line;
        q.paramByName(QStringLiteral("R")).setInteger(riyousya);
        q.paramByName(QStringLiteral("S")).setInteger(r.souhiyou);
        q.paramByName(QStringLiteral("F")).setInteger(r.futan);
        q.paramByName(QStringLiteral("K")).setInteger(r.kekkaFutan);
        if (r.kind == 'L') {
            const int no = ++lineNo[r.save];
            q.paramByName(QStringLiteral("N")).setInteger(no);
            q.paramByName(QStringLiteral("J")).setString(QString(QLatin1Char(r.save)) + QString::number(no));
        }
        q.execute();
    }
    tr.commit();
}

} // namespace

// A doubled result of a restored database, whose rows all carry one record version, keeps a
// head together with a run of lines whose total cost, co-payment and co-payment after
// management add up to the head's, the head stored last among those that have one; the
// result file then writes a head that its lines add up to. Only where no run adds up to any
// head are the head and the run stored last kept.
TEST(UpgradeKeys, ARestoredDoubledUpperLimitResultKeepsAHeadWithTheLinesThatAddUpToIt)
{
    nb::test::WorkingDatabase w;
    w.exec(QStringLiteral("ALTER TABLE R_JOUGEN_KANRI_MONTH DROP CONSTRAINT UQ_R_JOUGEN_KANRI_MONTH"));

    const struct Case {
        const char* what;
        int riyousya;
        std::vector<JougenRow> rows;
        const char* head;   // the kept head's 総費用額/負担額/管理結果後
        const char* lines;  // the kept lines
        bool addsUp;        // the kept head is its lines' sums
    } cases[] = {
        {"two saves whose inserts interleaved",
         41,
         {{'H', 'A', 2000, 200, 100},
          {'H', 'B', 3000, 300, 150},
          {'L', 'B', 1000, 100, 50},
          {'L', 'B', 1000, 100, 50},
          {'L', 'B', 1000, 100, 50},
          {'L', 'A', 1000, 100, 50},
          {'L', 'A', 1000, 100, 50}},
         "3000/300/150",
         "1:B1,2:B2,3:B3",
         true},
        {"the same total cost, another co-payment",
         42,
         {{'H', 'A', 2000, 200, 200},
          {'H', 'B', 2000, 400, 200},
          {'L', 'B', 1000, 200, 100},
          {'L', 'B', 1000, 200, 100},
          {'L', 'A', 1000, 100, 100},
          {'L', 'A', 1000, 100, 100}},
         "2000/400/200",
         "1:B1,2:B2",
         true},
        {"the same total cost and co-payment, another co-payment after management",
         43,
         {{'H', 'A', 2000, 200, 200},
          {'H', 'B', 2000, 200, 100},
          {'L', 'B', 1000, 100, 50},
          {'L', 'B', 1000, 100, 50},
          {'L', 'A', 1000, 100, 100},
          {'L', 'A', 1000, 100, 100}},
         "2000/200/100",
         "1:B1,2:B2",
         true},
        {"the head stored last has no lines that add up to it",
         44,
         {{'H', 'A', 2000, 200, 100}, {'L', 'A', 1000, 100, 50}, {'L', 'A', 1000, 100, 50}, {'H', 'B', 3000, 300, 150}},
         "2000/200/100",
         "1:A1,2:A2",
         true},
        {"the head stored last was saved without lines",
         45,
         {{'H', 'A', 2000, 200, 100}, {'L', 'A', 1000, 100, 50}, {'L', 'A', 1000, 100, 50}, {'H', 'B', 0, 0, 0}},
         "0/0/0",
         "",
         true},
        {"no run adds up to any head",
         46,
         {{'H', 'A', 2500, 200, 100},
          {'H', 'B', 3500, 300, 150},
          {'L', 'B', 1000, 100, 50},
          {'L', 'B', 1000, 100, 50},
          {'L', 'B', 1000, 100, 50},
          {'L', 'A', 1000, 100, 50},
          {'L', 'A', 1000, 100, 50}},
         "3500/300/150",
         "1:A1,2:A2",
         false},
    };
    for (const Case& c : cases)
        storeRestored(w, c.riyousya, c.rows);
    w.connection().close();

    const DatabaseResult r = upgradeDatabase(w.path(), Credentials{});
    ASSERT_FALSE(r.failed()) << r.missingSteps().join(QLatin1Char(' ')).toStdString();

    // The first column of the first row of a query of one recipient's month.
    const auto read = [&w](const QString& sql, int riyousya) {
        nb::db::Query q(w.connection());
        q.setSql(sql);
        q.paramByName(QStringLiteral("R")).setInteger(riyousya);
        q.open();
        const QString v = q.eof() ? QString() : q.field(0).asString();
        q.close();
        w.connection().defaultTransaction().commit();
        return v.toStdString();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read(QStringLiteral("SELECT LIST(SOUHIYOU || '/' || FUTAN || '/' || KEKKA_FUTAN) "
                                      "FROM R_JOUGEN_KANRI_MONTH WHERE RIYOUSYA_ID = :R"),
                       c.riyousya),
                  std::string(c.head));
        EXPECT_EQ(read(QStringLiteral("SELECT LIST(LINE_NO || ':' || JIGYOUSYO_NO) FROM (SELECT LINE_NO, JIGYOUSYO_NO "
                                      "FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = :R ORDER BY LINE_NO)"),
                       c.riyousya),
                  std::string(c.lines));
        // The head against its lines' sums, as the upper-limit result file writes them.
        EXPECT_EQ(read(QStringLiteral("SELECT COUNT(*) FROM R_JOUGEN_KANRI_MONTH H WHERE H.RIYOUSYA_ID = :R AND ("
                                      "H.SOUHIYOU IS DISTINCT FROM (SELECT COALESCE(SUM(L.SOUHIYOU), 0) "
                                      "FROM R_JOUGEN_KANRI_MEISAI L WHERE L.RIYOUSYA_ID = H.RIYOUSYA_ID "
                                      "AND L.JOUGEN_MONTH = H.JOUGEN_MONTH) "
                                      "OR H.FUTAN IS DISTINCT FROM (SELECT COALESCE(SUM(L.FUTAN), 0) "
                                      "FROM R_JOUGEN_KANRI_MEISAI L WHERE L.RIYOUSYA_ID = H.RIYOUSYA_ID "
                                      "AND L.JOUGEN_MONTH = H.JOUGEN_MONTH) "
                                      "OR H.KEKKA_FUTAN IS DISTINCT FROM (SELECT COALESCE(SUM(L.KEKKA_FUTAN), 0) "
                                      "FROM R_JOUGEN_KANRI_MEISAI L WHERE L.RIYOUSYA_ID = H.RIYOUSYA_ID "
                                      "AND L.JOUGEN_MONTH = H.JOUGEN_MONTH))"),
                       c.riyousya),
                  std::string(c.addsUp ? "0" : "1"));
    }
}
