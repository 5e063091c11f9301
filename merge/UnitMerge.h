#pragma once
// The three merges of the tool and the writer of the merged file, without any window: the
// main window lists and checks the sources, then calls one of these and the writer.
//
// All texts of messages are UTF-8; texts of the files stay Shift-JIS bytes from reading to
// writing.

#include "merge/CsvFile.h"
#include "merge/UnitMemory.h"
#include "merge/UnitTypeDensou.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace nb::merge {

// A merge or a check that cannot go on: the message names the file and line where it can.
class EMergeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Copies of lines, in blocks that never move: a view of a kept line stays valid as long as
// the store lives. One store is filled by one thread at a time.
class TLineStore {
public:
    std::string_view Keep(std::string_view s);

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* next_ = nullptr;
    std::size_t left_ = 0;
};

// How a line kept as its source line is formatted when it is written: split as its source's
// reader splits it, then written as a record of `layout` up to `lastCell` (see
// FormatRowDirect). Lines that go out formatted anew are kept this way rather than as
// copies, so that a merge holds no second copy of its sources.
struct TLineFormat {
    const TFileContent* source = nullptr;
    std::string separator, delimiter, delStr;
    unsigned flags = 0;
    const TRecordLayout* layout = nullptr;
    int lastCell = 0;
    bool from201804 = false;
};

// The data lines of a merged file as their payloads (the cells from the exchange identifier
// on, without the record type, number and line end): views of the sources' lines where a line
// goes out as it came in, or of the lines' own stores where it was formatted anew, or source
// lines formatted as they are written. The lines keep the sources and stores they are views
// of, so they stay valid as long as they live.
class TMergeLines {
public:
    int Count() const { return static_cast<int>(data_.size()); }
    // The payload of line `i`; a line formatted as it is written is formatted into `scratch`
    // (`row` is its room for the cells). Throws EMergeError with the source's read error when
    // the source line no longer gives the line it gave when it was read.
    std::string_view Payload(int i, std::string& scratch, TCsvRow& row) const;
    // Makes room for `lines` payloads, each then set in place by Set or SetFormatted.
    void Resize(std::size_t lines) {
        ResizeReady(data_, lines);
        ResizeReady(length_, lines);
    }
    // Line `i` is `payload`, a view of a kept source or store.
    void Set(std::size_t i, std::string_view payload) {
        data_[i] = payload.data();
        length_[i] = static_cast<uint32_t>(payload.size());
    }
    // Line `i` is the source line `line`, formatted as it is written by format `format`.
    void SetFormatted(std::size_t i, std::string_view line, uint8_t format);
    // Adds a format for SetFormatted; 0 when no more can be added (the line is then kept as a
    // copy).
    uint8_t AddFormat(TLineFormat format);
    // A copy of `s` in the lines' own store.
    std::string_view Keep(std::string_view s) { return store_.Keep(s); }
    // Keeps a source whose lines are added as views.
    void KeepSource(std::shared_ptr<const TFileContent> source) { sources_.push_back(std::move(source)); }
    // Keeps a store whose copies are added as views.
    void KeepStore(std::unique_ptr<std::string> store) { stores_.push_back(std::move(store)); }
    const std::vector<std::shared_ptr<const TFileContent>>& Sources() const { return sources_; }
    // Whether any line is formatted as it is written.
    bool HasFormats() const { return !formatOf_.empty(); }

private:
    // The payloads as where they begin and how long they are (a line is shorter than 4 GB).
    std::vector<const char*> data_;
    std::vector<uint32_t> length_;
    std::vector<uint8_t> formatOf_; // per line, 0 for a payload; empty while no line has a format
    std::vector<TLineFormat> formats_;
    TLineStore store_;
    std::vector<std::unique_ptr<std::string>> stores_;
    std::vector<std::shared_ptr<const TFileContent>> sources_;
};

struct TMergeResult {
    std::vector<std::string> controlCells; // line 0 of the first source, unquoted
    TMergeLines lines;
};

