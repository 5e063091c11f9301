#pragma once
// TCsvFile: reads a comma-separated text file, keeps its lines and cuts them into cells on
// demand. Text is handled as Shift-JIS (CP932) bytes: wherever characters are looked at, a
// lead byte and the byte after it count as one character. Besides plain text access it can
// describe every column (type, width, offset) from a schema file beside the data file or by
// scanning the data, and give cells as typed values.
//
// A file is read through a read-only mapping of it: its lines are views of the mapping, and
// whoever keeps the content (TCsvFile::Content) keeps those views valid after the reader has
// moved on to another file.
//
// The reader depends on the C++ standard library and POSIX only, so that it can also be
// built on its own (the fuzz target compiles this file with clang).

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace nb::merge {

enum TCSVFlag : unsigned {
    coDelimi = 1u << 0,   // quote characters group a cell
    coDelStr = 1u << 1,   // remove the DelStr characters from cells
    coLTrim = 1u << 2,    // trim cells on the left
    coRTrim = 1u << 3,    // trim cells on the right
    coJustNum = 1u << 4,  // normalise numbers with a decimal point
    coAutoLoad = 1u << 5, // read the schema file when opening
    coStrData = 1u << 6,  // text mode only: no typed values are built
    co24Time = 1u << 7,   // 24-hour time format
    coYYYYDate = 1u << 8, // four-digit years
    coFixed = 1u << 9,    // fixed-width file (set and cleared only by the schema file)
};
using TCSVFlags = unsigned;

enum TDatType : int { dtChar, dtBool, dtLongInt, dtNumber, dtFloat, dtDate, dtTime, dtTimeStamp };

// A typed cell value. Dates and times are day counts from 1899-12-30 with the time of day as
// the fraction, the way the office's desktop tools count them.
using TCsvValue = std::variant<std::monostate, std::string, bool, int32_t, double>;

struct TFieldState {
    TDatType DataType = dtChar;
    uint16_t Width = 0;
    uint8_t Decimals = 0;
    uint16_t Offset = 0;
    std::vector<TCsvValue> Values; // filled only in typed mode
};

// Range error of the cell and column checks. The message has two parts separated by CR.
class ECsvRangeError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};
// The file cannot be read.
class ECsvFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Strict conversion of a text to a number or date failed.
class ECsvConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The cells of one row. Cells are views into the line they were cut from or into the row's
// own storage, and stay valid until the next GetRow call on the same reader (and as long as
// the reader keeps its lines).
class TCsvRow {
public:
    int Count() const { return static_cast<int>(cells_.size()); }
    std::string_view operator[](int i) const {
        const auto& c = cells_.at(static_cast<std::size_t>(i));
        return std::string_view(c.first, c.second);
    }
    std::string Strings(int i) const { return std::string((*this)[i]); }
    // Cell `i` without the range check, for callers that checked Count() first.
    std::string_view CellAt(int i) const {
        const auto& c = cells_[static_cast<std::size_t>(i)];
        return std::string_view(c.first, c.second);
    }

    // Used by the splitter.
    void clear() {
        cells_.clear();
        buf_.clear();
        if (!owned_.empty()) owned_.clear();
    }
    // A cell held by the row itself.
    void add(std::string_view cell) {
        owned_.emplace_back(cell);
        cells_.emplace_back(owned_.back().data(), static_cast<uint32_t>(cell.size()));
    }
    // A cell that is a view of text that outlives the row's use.
    void addView(std::string_view cell) { cells_.emplace_back(cell.data(), static_cast<uint32_t>(cell.size())); }
    // Scratch storage for cells with characters removed; reserved to the line's length before
    // splitting so that views into it stay put.
    std::string& buffer() { return buf_; }

private:
    std::vector<std::pair<const char*, uint32_t>> cells_;
    std::string buf_;
    std::deque<std::string> owned_;
};

// Byte classes of the splitter's fast path (see TCsvFile::FastSplitClasses).
enum : uint8_t { kCellSeparator = 1, kCellQuote = 2, kCellRemoved = 4, kCellLeadByte = 8 };

