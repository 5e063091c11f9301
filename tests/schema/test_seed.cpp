// The shipped seed database: its tables and columns, its keys filled by the database, the
// DIV function of the record queries, the rows of the read-only code tables, and the
// tool's refusal to leave a half-built seed behind.

#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QStringConverter>
#include <QTemporaryDir>

#include <optional>

using nb::db::Connection;
using nb::db::DbError;
using nb::db::Query;

namespace {

// One private engine lock folder for this test process, set before the first client call.
void usePrivateLockFolder()
{
    static QTemporaryDir lockDir;
    static const bool set = [] {
        return qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir.path()));
    }();
    (void)set;
}

QString readUtf8(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    auto dec = QStringDecoder(QStringDecoder::Utf8);
    return dec(f.readAll());
}

// Non-comment, non-empty lines of a TSV file, split at TABs.
QList<QStringList> tsvRows(const QString& path)
{
    QList<QStringList> rows;
    for (QString line : readUtf8(path).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        rows << line.split(u'\t');
    }
    return rows;
}

// A private copy of the seed, opened.
class SchemaSeed : public ::testing::Test {
protected:
    void SetUp() override
    {
        usePrivateLockFolder();
        ASSERT_TRUE(tmp_.isValid());
        path_ = tmp_.filePath(QStringLiteral("DB_NOBELSA2012.FDB"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(NB_SEED_DB_PATH), path_))
            << "seed missing: " << NB_SEED_DB_PATH;
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
        conn_.open(path_, QStringLiteral("SYSDBA"), QStringLiteral("plumtower"));
    }
    void TearDown() override
    {
        if (conn_.isOpen())
            conn_.close();
    }

    // TABLE.COLUMN -> declared type as the expected list writes it.
    QMap<QString, QString> seedColumns()
    {
        Query q(conn_);
        q.setSql(QStringLiteral(
            "SELECT CAST(TRIM(RF.RDB$RELATION_NAME) AS VARCHAR(63)) AS TNAME, "
            "CAST(TRIM(RF.RDB$FIELD_NAME) AS VARCHAR(63)) AS CNAME, "
            "F.RDB$FIELD_TYPE AS FTYPE, F.RDB$CHARACTER_LENGTH AS CLEN "
            "FROM RDB$RELATION_FIELDS RF "
            "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
            "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL"));
        q.open();
        QMap<QString, QString> cols;
        while (!q.eof()) {
            const QString t = q.fieldByName(QStringLiteral("TNAME")).asString().trimmed();
            const QString c = q.fieldByName(QStringLiteral("CNAME")).asString().trimmed();
            const int type = q.fieldByName(QStringLiteral("FTYPE")).asInteger();
            const int len = q.fieldByName(QStringLiteral("CLEN")).asInteger();
            QString name;
            switch (type) {
            case 7: name = QStringLiteral("SMALLINT"); break;
            case 8: name = QStringLiteral("INTEGER"); break;
            case 10: name = QStringLiteral("FLOAT"); break;
            case 27: name = QStringLiteral("DOUBLEPRECISION"); break;
            case 37: name = QStringLiteral("VARCHAR(%1)").arg(len); break;
            case 14: name = QStringLiteral("CHAR(%1)").arg(len); break;
            default: name = QStringLiteral("type %1").arg(type); break;
            }
            cols.insert(t + u'.' + c, name);
            q.next();
        }
        return cols;
    }

    std::optional<qint64> scalar(const QString& sql)
    {
        Query q(conn_);
        q.setSql(sql);
        q.open();
        if (q.eof() || q.field(0).isNull())
            return std::nullopt;
        return q.field(0).asInt64();
    }

    QTemporaryDir tmp_;
    QString path_;
    Connection conn_;
};

