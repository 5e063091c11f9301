/*
 * Scans the SQL text once from left to right, copying quoted text and comments whole, replacing
 * each :NAME with '?' and copying other characters one at a time. Every branch moves i past what
 * it consumed, so a ':' or '?' inside a literal or comment is never examined. The text ":a, :b,
 * :A" becomes "?, ?, ?" with names A, B and positions 0, 1, 0.
 */
#include "platform/db/SqlParams.h"

#include "platform/db/Database.h"

namespace nb::db {

namespace {
// Only ASCII letters count, so a ':' before a Japanese character is copied as it stands.
bool isNameStart(QChar c) {
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_');
}
bool isNameChar(QChar c) {
    return isNameStart(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           c == QLatin1Char('$');
}
} // namespace

ParsedSql parseNamedParams(const QString& sql) {
    ParsedSql out;
    out.sql.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text; a doubled quote stands for itself. An unterminated literal is
            // copied as it is and left for the server to reject.
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // In 'it''s' the doubled quote is skipped as a pair, so the literal ends at
                    // the last quote.
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            const int end = j < n ? j + 1 : n;
            out.sql += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            // The newline is left for the next pass of the loop, which copies it.
            int j = sql.indexOf(QLatin1Char('\n'), i);
            const int end = j < 0 ? n : j;
            out.sql += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = sql.indexOf(QLatin1String("*/"), i + 2);
            const int end = j < 0 ? n : j + 2;
            out.sql += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql[i + 1]) &&
                   (i == 0 || !isNameChar(sql[i - 1]))) {
            int j = i + 1;
            while (j < n && isNameChar(sql[j])) ++j;
            const QString name = sql.mid(i + 1, j - i - 1).toUpper();
            int idx = out.names.indexOf(name);
            if (idx < 0) {
                idx = out.names.size();
                out.names << name;
            }
            out.positions.push_back(idx);
            out.sql += QLatin1Char('?');
            i = j;
        } else if (c == QLatin1Char('?')) {
            throw DbError(QStringLiteral("SQL の '?' パラメータには対応していません。:名前 で指定してください。"));
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

} // namespace nb::db