// The cells of one line one after the other, as the splitter's fast path cuts them (every
// separator, quote and removed character one ASCII byte): a cell is a view of the line, or of
// its inside when a pair of removed characters encloses it and nothing else is removed; a cell
// with other characters to remove is given as it stands in the line, for the caller to remove
// them. Trimming is the caller's. A line of no bytes has no cells.
class TCellCursor {
public:
    enum TCell { End, View, Removed };
    TCellCursor(const std::array<uint8_t, 256>& classes, std::string_view line)
        : cls_(&classes), p_(line.data()), n_(line.size()), done_(line.empty()) {}
    TCell Next(std::string_view& cell) {
        if (done_) return End;
        const std::size_t start = i_;
        // Most cells are one plain byte followed by a separator.
        const std::array<uint8_t, 256>& cls = *cls_;
        if (!inQuote_ && i_ + 1 < n_ && cls[static_cast<unsigned char>(p_[i_])] == 0 &&
            cls[static_cast<unsigned char>(p_[i_ + 1])] == kCellSeparator) {
            cell = std::string_view(p_ + start, 1);
            i_ += 2;
            return View;
        }
        std::size_t removed = 0, firstRemoved = 0, lastRemoved = 0;
        std::size_t end = n_;
        for (;;) {
            if (i_ >= n_) {
                done_ = true;
                break;
            }
            const uint8_t k = cls[static_cast<unsigned char>(p_[i_])];
            if (k == 0) {
                ++i_;
                continue;
            }
            if (k & kCellLeadByte) {
                i_ += (i_ + 1 < n_) ? 2 : 1;
                continue;
            }
            if (k & kCellQuote) inQuote_ = !inQuote_;
            if ((k & kCellSeparator) && !inQuote_) {
                end = i_++;
                break;
            }
            if (k & kCellRemoved) {
                if (removed++ == 0) firstRemoved = i_;
                lastRemoved = i_;
            }
            ++i_;
        }
        cell = std::string_view(p_ + start, end - start);
        if (removed == 0) return View;
        if (removed == 2 && firstRemoved == start && lastRemoved + 1 == end) {
            cell = cell.substr(1, cell.size() - 2);
            return View;
        }
        return Removed;
    }

private:
    const std::array<uint8_t, 256>* cls_;
    const char* p_;
    std::size_t n_, i_ = 0;
    bool inQuote_ = false, done_;
};

// The bytes of one file as read: a read-only mapping of a regular file, or the bytes held in
// memory (text given to the reader, or a file that cannot be mapped, such as a pipe).
//
// A mapped file that is cut short while it is mapped makes reads past its new end fault
// (SIGBUS). The reader's handler turns such a fault into zeros read and marks the content
// damaged, so that the read ends with the tool's read error instead of a crash: whoever reads
// the bytes asks Damaged() when done with them.
class TFileContent {
public:
    // Reads `path`, mapped or copied into memory; throws ECsvFileError when it cannot be
    // opened or read.
    static std::shared_ptr<const TFileContent> Read(const std::string& path, bool mapped);
    static std::shared_ptr<const TFileContent> FromText(std::string text);
    ~TFileContent();
    TFileContent(const TFileContent&) = delete;
    TFileContent& operator=(const TFileContent&) = delete;

    std::string_view Bytes() const { return std::string_view(data_, size_); }
    const std::string& Path() const { return path_; }
    // True when the mapped file was cut short, or removed, since it was mapped: the bytes
    // read may then be zeros where the file was cut.
    bool Damaged() const;
    // The read error shown for damaged content.
    std::string DamagedMessage() const;

private:
    TFileContent() = default;
    std::string path_;
    std::string text_;
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    void* map_ = nullptr;
    std::size_t mapLength_ = 0;
    int fd_ = -1;
    int slot_ = -1; // where the fault handler knows the mapping
    mutable std::atomic<bool> faulted_{false};
    friend struct TMappedRegistry;
};

class TCsvFile {
public:
    using TDataEvent = std::function<void(TCsvFile& sender, int col, int row, TFieldState& state,
                                          std::string& text)>;
    using TRefleshEvent = std::function<void(TCsvFile& sender, bool isFirst)>;

    TCsvFile();

    // Properties.
    TCSVFlags CSVFlags() const { return flags_; }
    void SetCSVFlags(TCSVFlags f);
    const std::string& DelStr() const { return delStr_; }
    void SetDelStr(std::string s) { delStr_ = std::move(s); }
    const std::string& Delimiter() const { return delimiter_; }
    void SetDelimiter(std::string s) { delimiter_ = s.empty() ? std::string("\"") : std::move(s); }
    const std::string& Separator() const { return separator_; }
    void SetSeparator(std::string s) { separator_ = s.empty() ? std::string(",") : std::move(s); }
    char DateSeparat() const { return dateSeparat_; }
    void SetDateSeparat(char c) { dateSeparat_ = c; }
    TDataEvent OnGetText;
    TDataEvent OnSetText; // declared for completeness; never called
    TRefleshEvent OnRefresh;

