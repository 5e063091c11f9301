#include "upgrader/DBChangeRun.h"

#include "platform/db/Database.h"
#include "platform/db/EngineMessages.h"
#include "platform/db/Planning.h"
#include "platform/win/FileOps.h"
#include "upgrader/FindFile.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QHash>
#include <QSet>
#include <QThread>

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace nb::upgrader {

using nb::db::Connection;
using nb::db::DbError;
using nb::db::Query;
using nb::db::Transaction;

QStringList collectDatabaseList(const QString& programDir, const IniReader& ini,
                                const std::function<void()>& processMessages)
{
    QStringList list;
    TFindFile finder;
    finder.ClearMasks();
    finder.AddMask(kDatabaseFileName);
    finder.FolderName = QDir(programDir).filePath(QStringLiteral("Data"));
    finder.IsFindSub = true;
    if (processMessages)
        finder.ProcessMessages = processMessages;
    finder.OnFind = [&list](const QString& fileName, const QString& path, const TSearchRec&, bool&) {
        list << path + fileName;
    };
    finder.Execute();
    if (ini) {
        for (int i = 0; i <= 10; ++i) {
            const QString v = ini(QStringLiteral("DatabaseName%1").arg(i));
            if (!v.isEmpty())
                list << databaseForEntry(v, programDir);
        }
    }
    return list;
}

QString databaseForEntry(const QString& entry, const QString& programDir)
{
    return nb::win::DataFolderOf(entry, programDir) + kDatabaseFileName;
}

QStringList DatabaseResult::missingSteps() const
{
    QStringList out;
    for (const StepResult& st : steps)
        if (st.missing)
            out << st.label;
    return out;
}

bool DatabaseResult::failed() const
{
    if (noFile)
        return false;
    return !opened || busy || brokenOff || !missingSteps().isEmpty();
}

QString failureReport(const DatabaseResult& r, const QString& entryName)
{
    if (!r.failed())
        return {};
    const QString who = entryName.isEmpty()
        ? QStringLiteral("データ（%1）").arg(r.database)
        : QStringLiteral("データ「%1」（%2）").arg(entryName, r.database);
    if (!r.opened) {
        // The sentence of the reason; the engine's detail after it goes to standard error.
        QString reason = r.error;
        const int detail = reason.indexOf(QStringLiteral("（詳細: "));
        if (detail >= 0) {
            nb::db::KeepForSupport(reason.mid(detail));
            reason = reason.left(detail).trimmed();
        }
        return QStringLiteral("%1を開けないため、更新できませんでした。%2").arg(who, reason);
    }
    if (r.busy)
        return QStringLiteral("%1は、他のパソコンなどから %2 件の接続があるため、更新できませんでした。"
                              "ほかのパソコンでこのシステムを終了してから、もう一度ログインしてください。")
            .arg(who)
            .arg(r.otherConnections);
    for (const StepResult& st : r.steps)
        if (st.missing && !st.error.isEmpty()) {
            nb::db::KeepForSupport(QStringLiteral("%1: 変更 %2: %3").arg(r.database, st.label, st.error));
            break;
        }
    if (!r.error.isEmpty())
        nb::db::KeepForSupport(QStringLiteral("%1: %2").arg(r.database, r.error));
    if (r.serverLost)
        return QStringLiteral("%1の更新が完了していません。").arg(who) + nb::db::ServerAwayText();
    QString first;
    for (const StepResult& st : r.steps) {
        if (st.missing) {
            first = st.label;
            break;
        }
    }
    const QString what = first.isEmpty() ? QStringLiteral("%1の更新が途中で止まりました。").arg(who)
                                         : QStringLiteral("%1の更新が完了していません（変更 %2 を反映できませんでした）。")
                                               .arg(who, first);
    return what + QStringLiteral("次回のログイン時に、もう一度更新します。");
}

bool DatabaseResult::allCommitted() const
{
    for (const StepResult& s : steps)
        if (s.ran && !s.ok)
            return false;
    return opened;
}

const StepResult* DatabaseResult::step(const QString& label) const
{
    for (const StepResult& s : steps)
        if (s.label == label)
            return &s;
    return nullptr;
}

namespace {

// Whether the failure is a server that could not be reached or did not answer, or a lost
// connection.
bool serverAwayIn(const std::exception& e)
{
    const auto* d = dynamic_cast<const DbError*>(&e);
    return d && (d->serverAway() || d->connectionLost());
}

QString errorText(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const DbError*>(&e))
        return d->message();
    return QString::fromLocal8Bit(e.what());
}

// The column check of the conditional steps: the column counts as present when the system
// tables know it.
bool fieldExists(Connection& conn, Transaction& tr, const QString& table, const QString& column)
{
    Query q(conn, &tr);
    q.setSql(QStringLiteral(
        "SELECT RF.RDB$FIELD_POSITION, F.RDB$FIELD_TYPE, F.RDB$FIELD_LENGTH\n"
        "  FROM RDB$RELATION_FIELDS RF\n"
        "  LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE\n"
        "  WHERE RF.RDB$RELATION_NAME = :TABLE_NAME AND RF.RDB$FIELD_NAME = :FIELD_NAME"));
    q.paramByName(QStringLiteral("TABLE_NAME")).setString(table);
    q.paramByName(QStringLiteral("FIELD_NAME")).setString(column);
    q.open();
    const bool found = !q.eof();
    q.close();
    return found;
}

struct TextType {
    bool found = false;
    int fieldType = 0;   // 14 CHAR, 37 VARCHAR
    int charLength = 0;
    QString charset;
};

// The type of a domain, or of the domain behind a column.
TextType typeOf(Connection& conn, Transaction& tr, const QString& domain, const QString& table = {},
                const QString& column = {})
{
    Query q(conn, &tr);
    const QString select = QStringLiteral(
        "SELECT F.RDB$FIELD_TYPE AS FTYPE, F.RDB$CHARACTER_LENGTH AS CLEN, CS.RDB$CHARACTER_SET_NAME AS CSNAME\n"
        "  FROM RDB$FIELDS F\n"
        "  LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID\n");
    if (table.isEmpty()) {
        q.setSql(select + QStringLiteral("  WHERE F.RDB$FIELD_NAME = :DOMAIN_NAME"));
        q.paramByName(QStringLiteral("DOMAIN_NAME")).setString(domain);
    } else {
        q.setSql(select + QStringLiteral(
                     "  JOIN RDB$RELATION_FIELDS RF ON RF.RDB$FIELD_SOURCE = F.RDB$FIELD_NAME\n"
                     "  WHERE RF.RDB$RELATION_NAME = :TABLE_NAME AND RF.RDB$FIELD_NAME = :FIELD_NAME"));
        q.paramByName(QStringLiteral("TABLE_NAME")).setString(table);
        q.paramByName(QStringLiteral("FIELD_NAME")).setString(column);
    }
    q.open();
    TextType t;
    if (!q.eof()) {
        t.found = true;
        t.fieldType = q.fieldByName(QStringLiteral("FTYPE")).asInteger();
        t.charLength = q.fieldByName(QStringLiteral("CLEN")).asInteger();
        t.charset = q.fieldByName(QStringLiteral("CSNAME")).asString().trimmed();
    }
    q.close();
    return t;
}

// The objects the steps look for, as the system tables list them, read with one statement:
// an idle run looks each step's change up here instead of asking the server once for every
// step and column. Columns, the table itself and its primary key are read for the tables the
// list works on, the types of the domains it names, and the user's own generators, indices
// and triggers (the steps create no system object). Names are kept trimmed, as the single
// look-ups compare them.
struct Catalogue {
    bool loaded = false;
    QSet<QString> columns;      // "TABLE.COLUMN"
    QSet<QString> notNull;      // columns declared NOT NULL
    QSet<QString> described;    // columns with a description
    QHash<QString, TextType> columnTypes;  // "TABLE.COLUMN": the type of its domain
    QHash<QString, TextType> domainTypes;
    QSet<QString> relations, generators, indices, triggers;
    QSet<QString> primaryKeys;  // tables that have a primary key

    static QString key(const QString& table, const QString& column) { return table + QLatin1Char('.') + column; }

    void load(Connection& conn, Transaction& tr, const std::vector<SchemaStep>& list)
    {
        auto statements = std::move(statements_);
        *this = Catalogue();
        statements_ = std::move(statements);
        QSet<QString> tables, domains;
        for (const SchemaStep& s : list) {
            if (!s.table.isEmpty()) tables.insert(s.table);
            for (const QString& c : s.needsColumns) tables.insert(c.section(QLatin1Char('.'), 0, 0));
            if (!s.domain.isEmpty()) domains.insert(s.domain);
        }
        read(conn, tr, QStringList(tables.begin(), tables.end()), QStringList(domains.begin(), domains.end()), true);
        loaded = true;
    }

    // After `s` has run: reads again only what it can have changed, the columns, key and
    // existence of its table and, for a step that makes other objects, the generators,
    // indices and triggers.
    void refresh(Connection& conn, Transaction& tr, const SchemaStep& s)
    {
        const bool objects = s.kind != StepKind::AddColumns && s.kind != StepKind::ColumnDescription &&
                             s.kind != StepKind::TypeSource && s.kind != StepKind::Update;
        if (!s.table.isEmpty()) {
            const QString prefix = s.table + QLatin1Char('.');
            auto dropTable = [&prefix](QSet<QString>& set) {
                for (auto it = set.begin(); it != set.end();)
                    it = it->startsWith(prefix) ? set.erase(it) : std::next(it);
            };
            dropTable(columns);
            dropTable(notNull);
            dropTable(described);
            for (auto it = columnTypes.begin(); it != columnTypes.end();)
                it = it.key().startsWith(prefix) ? columnTypes.erase(it) : std::next(it);
            relations.remove(s.table);
            primaryKeys.remove(s.table);
        }
        if (objects) {
            generators.clear();
            indices.clear();
            triggers.clear();
        }
        read(conn, tr, s.table.isEmpty() ? QStringList() : QStringList{s.table}, {}, objects);
    }

private:
    // The look-ups are prepared once for each transaction and text: a run refreshes after
    // every step it runs, each time with one of a few texts.
    std::map<std::pair<const Transaction*, QString>, std::unique_ptr<Query>> statements_;

    Query& statement(Connection& conn, Transaction& tr, const QString& sql)
    {
        std::unique_ptr<Query>& q = statements_[{&tr, sql}];
        if (!q) {
            q = std::make_unique<Query>(conn, &tr);
            q->setSql(sql);
        }
        return *q;
    }

    // Adds the columns, existence and key of `tableList`, the types of `domainList` and, with
    // `objects`, the user's generators, indices and triggers.
    void read(Connection& conn, Transaction& tr, const QStringList& tableList, const QStringList& domainList,
              bool objects)
    {
        // The names go in as parameters, compared in the system tables' indices.
        auto placeholders = [](const char* prefix, qsizetype n) {
            QStringList p;
            for (qsizetype i = 0; i < n; ++i)
                p << QStringLiteral(":%1%2").arg(QLatin1String(prefix)).arg(i);
            return p.isEmpty() ? QStringLiteral("NULL") : p.join(QStringLiteral(", "));
        };
        const QString inTables = placeholders("T", tableList.size());
        const QString inDomains = placeholders("D", domainList.size());
        QStringList parts;
        if (!tableList.isEmpty())
            parts << QStringLiteral(
                         "SELECT 1, RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, RF.RDB$NULL_FLAG,\n"
                         "       IIF(RF.RDB$DESCRIPTION IS NULL, 0, 1), IIF(F.RDB$FIELD_NAME IS NULL, 0, 1),\n"
                         "       F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH, CS.RDB$CHARACTER_SET_NAME\n"
                         "  FROM RDB$RELATION_FIELDS RF\n"
                         "  LEFT JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE\n"
                         "  LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID\n"
                         "  WHERE RF.RDB$RELATION_NAME IN (%1)\n"
                         "UNION ALL SELECT 2, RDB$RELATION_NAME, RDB$RELATION_NAME, 0, 0, 0, 0, 0, RDB$RELATION_NAME\n"
                         "  FROM RDB$RELATIONS WHERE RDB$RELATION_NAME IN (%1)\n"
                         "UNION ALL SELECT 6, RDB$RELATION_NAME, RDB$RELATION_NAME, 0, 0, 0, 0, 0, RDB$RELATION_NAME\n"
                         "  FROM RDB$RELATION_CONSTRAINTS\n"
                         "  WHERE RDB$RELATION_NAME IN (%1) AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'")
                         .arg(inTables);
        if (!domainList.isEmpty())
            parts << QStringLiteral(
                         "SELECT 7, F.RDB$FIELD_NAME, F.RDB$FIELD_NAME, 0, 0, 1,\n"
                         "       F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH, CS.RDB$CHARACTER_SET_NAME\n"
                         "  FROM RDB$FIELDS F\n"
                         "  LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID\n"
                         "  WHERE F.RDB$FIELD_NAME IN (%1)")
                         .arg(inDomains);
        if (objects)
            parts << QStringLiteral(
                "SELECT 3, RDB$GENERATOR_NAME, RDB$GENERATOR_NAME, 0, 0, 0, 0, 0, RDB$GENERATOR_NAME\n"
                "  FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0\n"
                "UNION ALL SELECT 4, RDB$INDEX_NAME, RDB$INDEX_NAME, 0, 0, 0, 0, 0, RDB$INDEX_NAME\n"
                "  FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0\n"
                "UNION ALL SELECT 5, RDB$TRIGGER_NAME, RDB$TRIGGER_NAME, 0, 0, 0, 0, 0, RDB$TRIGGER_NAME\n"
                "  FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
        if (parts.isEmpty())
            return;
        Query& q = statement(conn, tr, parts.join(QStringLiteral("\nUNION ALL ")));
        if (q.isOpen())
            q.close();
        for (qsizetype i = 0; i < tableList.size(); ++i)
            q.paramByName(QStringLiteral("T%1").arg(i)).setString(tableList[i]);
        for (qsizetype i = 0; i < domainList.size(); ++i)
            q.paramByName(QStringLiteral("D%1").arg(i)).setString(domainList[i]);
        q.open();
        auto typeOfRow = [&] {
            TextType t;
            t.found = q.field(5).asInteger() == 1;
            if (t.found) {
                t.fieldType = q.field(6).asInteger();
                t.charLength = q.field(7).asInteger();
                t.charset = q.field(8).asString().trimmed();
            }
            return t;
        };
        while (!q.eof()) {
            const QString a = q.field(1).asString().trimmed();
            switch (q.field(0).asInteger()) {
            case 1: {
                const QString k = key(a, q.field(2).asString().trimmed());
                columns.insert(k);
                if (!q.field(3).isNull() && q.field(3).asInteger() == 1)
                    notNull.insert(k);
                if (q.field(4).asInteger() == 1)
                    described.insert(k);
                columnTypes.insert(k, typeOfRow());
                break;
            }
            case 7: domainTypes.insert(a, typeOfRow()); break;
            case 2: relations.insert(a); break;
            case 3: generators.insert(a); break;
            case 4: indices.insert(a); break;
            case 5: triggers.insert(a); break;
            case 6: primaryKeys.insert(a); break;
            default: break;
            }
            q.next();
        }
        q.close();
    }
};

// A column takes the type of a domain. Firebird 3 does not let a statement update
// RDB$RELATION_FIELDS.RDB$FIELD_SOURCE, so the column is altered to the domain's type. Only a
// text domain is taken (the columns hold names), and nothing changes when the column has that
// type already; a domain that does not exist changes nothing either.
// Returns the statement to run, "" when there is nothing to do; throws DbError when the
// step cannot apply.
// The types are looked up in `cat` where given.
QString typeSourceStatement(Connection& conn, Transaction& tr, const SchemaStep& s, const Catalogue* cat = nullptr)
{
    const TextType dom = cat ? cat->domainTypes.value(s.domain) : typeOf(conn, tr, s.domain);
    if (!dom.found)
        throw DbError(QStringLiteral("domain %1 does not exist").arg(s.domain));
    const TextType col = cat ? cat->columnTypes.value(Catalogue::key(s.table, s.column))
                             : typeOf(conn, tr, QString(), s.table, s.column);
    if (!col.found)
        throw DbError(QStringLiteral("column %1.%2 does not exist").arg(s.table, s.column));
    static const QRegularExpression name(QStringLiteral("^[A-Z0-9_$]+$"));
    if ((dom.fieldType != 14 && dom.fieldType != 37) || dom.charLength <= 0 || !name.match(dom.charset).hasMatch())
        throw DbError(QStringLiteral("domain %1 is not a text type; %2.%3 is left as it is")
                          .arg(s.domain, s.table, s.column));
    if (dom.fieldType == col.fieldType && dom.charLength == col.charLength && dom.charset == col.charset)
        return {};
    return QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3(%4) CHARACTER SET %5")
        .arg(s.table, s.column, dom.fieldType == 14 ? QStringLiteral("CHAR") : QStringLiteral("VARCHAR"))
        .arg(dom.charLength)
        .arg(dom.charset);
}

bool rowExists(Connection& conn, Transaction& tr, const QString& sql, const QStringList& values)
{
    Query q(conn, &tr);
    q.setSql(sql);
    const QStringList names = q.paramNames();
    for (int i = 0; i < names.size() && i < values.size(); ++i)
        q.paramByName(names[i]).setString(values[i]);
    q.open();
    const bool found = !q.eof();
    q.close();
    return found;
}

QString firstMatch(const QString& sql, const QString& pattern, int group = 1)
{
    // Each pattern is compiled once: a run looks at every step of the list.
    thread_local QHash<QString, QRegularExpression> compiled;
    auto it = compiled.constFind(pattern);
    if (it == compiled.constEnd())
        it = compiled.insert(pattern, QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption));
    const QRegularExpressionMatch m = it->match(sql);
    return m.hasMatch() ? m.captured(group).toUpper() : QString();
}

// Whether every column the step works on is in the database (looked up in `cat` where given).
bool hasWhatItNeeds(Connection& conn, Transaction& tr, const SchemaStep& s, const Catalogue* cat)
{
    for (const QString& c : s.needsColumns) {
        if (cat ? !cat->columns.contains(c)
                : !fieldExists(conn, tr, c.section(QLatin1Char('.'), 0, 0), c.section(QLatin1Char('.'), 1)))
            return false;
    }
    return true;
}

// Whether the change of `s` is in the database: looked up in `cat` where given (loaded in
// `tr`), else asked of the server object by object.
bool presentIn(Connection& conn, Transaction& tr, const SchemaStep& s, const Catalogue* cat = nullptr)
{
    const QString sql = s.sql.simplified();
    if (!hasWhatItNeeds(conn, tr, s, cat))
        return true;  // nothing to work on: nothing missing
    if (!s.pendingCheck.isEmpty())
        return !rowExists(conn, tr, s.pendingCheck, {});
    if (s.kind == StepKind::TypeSource) {
        // Nothing to apply where the domain is missing or no text type: only a column that
        // still differs from a usable domain counts as missing.
        try {
            return typeSourceStatement(conn, tr, s, cat).isEmpty();
        } catch (const DbError&) {
            return true;
        }
    }
    if (sql.startsWith(QLatin1String("UPDATE "), Qt::CaseInsensitive)) {
        const QString table = firstMatch(sql, QStringLiteral("^UPDATE\\s+([A-Z0-9_$]+)"));
        const int where = sql.indexOf(QLatin1String(" WHERE "), 0, Qt::CaseInsensitive);
        if (where < 0)
            return true;  // an update of every row: nothing left to find
        return !rowExists(conn, tr, QStringLiteral("SELECT FIRST 1 1 FROM %1%2").arg(table, sql.mid(where)), {});
    }
    if (sql.contains(QLatin1String(" SET NOT NULL"), Qt::CaseInsensitive)) {
        const QString column = firstMatch(sql, QStringLiteral("\\sALTER\\s+(?:COLUMN\\s+)?([A-Z0-9_$]+)\\s+SET NOT NULL"));
        if (cat)
            return cat->notNull.contains(Catalogue::key(s.table, column));
        return rowExists(conn, tr,
                         QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T "
                                        "AND RDB$FIELD_NAME = :C AND RDB$NULL_FLAG = 1"),
                         {s.table, column});
    }
    if (sql.startsWith(QLatin1String("CREATE GENERATOR "), Qt::CaseInsensitive)) {
        const QString name = firstMatch(sql, QStringLiteral("^CREATE GENERATOR\\s+([A-Z0-9_$]+)"));
        if (cat)
            return cat->generators.contains(name);
        return rowExists(conn, tr, QStringLiteral("SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = :N"),
                         {name});
    }
    switch (s.kind) {
    case StepKind::AddColumns:
    case StepKind::Helper: {
        if (!sql.startsWith(QLatin1String("ALTER TABLE "), Qt::CaseInsensitive))
            return false;
        static const QRegularExpression add(QStringLiteral("\\bADD\\s+([A-Z0-9_$]+)"), QRegularExpression::CaseInsensitiveOption);
        bool any = false;
        for (auto it = add.globalMatch(sql); it.hasNext();) {
            const QString column = it.next().captured(1).toUpper();
            if (column == QLatin1String("CONSTRAINT"))
                return false;
            any = true;
            if (cat ? !cat->columns.contains(Catalogue::key(s.table, column))
                    : !fieldExists(conn, tr, s.table, column))
                return false;
        }
        return any;
    }
    case StepKind::CreateTable:
        if (cat)
            return cat->relations.contains(s.table);
        return rowExists(conn, tr, QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :T"),
                         {s.table});
    case StepKind::CreateGenerator:
        return false;  // handled above
    case StepKind::PrimaryKey:
        if (cat)
            return cat->primaryKeys.contains(s.table);
        return rowExists(conn, tr,
                         QStringLiteral("SELECT 1 FROM RDB$RELATION_CONSTRAINTS WHERE RDB$RELATION_NAME = :T "
                                        "AND RDB$CONSTRAINT_TYPE = :K"),
                         {s.table, QStringLiteral("PRIMARY KEY")});
    case StepKind::CreateIndex: {
        const QString name = firstMatch(sql, QStringLiteral("^CREATE INDEX\\s+([A-Z0-9_$]+)"));
        if (cat)
            return cat->indices.contains(name);
        return rowExists(conn, tr, QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = :N"), {name});
    }
    case StepKind::CreateTrigger: {
        const QString name = firstMatch(sql, QStringLiteral("^CREATE TRIGGER\\s+([A-Z0-9_$]+)"));
        if (cat)
            return cat->triggers.contains(name);
        return rowExists(conn, tr, QStringLiteral("SELECT 1 FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = :N"), {name});
    }
    case StepKind::ColumnDescription: {
        const QString column = firstMatch(sql, QStringLiteral("^COMMENT ON COLUMN\\s+[A-Z0-9_$]+\\.([A-Z0-9_$]+)"));
        if (cat)
            return cat->described.contains(Catalogue::key(s.table, column));
        return rowExists(conn, tr,
                         QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T "
                                        "AND RDB$FIELD_NAME = :C AND RDB$DESCRIPTION IS NOT NULL"),
                         {s.table, column});
    }
    case StepKind::TypeSource:
    case StepKind::Update:
        return false;  // handled above
    }
    return false;
}

