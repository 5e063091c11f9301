#pragma once
// Turns SQL text with :NAME parameters into the '?' form the client library takes.

#include <QString>
#include <QStringList>
#include <vector>

namespace nb::db {

struct ParsedSql {
    QString sql;               // the text with every :NAME replaced by '?'
    QStringList names;         // distinct parameter names, upper case, in order of first use
    std::vector<int> positions;  // for each '?' in order: index into names
};

// Parameters are ':' followed by a letter or '_' and then letters, digits, '_' or '$';
// names compare case-insensitively. A ':' inside a quoted literal ('...' or "..."), a
// comment (-- to end of line, /* ... */) or directly after another name character is left
// alone, as is a ':' followed by a space (the way this program writes the variables of an
// EXECUTE BLOCK, ": NAME", which the engine takes as ":NAME"). A bare '?' in the text is
// refused (every parameter is bound by name).
ParsedSql parseNamedParams(const QString& sql);

} // namespace nb::db