    // Opens a file (an empty name empties the lines). Throws ECsvFileError when it cannot be
    // read. Opening the name already open keeps the lines read before.
    void Open(const std::string& fileName);
    // Opens a file through a mapping of it, read anew even when the name is already open:
    // the lines are views of the file as it is now (see TFileContent), for readers that
    // keep those views, such as the merges.
    void OpenMapped(const std::string& fileName);
    // Opens text held in memory as if it were the content of a file of that name.
    void OpenText(const std::string& name, std::string content);
    // Drops the column descriptions, typed values and field names; the lines stay.
    void Close();

    const std::string& FileName() const { return fileName_; }
    // The bytes the lines are views of; keeping it keeps Line() views and row cells that are
    // views of a line valid after another file is opened.
    const std::shared_ptr<const TFileContent>& Content() const { return content_; }
    int RowCount() const;
    int ColCount() const;
    // The raw bytes of line `row` (no line end). No range check beyond the line list.
    std::string_view Line(int row) const;

    const TCsvRow& GetRow(int row);
    // True when GetRow gives the cells of SplitLine(Line(row), Separator(), Delimiter(),
    // CSVFlags(), DelStr()): no typed values, fixed widths or normalised numbers.
    bool RowsSplitPlainly() const { return !typed_ && !(flags_ & (coFixed | coJustNum)); }
    std::string GetText(int col, int row);
    int32_t GetInteger(int col, int row);
    double GetFloat(int col, int row);
    bool GetBool(int col, int row);
    double GetDateTime(int col, int row);
    TFieldState GetFieldState(int col);
    std::string FieldName(int col);

    // The byte classes of the splitter's fast path for these characters, or null when one of
    // them is not a single ASCII byte (the slow path splits such lines). Valid on the calling
    // thread until it asks for other characters.
    static const std::array<uint8_t, 256>* FastSplitClasses(std::string_view separators, std::string_view quotes,
                                                            TCSVFlags flags, std::string_view delStr);
    // Splitting rule shared by the reader and the schema file.
    static void SplitLine(std::string_view line, std::string_view separators,
                          std::string_view quotes, TCSVFlags flags, std::string_view delStr,
                          TCsvRow& out);

    static std::string_view TrimLeft(std::string_view s);
    static std::string_view TrimRight(std::string_view s);
    static std::string_view Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

    // Analysis helpers, public for tests.
    TFieldState GuessFieldState(std::string_view text) const;
    void AnalyzeFields(int lastRow = 0);
    int ReadSchema();

private:
    void ensureColumns() const;
    void checkCell(int col, int row) const;
    void checkCol(int col) const;
    std::string textModeCell(int col, int row);
    std::string rawCell(int col, int row);
    std::string cellFromLine(int col, const TCsvRow* split, std::string_view line) const;
    void buildData();
    void loadBuffer(std::shared_ptr<const TFileContent> content);
    void open(const std::string& fileName, bool mapped);
    void clearColumns();
    void fixDateWidthsAndNames();

    TCSVFlags flags_ = coDelimi | coDelStr | coAutoLoad | co24Time | coYYYYDate;
    std::string delStr_ = "\"";
    std::string delimiter_ = "\"";
    std::string separator_ = ",";
    char dateSeparat_ = '.';

    std::string fileName_;
    bool opened_ = false;
    std::shared_ptr<const TFileContent> content_;
    std::vector<std::pair<uint32_t, uint32_t>> lines_;
    bool hasNonEmptyLine_ = false;

    // Column descriptions are worked out from the data only when first needed; the merge
    // tool reads rows and cells by position and never asks for them on most files.
    mutable bool columnsPending_ = false;
    char pendingDateSep_ = '.';
    mutable std::vector<TFieldState> fields_;
    mutable std::vector<std::string> names_;
    bool typed_ = false;

    TCsvRow row_;
    TCsvRow scratch_;
};

// The first `count` cells of a line (at most; fewer where the line ends) taken through
// `cells` into `head`, trimmed as the file's options say. Gives how many were taken, or -1
// where one of them holds a character the file's options remove: the caller then splits the
// line into a row.
inline int HeadCells(TCellCursor& cells, bool ltrim, bool rtrim, std::string_view* head, int count) {
    std::string_view v;
    int heads = 0;
    while (heads < count) {
        const TCellCursor::TCell k = cells.Next(v);
        if (k == TCellCursor::End) break;
        if (k == TCellCursor::Removed) return -1;
        if (ltrim) v = TCsvFile::TrimLeft(v);
        if (rtrim) v = TCsvFile::TrimRight(v);
        head[heads++] = v;
    }
    return heads;
}

} // namespace nb::merge