// Whether a step can be passed over when presentIn finds its change: an update of every row
// is never "present" beforehand, so it always runs.
bool checkableBeforehand(const SchemaStep& s)
{
    const QString sql = s.sql.simplified();
    if (s.pendingCheck.isEmpty() && sql.startsWith(QLatin1String("UPDATE "), Qt::CaseInsensitive) &&
        sql.indexOf(QLatin1String(" WHERE "), 0, Qt::CaseInsensitive) < 0)
        return false;
    return true;
}

// The step's change is already in the database, looked at in the run's read-only
// transaction; any failure to look (a column a later check names is not there yet) means
// the step runs as usual.
bool alreadyPresent(Connection& conn, Transaction& look, Catalogue& cat, const SchemaStep& s)
{
    if (!checkableBeforehand(s))
        return false;
    try {
        look.start();
        if (!cat.loaded)
            cat.load(conn, look, changeList());
        return presentIn(conn, look, s, &cat);
    } catch (const std::exception&) {
        cat.loaded = false;
        try {
            look.rollback();
        } catch (...) {
        }
        return false;
    }
}

// After a step has run: the catalogue takes what the step changed (read in the run's
// read-only transaction, which sees the step's commit); when that fails it is read whole at
// the next look.
void refreshAfter(Connection& conn, Transaction& look, Catalogue& cat, const SchemaStep& s)
{
    try {
        look.start();
        cat.refresh(conn, look, s);
    } catch (const std::exception&) {
        cat.loaded = false;
        try {
            look.rollback();
        } catch (...) {
        }
    }
}

} // namespace

