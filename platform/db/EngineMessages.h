#pragma once
// What the user is told when the database engine reports a failure: a Japanese sentence
// that says what happened and what to do, followed by the engine's own text for support (for
// a server that cannot be reached or does not answer, the sentence alone: the engine's text
// goes to standard error). Every form shows engine failures through this one mapping.

#include <QString>
#include <cstdint>
#include <exception>

namespace nb::db {

class DbError;

// The sentence for an engine failure (SQLCODE, first GDS code, the engine's text); empty
// when the failure is none the mapping knows.
QString EngineSentence(int sqlCode, std::intptr_t gdsCode, const QString& engineText);

// The sentence for a server that could not be reached (`noAnswerSeconds` 0) or gave no
// answer within that many seconds, when nothing was open to lose: the clerk checks the server
// and the network and tries again.
QString ServerAwayText(int noAnswerSeconds = 0);

// Writes the engine's (or the backup library's) own text of a failure to standard error, for
// support, where the clerk is told the sentence without it (the end of a long text only).
void KeepForSupport(const QString& engineText);

// Whether the failure is a clash with another connection's uncommitted or newer work on the
// same rows (lock conflict, lock timeout, update conflict, deadlock): the action can succeed
// when it is tried again.
bool IsLockClash(const DbError& e);
// Whether the failure is a lost connection to the server (restarted, network gone, shut down).
bool IsConnectionLost(const DbError& e);
// Whether the server refused the login: the user name or password it was given is not one
// of its users' (the engine's SQLSTATE 28000).
bool IsLoginRefused(const DbError& e);
// What the clerk is told when an open connection to the server broke during an action: the
// action's work is not saved (or, broken while committing, may or may not be), the next
// action connects again; the engine's text, when given, follows for support.
// `noAnswerSeconds` > 0: the server gave no answer for that long and the call was ended (the
// sentence says so).
QString ConnectionLostText(const QString& engineText, bool atCommit = false, int noAnswerSeconds = 0);

// The text to show for a database failure: the sentence, a line break and the engine's
// text in brackets. A server that could not be reached or did not answer is told by its
// sentence alone (ServerAwayText), the engine's text kept for support (KeepForSupport).
// Failures this program reports itself (already Japanese, no engine code) are shown as they
// are; an engine failure the mapping does not know gets the general sentence
// "データベースの操作に失敗しました。".
QString EngineMessage(const DbError& e);

// The same for any failure that reaches a handler: a DbError through EngineMessage, a text
// of the backup library or the platform mapped where the mapping knows it (a server that
// cannot be reached by its sentence alone), anything else as its own text.
QString UserErrorText(const std::exception& e);

} // namespace nb::db
