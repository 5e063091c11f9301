// The change list on real databases: a small old-style database, the shipped seed, the run
// over several databases, and the program itself.

#include "SchemaSnapshot.h"
#include "tests/support/FirebirdServer.h"
#include "tests/support/TempDatabase.h"
#include "upgrader/DBChangeList.h"
#include "upgrader/DBChangeRun.h"
#include "platform/db/EngineMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using nb::db::Connection;
using nb::db::Query;
using nb::test::TempDatabase;
using namespace nb::upgrader;

namespace {

const Credentials kLogin;

class LockFolder : public ::testing::Environment {
public:
    void SetUp() override { TempDatabase::usePrivateLockFolder(); }
};
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new LockFolder);

void exec(Connection& c, const QString& sql)
{
    c.executeImmediate(sql);
    c.defaultTransaction().commit();
}

QStringList snapshot(const QString& path)
{
    Connection c;
    c.open(path, kLogin.user, kLogin.password);
    QStringList s = nb::test::schemaSnapshot(c);
    c.close();
    return s;
}

QString failures(const DatabaseResult& r, const QSet<QString>& allowed = {})
{
    QString out;
    for (const StepResult& s : r.steps)
        if (s.ran && !s.ok && !allowed.contains(s.label))
            out += s.label + QStringLiteral(": ") + s.error + QLatin1Char('\n');
    return out;
}

QSet<QString> failedLabels(const DatabaseResult& r)
{
    QSet<QString> out;
    for (const StepResult& s : r.steps)
        if (s.ran && !s.ok)
            out << s.label;
    return out;
}

QVariant scalar(Connection& c, const QString& sql)
{
    Query q(c);
    q.setSql(sql);
    q.open();
    QVariant v = q.eof() ? QVariant() : q.field(0).value();
    q.close();
    c.defaultTransaction().commit();
    return v;
}

TEST(UpgradeList, ShapeOfTheList)
{
    const auto& list = changeList();
    QSet<int> numbers;
    int lastGroup = 0;
    for (const SchemaStep& s : list) {
        numbers << s.no;
        EXPECT_GE(s.group, lastGroup) << s.label().toStdString();
        lastGroup = s.group;
        // Every name the list gives must fit Firebird's 31 characters.
        static const QRegularExpression ident(QStringLiteral("\\b[A-Z][A-Z0-9_$]*\\b"));
        for (auto it = ident.globalMatch(s.sql); it.hasNext();) {
            const QString word = it.next().captured();
            EXPECT_LE(word.size(), 31) << s.label().toStdString() << ": " << word.toStdString();
        }
    }
    EXPECT_EQ(92, numbers.size());
    EXPECT_EQ(1, *std::min_element(numbers.begin(), numbers.end()));
    EXPECT_EQ(92, *std::max_element(numbers.begin(), numbers.end()));
    EXPECT_EQ(kGroupCount, lastGroup);
}