namespace {

// Runs a look-up of the catalogue in a transaction of its own; a look-up that fails answers
// false (the change is then taken as missing, the schema as not up to date).
bool askCatalogue(Connection& conn, bool readOnlyCommitted, const std::function<bool(Transaction&)>& ask)
{
    Transaction tr(conn);
    if (readOnlyCommitted)
        tr.setReadOnlyCommitted(true);
    try {
        tr.start();
        const bool answer = ask(tr);
        tr.commit();
        return answer;
    } catch (const std::exception&) {
        try {
            if (tr.active())
                tr.rollback();
        } catch (...) {
        }
        return false;
    }
}

} // namespace

bool changePresent(Connection& conn, const SchemaStep& s)
{
    return askCatalogue(conn, false, [&](Transaction& tr) { return presentIn(conn, tr, s); });
}

bool schemaUpToDate(Connection& conn)
{
    return askCatalogue(conn, true, [&](Transaction& tr) {
        const auto& list = changeList();
        Catalogue cat;
        cat.load(conn, tr, list);
        for (const SchemaStep& s : list) {
            // Row updates without a check of their own run at every run: no schema change.
            if (!checkableBeforehand(s))
                continue;
            if (!s.missingColumn.isEmpty() && fieldExists(conn, tr, s.table, s.missingColumn))
                continue;
            if (!presentIn(conn, tr, s, &cat))
                return false;
        }
        return true;
    });
}

