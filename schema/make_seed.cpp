// nb_make_seed: builds the database the program ships ("DB_NOBELSA2006.FDB").
//
//   nb_make_seed --out <file.fdb> --sql <folder> --data <folder> [--lock <folder>]
//
// Creates a new database (SQL dialect 1, default character set SJIS_0208, owner SYSDBA),
// runs every <folder>/*.sql script in name order (see schema/SqlScript.h for the script
// conventions), then loads the rows of the read-only code tables from <folder>/*.tsv
// (see the header of the loader below) with bound parameters. The database is built under
// a temporary name beside the target and renamed into place only when everything worked,
// so a failed build never leaves a half seed under the real name.

#include "platform/db/Database.h"
#include "schema/SqlScript.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringConverter>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

struct Options {
    QString out;
    QString sqlDir;
    QString dataDir;
    QString lockDir;
    QString user = QStringLiteral("SYSDBA");
    QString password = QStringLiteral("plumtower");
};

struct BuildError {
    QString text;
};

void say(const QString& s)
{
    std::fprintf(stderr, "%s\n", s.toLocal8Bit().constData());
}

QString readUtf8(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw BuildError{QStringLiteral("%1: cannot read (%2)").arg(path, f.errorString())};
    const QByteArray bytes = f.readAll();
    auto toUtf16 = QStringDecoder(QStringDecoder::Utf8);
    QString text = toUtf16(bytes);
    if (toUtf16.hasError())
        throw BuildError{QStringLiteral("%1: not valid UTF-8").arg(path)};
    return text;
}

QStringList filesIn(const QString& dir, const QString& pattern)
{
    QDir d(dir);
    if (!d.exists())
        throw BuildError{QStringLiteral("%1: folder not found").arg(dir)};
    QStringList names = d.entryList({pattern}, QDir::Files, QDir::Name);
    QStringList paths;
    for (const QString& n : names)
        paths << d.filePath(n);
    return paths;
}

void runScript(nb::db::Connection& conn, const QString& path)
{
    const QString text = readUtf8(path);
    // Japanese text never goes into SQL literals: the connection's character set is not
    // that of the script, and the codec of the database layer only converts parameters.
    for (int i = 0; i < text.size(); ++i) {
        if (text[i].unicode() > 0x7e || (text[i].unicode() < 0x20 && text[i] != u'\n'
                                         && text[i] != u'\r' && text[i] != u'\t')) {
            const int line = text.left(i).count(u'\n') + 1;
            throw BuildError{QStringLiteral("%1:%2: only ASCII text belongs in a script")
                                 .arg(path).arg(line)};
        }
    }
    QStringList statements;
    nb::schema::ScriptError err;
    if (!nb::schema::splitSqlScript(text, statements, &err))
        throw BuildError{QStringLiteral("%1:%2: %3").arg(path).arg(err.line).arg(err.message)};
    for (const QString& stmt : statements) {
        try {
            conn.executeImmediate(stmt);
            // DDL becomes usable by the next statement only once committed.
            conn.defaultTransaction().commit();
        } catch (const nb::db::DbError& e) {
            throw BuildError{QStringLiteral("%1: statement failed:\n%2\n%3")
                                 .arg(path, stmt, e.message())};
        }
    }
}

// Field types of RDB$FIELDS.RDB$FIELD_TYPE that hold whole numbers.
bool isIntegerType(int fieldType)
{
    return fieldType == 7 || fieldType == 8 || fieldType == 16;
}

