/*
 * Reads Firebird's system tables and turns the user-defined schema into lines of text that can be
 * compared. columnTypes() maps each column to a readable type through typeName(); schemaSnapshot()
 * starts from that map and lets addRows() append one line per row of further queries. A prefix
 * such as "TABLE " or "INDEX " tells the kinds apart. The final sort makes the result independent
 * of the order in which the server returns rows.
 */
#include "SchemaSnapshot.h"

#include <QMap>

namespace nb::test {

using nb::db::Query;

namespace {

// Takes the codes of RDB$FIELD_TYPE. Scale is stored negative: type 8 with scale -2 gives
// NUMERIC(9,2). The precision is the largest for the storage type, not the declared one, so a
// NUMERIC(5,2) kept in an INTEGER also reads NUMERIC(9,2).
QString typeName(int type, int length, int charLength, int scale)
{
    switch (type) {
    case 7: return scale ? QStringLiteral("NUMERIC(4,%1)").arg(-scale) : QStringLiteral("SMALLINT");
    case 8: return scale ? QStringLiteral("NUMERIC(9,%1)").arg(-scale) : QStringLiteral("INTEGER");
    case 16: return scale ? QStringLiteral("NUMERIC(18,%1)").arg(-scale) : QStringLiteral("BIGINT");
    case 10: return QStringLiteral("FLOAT");
    case 27: return QStringLiteral("DOUBLE PRECISION");
    case 12: return QStringLiteral("DATE");
    case 13: return QStringLiteral("TIME");
    case 35: return QStringLiteral("TIMESTAMP");
    // The field length counts bytes, the character length characters: a UTF-8 VARCHAR(20) has 80
    // and 20 and must read 20. Bytes serve only when the character length is 0.
    case 14: return QStringLiteral("CHAR(%1)").arg(charLength ? charLength : length);
    case 37: return QStringLiteral("VARCHAR(%1)").arg(charLength ? charLength : length);
    case 261: return QStringLiteral("BLOB");
    // An unlisted type keeps its number, so a change to or from it still shows in a comparison.
    default: return QStringLiteral("TYPE%1").arg(type);
    }
}

void addRows(nb::db::Connection& conn, const QString& sql, const QString& prefix, QStringList& out)
{
    Query q(conn);
    q.setSql(sql);
    for (q.open(); !q.eof(); q.next()) {
        QStringList parts;
        // System names come padded with blanks, hence the trim. A trigger source with line breaks
        // stays inside one list entry.
        for (int i = 0; i < q.fieldCount(); ++i)
            parts << q.field(i).asString().trimmed();
        out << prefix + parts.join(QLatin1Char('|'));
    }
    q.close();
}

} // namespace

// Does not commit, unlike schemaSnapshot(): a caller that goes on using the connection ends the
// default transaction itself.
QMap<QString, QString> columnTypes(nb::db::Connection& conn)
{
    QMap<QString, QString> out;
    Query q(conn);
    // A column's type lives in its domain, and a column declared without one has an implicit
    // domain, so the join finds both. The system flag may be NULL for user tables, hence COALESCE.
    q.setSql(QStringLiteral(
        "SELECT RF.RDB$RELATION_NAME AS T, RF.RDB$FIELD_NAME AS C, F.RDB$FIELD_TYPE AS FT, "
        "F.RDB$FIELD_LENGTH AS FL, F.RDB$CHARACTER_LENGTH AS CL, F.RDB$FIELD_SCALE AS FS "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
        "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"));
    for (q.open(); !q.eof(); q.next()) {
        out.insert(q.fieldByName(QStringLiteral("T")).asString().trimmed() + QLatin1Char('.')
                       + q.fieldByName(QStringLiteral("C")).asString().trimmed(),
                   typeName(q.fieldByName(QStringLiteral("FT")).asInteger(), q.fieldByName(QStringLiteral("FL")).asInteger(),
                            q.fieldByName(QStringLiteral("CL")).asInteger(), q.fieldByName(QStringLiteral("FS")).asInteger()));
    }
    q.close();
    return out;
}

QStringList schemaSnapshot(nb::db::Connection& conn)
{
    QStringList out;
    const QMap<QString, QString> types = columnTypes(conn);
    for (auto it = types.begin(); it != types.end(); ++it)
        out << QStringLiteral("COLUMN ") + it.key() + QLatin1Char(' ') + it.value();
    // Adds what the type leaves out: position, NOT NULL, character set and description. The LEFT
    // JOIN keeps columns without a character set, such as integers. Descriptions are blobs, cast
    // so that they compare as text; they must fit the VARCHAR.
    addRows(conn,
            QStringLiteral("SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, RF.RDB$FIELD_POSITION, "
                           "COALESCE(RF.RDB$NULL_FLAG, 0), COALESCE(CS.RDB$CHARACTER_SET_NAME, ''), "
                           "CAST(COALESCE(RF.RDB$DESCRIPTION, '') AS VARCHAR(200)) "
                           "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                           "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                           "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                           "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"),
            QStringLiteral("FIELD "), out);
    // RDB$RELATIONS holds views too, so a user's view also appears as a TABLE line.
    addRows(conn,
            QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
            QStringLiteral("TABLE "), out);
    // Names only: a generator that has moved on does not make two snapshots differ.
    addRows(conn,
            QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
            QStringLiteral("GENERATOR "), out);
    addRows(conn,
            QStringLiteral("SELECT RDB$TRIGGER_NAME, RDB$RELATION_NAME, RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "
                           "COALESCE(RDB$TRIGGER_INACTIVE, 0), CAST(RDB$TRIGGER_SOURCE AS VARCHAR(2000)) "
                           "FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
            QStringLiteral("TRIGGER "), out);
    // One line per index segment: an index on two columns gives two lines, with positions 0 and 1.
    // Statistics are left out, so recomputing them does not count as a schema change.
    addRows(conn,
            QStringLiteral("SELECT I.RDB$INDEX_NAME, I.RDB$RELATION_NAME, COALESCE(I.RDB$UNIQUE_FLAG, 0), "
                           "COALESCE(I.RDB$INDEX_TYPE, 0), S.RDB$FIELD_POSITION, S.RDB$FIELD_NAME "
                           "FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
                           "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0"),
            QStringLiteral("INDEX "), out);
    // NOT NULL constraints are left out because Firebird may name them by a running number; the
    // FIELD lines already carry the null flag.
    addRows(conn,
            QStringLiteral("SELECT RDB$CONSTRAINT_NAME, RDB$CONSTRAINT_TYPE, RDB$RELATION_NAME, RDB$INDEX_NAME "
                           "FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_TYPE <> 'NOT NULL'"),
            QStringLiteral("CONSTRAINT "), out);
    // Ends the transaction the queries read in, and with it commits pending work of the caller in
    // the same default transaction.
    conn.defaultTransaction().commit();
    out.sort();
    return out;
}

} // namespace nb::test