namespace {

// The shutdown mode (0: online) and read-only flag of the database of `conn`.
std::pair<int, bool> databaseState(Connection& conn)
{
    Transaction tr(conn);
    tr.setReadOnlyCommitted(true);
    Query q(conn, &tr);
    q.setSql(QStringLiteral("SELECT MON$SHUTDOWN_MODE AS M, MON$READ_ONLY AS R FROM MON$DATABASE"));
    q.open();
    const std::pair<int, bool> state{q.fieldByName(QStringLiteral("M")).asInteger(),
                                     q.fieldByName(QStringLiteral("R")).asInteger() != 0};
    q.close();
    tr.commit();
    return state;
}

// Opens `c` to `database` with the run's login; a server that stops answering is given up
// after the run's wait limit.
void openWithin(Connection& c, const QString& database, const Credentials& credentials)
{
    c.setQueryTimeout(credentials.waitLimit);
    c.open(database, credentials.user, credentials.password);
}

// Whether a restore through the server has the database of `conn` closed: the database is
// shut down, or beside it lies the restore's copy "TEMP_<name>" marked complete (read-only),
// or held shut down by the restore. Asked right after the attach, before anything else.
bool restoreKeepsClosed(Connection& conn, const QString& database, const Credentials& credentials)
{
    if (databaseState(conn).first != 0)
        return true;
    const int cut = std::max(database.lastIndexOf(QLatin1Char('/')), database.lastIndexOf(QLatin1Char('\\')));
    const QString copy = database.left(cut + 1) + QStringLiteral("TEMP_") + database.mid(cut + 1);
    Connection c;
    try {
        openWithin(c, copy, credentials);
    } catch (const DbError& e) {
        return e.databaseShutDown();
    }
    bool complete = false;
    try {
        complete = databaseState(c).second;
    } catch (const std::exception&) {
    }
    c.close();
    return complete;
}

// The other attachments to the database of `conn` (other PCs, other programs).
int otherAttachments(Connection& conn)
{
    Transaction tr(conn);
    tr.setReadOnlyCommitted(true);
    Query q(conn, &tr);
    q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM MON$ATTACHMENTS "
                            "WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"));
    q.open();
    const int n = q.fieldByName(QStringLiteral("N")).asInteger();
    q.close();
    tr.commit();
    return n;
}

