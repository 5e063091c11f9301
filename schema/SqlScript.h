#pragma once
// Splitting of the seed's SQL scripts into single statements.
//
// Script conventions (the same as Firebird's isql):
// - a statement ends with the current terminator, ';' at the start;
// - "SET TERM <new> <old>" changes the terminator, so a trigger or function body
//   that holds ';' is written between "SET TERM ^ ;" and "SET TERM ; ^";
// - "-- ..." to the end of the line and "/* ... */" are comments;
// - terminators inside '...' or "..." quotes do not end a statement.
// Statements come back trimmed, without their terminator; empty ones are dropped.

#include <QString>
#include <QStringList>

namespace nb::schema {

struct ScriptError {
    QString message;
    int line = 0;  // 1-based line where the problem was seen
};

// Splits `script`; on a malformed script (unterminated quote or comment, text after the
// last terminator) returns false and fills `error`.
bool splitSqlScript(const QString& script, QStringList& statements, ScriptError* error = nullptr);

} // namespace nb::schema
