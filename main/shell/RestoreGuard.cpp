#include "RestoreGuard.h"

#include "ShellBackup.h"
#include "platform/db/EngineMessages.h"

#include <algorithm>
#include <QStringList>
#include <mutex>

namespace nb::shell {

QString RestoreRunningText()
{
    return QStringLiteral("他のパソコンでリストアを行っているため、データベースを使用できません。\n"
                          "リストアが終わってから、もう一度ログインしてください。");
}

QString RestoreLeftHereText()
{
    return QStringLiteral("リストアしたデータは、まだ更新していません。次のログインのときに、データを更新します。\n"
                          "このプログラムを終了してから、もう一度ログインしてください。"
                          "それまでは、どのパソコンからもデータベースを使用できません。");
}

namespace {

std::mutex& leftHereMutex()
{
    static std::mutex m;
    return m;
}

QStringList& leftHere()
{
    static QStringList list;
    return list;
}

} // namespace

void NoteMarkerLeftHere(const QString& working, bool left)
{
    std::lock_guard<std::mutex> lock(leftHereMutex());
    leftHere().removeAll(working);
    if (left)
        leftHere() << working;
}

bool MarkerLeftHere(const QString& working)
{
    {
        std::lock_guard<std::mutex> lock(leftHereMutex());
        if (working.isEmpty() || !leftHere().contains(working))
            return false;
    }
    // Another PC may have cleared this program's marker up since and made one of its own: a
    // marker that someone holds now is another PC's restore (or a login that clears up
    // after one), never the one this program left. Asked only where this program left one;
    // a server that cannot be asked leaves the note as it is.
    try {
        const int state = backupLibrary().probe(RestoreRunFileFor(working));
        if ((state & DbShut) && !(state & DbOpens))
            return false;
    } catch (const std::exception&) {
    }
    return true;
}

nb::db::DbError RestoreRefusal(const QString& working)
{
    return nb::db::DbError(MarkerLeftHere(working) ? RestoreLeftHereText() : RestoreRunningText());
}

bool IsRestoreRefusal(const std::exception& e)
{
    const auto* db = dynamic_cast<const nb::db::DbError*>(&e);
    const QString text = db ? db->message() : QString::fromUtf8(e.what());
    return text == RestoreRunningText() || text == RestoreLeftHereText();
}

QString RestoreRunFileFor(const QString& workingFile)
{
    const int cut = std::max(workingFile.lastIndexOf(QLatin1Char('/')), workingFile.lastIndexOf(QLatin1Char('\\')));
    return workingFile.left(cut + 1) + QStringLiteral("RESTORING_") + workingFile.mid(cut + 1);
}

namespace {

// Whether the run marker of `working` is there, read from its header without an attachment
// (a PC that attached to it would take its one place). A marker a run left when it broke off
// keeps PCs out too, until the next login clears up after that run.
bool runMarkerThere(const QString& working)
{
    try {
        return (backupLibrary().header(RestoreRunFileFor(working)) & DbExists) != 0;
    } catch (const nb::db::DbError&) {
        throw;  // no answer
    } catch (const std::exception&) {
        return false;  // no database the server can read: no marker
    }
}

// Whether a restore's copy beside the working database is marked complete (read-only): the
// restore is then replacing the working database, or was broken off while it did.
bool copyComplete(const QString& working)
{
    try {
        const int copy = backupLibrary().header(RestoreWorkFileFor(working));
        return (copy & DbExists) && (copy & DbReadOnly);
    } catch (const nb::db::DbError&) {
        throw;  // no answer
    } catch (const std::exception&) {
        return false;  // no copy the server can read: none that is complete
    }
}

// The engine's code says that the database is shut down.
bool isShutdownRefusal(const nb::db::DbError& e)
{
    return e.databaseShutDown();
}

} // namespace

bool RestoreKeepsClosed(const QString& working, const nb::db::DbError& e)
{
    if (e.noAnswerSeconds() > 0)
        return false;
    try {
        if (runMarkerThere(working))
            return true;
    } catch (const std::exception&) {
        return false;
    }
    if (isShutdownRefusal(e))
        return true;
    if (e.networkFailure())
        return false;
    if (nb::db::IsLoginRefused(e))
        return false;  // the login refused
    // While the server replaces the database the file is briefly no database at all.
    try {
        return copyComplete(working);
    } catch (const std::exception&) {
        return false;
    }
}

int ShutdownModeOf(nb::db::Connection& c)
{
    nb::db::Transaction tr(c);
    nb::db::Query q(c, &tr);
    q.setSql(QStringLiteral("SELECT MON$SHUTDOWN_MODE AS M FROM MON$DATABASE"));
    q.open();
    const int mode = q.eof() ? 0 : q.fieldByName(QStringLiteral("M")).asInteger();
    q.close();
    tr.commit();
    return mode;
}

void InstallRestoreGuard()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The run marker is read from its header, before the attach: while a restore runs, or
        // a login clears up after one, a PC that would connect is sent away without taking
        // the one place of a database the restore needs (a server job that another attachment
        // keeps from the database is refused).
        nb::db::Connection::setBeforeAttachCheck([](const QString& database) {
            if (runMarkerThere(database))
                throw RestoreRefusal(database);
        });
        nb::db::Connection::setAttachCheck([](nb::db::Connection& c) {
            // Shut down: a restore holds it, or is between two of its steps. From its count
            // to its last message a restore keeps its run marker there.
            if (ShutdownModeOf(c) != 0 || runMarkerThere(c.databaseName()) || copyComplete(c.databaseName()))
                throw RestoreRefusal(c.databaseName());
        });
    });
}

} // namespace nb::shell