// How long the count of the attachments that stay waits for one that leaves.
constexpr int kStayWaitMs = 1000;

// Runs `s` in the active transaction `tr`, which the caller commits: the result of a step that
// ran or was passed over (its condition does not hold, or a table or column it works on is not
// there). Throws when a look-up or the statement fails.
StepResult runStepIn(Connection& conn, Transaction& tr, const SchemaStep& s)
{
    StepResult r;
    r.label = s.label();
    r.group = s.group;
    if (!s.missingColumn.isEmpty() && fieldExists(conn, tr, s.table, s.missingColumn))
        return r;
    if (!hasWhatItNeeds(conn, tr, s, nullptr))
        return r;
    r.ran = true;
    QString sql = s.sql;
    if (s.kind == StepKind::TypeSource)
        sql = typeSourceStatement(conn, tr, s);
    if (!sql.isEmpty())
        conn.executeImmediate(sql, &tr);
    r.ok = true;
    return r;
}

// Whether `s` works on rows (an update, a block, a check that reads a table): it runs in a
// batch of its own, after the steps before it have committed (the engine plans a statement on
// the columns and tables committed so far), and is committed before the next step.
bool readsRows(const SchemaStep& s)
{
    if (!s.pendingCheck.isEmpty() || s.kind == StepKind::Update)
        return true;
    const QString sql = s.sql.trimmed();
    return sql.startsWith(QLatin1String("UPDATE "), Qt::CaseInsensitive) ||
           sql.startsWith(QLatin1String("DELETE "), Qt::CaseInsensitive) ||
           sql.startsWith(QLatin1String("INSERT "), Qt::CaseInsensitive) ||
           sql.startsWith(QLatin1String("EXECUTE "), Qt::CaseInsensitive);
}

} // namespace

