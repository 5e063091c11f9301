// Splitting of the seed scripts into statements.

#include "schema/SqlScript.h"

#include <gtest/gtest.h>

using nb::schema::ScriptError;
using nb::schema::splitSqlScript;

namespace {

struct SplitCase {
    const char* name;
    const char* script;
    QStringList statements;
};

// Statements come back trimmed and without their terminator. A SET TERM line yields no statement
// of its own, and a script holding only blanks and comments succeeds with an empty list.
TEST(SchemaScript, SplitsStatements)
{
    const SplitCase cases[] = {
        {"plain", "CREATE TABLE A (X INTEGER);\nCREATE TABLE B (Y INTEGER) ;\n",
         {"CREATE TABLE A (X INTEGER)", "CREATE TABLE B (Y INTEGER)"}},
        {"comments dropped", "-- a; comment\nSELECT 1 /* no; end */ FROM T; -- tail;\n",
         {"SELECT 1   FROM T"}},
        {"terminator in quotes", "INSERT INTO T VALUES ('a;b', 'it''s;');\nSELECT \"x;\" FROM T;",
         {"INSERT INTO T VALUES ('a;b', 'it''s;')", "SELECT \"x;\" FROM T"}},
        {"set term around a body",
         "SET TERM ^ ;\nCREATE TRIGGER X FOR T AS BEGIN NEW.A = 1; END^\nSET TERM ; ^\nSELECT 2 FROM T;",
         {"CREATE TRIGGER X FOR T AS BEGIN NEW.A = 1; END", "SELECT 2 FROM T"}},
        {"empty statements skipped", ";;\n  ;SELECT 3 FROM T;", {"SELECT 3 FROM T"}},
        {"empty script", "  \n-- nothing\n", {}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList out;
        ScriptError err;
        ASSERT_TRUE(splitSqlScript(QString::fromUtf8(c.script), out, &err)) << err.message.toStdString();
        EXPECT_EQ(out, c.statements);
    }
}

TEST(SchemaScript, RefusesMalformedScripts)
{
    struct Case {
        const char* script;
        int line;
    };
    const Case cases[] = {
        {"SELECT 1 FROM T;\nSELECT 'open FROM T;\n", 2},
        {"SELECT 1 FROM T;\n/* open\n\n", 2},
        {"SELECT 1 FROM T;\n\nCREATE TABLE A (X INTEGER)\n", 3},
        {"SET TERM ^ ;\nCREATE TRIGGER X FOR T AS BEGIN END;\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        QStringList out;
        ScriptError err;
        EXPECT_FALSE(splitSqlScript(QString::fromUtf8(c.script), out, &err));
        EXPECT_EQ(err.line, c.line);
        EXPECT_FALSE(err.message.isEmpty());
    }
}

} // namespace