struct TMergeSources {
    std::vector<std::string> files;   // in list order; the first is the reference file
    std::string claimId = "J111";     // J111 or L111
    std::string statementId = "J121"; // J121 or L121
    // Shown when two copies of a statement differ in their upper-limit management; the merge
    // goes on after it.
    std::function<void(const std::string& message)> warning;
    // Rows of a source prepared together by one thread; 0: as many as the merge finds best.
    // The merged file is the same whatever the number (tests set small ones).
    int rowsPerPart = 0;
};

// The processors this process may run on, at least 1: those of its affinity mask (a process
// started with two cores of eight gets two), not every processor of the machine. The merge
// and the writer start their threads by it; more threads than processors only take turns.
unsigned UsableCores();

// Kinds of merge, as chosen in the main window.
enum class TMergeKind { Seikyu, Jisseki, Jougen };

// The first three characters of the exchange identifier a kind accepts in its files.
std::vector<std::string> AcceptedPrefixes(TMergeKind kind);

// Opens `path` with the reader (read anew, through a mapping) and checks that it is a whole
// transmission file: control record first, data records, end record last with the right
// numbers, and valid Shift-JIS.
// Throws EMergeError naming the file and line, or the reader's own errors.
void OpenTransmissionFile(TCsvFile& csv, const std::string& path);
// The same check on a file already open.
void CheckTransmissionFrame(const TCsvFile& csv, const std::string& path);

// The check run on a file before it is listed: of the kind chosen (its control record's
// identifier prefix), of the same identifier, office and claim month as the first listed
// file, and a whole, sound transmission file. `kindName` is the caption of the kind.
struct TSourceCheckResult {
    bool accepted = false;
    std::string message;                // why it was refused (UTF-8)
    std::string claimId, statementId;   // set for an accepted claim file (J111/J121, L111/L121)
};
TSourceCheckResult CheckSourceFile(TMergeKind kind, const std::string& kindName,
                                   const std::vector<std::string>& listed, const std::string& path,
                                   TCsvFile& csv);
// The check run on every listed file again when the merge starts, as when it was listed (of
// the kind chosen now, of the first file's identifier, office and claim month, whole and
// sound, no copy of another): a file listed under another kind, or changed on disk since, is
// refused with its name. The identifiers are those of the first claim file.
TSourceCheckResult CheckListedSources(TMergeKind kind, const std::string& kindName,
                                      const std::vector<std::string>& files, TCsvFile& csv);

// The merges. The sources are read and checked at the same time, `csv` reading the first of
// them; their rows are then merged in list order, so the refusal shown is always the first in
// that order. The result's lines are views of the sources it keeps.
TMergeResult MergeSeikyu(const TMergeSources& sources, TCsvFile& csv);
TMergeResult MergeJisseki(const TMergeSources& sources, TCsvFile& csv);
TMergeResult MergeJougen(const TMergeSources& sources, TCsvFile& csv);
TMergeResult RunMerge(TMergeKind kind, const TMergeSources& sources, TCsvFile& csv);

// The destination with its extension replaced by ".CSV" (appended when it has none).
std::string OutputFileName(const std::string& destination);
// The control record rebuilt from the first source's control cells and the data count.
std::string BuildControlRecord(const std::vector<std::string>& cells, int count);
// The whole merged file as bytes.
std::string MergedFileText(const TMergeResult& result);
// Writes the merged file to `outputPath` through a temporary file in the same folder, which
// is renamed into place only when everything was written and flushed. The lines are streamed
// through a small buffer. A source cut short or removed while it was read ends the write with
// the read error and leaves no file behind. Throws EMergeError. Lines formatted as they are
// written are formatted ahead on worker threads, `linesPerChunk` lines at a time (0: the
// usual chunk).
void WriteMergedFile(const std::string& outputPath, const TMergeResult& result, int linesPerChunk = 0);

} // namespace nb::merge