StepResult applyStep(Connection& conn, const SchemaStep& s)
{
    StepResult r;
    r.label = s.label();
    r.group = s.group;
    Transaction tr(conn);
    try {
        tr.start();
        r = runStepIn(conn, tr, s);
        tr.commit();
    } catch (const std::exception& e) {
        r.ran = true;
        r.ok = false;
        r.error = errorText(e);
        r.serverAway = serverAwayIn(e) || conn.connectionLost();
        try {
            if (tr.active())
                tr.rollback();
        } catch (...) {
        }
    }
    return r;
}

const QStringList& statisticsTables()
{
    static const QStringList tables{
        QStringLiteral("R_SERVICE_MEISAI"),     QStringLiteral("R_KEIKAKU_MEISAI"),
        QStringLiteral("R_SERVICE_GAI_MEISAI"), QStringLiteral("R_SERVICE_OVER"),
        QStringLiteral("R_SERVICE_TOTAL"),      QStringLiteral("R_JOUGEN_KANRI_MONTH"),
        QStringLiteral("R_JOUGEN_KANRI_MEISAI"), QStringLiteral("R_HELPER_JISSEKI"),
        QStringLiteral("M_RIYOUSYA"),           QStringLiteral("M_KEIYAKU"),
        QStringLiteral("M_KYOTAKU_SERVICE_CODE")};
    return tables;
}

