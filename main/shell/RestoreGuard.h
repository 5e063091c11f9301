#pragma once
// The restore guard: what keeps every PC out of a server database while a restore through
// the server works on it, and how a PC tells that a restore keeps it closed. The data module
// installs it; the restore and the login use the same names.

#include "platform/db/Database.h"

#include <QString>
#include <exception>

namespace nb::shell {

// What a PC is told while a restore through the server keeps the database closed.
QString RestoreRunningText();
// What this PC is told instead where the run marker that keeps the database closed is one
// this program left (its restore, or its login, ended with the data restored but not yet
// updated, or its drop of the marker did not go through): the next login updates the data.
QString RestoreLeftHereText();
// The failure of an attachment that a restore keeps out of the server database `working`:
// its text RestoreRunningText(), or RestoreLeftHereText() where this program left the marker.
nb::db::DbError RestoreRefusal(const QString& working = {});
// Whether `e` is such a refusal (either text).
bool IsRestoreRefusal(const std::exception& e);
// Notes that this program left the run marker of `working` in place (`left`), or that it is
// gone or cleared up by this program (`!left`).
void NoteMarkerLeftHere(const QString& working, bool left);
// Whether the run marker of `working` is the one this program left: noted so, and held by
// nobody now (a marker another PC holds is that PC's restore, or its login clearing up).
bool MarkerLeftHere(const QString& working);

// The restore's run marker beside the working file ("RESTORING_" + its name, in its folder):
// a small database that a restore through the server makes in single-user shutdown and
// holds from before it counts the other connections until its last message has been closed.
// Held, a restore runs; there and openable, the run that made it has ended (its PC went) and
// the marker is only left over.
QString RestoreRunFileFor(const QString& workingFile);

// The check every attachment of this program to a server database passes right after the
// attach, before its first statement (TDM1 installs it; installing again does nothing): a
// database in shutdown, one beside a restore's run marker, or one beside a restore copy
// marked complete, is a restore's, and the attachment is given up at once with
// RestoreRefusal(). The restore's own attachments run under nb::db::Connection::Unchecked.
void InstallRestoreGuard();
// The shutdown mode (0: online) of the database `c` is attached to. Throws DbError.
int ShutdownModeOf(nb::db::Connection& c);
// Whether the attach to the server database `working` that failed with `e` was refused
// because a restore keeps the database closed (its run marker there, shut down, or being
// replaced beside its complete copy).
bool RestoreKeepsClosed(const QString& working, const nb::db::DbError& e);

} // namespace nb::shell
