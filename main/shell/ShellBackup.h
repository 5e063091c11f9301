#pragma once
// Backing up and restoring the working database of the data entry in use, without any
// window: file names, the checks and questions in their order, the library calls, and the
// swap of a restored file into place.

#include "RestoreGuard.h"
#include "ShellPlatform.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <functional>

class TDM1;

namespace nb::shell {

// The backup library's two calls; each throws std::runtime_error (with the library's
// message) when the library reports a failure.
// Through a server ("host/port:path") the backup file is one on this PC, streamed over the
// connection.
struct BackupLibrary {
    std::function<void(const QString& database, const QString& backupFile)> backup;
    std::function<void(const QString& newDatabase, const QString& backupFile)> restore;
    // Restores over an existing database (through a server, the only way to replace one).
    std::function<void(const QString& database, const QString& backupFile)> replace;
    // Drops the database when it opens; throws when that fails.
    std::function<void(const QString& database)> drop;

    // Whether the server of `database` takes the settings' user name and password (a local
    // path: true); false when it refused them. Throws when the server cannot be asked (a
    // DbError with noAnswerSeconds() when it did not answer within the wait limit).
    std::function<bool(const QString& database)> acceptsLogin;
    // What an attachment to the database finds: DbState flags; throws when the server
    // cannot be asked.
    std::function<int(const QString& database)> probe;
    // The same from the database's header page, without an attachment: DbExists with
    // DbShut and DbReadOnly; DbMissing when there is no such file.
    std::function<int(const QString& database)> header;
    // Single-user shutdown through the service manager, refused (throws) while any
    // attachment exists; and online again (throws when that fails).
    std::function<void(const QString& database)> shutDown;
    std::function<void(const QString& database)> bringOnline;
    std::function<void(const QString& database, bool readOnly)> setReadOnly;
    // Holds an attachment (a shut-down database's only one) until release; throws when the
    // attachment fails. release with `drop` drops the database through it (throws when
    // that fails; the attachment ends all the same).
    std::function<unsigned(const QString& database)> hold;
    std::function<void(unsigned hold, bool drop)> release;
    // Creates a new database in single-user shutdown, held from its first moment by the
    // returned attachment (release as for hold); with `overwrite` a file of that name that no
    // attachment uses is made anew. Throws when it cannot be made.
    std::function<unsigned(const QString& database, bool overwrite)> holdNew;
    // The creation date and time of the database from its header page, to the second,
    // without an attachment; "" when there is no such file; throws when it cannot be read.
    std::function<QString(const QString& database)> created;
    // What the library saw of its last restore's job on this thread (RestoreSeen flags),
    // read once: the call clears them. 0 after a restore call that never reached the library.
    std::function<int()> lastRestore;
};
// The flags of BackupLibrary::lastRestore.
enum RestoreSeen : int {
    RestoreJobEnded = 1,     // the server said the job no longer runs
    RestoreJobCreated = 2,   // its report says that it created the database
    RestoreJobFinished = 4,  // its report reached its end line: the data was all restored
};
// The flags of BackupLibrary::probe.
enum DbState : int {
    DbMissing = 0,
    DbOpens = 1,     // an attachment was made
    DbShut = 2,      // shut down; without DbOpens its one attachment is held by someone else
    DbReadOnly = 4,
    DbExists = 8,    // (header) the file is there
};
// What the clerk is told of a failure on these paths: the Japanese sentence of the
// engine-message mapping with the engine's text after it; an engine text it does not know
// after the general sentence.
QString BackupErrorText(const std::exception& e);

// The library the forms use (Quillock unless a test replaced it).
BackupLibrary& backupLibrary();

// "DB_NOBELSA2012.FDB" -> "DB_NOBELSA2012.FBK" (the name only).
QString BackupFileNameFor(const QString& workingFile);
// The restore work file: "TEMP_" + the working file's name, in its folder.
QString RestoreWorkFileFor(const QString& workingFile);
// A local restore's copy: the work file's name in a folder of fixed name beside the working
// file that only its owner may enter (RestoreWorkFolderFor), so that no other local user can
// read the office's data while the engine builds the copy (it gives the files it creates
// mode 0660). The copy is made owner-only there and then renamed over the working file.
QString RestoreWorkFolderFor(const QString& workingFile);
QString LocalRestoreWorkFileFor(const QString& workingFile);
// Removes what a killed local restore left in RestoreWorkFolderFor(workingFile), and the
// folder (a link or a file under its name as well).
void RemoveLocalRestoreWork(const QString& workingFile);
// The folder with a trailing separator.
QString WithTrailingSeparator(const QString& folder);
// True when the two folders name the same place (with or without the trailing separator).
bool SameFolder(const QString& a, const QString& b);

struct BackupUi {
    std::function<bool(const QString&, bool defaultYes)> ask;
    std::function<void(const QString&)> information;
    std::function<void(const QString&)> error;
    std::function<void(const QString&)> showNotice;
    std::function<void()> closeNotice;
    std::function<ProgramRun(const QString&)> runUpgrader;
    std::function<void(const QString&)> warning;
    // Moves a complete file over another in one step (the platform's replaceFile).
    std::function<bool(const QString& from, const QString& to, QString* why)> replaceFile;
    int pauseMs = 1000;  // pause after the library returned, with the notice still shown
};
// Message boxes and the wait notice of the shell (nb::shell message functions).
BackupUi defaultBackupUi();

enum class BackupOutcome { Done, Cancelled, Refused, Failed };

// The backup of `dm`'s working database into the folder typed by the user.
BackupOutcome RunBackup(TDM1& dm, const QString& entryName, const QString& folderText,
                        const BackupUi& ui);

// The restore of the backup file in `folderText` over `dm`'s working database of data
// entry `dataIndex`. The old working file is replaced only after the restored file is
// complete and checked (CheckRestoredDatabase), in one rename, the old file kept first under
// an aside name (then moved to the trash). Through a server the backup file on this PC is
// streamed to the server; the restore is refused while other connections use the database,
// and a failed attempt drops what it made there.
BackupOutcome RunRestore(TDM1& dm, const QString& entryName, const QString& folderText,
                         const BackupUi& ui, int dataIndex = -1);

// What a login through a server finds of a restore of the database `working`, and what it
// did about it. A restore that runs holds its run marker (RestoreRunFileFor) from before its
// count until its last message has been closed: the login is then told RestoreRunningText();
// a marker that opens was left by a run that ended, and the login holds it while it clears
// up after that run, then drops it. A restore through the server keeps the database shut
// down, holding its one attachment, until it has built and checked its copy "TEMP_..." (then marked read-only,
// shut down and held likewise) and replaced the database from the backup. A restore that
// runs is waited for; one that was broken off is cleared up: a copy not yet complete is
// dropped and the old database brought online, a complete checked copy is made the working
// database (the restore is finished).
// A copy not yet complete is what a restore left that broke off while it built the copy: it
// never stops the login; it is dropped, and one the engine cannot open stays with `notice`.
// RestoreRunningText() stops the login only while a restore runs.
// With `runUpgrader`, the login that clears up after a run whose marker was left runs the
// upgrader (for data entry `dataIndex`, as RunUpgraderFor) before it drops the marker: the
// run may have left restored data at an older schema. Where other connections keep the
// database from its upgrade the marker stays, and the login stops with the upgrader's words.
struct ServerRestoreCheck {
    QString stop;           // not empty: the login stops with this message
    bool finished = false;  // a broken-off restore was finished from its checked copy
    QString notice;         // not empty: the login goes on and says this
};
ServerRestoreCheck CheckServerRestore(const QString& working, int dataIndex = -1,
                                      const std::function<ProgramRun(const QString&)>& runUpgrader = {});
// What a restore is told when its replace of the working database was refused, after its
// retries, because another attachment was in the database: the restore never began.
QString RestoreRefusedInUseText();
// What a restore is told when the server restored the whole backup into the working database
// but the database could not be brought online in time: the next login does that.
QString RestoreDoneNextLoginText();
// What a restore through the server is told when the data is restored but other connections
// stay in the database and keep it from its upgrade: the run marker stays, every PC is kept
// out, and the next login upgrades the data once those programs have ended.
QString RestoreDoneNotUpgradedText();
// What a restore through the server is told after its failure's sentence when the server
// left a call unanswered past its limit: the run marker stays, and the next login reads
// from the data how far the restore came.
QString RestoreNoAnswerText();
// What a restore through the server is told when its copy may have been marked complete
// but the server cannot be asked whether it is still there: the next login finishes the
// restore from the copy and says so, or finds none and goes on with the data as it was.
QString RestoreCopyUnknownText();
// What the clerk is told where a broken-off restore through the server was completed from
// the complete copy it left on the server (by a login, or by a restore that clears up first).
QString RestoreCompletedFromCopyText();
// The same where the upgrade failed for another reason (`why`, in the upgrader's or the
// program's words): the next login updates the data.
QString RestoreDoneNotUpgradedText(const QString& why);
// What the clerk reads where the restored data is not up to date and this PC cannot run the
// upgrader (no upgrader file, no runner): a login on a PC with the upgrader updates it.
QString RestoreDoneNoUpgraderText();
// The login's notice of a copy left half-built that the server cannot open to drop it.
QString RestoreLeftoverCopyText(const QString& copy);

// The file beside the backup file that keeps the engine's whole report of a failed restore.
QString RestoreLogFileFor(const QString& backupFile);

// The number of other connections to the database (other PCs, other programs), read from
// the engine's monitoring tables; throws when the database cannot be opened.
int OtherConnections(const QString& database);

// The tables every working database holds from its seed on (the upgrader adds the others).
const QStringList& BaseTableNames();
// Opens a restored database file and checks that it holds the base tables; throws a
// std::runtime_error with the reason when not.
void CheckRestoredDatabase(const QString& database);

} // namespace nb::shell