DatabaseResult upgradeDatabase(const QString& database, const Credentials& credentials,
                               const std::function<void(int)>& progress, const std::function<void()>& opened)
{
    DatabaseResult result;
    result.database = database;
    if (!database.contains(QLatin1Char(':')) && !QFileInfo::exists(database)) {
        // An entry whose working file the main program has not made yet (the seed is copied
        // at its first login, which runs the upgrader again).
        result.noFile = true;
        result.error = QStringLiteral("データベースファイルがありません。");
        return result;
    }
    try {
        Connection conn;
        try {
            openWithin(conn, database, credentials);
        } catch (const std::exception& e) {
            // Held by another program, broken, login refused: said in the user's words.
            result.error = nb::db::UserErrorText(e);
            return result;
        }
        if (conn.isRemote() && restoreKeepsClosed(conn, database, credentials)) {
            conn.close();
            result.error = QStringLiteral("他のパソコンでリストアを行っているため、データベースを使用できません。\n"
                                          "リストアが終わってから、もう一度ログインしてください。");
            return result;
        }
        result.opened = true;
        if (opened)
            opened();
        if (conn.isRemote()) {
            // Other PCs on the same server keep statements prepared for the schema they
            // found: the schema is changed only while nobody else is connected.
            result.otherConnections = otherAttachments(conn);
            if (result.otherConnections > 0 && !schemaUpToDate(conn)) {
                result.otherConnections = nb::db::otherAttachmentsThatStay(conn, kStayWaitMs);
                if (result.otherConnections > 0) {
                    result.busy = true;
                    conn.close();
                    return result;
                }
            }
        }
        const auto& list = changeList();
        // Each step's change is looked for first in one read-only transaction that sees what
        // the steps before it committed: a step whose change is there is not run, so an
        // up-to-date database opens no writing transaction for it. A step with work to do runs
        // and commits on its own, as before.
        // The system tables are read once into `cat`, and again only after a step has run.
        //
        // The steps run in batches, each batch one transaction committed once: a commit of
        // changes to the tables' structure costs far more than the change (the engine writes
        // and syncs its system pages, reloads what it knows of the tables), and a new database
        // runs nearly every step. Within a batch each step is looked for and run as above, in
        // the batch's transaction, which sees the changes of the steps before it. A step that
        // works on rows is a batch of its own, and the last batch ends with the list.
        // When a step of a batch fails, or a look-up, or the batch's commit, the batch is
        // rolled back and its steps run again one by one as each ran alone, every step in a
        // transaction of its own after the steps before it have committed: each step ends as
        // it would have alone, the failing one included.
        Transaction look(conn);
        look.setReadOnlyCommitted(true);
        Transaction batch(conn);
        Catalogue cat;
        std::size_t from = 0;      // the first step of the open batch
        std::size_t reported = 0;  // the steps whose group's end has been reported
        auto report = [&](std::size_t upTo) {
            for (; reported < upTo; ++reported) {
                const std::size_t i = reported;
                const bool lastOfGroup = i + 1 == list.size() || list[i + 1].group != list[i].group;
                if (lastOfGroup && progress)
                    progress(list[i].group);
            }
        };
        auto alone = [&](std::size_t i) {
            if (alreadyPresent(conn, look, cat, list[i])) {
                StepResult skipped;
                skipped.label = list[i].label();
                skipped.group = list[i].group;
                result.steps.push_back(skipped);
            } else {
                result.steps.push_back(applyStep(conn, list[i]));
                if (cat.loaded)
                    refreshAfter(conn, look, cat, list[i]);
            }
        };
        // The open batch is rolled back (or was never committed): its steps and those up to
        // `to` one by one.
        auto oneByOne = [&](std::size_t to) {
            try {
                batch.rollback();
            } catch (const std::exception&) {
            }
            cat.loaded = false;  // it held the batch's changes
            result.steps.resize(from);
            for (std::size_t j = from; j < to; ++j)
                alone(j);
            from = to;
        };
        auto commitBatch = [&](std::size_t to) {
            try {
                batch.commit();
                from = to;
            } catch (const std::exception& e) {
                result.serverLost = result.serverLost || serverAwayIn(e);
                oneByOne(to);
            }
        };
        for (std::size_t i = 0; i < list.size(); ++i) {
            const SchemaStep& s = list[i];
            if (i > from && readsRows(s))
                commitBatch(i);
            try {
                batch.start();
                if (!cat.loaded)
                    cat.load(conn, batch, list);
                if (checkableBeforehand(s) && presentIn(conn, batch, s, &cat)) {
                    StepResult skipped;
                    skipped.label = s.label();
                    skipped.group = s.group;
                    result.steps.push_back(skipped);
                } else {
                    result.steps.push_back(runStepIn(conn, batch, s));
                    cat.refresh(conn, batch, s);
                }
            } catch (const std::exception& e) {
                result.serverLost = result.serverLost || serverAwayIn(e);
                oneByOne(i + 1);
            }
            // What a step that works on rows did is committed at once: a block that moves a
            // generator is not undone by a rollback, so the batch's later steps must not be able
            // to roll it back and run it again.
            if (from <= i && readsRows(s))
                commitBatch(i + 1);
            if (conn.connectionLost())
                result.serverLost = true;
            report(result.steps.size());
        }
        commitBatch(list.size());
        report(list.size());
        look.commit();
        // A refused step counts only when its change is still missing now.
        for (std::size_t i = 0; i < list.size(); ++i) {
            StepResult& st = result.steps[i];
            if (st.ran && !st.ok)
                st.missing = !changePresent(conn, list[i]);
            if (st.serverAway)
                result.serverLost = true;
        }
        if (conn.connectionLost())
            result.serverLost = true;
        // The statistics the engine plans with, which it otherwise computes only when an
        // index is made or the database restored. They only steer the plans: a refusal (a
        // user who may not change them) leaves the database as it is.
        try {
            nb::db::recomputeIndexStatistics(conn, statisticsTables());
        } catch (const std::exception&) {
        }
        try {
            conn.close();
        } catch (const std::exception& e) {
            // Every step was committed already; a failing close loses nothing.
            result.error = errorText(e);
        }
    } catch (const std::exception& e) {
        // After the open, a run that ends here has not brought the database up to date (the
        // count of the other connections or the last commit failed, the server lost).
        result.error = errorText(e);
        result.brokenOff = result.opened;
        result.serverLost = result.serverLost || serverAwayIn(e);
    } catch (...) {
        result.error = QStringLiteral("unexpected failure");
        result.brokenOff = result.opened;
    }
    return result;
}

std::vector<DatabaseResult> upgradeDatabases(const QStringList& databases, const Credentials& credentials,
                                             const std::function<void(int)>& progress,
                                             const std::function<void(int)>& openedEntry)
{
    std::vector<DatabaseResult> results;
    for (int i = 0; i < databases.size(); ++i) {
        results.push_back(upgradeDatabase(databases[i], credentials, progress, [&] {
            if (openedEntry)
                openedEntry(i);
        }));
    }
    return results;
}

} // namespace nb::upgrader
