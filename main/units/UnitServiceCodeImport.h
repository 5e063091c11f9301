#pragma once
// Import of the official service-code file "m_service_code.csv" of the newest revision
// folder into M_KYOTAKU_SERVICE_CODE: reading and checking every line first, then one
// transaction that inserts all lines or none.

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace nb::db { class Connection; class Transaction; }

// The first day of validity (YYYYMMDD) of service-code revision `historyNo`; 0 when the
// revision is unknown to this program.
int ServiceCodeSupplyDate(int historyNo);

// The home-care service content of a code: 1 身体介護, 2 家事援助, 3 通院介護（身体伴う）,
// 4 通院介護, 5 通院等乗降介助, 0 none. `code` is the joined code as an integer (or a
// negative placeholder), `codeText` the joined code as text.
int ClassifyServiceNaiyo(int code, const QString& codeText);

// One line of the file as it goes into the table.
struct ServiceCodeRow {
    int lineNo = 0;            // 1-based line number in the file
    int serviceCode = 0;       // joined code, or a negative placeholder
    QString codeText;          // fields 0 and 1 joined
    QString serviceName;
    int servicePoint = 0;
    int helperNumber = 0;
    int naiyoId = 0;
    int souchou = 0, nicchuu = 0, yakan = 0, sinya = 0;
    int matagi = 0, zoubun = 0, sikaku = 0;
    int souchou15 = 0, nicchuu15 = 0, yakan15 = 0, sinya15 = 0, matagi15 = 0;
    int tatemono = 0, syoninsya = 0;
};

struct ServiceCodeParseResult {
    bool ok = true;
    std::vector<ServiceCodeRow> rows;
    int lineCount = 0;         // lines in the file (blank lines included)
    int failedLine = 0;        // 1-based line of the first bad line
    QString error;             // what is wrong with it, to follow "<n>行目"
};

// Reads the whole file content. Blank lines are skipped; a file without any line is refused
// (failedLine 0). A line with fewer fields than through the units, a name longer than its
// column, with
// text where a number belongs, without a code, or with bytes that are no Shift-JIS, stops
// the parse with its line number.
ServiceCodeParseResult ParseServiceCodeFile(const QByteArray& content, int historyNo);

enum class ServiceCodeImportOutcome {
    NothingToDo,     // no revision folder, revision loaded, or no file: login completes
    Imported,        // all lines inserted and committed
    UnknownRevision, // revision without a supply date: user told, login completes
    CannotOpen,      // file present but unreadable
    LineFailed,      // a line is bad or its insert failed: nothing kept
    CommitFailed,
};

struct ServiceCodeImportResult {
    ServiceCodeImportOutcome outcome = ServiceCodeImportOutcome::NothingToDo;
    int historyNo = 0;
    int lines = 0;             // rows inserted
    int failedLine = 0;
    QString message;           // the user message; empty when nothing is to be shown
    bool loginMayComplete() const {
        return outcome == ServiceCodeImportOutcome::NothingToDo
            || outcome == ServiceCodeImportOutcome::Imported
            || outcome == ServiceCodeImportOutcome::UnknownRevision;
    }
};

struct ServiceCodeImportHooks {
    std::function<void()> started;                       // the import is about to read the file
    std::function<void(int current, int total)> progress; // before each line (1-based), and
                                                          // with the failing line on a failure
    std::function<void()> failed;                        // a line failed (before the message)
    // A step after the last line begins (the commit, which writes the new rows to the disk,
    // and the index statistics), with what runs, for the status line: the counter stands
    // still at its last line meanwhile.
    std::function<void(const QString& what)> phase;
};

// What the status line says while the import's commit and its index statistics run.
extern const char* const kServiceCodeCommitStatus;
extern const char* const kServiceCodeStatisticsStatus;

// The whole import against the program folder's "Version" folder. `importDay` is the day
// written as ENTRY_DATE (YYYYMMDD). Errors of the revision test and of starting the
// transaction propagate as nb::db::DbError.
ServiceCodeImportResult ImportServiceCodes(nb::db::Connection& db, nb::db::Transaction& tr,
                                           const QString& versionFolder, int importDay,
                                           const ServiceCodeImportHooks& hooks = {});

// Inserts parsed rows of revision `historyNo` in `tr` (already started). Returns the index
// of the row whose insert failed and its error through `error`, or -1.
int InsertServiceCodeRows(nb::db::Connection& db, nb::db::Transaction& tr, int historyNo,
                          int importDay, const std::vector<ServiceCodeRow>& rows,
                          QString* error,
                          const std::function<void(int, int)>& progress = {});
