#pragma once
// Quillock: backs a Firebird database up into a backup file and restores it again through
// the database server's service manager, waiting on the caller's thread until the service
// has finished.
//
// The database path decides which service manager runs the job: a local path uses the
// embedded engine ("service_mgr"), an entry "host/port:path" (or "host:path") uses the
// service manager of that server ("host/port:service_mgr") and hands it the path after the
// colon, as the server sees it. The backup path is then a file on the caller's machine: the
// service streams the backup to the caller, or reads the backup from it, over the
// connection (a backup file made here is owner-only). A backup path that carries the same
// server prefix names a file on the server's own disk instead, which the server reads or
// writes itself.
//
// Paths are zero-terminated texts in the file system's own encoding.
//
// Failures: every export throws QuillockError (a std::runtime_error whose what() carries the
// server's error text, UTF-8) and also keeps the text for QuillockLastError(). A normal
// return means the server finished the job and reported no error: the output lines and
// status vectors of the service are read, so a failed backup or restore never returns as
// if it had worked.

#include <stdexcept>
#include <string>

#if defined(_WIN32)
#  define QUILLOCK_API __declspec(dllexport)
#  define QUILLOCK_CALL __stdcall
#else
#  define QUILLOCK_API __attribute__((visibility("default")))
#  define QUILLOCK_CALL
#endif

// The exception thrown by the exports. Defined in the library (key function there), so its
// type information is shared with the caller and `catch (const QuillockError&)` or
// `catch (const std::exception&)` both work across the library boundary.
class QUILLOCK_API QuillockError : public std::runtime_error {
public:
    explicit QuillockError(const std::string& message);
    // With the SQLSTATE of the server's status ("28000": the login was refused).
    QuillockError(const std::string& message, const std::string& sqlState);
    ~QuillockError() override;
    const std::string& sqlState() const { return sqlState_; }
    // Whether the server's status says that the database is shut down, or the attachment
    // ended by a shutdown (the engine's codes isc_shutdown, isc_att_shutdown): a job whose
    // database another attachment held in single-user shutdown, for one.
    bool databaseShutDown() const { return shutDown_; }
    void setDatabaseShutDown(bool on) { shutDown_ = on; }
private:
    std::string sqlState_;
    bool shutDown_ = false;
};

