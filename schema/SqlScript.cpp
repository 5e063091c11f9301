/*
 * Cuts a script into statements in one left-to-right pass, collecting text in a buffer until the
 * current terminator turns up outside comments and quotes. Each finished buffer is either a
 * terminator change, which takes effect for the text right after it and is not returned, or a
 * statement appended to the caller's list. On failure the list still holds the statements
 * completed before the fault.
 */
#include "schema/SqlScript.h"

#include <QRegularExpression>

namespace nb::schema {

namespace {

// "SET TERM x y" as a whole statement (ended by the current terminator): the new
// terminator, or an empty string when the text is no SET TERM.
QString setTermTarget(const QString& statement)
{
    // The old terminator has already been cut off by the splitter: "SET TERM ^ ;" arrives as "SET
    // TERM ^" and yields "^".
    static const QRegularExpression re(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(statement);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

bool splitSqlScript(const QString& script, QStringList& statements, ScriptError* error)
{
    statements.clear();
    QString term = QStringLiteral(";");
    QString current;
    int line = 1;
    int statementLine = 1;
    const int n = script.size();
    int i = 0;

    auto fail = [&](const QString& msg, int at) {
        if (error) {
            error->message = msg;
            error->line = at;
        }
        return false;
    };

    while (i < n) {
        const QChar c = script[i];
        if (c == u'\n')
            ++line;
        // Follows the line count only while the buffer is blank, so it stays at the line where the
        // statement's text begins.
        if (current.trimmed().isEmpty())
            statementLine = line;

        // Comments are dropped from the statement text.
        if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            // Stops before the newline, so the main loop counts it and keeps it as white space
            // between tokens.
            while (i < n && script[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            const int start = line;
            i += 2;
            while (i < n && !(script[i] == u'*' && i + 1 < n && script[i + 1] == u'/')) {
                if (script[i] == u'\n')
                    ++line;
                ++i;
            }
            if (i >= n)
                return fail(QStringLiteral("unterminated comment"), start);
            i += 2;
            current += u' ';
            continue;
        }
        if (c == u'\'' || c == u'"') {
            const int start = line;
            current += c;
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar d = script[i];
                current += d;
                ++i;
                if (d == u'\n')
                    ++line;
                if (d == c) {
                    // A doubled quote stays inside the literal.
                    if (i < n && script[i] == c) {
                        current += c;
                        ++i;
                        continue;
                    }
                    closed = true;
                    break;
                }
            }
            if (!closed)
                return fail(QStringLiteral("unterminated quoted text"), start);
            continue;
        }
        // The terminator may be several characters long; it is never empty, so each match moves
        // forward.
        if (script.mid(i, term.size()) == term) {
            i += term.size();
            const QString stmt = current.trimmed();
            current.clear();
            if (stmt.isEmpty())
                continue;
            const QString newTerm = setTermTarget(stmt);
            if (!newTerm.isEmpty())
                term = newTerm;
            else
                statements << stmt;
            continue;
        }
        current += c;
        ++i;
    }
    // Trailing white space or comments pass, since they leave only blanks in the buffer.
    if (!current.trimmed().isEmpty())
        return fail(QStringLiteral("statement without terminator \"%1\"").arg(term), statementLine);
    return true;
}

} // namespace nb::schema