// The seed holds exactly the base columns of the expected list, with their types, and
// nothing that the upgrader adds (its step would fail on the seed).
TEST_F(SchemaSeed, HoldsExactlyTheBaseColumns)
{
    const auto expected = tsvRows(QStringLiteral(NB_EXPECTED_COLUMNS));
    ASSERT_GT(expected.size(), 100);
    const QMap<QString, QString> seed = seedColumns();

    QStringList problems;
    QSet<QString> baseKeys;
    QSet<QString> upgradeTables;
    QSet<QString> baseTables;
    for (const QStringList& r : expected) {
        ASSERT_EQ(r.size(), 4) << r.join(u'|').toStdString();
        const QString key = r[0] + u'.' + r[1];
        if (r[3] == QStringLiteral("base")) {
            baseKeys << key;
            baseTables << r[0];
            if (!seed.contains(key))
                problems << QStringLiteral("missing %1").arg(key);
            else if (seed.value(key) != r[2])
                problems << QStringLiteral("%1 is %2, expected %3").arg(key, seed.value(key), r[2]);
        } else {
            EXPECT_TRUE(r[3].startsWith(QStringLiteral("upgrade "))) << r[3].toStdString();
            upgradeTables << r[0];
            if (seed.contains(key))
                problems << QStringLiteral("%1 is added by the upgrader but already in the seed").arg(key);
        }
    }
    for (auto it = seed.cbegin(); it != seed.cend(); ++it)
        if (!baseKeys.contains(it.key()))
            problems << QStringLiteral("%1 is in the seed but not in the expected list").arg(it.key());
    // A table the upgrader creates must be absent as a whole, or its create step fails.
    for (const QString& t : upgradeTables - baseTables)
        for (auto it = seed.cbegin(); it != seed.cend(); ++it)
            if (it.key().startsWith(t + u'.')) {
                problems << QStringLiteral("table %1 is created by the upgrader but in the seed").arg(t);
                break;
            }
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

// The database the program ships: SQL dialect 1, default character set SJIS_0208, owned by
// SYSDBA (the connection settings of every program of the system rely on these).
TEST_F(SchemaSeed, IsDialect1Sjis0208OwnedBySysdba)
{
    EXPECT_EQ(scalar(QStringLiteral("SELECT MON$SQL_DIALECT FROM MON$DATABASE")), 1);
    Query q(conn_);
    q.setSql(QStringLiteral("SELECT CAST(TRIM(RDB$CHARACTER_SET_NAME) AS VARCHAR(63)) FROM RDB$DATABASE"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("SJIS_0208"));
    q.close();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                    "AND RDB$OWNER_NAME <> 'SYSDBA'")),
              0);
}