TEST(UpgradeList, EntriesNameTheirFolderDatabase)
{
    const struct {
        const char* entry;
        const char* database;
    } cases[] = {
        {"/d/Office1/Main.FDB", "/d/Office1/DB_NOBELSA2012.FDB"},
        {"/d/Office1", "/d/DB_NOBELSA2012.FDB"},
        {"/d/Office1/", "/d/Office1/DB_NOBELSA2012.FDB"},
        {"/d/Office1/DB_NOBELSA2012.FDB", "/d/Office1/DB_NOBELSA2012.FDB"},
        {"localhost/3050:/srv/o1/x.fdb", "localhost/3050:/srv/o1/DB_NOBELSA2012.FDB"},
        {"localhost/3050:C:\\NB\\o1\\x.fdb", "localhost/3050:C:\\NB\\o1\\DB_NOBELSA2012.FDB"},
        // Relative entries, as the main program writes its default one, lie below the program.
        {"Data/Office01/DB_NOBELSA2012.FDB", "/opt/nb/Data/Office01/DB_NOBELSA2012.FDB"},
        {"Offices\\B\\Main.FDB", "/opt/nb/Offices/B/DB_NOBELSA2012.FDB"},
        {"Main.FDB", "/opt/nb/DB_NOBELSA2012.FDB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QString::fromUtf8(c.database), databaseForEntry(QString::fromUtf8(c.entry), QStringLiteral("/opt/nb")))
            << c.entry;
}

TEST(UpgradeList, DatabaseListIsSearchThenIniInKeyOrder)
{
    QTemporaryDir prog;
    ASSERT_TRUE(prog.isValid());
    const QDir d(prog.path());
    d.mkpath(QStringLiteral("Data/b"));
    QFile(d.filePath(QStringLiteral("Data/b/DB_NOBELSA2012.FDB"))).open(QIODevice::WriteOnly);
    const QMap<QString, QString> ini = {{QStringLiteral("DatabaseName3"), QStringLiteral("/x/three/DB.FDB")},
                                        {QStringLiteral("DatabaseName0"), QStringLiteral("/x/zero/DB.FDB")},
                                        {QStringLiteral("DatabaseName10"), QStringLiteral("/x/ten/DB.FDB")},
                                        {QStringLiteral("DatabaseName11"), QStringLiteral("/x/eleven/DB.FDB")},
                                        {QStringLiteral("DatabaseName5"), QStringLiteral("/x/zero/DB.FDB")},
                                        {QStringLiteral("DatabaseName7"), QStringLiteral("Offices/seven/DB.FDB")}};
    const QStringList list = collectDatabaseList(prog.path(), [&](const QString& k) { return ini.value(k); });
    EXPECT_EQ((QStringList{d.filePath(QStringLiteral("Data/b/DB_NOBELSA2012.FDB")),
                           QStringLiteral("/x/zero/DB_NOBELSA2012.FDB"), QStringLiteral("/x/three/DB_NOBELSA2012.FDB"),
                           QStringLiteral("/x/zero/DB_NOBELSA2012.FDB"),
                           d.filePath(QStringLiteral("Offices/seven/DB_NOBELSA2012.FDB")),
                           QStringLiteral("/x/ten/DB_NOBELSA2012.FDB")}),
              list);
    // No Data folder and no ini: nothing to do.
    QTemporaryDir empty;
    EXPECT_TRUE(collectDatabaseList(empty.path(), {}).isEmpty());
}

// An old database: the base tables with only some of their columns, a few rows, and some of
// the objects the list creates already there in an older form.
void makeOldDatabase(Connection& c, bool olderObjects)
{
    exec(c, QStringLiteral("CREATE TABLE M_RIYOUSYA (RIYOUSYA_ID INTEGER NOT NULL, JIDOU_KANA VARCHAR(80), "
                           "JIDOU_NAME VARCHAR(40)%1)")
                .arg(olderObjects ? QStringLiteral(", KYUUHOU_NYUUSYO INTEGER") : QString()));
    exec(c, QStringLiteral("CREATE TABLE M_JIGYOSYA (JIGYOSYA_ID INTEGER NOT NULL, JIGYOSYA_NAME VARCHAR(40))"));
    exec(c, QStringLiteral("CREATE TABLE M_HELPER (HELPER_ID INTEGER NOT NULL)"));
    exec(c, QStringLiteral("CREATE TABLE M_KEIYAKU (KEIYAKU_ID INTEGER NOT NULL)"));
    exec(c, QStringLiteral("CREATE TABLE M_KYOTAKU_SERVICE_CODE (SERVICE_CODE INTEGER, SERVICE_NAME VARCHAR(100))"));
    exec(c, QStringLiteral("CREATE TABLE R_SERVICE_MEISAI (SERVICE_MEISAI_ID INTEGER NOT NULL)"));
    exec(c, QStringLiteral("CREATE TABLE R_KEIKAKU_MEISAI (KEIKAKU_MEISAI_ID INTEGER NOT NULL)"));
    exec(c, QStringLiteral("CREATE TABLE R_SERVICE_TOTAL (RIYOUSYA_ID INTEGER NOT NULL)"));
    if (olderObjects) {
        exec(c, QStringLiteral("CREATE TABLE R_SERVICE_GAI_MEISAI (SERVICE_GAI_MEISAI_ID INTEGER NOT NULL, "
                               "RIYOUSYA_ID INTEGER NOT NULL)"));
        exec(c, QStringLiteral("CREATE TABLE M_SERVICE_GAI (SERVICE_GAI_ID INTEGER NOT NULL, "
                               "SERVICE_GAI_NAME VARCHAR(100), TANI VARCHAR(10), TANKA INTEGER)"));
        exec(c, QStringLiteral("INSERT INTO M_SERVICE_GAI (SERVICE_GAI_ID, TANKA) VALUES (7, 100)"));
        exec(c, QStringLiteral("CREATE TABLE M_HELPER_TANKA (SINTAI_TANKA INTEGER, KAJI_TANKA INTEGER, "
                               "IDOU_TANKA INTEGER, IDOU_KAIGO_TANKA INTEGER, JIKANGAI INTEGER, START_DATE INTEGER, "
                               "END_DATE INTEGER)"));
        exec(c, QStringLiteral("INSERT INTO M_HELPER_TANKA (START_DATE, SINTAI_TANKA) VALUES (20200401, 1500)"));
    }
    exec(c, QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID) VALUES (1)"));
    exec(c, QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID) VALUES (2)"));
    exec(c, QStringLiteral("INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_CODE) VALUES (111111)"));
    exec(c, QStringLiteral("INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_CODE) VALUES (12)"));
}

class OldDatabase : public ::testing::TestWithParam<bool> {};

TEST_P(OldDatabase, UpgradesOnceAndTheSecondRunChangesNothing)
{
    const bool older = GetParam();
    TempDatabase db;
    makeOldDatabase(db.connection(), older);
    db.connection().close();

    const DatabaseResult first = upgradeDatabase(db.path(), kLogin);
    ASSERT_TRUE(first.opened) << first.error.toStdString();
    // Steps whose change is already there are looked at and passed over, never refused: the
    // missing domain RDB$363 (1, 2), 15 and 16 repeating 7 and 10, and with the older objects
    // the tables of 8, 11, 36. What is refused: 77, because the code table holds rows (77a to
    // 77c do its work); without R_SERVICE_GAI_MEISAI 3 (step 8 brings CAR_FARE); with the older
    // objects 43, which meets KYUUHOU_NYUUSYO and adds nothing.
    QSet<QString> expected = {QStringLiteral("77")};
    expected += older ? QStringLiteral("43") : QStringLiteral("3");
    EXPECT_EQ(expected, failedLabels(first)) << failures(first).toStdString();
    // A refusal counts only where the change is still missing afterwards: with the older
    // objects step 43 meets one of its columns and none of the others arrives.
    EXPECT_EQ(older ? QStringList{QStringLiteral("43")} : QStringList(), first.missingSteps());
    EXPECT_EQ(older, first.failed());

    Connection& c = db.connection();
    c.open(db.path(), kLogin.user, kLogin.password);
    const QMap<QString, QString> types = nb::test::columnTypes(c);
    // 3 or 8 gave R_SERVICE_GAI_MEISAI its CAR_FARE; 50 its times.
    EXPECT_TRUE(types.contains(QStringLiteral("R_SERVICE_GAI_MEISAI.CAR_FARE")));
    EXPECT_TRUE(types.contains(QStringLiteral("R_SERVICE_GAI_MEISAI.START_JIKAN")));
    EXPECT_EQ(older ? 5 : 18, std::count_if(types.keyBegin(), types.keyEnd(), [](const QString& k) {
                  return k.startsWith(QStringLiteral("R_SERVICE_GAI_MEISAI."));
              }));
    EXPECT_TRUE(types.contains(QStringLiteral("M_RIYOUSYA.KYUUHOU_NYUUSYO")));
    EXPECT_EQ(!older, types.contains(QStringLiteral("M_RIYOUSYA.RIYOUSYA_FUTAN_YEN")));
    EXPECT_EQ(QStringLiteral("VARCHAR(16)"), types.value(QStringLiteral("M_KYOTAKU_SERVICE_CODE.CHAR_SERVICE_CODE")));
    EXPECT_TRUE(types.contains(QStringLiteral("M_KYOTAKU_SERVICE_CODE.SYONINSYA")));
    EXPECT_EQ(QStringLiteral("111111"),
              scalar(c, QStringLiteral("SELECT CHAR_SERVICE_CODE FROM M_KYOTAKU_SERVICE_CODE WHERE SERVICE_CODE = 111111"))
                  .toString());
    EXPECT_EQ(1, scalar(c, QStringLiteral("SELECT RF.RDB$NULL_FLAG FROM RDB$RELATION_FIELDS RF WHERE "
                                          "RF.RDB$RELATION_NAME = 'M_KYOTAKU_SERVICE_CODE' AND "
                                          "RF.RDB$FIELD_NAME = 'CHAR_SERVICE_CODE'"))
                     .toInt());
    EXPECT_EQ(2, scalar(c, QStringLiteral("SELECT COUNT(*) FROM M_JIGYOSYA WHERE TIIKI_KUBUN_WARIAI_5 = 1060")).toInt());
    EXPECT_EQ(QStringLiteral("地域区分割合1年目（平成24年4月より実施）"),
              scalar(c, QStringLiteral("SELECT CAST(RDB$DESCRIPTION AS VARCHAR(100)) FROM RDB$RELATION_FIELDS WHERE "
                                       "RDB$RELATION_NAME = 'M_JIGYOSYA' AND RDB$FIELD_NAME = 'TIIKI_KUBUN_WARIAI'"))
                  .toString());
    // The keys the triggers fill: a non-benefit item gets a number above the ones in use.
    exec(c, QStringLiteral("INSERT INTO M_SERVICE_GAI (SERVICE_GAI_NAME) VALUES ('a')"));
    EXPECT_EQ(older ? 8 : 1, scalar(c, QStringLiteral("SELECT MAX(SERVICE_GAI_ID) FROM M_SERVICE_GAI")).toInt());
    exec(c, QStringLiteral("INSERT INTO R_SERVICE_GAI_MEISAI (RIYOUSYA_ID) VALUES (5)"));
    EXPECT_EQ(1, scalar(c, QStringLiteral("SELECT MAX(SERVICE_GAI_MEISAI_ID) FROM R_SERVICE_GAI_MEISAI")).toInt());
    // The helper unit prices got their key (an older table's column was made NOT NULL first).
    EXPECT_EQ(1, scalar(c, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE "
                                          "RDB$CONSTRAINT_NAME = 'PK_M_HELPER_START_DATE'"))
                     .toInt());
    // The user's own rate from April 2024 must survive later runs.
    exec(c, QStringLiteral("UPDATE M_JIGYOSYA SET TIIKI_KUBUN_WARIAI_5 = 1100 WHERE JIGYOSYA_ID = 1"));
    c.close();

    const QStringList before = snapshot(db.path());
    const DatabaseResult second = upgradeDatabase(db.path(), kLogin);
    ASSERT_TRUE(second.opened);
    EXPECT_EQ(before, snapshot(db.path()));
    // Up to date, every change is found where it belongs: no step runs, so no writing
    // transaction is opened (only a step the first run could not bring in tries again).
    const QStringList stillMissing = first.missingSteps();
    for (const StepResult& s : second.steps)
        EXPECT_EQ(stillMissing.contains(s.label), s.ran) << s.label.toStdString();

    // One column taken away: exactly the step that adds it runs again.
    c.open(db.path(), kLogin.user, kLogin.password);
    exec(c, QStringLiteral("ALTER TABLE M_RIYOUSYA DROP TATEMONO"));
    c.close();
    const DatabaseResult third = upgradeDatabase(db.path(), kLogin);
    ASSERT_TRUE(third.opened);
    QStringList ran;
    for (const StepResult& s : third.steps)
        if (s.ran && !stillMissing.contains(s.label))
            ran << s.label + (s.ok ? QString() : QStringLiteral(" refused"));
    EXPECT_EQ(QStringList{QStringLiteral("81")}, ran);
    c.open(db.path(), kLogin.user, kLogin.password);
    EXPECT_TRUE(nb::test::columnTypes(c).contains(QStringLiteral("M_RIYOUSYA.TATEMONO")));
    c.close();
    c.open(db.path(), kLogin.user, kLogin.password);
    EXPECT_EQ(1100, scalar(c, QStringLiteral("SELECT TIIKI_KUBUN_WARIAI_5 FROM M_JIGYOSYA WHERE JIGYOSYA_ID = 1")).toInt());
    EXPECT_EQ(1060, scalar(c, QStringLiteral("SELECT TIIKI_KUBUN_WARIAI_5 FROM M_JIGYOSYA WHERE JIGYOSYA_ID = 2")).toInt());
    c.close();
}

INSTANTIATE_TEST_SUITE_P(Variants, OldDatabase, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithOlderObjects" : "Minimal"; });

// Steps 1 and 2 give a name column the type of a domain. Pointed at the implicit domains of
// other columns: a longer text type is taken, the same type changes nothing, a number or a
// shorter text is refused and leaves the column as it was.
TEST(UpgradeList, TypeSourceTakesALongerTextDomainOnly)
{
    TempDatabase db;
    Connection& c = db.connection();
    exec(c, QStringLiteral("CREATE TABLE M_RIYOUSYA (RIYOUSYA_ID INTEGER NOT NULL, JIDOU_KANA VARCHAR(80), "
                           "JIDOU_NAME VARCHAR(40))"));
    exec(c, QStringLiteral("CREATE TABLE SHAPES (LONG_TEXT VARCHAR(60), SAME_TEXT VARCHAR(40), SHORT_TEXT VARCHAR(10), "
                           "A_NUMBER INTEGER)"));
    exec(c, QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, JIDOU_NAME) VALUES (1, 'abc')"));
    auto domainOf = [&](const char* column) {
        Query q(c);
        q.setSql(QStringLiteral("SELECT RDB$FIELD_SOURCE FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'SHAPES' "
                                "AND RDB$FIELD_NAME = :C"));
        q.paramByName(QStringLiteral("C")).setString(QString::fromLatin1(column));
        q.open();
        const QString d = q.field(0).asString().trimmed();
        q.close();
        c.defaultTransaction().commit();
        return d;
    };
    SchemaStep step = changeList()[1];
    ASSERT_EQ(2, step.no);
    ASSERT_EQ(StepKind::TypeSource, step.kind);
    ASSERT_EQ(QStringLiteral("JIDOU_NAME"), step.column);
    const struct {
        const char* domainColumn;
        bool ok;
        const char* typeAfter;
    } cases[] = {
        {"A_NUMBER", false, "VARCHAR(40)"},
        {"SHORT_TEXT", false, "VARCHAR(40)"},
        {"SAME_TEXT", true, "VARCHAR(40)"},
        {"LONG_TEXT", true, "VARCHAR(60)"},
        {nullptr, false, "VARCHAR(60)"},  // a domain that does not exist
    };
    for (const auto& k : cases) {
        step.domain = k.domainColumn ? domainOf(k.domainColumn) : QStringLiteral("RDB$NO_SUCH_DOMAIN");
        const StepResult r = applyStep(c, step);
        EXPECT_EQ(k.ok, r.ok) << (k.domainColumn ? k.domainColumn : "missing") << ": " << r.error.toStdString();
        EXPECT_EQ(QString::fromLatin1(k.typeAfter), nb::test::columnTypes(c).value(QStringLiteral("M_RIYOUSYA.JIDOU_NAME")));
        c.defaultTransaction().commit();
    }
    EXPECT_EQ(QStringLiteral("abc"), scalar(c, QStringLiteral("SELECT JIDOU_NAME FROM M_RIYOUSYA")).toString());
}

QString seedPath()
{
    const QString p = QString::fromUtf8(NB_TEST_SEED_DB);
    return !p.isEmpty() && QFileInfo::exists(p) ? p : QString();
}

bool copySeed(const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(seedPath(), to))
        return false;
    return QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

struct ExpectedColumn {
    QString table, column, type, origin;
};

std::vector<ExpectedColumn> expectedColumns()
{
    std::vector<ExpectedColumn> out;
    QFile f(QString::fromUtf8(NB_TEST_EXPECTED_COLUMNS));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
            continue;
        const QStringList p = line.split(QLatin1Char('\t'));
        if (p.size() >= 4)
            out.push_back({p[0].trimmed(), p[1].trimmed(), p[2].trimmed(), p[3].trimmed()});
    }
    return out;
}

TEST(UpgradeSeed, EveryStepWorksOnTheSeedAndTheResultHoldsEveryColumn)
{
    if (seedPath().isEmpty())
        GTEST_SKIP() << "no seed database built";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString db = QDir(tmp.path()).filePath(kDatabaseFileName);
    ASSERT_TRUE(copySeed(db));

    const DatabaseResult first = upgradeDatabase(db, kLogin);
    ASSERT_TRUE(first.opened) << first.error.toStdString();
    // 15 and 16 repeat 7 and 10; the seed holds GEN_M_SERVICE_GAI_ID (13a); 3 meets no
    // R_SERVICE_GAI_MEISAI yet (8 creates it with the column). The seed's RDB$363 is the
    // child columns' own domain, so 1 and 2 succeed without changing anything.
    const QSet<QString> allowed = {QStringLiteral("3"), QStringLiteral("13a"), QStringLiteral("15"),
                                   QStringLiteral("16")};
    EXPECT_EQ("", failures(first, allowed).toStdString());
    EXPECT_EQ(QStringList(), first.missingSteps());
    EXPECT_FALSE(first.failed());
    EXPECT_TRUE(first.step(QStringLiteral("15")) && !first.step(QStringLiteral("15"))->ok);

    const QStringList afterFirst = snapshot(db);
    const DatabaseResult second = upgradeDatabase(db, kLogin);
    ASSERT_TRUE(second.opened);
    EXPECT_EQ(afterFirst, snapshot(db)) << "the second run changed the schema";

    Connection c;
    c.open(db, kLogin.user, kLogin.password);
    const QMap<QString, QString> types = nb::test::columnTypes(c);
    c.close();
    const auto expected = expectedColumns();
    ASSERT_FALSE(expected.empty()) << "expected column list missing: " << NB_TEST_EXPECTED_COLUMNS;
    for (const ExpectedColumn& e : expected) {
        const QString key = e.table + QLatin1Char('.') + e.column;
        ASSERT_TRUE(types.contains(key)) << key.toStdString() << " (" << e.origin.toStdString() << ") missing";
        if (e.origin.startsWith(QStringLiteral("upgrade"))) {
            EXPECT_EQ(e.type, types.value(key)) << key.toStdString();
        }
    }
}

// The run groups its steps into batches of one transaction each; every step must end as it
// does when each step is looked for and run alone, in a transaction of its own committed before
// the next is looked for: the same steps run, pass over, succeed and fail, and the schema is
// the same. On the seed (step 3 fails in the first batch) and on old databases of both ages
// (step 77 fails in the middle of the list, 43 with the older objects).
TEST(UpgradeRun, TheBatchedRunEndsAsEveryStepRunAlone)
{
    if (seedPath().isEmpty())
        GTEST_SKIP() << "no seed database built";
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind == 0 ? "seed" : kind == 1 ? "old database" : "older objects");
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QString batched = QDir(tmp.path()).filePath(QStringLiteral("a/") + kDatabaseFileName);
        const QString alone = QDir(tmp.path()).filePath(QStringLiteral("b/") + kDatabaseFileName);
        for (const QString& path : {batched, alone}) {
            if (kind == 0) {
                QDir().mkpath(QFileInfo(path).path());
                ASSERT_TRUE(copySeed(path));
            } else {
                QDir().mkpath(QFileInfo(path).path());
                Connection::create(path, kLogin.user, kLogin.password);
                Connection c;
                c.open(path, kLogin.user, kLogin.password);
                makeOldDatabase(c, kind == 2);
                c.close();
            }
        }
        const DatabaseResult run = upgradeDatabase(batched, kLogin);
        ASSERT_TRUE(run.opened) << run.error.toStdString();

        Connection c;
        c.open(alone, kLogin.user, kLogin.password);
        std::vector<StepResult> steps;
        for (const SchemaStep& s : changeList()) {
            if (changePresent(c, s)) {
                StepResult skipped;
                skipped.label = s.label();
                steps.push_back(skipped);
            } else {
                steps.push_back(applyStep(c, s));
            }
        }
        c.close();

        ASSERT_EQ(steps.size(), run.steps.size());
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].label, run.steps[i].label);
            EXPECT_EQ(steps[i].ran, run.steps[i].ran) << steps[i].label.toStdString();
            EXPECT_EQ(steps[i].ok, run.steps[i].ok) << steps[i].label.toStdString() << ": "
                                                    << run.steps[i].error.toStdString();
        }
        EXPECT_EQ(snapshot(alone), snapshot(batched));
    }
}

