/*
 * Sets up the input of a service-code import and counts its result. A test creates the table in an
 * empty database, encodes its CSV lines, writes them under a numbered revision folder, runs the
 * import and counts the rows. The revision number links both ends: the folder's name is the
 * HISTORY_NO counted afterwards.
 */
#pragma once
// Shared by the shell's tests: the service-code table as the upgraded schema has it, and
// CSV lines in the file's field order written as CP932.

#include "platform/db/Database.h"
#include "platform/text/Cp932.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace shelltest {

inline void createServiceCodeTable(nb::db::Connection& db)
{
    db.executeImmediate(QStringLiteral(
        "CREATE TABLE M_KYOTAKU_SERVICE_CODE (SUPPLY_DATE INTEGER, ENTRY_DATE INTEGER, "
        "HISTORY_NO INTEGER, SERVICE_CODE INTEGER, SERVICE_NAME VARCHAR(100), "
        "SERVICE_POINT INTEGER, TIIKI_KUBUN_ID INTEGER, JIGYO_SERVICE_ID INTEGER, "
        "HELPER_NUMBER INTEGER, KYOTAKU_SERVICE_NAIYO_ID INTEGER, "
        "KYOTAKU_SERVICE_JIKAN_SOUCHOU INTEGER, KYOTAKU_SERVICE_JIKAN_NICCHUU INTEGER, "
        "KYOTAKU_SERVICE_JIKAN_YAKAN INTEGER, KYOTAKU_SERVICE_JIKAN_SINYA INTEGER, "
        "SERVICE_MATAGI INTEGER, SERVICE_ZOUBUN INTEGER, SERVICE_SIKAKU INTEGER, "
        "KYOTAKU_SERVICE_JIKAN_SOUCHOU15 INTEGER, KYOTAKU_SERVICE_JIKAN_NICCHUU15 INTEGER, "
        "KYOTAKU_SERVICE_JIKAN_YAKAN15 INTEGER, KYOTAKU_SERVICE_JIKAN_SINYA15 INTEGER, "
        "SERVICE_MATAGI15 INTEGER, SYONINSYA INTEGER, TATEMONO INTEGER, "
        "CHAR_SERVICE_CODE VARCHAR(16))"));
    db.defaultTransaction().commit();
    // Makes the database refuse a code repeated within one revision, which the failed-line test
    // relies on; the same code under another HISTORY_NO is accepted.
    db.executeImmediate(QStringLiteral(
        "CREATE UNIQUE INDEX UQ_TEST_SERVICE_CODE ON M_KYOTAKU_SERVICE_CODE (HISTORY_NO, SERVICE_CODE)"));
    db.defaultTransaction().commit();
}

// One line of the file: type, item, name, 4 band counts, spanning, increment,
// qualification, workers, units, 4 band counts of the second set, spanning, building,
// beginner reduction.
inline QString csvLine(const QString& type, const QString& item, const QString& name,
                       const QString& tail = QStringLiteral("1,2,3,4,5,6,7,1,250,8,9,10,11,12,90,70"))
{
    // Only the name is quoted, and a quote inside it is not doubled. "11", "1111", "x" gives
    // 11,1111,"x",1,2,3 and so on, 19 fields with the default tail.
    return type + QLatin1Char(',') + item + QStringLiteral(",\"") + name + QStringLiteral("\",") + tail;
}

inline QByteArray cp932Lines(const QStringList& lines)
{
    QByteArray out;
    // The last line ends in CRLF too, so results can be joined end to end.
    for (const QString& l : lines)
        out += nb::text::toCp932(l) + "\r\n";
    return out;
}

inline void writeRevision(const QString& versionFolder, int n, const QByteArray& content)
{
    QDir().mkpath(versionFolder + QLatin1Char('/') + QString::number(n));
    // WriteOnly truncates, so a second call for the same revision replaces its file.
    QFile f(versionFolder + QLatin1Char('/') + QString::number(n) + QStringLiteral("/m_service_code.csv"));
    f.open(QIODevice::WriteOnly);
    f.write(content);
}

inline int countRows(nb::db::Connection& db, int historyNo)
{
    nb::db::Query q(db);
    q.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM M_KYOTAKU_SERVICE_CODE WHERE HISTORY_NO = :H"));
    q.paramByName(QStringLiteral("H")).setInteger(historyNo);
    q.open();
    const int n = q.fieldByName(QStringLiteral("N")).asInteger();
    q.close();
    // Ends the read, so a later count on this connection sees rows another has committed since; it
    // also commits whatever the default transaction had pending.
    db.defaultTransaction().commit();
    return n;
}

} // namespace shelltest
