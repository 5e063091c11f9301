/*
 * Pins down how parseNamedParams rewrites :name markers as question marks. Each case compares the
 * new text, the distinct upper-cased names and the positions tying markers to names.
 */
#include "platform/db/Database.h"
#include "platform/db/SqlParams.h"

#include <gtest/gtest.h>

using nb::db::parseNamedParams;

TEST(DbSqlParams, RewritesNamesAndSkipsLiteralsAndComments) {
    struct Case {
        const char* in;
        const char* sql;
        QStringList names;
        // One entry per rewritten marker, in text order, holding an index into names: :Id, :ID and
        // :id share the single name ID, so the positions are 0, 0, 0.
        std::vector<int> positions;
    };
    // A colon right after a letter (A:B) starts no marker, and an unclosed quote makes the rest of
    // the text a literal.
    const Case cases[] = {
        {"SELECT * FROM T WHERE A = :a AND B = :B", "SELECT * FROM T WHERE A = ? AND B = ?",
         {"A", "B"}, {0, 1}},
        {"UPDATE T SET X = :Id WHERE Y = :ID OR Z = :id", "UPDATE T SET X = ? WHERE Y = ? OR Z = ?",
         {"ID"}, {0, 0, 0}},
        {"SELECT ':no', 'it''s :no', \":no\" FROM T WHERE A=:yes",
         "SELECT ':no', 'it''s :no', \":no\" FROM T WHERE A=?", {"YES"}, {0}},
        {"SELECT 1 -- :no\nFROM T /* :no */ WHERE A = :X_1$",
         "SELECT 1 -- :no\nFROM T /* :no */ WHERE A = ?", {"X_1$"}, {0}},
        {"SELECT '10:30' FROM T", "SELECT '10:30' FROM T", {}, {}},
        {"SELECT A:B FROM T", "SELECT A:B FROM T", {}, {}},
        {"SELECT 'open", "SELECT 'open", {}, {}},
        // The variables of an EXECUTE BLOCK are written with a space after the colon.
        {"EXECUTE BLOCK (N INTEGER = :N) RETURNS (X INTEGER) AS BEGIN "
         "SELECT MAX(K) FROM T WHERE K >= : N INTO : X; SUSPEND; END",
         "EXECUTE BLOCK (N INTEGER = ?) RETURNS (X INTEGER) AS BEGIN "
         "SELECT MAX(K) FROM T WHERE K >= : N INTO : X; SUSPEND; END",
         {"N"}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        auto p = parseNamedParams(QString::fromUtf8(c.in));
        EXPECT_EQ(p.sql, QString::fromUtf8(c.sql));
        EXPECT_EQ(p.names, c.names);
        EXPECT_EQ(p.positions, c.positions);
    }
}

TEST(DbSqlParams, BareQuestionMarkIsRefused) {
    // A bare question mark has no name to bind a value by, so it throws; inside quotes it is plain
    // text.
    EXPECT_THROW(parseNamedParams(QStringLiteral("SELECT * FROM T WHERE A = ?")), nb::db::DbError);
    EXPECT_NO_THROW(parseNamedParams(QStringLiteral("SELECT '?' FROM T")));
}