void makeOldDatabaseAt(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    Connection::create(path, kLogin.user, kLogin.password);
    Connection c;
    c.open(path, kLogin.user, kLogin.password);
    makeOldDatabase(c, false);
    c.close();
}

TEST(UpgradeRun, AnUnopenableDatabaseIsSkippedAndTheOthersUpgraded)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir d(tmp.path());
    const QString a = d.filePath(QStringLiteral("a/DB_NOBELSA2012.FDB"));
    const QString b = d.filePath(QStringLiteral("b/DB_NOBELSA2012.FDB"));
    makeOldDatabaseAt(a);
    makeOldDatabaseAt(b);
    const QString junk = d.filePath(QStringLiteral("broken/DB_NOBELSA2012.FDB"));
    d.mkpath(QStringLiteral("broken"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    const QStringList entries = {a, junk, d.filePath(QStringLiteral("missing/DB_NOBELSA2012.FDB")), b};
    QList<int> opened;
    QList<int> progress;
    const auto results = upgradeDatabases(entries, kLogin, [&](int g) { progress << g; },
                                          [&](int i) { opened << i; });
    ASSERT_EQ(4u, results.size());
    EXPECT_TRUE(results[0].opened) << results[0].error.toStdString();
    EXPECT_FALSE(results[1].opened);
    EXPECT_FALSE(results[1].error.isEmpty());
    EXPECT_TRUE(results[1].failed());
    EXPECT_NE(-1, failureReport(results[1], QStringLiteral("本社")).indexOf(QStringLiteral("データ「本社」")));
    EXPECT_FALSE(results[2].opened);
    EXPECT_TRUE(results[2].noFile);
    EXPECT_FALSE(results[2].failed());  // no working file yet: nothing to upgrade
    EXPECT_FALSE(results[0].failed());
    EXPECT_TRUE(results[3].opened) << results[3].error.toStdString();
    EXPECT_EQ(b.toStdString(), results[3].database.toStdString());
    EXPECT_EQ((QList<int>{0, 3}), opened);
    ASSERT_EQ(2 * kGroupCount, progress.size());
    EXPECT_EQ(kGroupCount, progress.back());
    for (const QString& path : {a, b}) {
        Connection c;
        c.open(path, kLogin.user, kLogin.password);
        EXPECT_TRUE(c.columnNames(QStringLiteral("M_JIGYOSYA")).contains(QStringLiteral("TIIKI_KUBUN_WARIAI_5")));
        c.close();
    }
}

// The program itself: finds the databases below Data and in nobelsa.ini (absolute entries and
// entries relative to the program folder), skips a broken one, upgrades the others and ends by
// itself with exit code 0.
TEST(UpgradeProgram, RunsOverDataAndIniAndAlwaysEnds)
{
    const QString exe = QString::fromUtf8(NB_TEST_TESSAROLL);
    if (exe.isEmpty() || !QFileInfo::exists(exe))
        GTEST_SKIP() << "Tessaroll not built";
    QTemporaryDir prog;
    ASSERT_TRUE(prog.isValid());
    const QDir d(prog.path());
    ASSERT_TRUE(QFile::copy(exe, d.filePath(QStringLiteral("Tessaroll"))));
    QFile::setPermissions(d.filePath(QStringLiteral("Tessaroll")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString found = d.filePath(QStringLiteral("Data/office1/DB_NOBELSA2012.FDB"));
    const QString viaIni = d.filePath(QStringLiteral("elsewhere/office3/DB_NOBELSA2012.FDB"));
    // A relative entry outside "Data", written as the main program's own entries are.
    const QString viaRelative = d.filePath(QStringLiteral("Offices/office4/DB_NOBELSA2012.FDB"));
    makeOldDatabaseAt(found);
    makeOldDatabaseAt(viaIni);
    makeOldDatabaseAt(viaRelative);
    QDir().mkpath(d.filePath(QStringLiteral("Data/office2")));
    {
        QFile f(d.filePath(QStringLiteral("Data/office2/DB_NOBELSA2012.FDB")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\0'));
        QFile ini(d.filePath(QStringLiteral("nobelsa.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Database]\r\nName0=office3\r\nDatabaseName0=" + QFile::encodeName(d.filePath(QStringLiteral("elsewhere/office3/Main.FDB")))
                  + "\r\nDatabaseName1=\r\nDatabaseName2=Offices\\office4\\DB_NOBELSA2012.FDB\r\n");
    }

    const auto run = [&](QByteArray* out) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NOBELSA_UPGRADER_REPORT_MS"), QStringLiteral("0"));
        p.setProcessEnvironment(env);
        p.setProgram(d.filePath(QStringLiteral("Tessaroll")));
        p.start();
        EXPECT_TRUE(p.waitForStarted(10000));
        EXPECT_TRUE(p.waitForFinished(180000)) << "the upgrader did not end";
        EXPECT_EQ(QProcess::NormalExit, p.exitStatus());
        if (out)
            *out = p.readAllStandardOutput();
        return p.exitCode();
    };
    // The broken file is named, with the reason, and the run ends with a non-zero code.
    QByteArray report;
    EXPECT_EQ(1, run(&report));
    EXPECT_TRUE(QString::fromUtf8(report).contains(d.filePath(QStringLiteral("Data/office2/DB_NOBELSA2012.FDB"))))
        << report.toStdString();
    ASSERT_TRUE(QFile::remove(d.filePath(QStringLiteral("Data/office2/DB_NOBELSA2012.FDB"))));
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_EQ(0, run(&report)) << report.toStdString();
    for (const QString& path : {found, viaIni, viaRelative}) {
        Connection c;
        c.open(path, kLogin.user, kLogin.password);
        EXPECT_TRUE(c.columnNames(QStringLiteral("M_KYOTAKU_SERVICE_CODE")).contains(QStringLiteral("CHAR_SERVICE_CODE")))
            << path.toStdString();
        EXPECT_TRUE(c.tableNames().contains(QStringLiteral("R_CAREER_PATH"))) << path.toStdString();
        c.close();
    }

    // Nothing to do at all: no Data folder, no ini. It still ends.
    QTemporaryDir bare;
    ASSERT_TRUE(QFile::copy(exe, QDir(bare.path()).filePath(QStringLiteral("Tessaroll"))));
    QFile::setPermissions(QDir(bare.path()).filePath(QStringLiteral("Tessaroll")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess p;
    p.start(QDir(bare.path()).filePath(QStringLiteral("Tessaroll")), {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(0, p.exitCode());
}

} // namespace

// The run ends by recomputing the index statistics of the tables that grow: lines written
// after the first run leave the seed's statistics (those of empty tables) in place until the
// next run, which brings them to the rows' own selectivity.
TEST(UpgradeSeed, TheRunBringsTheIndexStatisticsOfTheGrowingTablesUpToDate)
{
    if (seedPath().isEmpty())
        GTEST_SKIP() << "no seed database built";
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString db = QDir(tmp.path()).filePath(kDatabaseFileName);
    ASSERT_TRUE(copySeed(db));
    ASSERT_FALSE(upgradeDatabase(db, kLogin).failed());

    auto statistics = [&](const char* index) {
        Connection c;
        c.open(db, kLogin.user, kLogin.password);
        const double v = scalar(c, QStringLiteral("SELECT RDB$STATISTICS FROM RDB$INDICES WHERE RDB$INDEX_NAME = '%1'")
                                       .arg(QLatin1String(index)))
                             .toDouble();
        c.close();
        return v;
    };
    {
        Connection c;
        c.open(db, kLogin.user, kLogin.password);
        // Ten recipients with four lines each on four days; ten month totals.
        for (int i = 0; i < 40; ++i)
            c.executeImmediate(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, RIYOUSYA_ID, "
                                              "SERVICE_DATE) VALUES (%1, 1, %2, %3)")
                                   .arg(i + 1)
                                   .arg(i % 10 + 1)
                                   .arg(20230501 + i / 10));
        for (int r = 1; r <= 10; ++r)
            c.executeImmediate(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, RIYOUSYA_ID, "
                                              "SERVICE_YMONTH) VALUES (%1, 1, %1, 202305)")
                                   .arg(r));
        c.defaultTransaction().commit();
        c.close();
    }
    EXPECT_EQ(statistics("R_SERVICE_MEISAI_IDX1"), 0.0);

    ASSERT_FALSE(upgradeDatabase(db, kLogin).failed());
    // Selectivity is 1 / distinct keys: 40 (recipient, date) pairs, 4 dates, 10 recipients.
    EXPECT_NEAR(statistics("R_SERVICE_MEISAI_IDX1"), 1.0 / 40, 1e-6);
    EXPECT_NEAR(statistics("R_SERVICE_MEISAI_IDX3"), 1.0 / 4, 1e-6);
    EXPECT_NEAR(statistics("R_SERVICE_TOTAL_IDX1"), 1.0 / 10, 1e-6);
}

// Through a server, while another PC is connected: a database whose schema is behind is left
// as it is (the report says how many connections), one that is up to date is run as usual.
TEST(UpgradeServer, AnotherPcKeepsTheSchemaUnchangedUntilItIsUpToDate)
{
    QString why;
    if (seedPath().isEmpty() || !nb::test::FirebirdServer::available(&why))
        GTEST_SKIP() << "no seed database or no server: " << why.toStdString();
    nb::test::FirebirdServer server;
    ASSERT_TRUE(server.start(&why)) << why.toStdString();
    const QString file = QDir(server.dir()).filePath(kDatabaseFileName);
    ASSERT_TRUE(copySeed(file));
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
    const QString db = server.remote(file);
    const QStringList before = snapshot(db);

    {
        Connection otherPc;
        otherPc.open(db, kLogin.user, kLogin.password);
        const DatabaseResult busy = upgradeDatabase(db, kLogin);
        EXPECT_TRUE(busy.opened) << busy.error.toStdString();
        EXPECT_TRUE(busy.busy);
        EXPECT_TRUE(busy.failed());
        EXPECT_EQ(1, busy.otherConnections);
        EXPECT_TRUE(busy.steps.empty());
        EXPECT_EQ(QStringLiteral("データ「本社」（%1）は、他のパソコンなどから 1 件の接続があるため、更新できませんでした。"
                                 "ほかのパソコンでこのシステムを終了してから、もう一度ログインしてください。")
                      .arg(db),
                  failureReport(busy, QStringLiteral("本社")));
        EXPECT_EQ(before, snapshot(db)) << "the schema was changed under another PC";
    }

    const DatabaseResult alone = upgradeDatabase(db, kLogin);
    EXPECT_FALSE(alone.failed()) << failureReport(alone, {}).toStdString();
    EXPECT_FALSE(alone.busy);
    EXPECT_NE(before, snapshot(db));

    // Up to date: another PC's connection is no reason to stop.
    Connection otherPc;
    otherPc.open(db, kLogin.user, kLogin.password);
    const DatabaseResult again = upgradeDatabase(db, kLogin);
    EXPECT_FALSE(again.busy);
    EXPECT_FALSE(again.failed()) << failureReport(again, {}).toStdString();
    EXPECT_EQ(1, again.otherConnections);
}

// An attachment that leaves a moment after the run began (a PC that a restore's guard sends
// away) does not keep a schema that is behind from its upgrade.
TEST(UpgradeServer, AnAttachmentThatLeavesAtOnceDoesNotStopTheUpgrade)
{
    QString why;
    if (seedPath().isEmpty() || !nb::test::FirebirdServer::available(&why))
        GTEST_SKIP() << "no seed database or no server: " << why.toStdString();
    nb::test::FirebirdServer server;
    ASSERT_TRUE(server.start(&why)) << why.toStdString();
    const QString file = QDir(server.dir()).filePath(kDatabaseFileName);
    ASSERT_TRUE(copySeed(file));
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
    const QString db = server.remote(file);
    const QStringList before = snapshot(db);

    std::atomic<bool> attached{false};
    std::thread passing([&] {
        Connection c;
        c.open(db, kLogin.user, kLogin.password);
        attached = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        c.close();
    });
    while (!attached)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const DatabaseResult r = upgradeDatabase(db, kLogin);
    passing.join();
    EXPECT_FALSE(r.busy);
    EXPECT_FALSE(r.failed()) << failureReport(r, {}).toStdString();
    EXPECT_TRUE(before != snapshot(db)) << "the schema was left as it was";
}

namespace {

// A seed copy on a fresh loopback server that every user of the machine may write (the server
// runs as this user, but the file is made by the test).
QString seedOnServer(nb::test::FirebirdServer& server)
{
    const QString file = QDir(server.dir()).filePath(kDatabaseFileName);
    if (!copySeed(file))
        return {};
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                    | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther);
    return server.remote(file);
}

bool hasLatinLetters(const QString& text)
{
    for (const QChar c : text)
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            return true;
    return false;
}

} // namespace

// A server lost while the run changes the database: the run is a failed one wherever the loss
// met it (right after the attach, or between two groups with the later steps run on the
// restarted server), and the report says so with the program's server sentence, the engine's
// English kept out of it.
TEST(UpgradeServer, AServerLostDuringTheRunIsAFailedRunToldInTheClerksWords)
{
    QString why;
    if (seedPath().isEmpty() || !nb::test::FirebirdServer::available(&why))
        GTEST_SKIP() << "no seed database or no server: " << why.toStdString();
    struct Case {
        const char* name;
        bool atTheAttach;  // restarted in opened(), else after the first group
    };
    for (const Case& k : {Case{"right after the attach", true}, Case{"after the first group", false}}) {
        SCOPED_TRACE(k.name);
        nb::test::FirebirdServer server;
        ASSERT_TRUE(server.start(&why)) << why.toStdString();
        const QString db = seedOnServer(server);
        ASSERT_FALSE(db.isEmpty());
        bool restarted = false;
        const auto restart = [&] {
            if (restarted)
                return;
            restarted = true;
            QString e;
            ASSERT_TRUE(server.restart(&e)) << e.toStdString();
        };
        const DatabaseResult r = upgradeDatabase(
            db, kLogin, [&](int) { if (!k.atTheAttach) restart(); }, [&] { if (k.atTheAttach) restart(); });
        ASSERT_TRUE(restarted);
        EXPECT_TRUE(r.failed()) << "a run the lost server cut short counted as done";
        EXPECT_EQ(QStringLiteral("データ「本社」（%1）の更新が完了していません。").arg(db) + nb::db::ServerAwayText(),
                  failureReport(r, QStringLiteral("本社")));
        Connection c;
        c.open(db, kLogin.user, kLogin.password);
        EXPECT_FALSE(schemaUpToDate(c)) << "the restart left nothing undone: no failed run to report";
    }
}

// The report of a run that failed for another reason: the first failed step and the next
// login, or the Japanese reason a database could not be opened for, its detail on standard
// error only.
TEST(UpgradeReport, NamesTheFirstFailedStepOrTheReasonWithoutTheEnginesText)
{
    DatabaseResult steps;
    steps.database = QStringLiteral("/data/DB_NOBELSA2012.FDB");
    steps.opened = true;
    for (const char* label : {"3", "13", "14"}) {
        StepResult st;
        st.label = QString::fromLatin1(label);
        st.ran = true;
        st.missing = true;
        st.error = QStringLiteral("Table R_SERVICE_GAI_MEISAI does not exist");
        steps.steps.push_back(st);
    }
    DatabaseResult closed;
    closed.database = steps.database;
    closed.error = QStringLiteral("データベースファイルを他のプログラムが使用しています。\n（詳細: lock time-out on wait transaction）");
    const struct {
        const DatabaseResult& result;
        QString expected;
    } cases[] = {
        {steps, QStringLiteral("データ「本社」（/data/DB_NOBELSA2012.FDB）の更新が完了していません（変更 3 を反映できませんでした）。"
                               "次回のログイン時に、もう一度更新します。")},
        {closed, QStringLiteral("データ「本社」（/data/DB_NOBELSA2012.FDB）を開けないため、更新できませんでした。"
                                "データベースファイルを他のプログラムが使用しています。")},
    };
    for (const auto& k : cases) {
        const QString line = failureReport(k.result, QStringLiteral("本社"));
        EXPECT_EQ(k.expected, line);
        EXPECT_FALSE(hasLatinLetters(line.mid(line.indexOf(QStringLiteral("）")) + 1))) << line.toStdString();
    }
}