// Generators, triggers, indices and constraints that the upgrader's steps create must not be
// in the seed (the step would fail and leave the rest of its group undone); those the seed
// itself provides must be.
TEST_F(SchemaSeed, HoldsItsOwnObjectsAndNoneOfTheUpgraders)
{
    struct Case {
        const char* sql;  // counts objects named :N
        const char* name;
        bool present;
    };
    const char* gen = "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = :N";
    const char* trg = "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = :N";
    const char* idx = "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = :N";
    const char* con = "SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = :N";
    const char* fun = "SELECT COUNT(*) FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = :N";
    const Case cases[] = {
        {gen, "GEN_R_SERVICE_TOTAL_ID", true},
        {gen, "GEN_M_KYOTAKU_SERVICE_CODE_ID", true},
        {gen, "GEN_M_SERVICE_GAI_ID", true},
        {trg, "R_SERVICE_TOTAL_BI", true},
        {trg, "M_KYOTAKU_SERVICE_CODE_BI", true},
        {fun, "DIV", true},
        {con, "UQ_R_SERVICE_OVER_MONTH", true},
        {con, "UQ_R_JOUGEN_KANRI_MONTH", false},
        {gen, "GEN_R_SERVICE_GAI_MEISAI_ID", false},
        {gen, "GEN_R_HELPER_JISSEKI_ID", false},
        {trg, "R_SERVICE_GAI_MEISAI_BI", false},
        {trg, "M_SERVICE_GAI_BI", false},
        {trg, "R_HELPER_JISSEKI_BI0", false},
        {idx, "R_HELPER_JISSEKI_IDX1", false},
        {idx, "R_HELPER_SALARY_IDX1", false},
        {idx, "R_HELPER_SALARY_IDX2", false},
        {idx, "T_SIKYU_MEISAI_IDX1", false},
        {idx, "P_TINGIN_IDX1", false},
        {idx, "R_JOUGEN_KANRI_IDX1", false},
        {idx, "R_JOUGEN_KANRI_MEISAI_IDX1", false},
        {idx, "R_SERVICE_GAI_MEISAI_IDX1", false},
        {idx, "R_SERVICE_GAI_MEISAI_IDX2", false},
        {con, "PK_R_SERVICE_GAI_MEISAI", false},
        {con, "PK_M_SERVICE_GAI", false},
        {con, "PK_P_RIYOUSYA", false},
        {con, "PK_R_HELPER_JISSEKI", false},
        {con, "PK_P_HELPER_FOOTER", false},
        {con, "PK_M_HELPER_START_DATE", false},
        {con, "R_CAREER_PATH_KEY", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Query q(conn_);
        q.setSql(QString::fromLatin1(c.sql));
        q.paramByName(QStringLiteral("N")).setString(QString::fromLatin1(c.name));
        q.open();
        EXPECT_EQ(q.field(0).asInteger(), c.present ? 1 : 0);
    }
}

// The keys the program leaves empty are filled from generators; given keys stay.
TEST_F(SchemaSeed, TriggersFillEmptyKeys)
{
    struct Case {
        const char* table;
        const char* key;
        const char* otherColumn;
    };
    const Case cases[] = {
        {"R_SERVICE_TOTAL", "R_SERVICE_TOTAL_ID", "RIYOUSYA_ID"},
        {"M_KYOTAKU_SERVICE_CODE", "SERVICE_ID", "SERVICE_CODE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        const QString key = QString::fromLatin1(c.key);
        const QString other = QString::fromLatin1(c.otherColumn);
        Query ins(conn_);
        ins.setSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (:V)").arg(table, other));
        for (int v : {11, 12}) {
            ins.paramByName(QStringLiteral("V")).setInteger(v);
            ins.execute();
        }
        Query given(conn_);
        given.setSql(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (:K, 13)").arg(table, key, other));
        given.paramByName(QStringLiteral("K")).setInteger(1000);
        given.execute();

        Query q(conn_);
        q.setSql(QStringLiteral("SELECT %1 AS K FROM %2 ORDER BY %3").arg(key, table, other));
        q.open();
        QList<int> keys;
        while (!q.eof()) {
            keys << q.fieldByName(QStringLiteral("K")).asInteger();
            q.next();
        }
        ASSERT_EQ(keys.size(), 3);
        EXPECT_GT(keys[0], 0);
        EXPECT_GT(keys[1], keys[0]);
        EXPECT_EQ(keys[2], 1000);
        conn_.defaultTransaction().rollback();
    }
}

// The upgrader creates M_SERVICE_GAI with a trigger on GEN_M_SERVICE_GAI_ID but not the
// generator itself: the seed must hold it, or the trigger step fails.
TEST_F(SchemaSeed, ServiceGaiTriggerCanBeCreated)
{
    conn_.executeImmediate(QStringLiteral(
        "CREATE TABLE M_SERVICE_GAI (SERVICE_GAI_ID INTEGER NOT NULL, "
        "SERVICE_GAI_NAME VARCHAR(100), TANI VARCHAR(10), TANKA INTEGER)"));
    conn_.defaultTransaction().commit();
    conn_.executeImmediate(QStringLiteral(
        "CREATE TRIGGER M_SERVICE_GAI_BI FOR M_SERVICE_GAI ACTIVE BEFORE INSERT POSITION 0 AS "
        "BEGIN IF (NEW.SERVICE_GAI_ID IS NULL) THEN "
        "NEW.SERVICE_GAI_ID = GEN_ID(GEN_M_SERVICE_GAI_ID, 1); END"));
    conn_.defaultTransaction().commit();
    Query ins(conn_);
    ins.setSql(QStringLiteral("INSERT INTO M_SERVICE_GAI (TANKA) VALUES (:T)"));
    ins.paramByName(QStringLiteral("T")).setInteger(500);
    ins.execute();
    EXPECT_EQ(scalar(QStringLiteral("SELECT SERVICE_GAI_ID FROM M_SERVICE_GAI")), 1);
}

// The upgrader's first steps give the child's reading and name the type of the domain
// RDB$363: in the seed that is the child reading's own domain, and the name has the same
// type, so the steps change nothing and no other column's domain can be taken by mistake.
TEST_F(SchemaSeed, ChildNameColumnsCarryDomainRdb363)
{
    Query q(conn_);
    q.setSql(QStringLiteral(
        "SELECT CAST(TRIM(RF.RDB$FIELD_NAME) AS VARCHAR(63)) AS CNAME, "
        "CAST(TRIM(RF.RDB$FIELD_SOURCE) AS VARCHAR(63)) AS SRC, "
        "F.RDB$FIELD_TYPE AS FTYPE, F.RDB$CHARACTER_LENGTH AS CLEN, F.RDB$CHARACTER_SET_ID AS CSID "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE RF.RDB$RELATION_NAME = 'M_RIYOUSYA' AND RF.RDB$FIELD_NAME IN ('JIDOU_KANA', 'JIDOU_NAME') "
        "ORDER BY 1"));
    q.open();
    struct Col {
        QString name, source;
        int type, length, charset;
    };
    QList<Col> cols;
    for (; !q.eof(); q.next())
        cols << Col{q.field(0).asString(), q.field(1).asString(), q.field(2).asInteger(),
                    q.field(3).asInteger(), q.field(4).asInteger()};
    ASSERT_EQ(cols.size(), 2);
    EXPECT_EQ(cols[0].name, QStringLiteral("JIDOU_KANA"));
    EXPECT_EQ(cols[0].source, QStringLiteral("RDB$363"));
    EXPECT_EQ(cols[0].type, 37);
    EXPECT_GE(cols[0].length, 40);
    EXPECT_EQ(cols[1].type, cols[0].type);
    EXPECT_EQ(cols[1].length, cols[0].length);
    EXPECT_EQ(cols[1].charset, cols[0].charset);
    // No scratch object of the build is left behind.
    EXPECT_EQ(scalar(QStringLiteral(
                  "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME STARTING WITH 'SEED_'")),
              0);
}

// DIV is integer division truncating towards zero, as the queries that call it expect; NULL in, NULL out.
TEST_F(SchemaSeed, DivIsTruncatingIntegerDivision)
{
    struct Case {
        std::optional<int> a, b;
        std::optional<qint64> q;
    };
    const Case cases[] = {
        {7, 2, 3},          {-7, 2, -3},       {7, -2, -3},
        {-7, -2, 3},        {6, 3, 2},         {0, 5, 0},
        {20240415, 100, 202404}, {116010, 10000, 11},
        {2147483647, 1, 2147483647}, {std::nullopt, 100, std::nullopt},
        {20240415, std::nullopt, std::nullopt},
    };
    Query q(conn_);
    q.setSql(QStringLiteral("SELECT DIV(:A, :B) AS Q FROM RDB$DATABASE"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.a ? *c.a : -999) << " / " << (c.b ? *c.b : -999));
        c.a ? q.paramByName(QStringLiteral("A")).setInteger(*c.a) : q.paramByName(QStringLiteral("A")).setNull();
        c.b ? q.paramByName(QStringLiteral("B")).setInteger(*c.b) : q.paramByName(QStringLiteral("B")).setNull();
        q.open();
        ASSERT_FALSE(q.eof());
        const auto& f = q.fieldByName(QStringLiteral("Q"));
        if (c.q) {
            ASSERT_FALSE(f.isNull());
            EXPECT_EQ(f.asInt64(), *c.q);
            // The result is a whole number, not a double that merely prints like one.
            EXPECT_NE(f.value().typeId(), QMetaType::Double);
        } else {
            EXPECT_TRUE(f.isNull());
        }
        q.close();
    }
    // Division by zero is an error, never a made-up quotient.
    q.paramByName(QStringLiteral("A")).setInteger(1);
    q.paramByName(QStringLiteral("B")).setInteger(0);
    EXPECT_THROW(q.open(), DbError);
}

// Every row file is in the seed row for row, Japanese text intact; and the contract forms'
// reliance on the reasons 1 and 3 starting and 2 and 4 ending a contract holds.
TEST_F(SchemaSeed, CodeTablesHoldTheirRows)
{
    const QDir dataDir(QStringLiteral(NB_SEED_DATA_DIR));
    const QStringList files = dataDir.entryList({QStringLiteral("*.tsv")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        const QString table = QFileInfo(file).completeBaseName();
        SCOPED_TRACE(table.toStdString());
        const auto rows = tsvRows(dataDir.filePath(file));
        ASSERT_GE(rows.size(), 2);
        const QStringList cols = rows[0];
        Query q(conn_);
        q.setSql(QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(cols.join(QStringLiteral(", ")), table));
        q.open();
        int n = 1;
        for (; !q.eof(); q.next(), ++n) {
            ASSERT_LT(n, rows.size()) << "more rows in the seed than in " << file.toStdString();
            for (int i = 0; i < cols.size(); ++i)
                EXPECT_EQ(q.field(i).asString().trimmed(), rows[n][i])
                    << cols[i].toStdString() << " of row " << n;
        }
        EXPECT_EQ(n, rows.size()) << "fewer rows in the seed than in " << file.toStdString();
    }

    Query r(conn_);
    r.setSql(QStringLiteral("SELECT KEIYAKU_RIYUU_ID, KEIYAKU_RIYUU_TYPE FROM M_KEIYAKU_RIYUU"));
    r.open();
    QMap<int, int> typeOf;
    for (; !r.eof(); r.next())
        typeOf[r.field(0).asInteger()] = r.field(1).asInteger();
    EXPECT_EQ(typeOf, (QMap<int, int>{{1, 1}, {2, 2}, {3, 3}, {4, 4}}));
}

// The seed carries no office, recipient, visit or service-code rows: the login imports the
// service codes, and the upgrader's NOT NULL column on M_KYOTAKU_SERVICE_CODE can only be
// added to an empty table.
TEST_F(SchemaSeed, WorkingTablesAreEmpty)
{
    const QStringList codeTables = [] {
        QStringList t;
        for (const QString& f : QDir(QStringLiteral(NB_SEED_DATA_DIR)).entryList({QStringLiteral("*.tsv")}))
            t << QFileInfo(f).completeBaseName();
        return t;
    }();
    for (const QString& table : conn_.tableNames()) {
        if (codeTables.contains(table))
            continue;
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 0);
    }
    for (const char* gen : {"GEN_R_SERVICE_TOTAL_ID", "GEN_M_KYOTAKU_SERVICE_CODE_ID", "GEN_M_SERVICE_GAI_ID"})
        EXPECT_EQ(scalar(QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(QLatin1String(gen))), 0) << gen;
}

// A failing build leaves neither a half seed nor its work file, and an older seed untouched;
// its message names the file at fault.
TEST(SchemaSeedTool, FailureLeavesNoHalfSeed)
{
    struct Case {
        const char* name;
        const char* file;  // relative to the case folder
        const char* text;
    };
    const Case cases[] = {
        {"bad statement", "sql/020_bad.sql", "CREATE TABLE T_BAD (A NOSUCHTYPE);\n"},
        {"Japanese in a script", "sql/020_bad.sql", "INSERT INTO T_OK (A, B) VALUES (1, '\xe5\x90\x8d');\n"},
        {"unterminated statement", "sql/020_bad.sql", "CREATE TABLE T_BAD (A INTEGER)\n"},
        {"unknown column", "data/T_OK.tsv", "A\tNOPE\n1\tx\n"},
        {"text in an integer column", "data/T_OK.tsv", "A\tB\none\tx\n"},
        {"missing cell", "data/T_OK.tsv", "A\tB\n1\n"},
        {"unknown table", "data/T_NONE.tsv", "A\n1\n"},
        {"text too long", "data/T_OK.tsv", "A\tB\n1\t\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\xe5\x90\x8d\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QDir dir(tmp.path());
        dir.mkpath(QStringLiteral("sql"));
        dir.mkpath(QStringLiteral("data"));
        auto write = [&](const QString& name, const QByteArray& text) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        write(QStringLiteral("sql/010_ok.sql"), "CREATE TABLE T_OK (A INTEGER, B VARCHAR(3));\n");
        write(QString::fromLatin1(c.file), QByteArray(c.text));
        const QString out = dir.filePath(QStringLiteral("SEED.FDB"));
        write(QStringLiteral("SEED.FDB"), "older seed");

        QProcess p;
        p.start(QStringLiteral(NB_MAKE_SEED_TOOL),
                {QStringLiteral("--out"), out, QStringLiteral("--sql"), dir.filePath(QStringLiteral("sql")),
                 QStringLiteral("--data"), dir.filePath(QStringLiteral("data")), QStringLiteral("--lock"),
                 dir.filePath(QStringLiteral("lock"))});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(p.exitCode(), 0);
        const QByteArray err = p.readAllStandardError();
        EXPECT_TRUE(err.contains(QFileInfo(QString::fromLatin1(c.file)).fileName().toLatin1())) << err.constData();
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("older seed"));
        EXPECT_FALSE(QFile::exists(out + QStringLiteral(".building")));
    }
}

} // namespace