// Column name -> RDB$FIELD_TYPE of a table.
QHash<QString, int> columnTypes(nb::db::Connection& conn, const QString& table)
{
    nb::db::Query q(conn);
    q.setSql(QStringLiteral(
        "SELECT CAST(TRIM(RF.RDB$FIELD_NAME) AS VARCHAR(63)) AS COL, F.RDB$FIELD_TYPE AS FTYPE "
        "FROM RDB$RELATION_FIELDS RF "
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE RF.RDB$RELATION_NAME = :TABLE_NAME"));
    q.paramByName(QStringLiteral("TABLE_NAME")).setString(table);
    q.open();
    QHash<QString, int> types;
    while (!q.eof()) {
        types.insert(q.fieldByName(QStringLiteral("COL")).asString().trimmed().toUpper(),
                     q.fieldByName(QStringLiteral("FTYPE")).asInteger());
        q.next();
    }
    q.close();
    return types;
}

// Row files: <TABLE>.tsv in UTF-8. Lines beginning with '#' are comments. The first other
// line names the columns, separated by TABs; every further line is one row, its cells in
// the same order. A cell "\N" is NULL; every other cell is the value as written (integer
// columns take a decimal integer). Empty lines are skipped.
void loadRows(nb::db::Connection& conn, const QString& path)
{
    const QString table = QFileInfo(path).completeBaseName().toUpper();
    const QString text = readUtf8(path);
    const QStringList lines = text.split(u'\n');
    QStringList columns;
    const QHash<QString, int> types = columnTypes(conn, table);
    if (types.isEmpty())
        throw BuildError{QStringLiteral("%1: table %2 does not exist").arg(path, table)};
    nb::db::Query q(conn);
    int rows = 0;
    for (int li = 0; li < lines.size(); ++li) {
        QString line = lines[li];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList cells = line.split(u'\t');
        const QString where = QStringLiteral("%1:%2").arg(path).arg(li + 1);
        if (columns.isEmpty()) {
            for (const QString& c : cells) {
                const QString name = c.trimmed().toUpper();
                if (!types.contains(name))
                    throw BuildError{QStringLiteral("%1: %2 has no column %3 (it has %4)")
                                         .arg(where, table, name, QStringList(types.keys()).join(u' '))};
                columns << name;
            }
            QStringList params;
            for (const QString& c : columns)
                params << u':' + c;
            q.setSql(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
            continue;
        }
        if (cells.size() != columns.size())
            throw BuildError{QStringLiteral("%1: %2 cells, %3 columns").arg(where).arg(cells.size()).arg(columns.size())};
        for (int i = 0; i < columns.size(); ++i) {
            nb::db::Param& p = q.paramByName(columns[i]);
            const QString& cell = cells[i];
            if (cell == QStringLiteral("\\N")) {
                p.setNull();
            } else if (isIntegerType(types.value(columns[i]))) {
                bool ok = false;
                const qlonglong v = cell.trimmed().toLongLong(&ok);
                if (!ok)
                    throw BuildError{QStringLiteral("%1: column %2 needs a whole number, not \"%3\"")
                                         .arg(where, columns[i], cell)};
                p.setInt64(v);
            } else {
                p.setString(cell);
            }
        }
        try {
            q.execute();
        } catch (const nb::db::DbError& e) {
            throw BuildError{QStringLiteral("%1: insert into %2 failed: %3").arg(where, table, e.message())};
        }
        ++rows;
    }
    conn.defaultTransaction().commit();
    if (columns.isEmpty())
        throw BuildError{QStringLiteral("%1: no column line").arg(path)};
    say(QStringLiteral("  %1: %2 rows").arg(table).arg(rows));
}

bool parseArgs(const QStringList& args, Options& o)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        auto next = [&](QString& target) {
            if (i + 1 >= args.size())
                return false;
            target = args[++i];
            return true;
        };
        bool ok = true;
        if (a == QStringLiteral("--out"))
            ok = next(o.out);
        else if (a == QStringLiteral("--sql"))
            ok = next(o.sqlDir);
        else if (a == QStringLiteral("--data"))
            ok = next(o.dataDir);
        else if (a == QStringLiteral("--lock"))
            ok = next(o.lockDir);
        else
            ok = false;
        if (!ok)
            return false;
    }
    return !o.out.isEmpty() && !o.sqlDir.isEmpty() && !o.dataDir.isEmpty();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    if (!parseArgs(app.arguments(), o)) {
        say(QStringLiteral("usage: nb_make_seed --out <file.fdb> --sql <folder> --data <folder> [--lock <folder>]"));
        return 2;
    }
    // A private lock folder, set before the first client call, keeps this build apart
    // from every other Firebird user on the machine (parallel builds included).
    if (!o.lockDir.isEmpty()) {
        QDir().mkpath(o.lockDir);
        qputenv("FIREBIRD_LOCK", QFile::encodeName(QDir(o.lockDir).absolutePath()));
    }

    const QString target = QFileInfo(o.out).absoluteFilePath();
    QDir().mkpath(QFileInfo(target).absolutePath());
    const QString temp = target + QStringLiteral(".building");
    QFile::remove(temp);

    bool ok = false;
    {
        nb::db::Connection conn;
        try {
            say(QStringLiteral("seed: creating %1").arg(target));
            nb::db::Connection::create(temp, o.user, o.password);
            conn.open(temp, o.user, o.password);
            for (const QString& script : filesIn(o.sqlDir, QStringLiteral("*.sql")))
                runScript(conn, script);
            for (const QString& rows : filesIn(o.dataDir, QStringLiteral("*.tsv")))
                loadRows(conn, rows);
            conn.close();
            ok = true;
        } catch (const BuildError& e) {
            say(QStringLiteral("seed: %1").arg(e.text));
        } catch (const nb::db::DbError& e) {
            say(QStringLiteral("seed: database error: %1").arg(e.message()));
        }
        if (!ok) {
            try {
                if (conn.isOpen()) {
                    conn.defaultTransaction().rollback();
                    conn.close();
                }
            } catch (...) {
            }
        }
    }
    if (!ok) {
        QFile::remove(temp);
        return 1;
    }
    // rename() replaces an older seed in one step.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        say(QStringLiteral("seed: cannot rename %1 to %2").arg(temp, target));
        QFile::remove(temp);
        return 1;
    }
    say(QStringLiteral("seed: done"));
    return 0;
}
