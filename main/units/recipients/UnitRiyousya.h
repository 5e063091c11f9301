#pragma once
// The recipient register without widgets: one engine for the three revisions of the
// register (before 2006-04, 2006-04, 2006-10), each a profile given as data: the columns it
// writes, the kind of each column, its check list and its question texts.
//
// The form shows a row as field texts, one per column (minutes as two fields, "<col>.H" and
// "<col>.M"; digit cells as a text of ten characters with a blank for an empty cell; flags
// "1"/"0"; codes as the chosen code's text, "" for no choice). BuildRow reads the fields back
// into the row to write; a field the user left as the load showed it writes the stored value
// back unchanged, so a value the form cannot show exactly (150 minutes of a count field kept
// in hours, a code no list offers) is never rewritten.

#include <QString>
#include <QVariant>
#include <map>
#include <optional>
#include <vector>

namespace nb::recipients {

// One row of M_RIYOUSYA: column -> value. A null QVariant is NULL; integers are qlonglong,
// texts QString. A column missing from the map was not read.
struct TRiyousyaRow {
    std::map<QString, QVariant> values;
    QVariant value(const QString& column) const;
    bool has(const QString& column) const { return values.count(column) != 0; }
};

// Field texts keyed by column (see the header comment).
using TFieldTexts = std::map<QString, QString>;

enum class ColKind {
    Key,             // RIYOUSYA_ID, HISTORY_NO: given by the action
    EntryDate,       // today
    Integer,         // number text; empty or no number -> 0
    Date,            // era date text; empty -> NULL
    Minutes,         // hours and minutes fields; hours x 60 + minutes, empty -> 0
    TimesX60,        // times a month stored as times x 60
    Text,            // the text as typed, empty text for empty
    Code0,           // code of a list, 0 for no choice
    CodeMinus1,      // code of a list, -1 for no choice
    Flag,            // "1" -> 1, else 0; loads ticked for 1 or more
    Sex,             // "1"/"2" -> that, else 0; loads only 1 and 2
    Digits,          // ten digit cells, every cell required
    DigitsOptional,  // ten digit cells, all empty stores the empty text
    Month,           // era year-month text; YYYYMM, empty -> NULL
    FixedZero,       // always 0
    FixedNull,       // always NULL
    Carried,         // no field: written as stored (a new row: its default)
    TransferKind,    // payment kind "1".."3"; none -> 1
};

struct TColumn {
    QString name;
    ColKind kind;
    QVariant carriedDefault;  // Carried on a row never stored
};

enum class Revision { H1804Before, H1804, H1810 };

// One step of the check list.
enum class CheckKind {
    Pattern,        // field (when emptyPasses: only when not empty) matches pattern
    NotEmpty,
    DateReads,      // field reads as a date (when emptyPasses: only when not empty)
    DigitsFull,     // every digit cell filled (DigitsOptional: or every cell empty)
    CodeChosen,     // a code is chosen
    Group,          // a block in use needs its start and end date
    PeriodDates,    // an unchecked period: both ends read when given, end not before start
    MonthReads,     // an era month with "/1" reads as a date
    // Not a refusal: what a saved row leaves the program unable to use, said after the save.
    // The period (field .. endField) lacks an end while its start is given, or, when
    // `requiredBy` names a code field with a code above 0 chosen, lacks either date.
    Notice,
};

struct TCheck {
    CheckKind kind;
    QString field;             // Pattern/NotEmpty/DateReads/DigitsFull/CodeChosen/MonthReads;
                               // Group/PeriodDates: the start date (end = endField)
    QString endField;
    QString pattern;
    bool emptyPasses = false;
    QString message;
    int page = -1;             // -1: no page; kCoverPage: the cover of the category
    std::vector<QString> groupFields;  // Group: the fields that put the block in use
    std::vector<QString> groupFlags;   // Group: check boxes that put the block in use
    int onlyCategory = 0;      // when > 0 the check runs only for that HOU_KUBUN
    int onlyTransferKind = 0;  // when > 0 the check runs only for that payment kind
    QString caption;           // PeriodDates: the period's caption
    QString requiredBy;        // Notice: the code field that needs the period
};

inline constexpr int kCoverPage = -2;

struct TRiyousyaProfile {
    Revision revision;
    QString formName;                  // TFormMasRiyousya...
    std::vector<TColumn> columns;      // written, in statement order
    std::vector<TCheck> checks;        // in order
    int categories = 4;                // HOU_KUBUN 1..categories
    bool hasHiddenFlag = true;         // NON_DISPLAY read and written
    bool childOnlyForCategory3 = false;  // the child's columns written empty unless 3
    QString askAddHistory;
    QString askDeleteHistory1, askDeleteHistory2;  // "%1" = name
    QString askDelete1, askDelete2;
    QString askSaveOnClose, askSaveOnSwitch;
    // The page of the cover fields for a category (older revisions: 0 for 1, 2; 1 for 3).
    int coverPage(int category) const;
    const TColumn* column(const QString& name) const;
};

const TRiyousyaProfile& ProfileH1810();
const TRiyousyaProfile& ProfileH1804();
const TRiyousyaProfile& ProfileFirst();
// The register of the provision month: 200610 on H1810, 200604..200609 H1804, else first.
const TRiyousyaProfile& ProfileForMonth(int yyyymm);

// The fields of a stored row as the form shows them.
TFieldTexts RowToFields(const TRiyousyaProfile& p, const TRiyousyaRow& row);

// The first failing check: message, page (already resolved for the cover) and field.
struct TCheckFailure {
    QString message;
    int page = -1;
    QString field;
};
std::optional<TCheckFailure> CheckInput(const TRiyousyaProfile& p, const TFieldTexts& fields);
// The notices of the checks (CheckKind::Notice) that the fields call for, in the order of the
// register's pages: a setting the save keeps but the program cannot use (a recipient no list
// shows). The save goes on; the form says each after it.
std::vector<QString> SaveNotices(const TRiyousyaProfile& p, const TFieldTexts& fields);

// The row to write from the fields. `stored` is the row as loaded and `shown` the fields as
// the form showed them after the load (both empty for a new recipient): a field equal to its
// shown text writes the stored value. Throws std::invalid_argument for a field that does not
// convert (CheckInput refuses those first). `today` is YYYYMMDD.
TRiyousyaRow BuildRow(const TRiyousyaProfile& p, const TFieldTexts& fields, const TRiyousyaRow& stored,
                      const TFieldTexts& shown, int id, int history, int today);

// History numbers: the next one is the greatest + 1 (1 when none).
int NextHistoryNo(const std::vector<int>& historyNos);
// The used history after deleting `deleted`: unchanged when another history was deleted,
// else the greatest remaining number (-1 when none remains).
int UsedAfterDelete(const std::vector<int>& historyNos, int used, int deleted);

// The texts the register reads and writes a number as.
QString DigitCellsOf(const QString& stored);     // for the grid: "" -> ten blanks
bool DigitCellsComplete(const QString& cells);   // ten digits

} // namespace nb::recipients
