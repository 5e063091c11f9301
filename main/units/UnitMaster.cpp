/*
 * Finds the highest numbered entry of a folder and checks, lists and deletes revisions in
 * M_KYOTAKU_SERVICE_CODE, where HISTORY_NO holds that same number. The import takes the number
 * from GetNewestVersionNo and goes on only while IsHistoryImported is false, so deleting a
 * revision lets its number be imported again. The reads name no transaction; the deletion runs in
 * the connection's default one and ends it itself.
 */
#include "UnitMaster.h"

#include "platform/db/Database.h"

#include <QDir>

int GetNewestVersionNo(const QString& versionFolder)
{
    QDir dir(versionFolder);
    if (!dir.exists())
        return 0;
    int newest = 0;
    const QStringList names = dir.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
            continue;
        // Checked before toInt, which would also accept a sign or surrounding blanks, as in "+12".
        bool digitsOnly = true;
        for (QChar c : name)
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) { digitsOnly = false; break; }
        if (!digitsOnly)
            continue;
        bool ok = false;
        const int n = name.toInt(&ok);
        // Compared as numbers, so "10" beats "9"; digits too long for an int leave ok false and
        // are passed over.
        if (ok && n > newest)
            newest = n;
    }
    return newest;
}

bool IsHistoryImported(nb::db::Connection& db, int historyNo)
{
    nb::db::Query q(db);
    q.setSql(QStringLiteral(
        "SELECT FIRST 1 HISTORY_NO FROM M_KYOTAKU_SERVICE_CODE WHERE HISTORY_NO = :HISTORY_NO"));
    q.paramByName(QStringLiteral("HISTORY_NO")).setInteger(historyNo);
    q.open();
    const bool found = !q.eof();
    q.close();
    return found;
}

std::vector<LoadedServiceCodeRevision> LoadServiceCodeRevisions(nb::db::Connection& db)
{
    std::vector<LoadedServiceCodeRevision> out;
    nb::db::Query q(db);
    q.setSql(QStringLiteral(
        "SELECT HISTORY_NO, SUPPLY_DATE, ENTRY_DATE FROM M_KYOTAKU_SERVICE_CODE "
        "GROUP BY HISTORY_NO, SUPPLY_DATE, ENTRY_DATE "
        "ORDER BY HISTORY_NO DESC, SUPPLY_DATE, ENTRY_DATE"));
    q.open();
    while (!q.eof()) {
        out.push_back({q.fieldByName(QStringLiteral("HISTORY_NO")).asInteger(),
                       q.fieldByName(QStringLiteral("SUPPLY_DATE")).asInteger(),
                       q.fieldByName(QStringLiteral("ENTRY_DATE")).asInteger()});
        q.next();
    }
    q.close();
    return out;
}

void DeleteServiceCodeRevision(nb::db::Connection& db, int historyNo)
{
    nb::db::Transaction& tr = db.defaultTransaction();
    // Work pending in the default transaction is committed first, so the rollback below can undo
    // only the deletion.
    if (tr.active())
        tr.commit();
    tr.start();
    try {
        nb::db::Query q(db, &tr);
        q.setSql(QStringLiteral("DELETE FROM M_KYOTAKU_SERVICE_CODE WHERE HISTORY_NO = :HISTORY_NO"));
        q.paramByName(QStringLiteral("HISTORY_NO")).setInteger(historyNo);
        q.execute();
        tr.commit();
    } catch (...) {
        // A rollback that fails is swallowed, so the caller gets the error that stopped the
        // deletion.
        try { if (tr.active()) tr.rollback(); } catch (...) {}
        throw;
    }
}
