#pragma once
// The fixed, ordered list of schema changes that the upgrader applies to every database: 92
// steps in 46 groups. Every creating step either brings a missing object into being or fails
// because it is already there; the run ignores such failures, so the list can be applied to
// a database of any age any number of times.
//
// Where Firebird 3 refuses a statement as the list first wrote it, the step carries the
// Firebird 3 statement with the same effect, and a few helper steps (sub-letter 'a', 'b', ...)
// complete what that step needs on a database of any age. Each is noted at its entry.

#include <QString>
#include <QStringList>
#include <vector>

namespace nb::upgrader {

enum class StepKind {
    AddColumns,
    CreateTable,
    CreateGenerator,
    PrimaryKey,
    CreateIndex,
    CreateTrigger,
    ColumnDescription,
    TypeSource,   // a column takes the type of a domain (statement built at run time)
    Update,
    Helper,       // an added step that completes a listed one on Firebird 3
};

struct SchemaStep {
    int no = 0;            // the step's number, 1 to 92 (helper steps share their step's number)
    char sub = 0;          // 0 for a listed step; 'a', 'b', ... for a helper step
    int group = 0;         // 1 to 46
    StepKind kind = StepKind::AddColumns;
    QString table;         // the table the step works on
    QString sql;           // the statement (TypeSource: built at run time from column/domain)
    // Condition: run only when `table` has no column `missingColumn` (empty: always run).
    QString missingColumn;
    // TypeSource: the column and the domain whose type it takes.
    QString column;
    QString domain;

    // A SELECT that yields a row while the step's change is missing, for the steps whose
    // change shows in no system table (empty: the run derives the check from the kind).
    QString pendingCheck;

    // Columns ("TABLE.COLUMN") the step works on: where one of them is not in the database
    // (an old database without that table or column) the step has nothing to do and is
    // passed over, neither run nor counted as missing.
    QStringList needsColumns;

    QString label() const;  // "12" or "77a"
};

// The list, in order.
const std::vector<SchemaStep>& changeList();

// Number of groups (the progress bar advances once per group).
constexpr int kGroupCount = 46;

} // namespace nb::upgrader