extern "C" {

// Backs up `database` into `backupFile` (no options: the server's defaults).
QUILLOCK_API void QUILLOCK_CALL FireBuckup(const char* database, const char* backupFile);

// Restores `backupFile` into a new database file `database`; refuses (throws) when
// `database` already exists and leaves that file untouched.
QUILLOCK_API void QUILLOCK_CALL FireRestore(const char* database, const char* backupFile);

// Restores `backupFile` into `database`, replacing an existing file.
QUILLOCK_API void QUILLOCK_CALL FireForceRestore(const char* database, const char* backupFile);

// A line of the error of a restore whose service ended before it had created the database
// (its report stops after the backup's header): the file under the database's name was not
// made anew by it. A replace over a database that another attachment holds ends that way.
#define QUILLOCK_NOTHING_CREATED "the server created no database"

// What the calling thread's last backup-library restore (FireRestore, FireForceRestore) saw
// of its job on the server, as bit flags, read once: the call clears them.
#define QUILLOCK_RESTORE_ENDED 1     // the server said the job no longer runs (it finished or
                                     // ended with its error); not set when that was not seen
#define QUILLOCK_RESTORE_CREATED 2   // its report says that it created the database
#define QUILLOCK_RESTORE_FINISHED 4  // its report reached its end line: the data was all restored
QUILLOCK_API int QUILLOCK_CALL QuillockLastRestore(void);

// Drops the database `database` (a local path or "host/port:path") when it opens: 1 when it
// was dropped, 0 when there was no database that opens, -1 when the drop failed (the reason
// in QuillockLastError(): another connection uses it, for one). Restores use it to remove
// what an earlier, broken-off attempt left.
QUILLOCK_API int QUILLOCK_CALL QuillockDropDatabase(const char* database);

// What QuillockProbeDatabase finds of a database (bit flags; -1: the server could not be
// asked, the reason in QuillockLastError()).
#define QUILLOCK_DB_MISSING 0   // no database that opens under that name
#define QUILLOCK_DB_OPENS 1     // an attachment was made (and ended again)
#define QUILLOCK_DB_SHUT 2      // shut down; without QUILLOCK_DB_OPENS: refused as shut down, its
                                // one attachment (single-user shutdown) held by someone else
#define QUILLOCK_DB_READONLY 4  // read-only
#define QUILLOCK_DB_EXISTS 8    // (QuillockDatabaseHeader) the file is there

// Logs in to the service manager of the server of `database` ("host/port:path") and out
// again, with the credentials of QuillockSetCredentials: 1 when the server accepted them, 0
// when it refused them (its login error, SQLSTATE 28000), -1 when the server could not be
// asked (the reason in QuillockLastError()). A local path gives 1 at once: the embedded
// engine checks no password. Bounded by the wait limit (QuillockSetWaitLimit).
QUILLOCK_API int QUILLOCK_CALL QuillockCheckLogin(const char* database);

// Attaches to `database` once and reports what it found; the attachment ends at once.
QUILLOCK_API int QUILLOCK_CALL QuillockProbeDatabase(const char* database);

// Reads the header page of `database` through the service manager, without an attachment
// (so without taking the one place of a database in single-user shutdown): 0 when there is
// no such file, else QUILLOCK_DB_EXISTS with QUILLOCK_DB_SHUT and QUILLOCK_DB_READONLY as its
// header says; -1 when the server could not be asked.
QUILLOCK_API int QUILLOCK_CALL QuillockDatabaseHeader(const char* database);

// The creation date and time of `database` from its header page, as the service manager
// gives it (to the second), read without an attachment: 1 with the text in `text` (at most
// `size` bytes with its end), 0 when there is no such file, -1 when it could not be read.
QUILLOCK_API int QUILLOCK_CALL QuillockCreationDate(const char* database, char* text, int size);

// Shuts `database` down to single-user mode through the service manager: from then on the
// engine lets one attachment in at a time, of SYSDBA or the owner. Refused (-1) when any
// attachment exists: nobody is cut off. 0 when done.
QUILLOCK_API int QUILLOCK_CALL QuillockShutDown(const char* database);

// Brings a shut-down database online again: 1 done, 0 it was online, -1 failed.
QUILLOCK_API int QUILLOCK_CALL QuillockBringOnline(const char* database);

// Makes `database` read-only (readOnly != 0) or read-write again; needs it to have no
// attachment. 0 when done, -1 failed.
QUILLOCK_API int QUILLOCK_CALL QuillockSetReadOnly(const char* database, int readOnly);

// Holds an attachment to `database` (of a shut-down one, its only one) until
// QuillockRelease: a handle, or 0 when the attachment failed.
QUILLOCK_API unsigned QUILLOCK_CALL QuillockHold(const char* database);
// Creates the new database `database` in single-user shutdown, held from its first moment by
// the returned attachment (its only one) until QuillockRelease: a handle, or 0 when it could
// not be created (a file of that name exists, for one). With `overwrite` != 0 a file of that
// name that no attachment uses is made anew.
QUILLOCK_API unsigned QUILLOCK_CALL QuillockHoldNew(const char* database, int overwrite);
// Ends a held attachment; with `dropDatabase` != 0 the database is dropped through it.
// 0 when done, -1 failed (the attachment is ended all the same).
QUILLOCK_API int QUILLOCK_CALL QuillockRelease(unsigned hold, int dropDatabase);

// The error text of the calling thread's last failed export (UTF-8), or "" when the last
// export returned normally. The pointer stays valid until the thread's next export call.
QUILLOCK_API const char* QUILLOCK_CALL QuillockLastError(void);

// Sets the user name and password sent to the service manager (the system's settings; the
// shipped values "SYSDBA" and "plumtower" apply until this is called). A null pointer
// restores the shipped value of that item. Applies to later calls of every thread.
QUILLOCK_API void QUILLOCK_CALL QuillockSetCredentials(const char* user, const char* password);

// Sets how long QuillockCheckLogin, QuillockProbeDatabase, QuillockDatabaseHeader,
// QuillockCreationDate, QuillockDropDatabase, QuillockBringOnline, QuillockShutDown,
// QuillockSetReadOnly and QuillockRelease wait for a server that does not answer, in seconds
// (0, as shipped: no limit). A call still waiting then fails (-1) with the text "the database
// server did not answer within N seconds"; its work may still be done by the server once it
// answers. The hold's attach is bounded by the same time as its connect timeout. Applies to
// later calls of every thread.
QUILLOCK_API void QUILLOCK_CALL QuillockSetWaitLimit(int seconds);

// Sets how long a backup or restore job on a server (FireBuckup, FireRestore,
// FireForceRestore) may go without progress, in seconds (0, as shipped: no limit): no output
// line, no backup data and no request for the next part of the backup for that long, or a
// service query that the server leaves unanswered for that long. The export then throws with
// the text "the database server did not answer within N seconds" and QuillockLastRestore
// says that the job's end was not seen; the job may still run on the server. Jobs of the
// embedded engine are never limited. Applies to later calls of every thread.
QUILLOCK_API void QUILLOCK_CALL QuillockSetJobLimit(int seconds);

// The number of calls that failed at the wait limit whose work still waits for the server
// (each in a thread of its own, which ends once the server answers or its connection gives
// up). The client library's own end, which runs as the process exits, waits for every call
// still inside it: a program that sees calls here ends without it (_exit) so as not to wait.
QUILLOCK_API int QUILLOCK_CALL QuillockCallsGivenUp(void);

}
