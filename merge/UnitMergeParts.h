#pragma once
// What the three merges share: the sources opened, checked and prepared in parts on the
// reading threads and the parts joined in order (TOpenedSources, TPrepInParts, joinPart), the
// prepared rows and their groups, and the key index. Each merge
// (UnitMergeSeikyu.cpp, UnitMergeJisseki.cpp, UnitMergeJougen.cpp) prepares its own rows with
// these and places its lines; only the merges include this header.

#include "merge/UnitDensouRow.h"
#include "merge/UnitMerge.h"
#include "merge/UnitMergeCells.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <malloc.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace nb::merge::detail {

inline std::string lineRef(const std::string& path, int row) {
    return "ファイル「" + path + "」の " + std::to_string(row + 1) + " 行目: ";
}

[[noreturn]] void fail(const std::string& path, int row, const std::string& what);

// Shift-JIS bytes of a source shown in a message.
std::string toDisplay(std::string_view cp932);

inline void addChecked(int32_t& target, int64_t add, const std::string& path, int row) {
    int64_t v = static_cast<int64_t>(target) + add;
    if (v > INT32_MAX || v < INT32_MIN) fail(path, row, "金額または件数の合計が大きすぎて計算できません。");
    target = static_cast<int32_t>(v);
}

inline int64_t wholeNumber64(std::string_view s) {
    if (s.empty() || s.size() > 18) return 0;
    std::size_t i = 0;
    bool neg = false;
    if (s[0] == '-' || s[0] == '+') { neg = s[0] == '-'; i = 1; if (s.size() == 1) return 0; }
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return 0;
        v = v * 10 + (s[i] - '0');
    }
    return neg ? -v : v;
}

inline void requireCells(const TCsvRow& row, int lastCell, const std::string& path, int r, bool exact) {
    int need = lastCell + 1;
    if (row.Count() < need || (exact && row.Count() != need))
        fail(path, r, "項目数が正しくありません（" + std::to_string(row.Count()) + " 項目、この種類の行は " +
                          std::to_string(need) + " 項目）。");
}

// The payload of a data line: everything after its record type and number.
inline std::string_view payloadOf(std::string_view line) {
    const std::size_t a = line.find(',');
    if (a == std::string_view::npos) return {};
    const std::size_t b = line.find(',', a + 1);
    if (b == std::string_view::npos) return {};
    return line.substr(b + 1);
}

// The key cells joined into `out`.
inline void joinKey(std::string& out, std::initializer_list<std::string_view> parts) {
    out.clear();
    bool first = true;
    for (std::string_view p : parts) {
        if (!first) out.push_back('\x1f');
        out.append(p);
        first = false;
    }
}

// The key cells as the records keep them (texts cut to their width).
inline std::string_view cut(std::string_view s, std::size_t width) { return CutToBytes(s, width); }

// Why a copy of lines read from another file is refused: merged, it would claim them twice
// (the words of the refusal of a source that is a copy of another).
inline constexpr const char* kTwiceRefusal = "同じ請求を二重に合算することになるため、合算できません。";

// The read error when the file's content was cut short or removed while it was read.
inline void throwIfDamaged(const TCsvFile& csv) {
    if (csv.Content() && csv.Content()->Damaged()) throw EMergeError(csv.Content()->DamagedMessage());
}


// The per-row work that needs nothing of the other sources, done on the reading threads once
// a source is open and checked, part by part.
class TPrepWork {
public:
    virtual ~TPrepWork() = default;
    // Source `f` is open, and is prepared in `parts` parts of `rowsPerPart` rows (the last
    // what is left).
    virtual void Begin(std::size_t f, std::size_t parts, int rowsPerPart, TCsvFile& reader) = 0;
    // Prepares rows [from, to) of source `f` as its part `part`. Parts of one source may be
    // prepared at the same time (the reader is then only read through its lines).
    virtual void Prepare(std::size_t f, std::size_t part, TCsvFile& reader, int from, int to) = 0;
    // Whether the rows of source `f` stopped (at a row without a key) in the parts joined so
    // far: the rows after it, and what their parts met, do not count.
    virtual bool Stopped(std::size_t f) const = 0;
    // Joins part `part` of source `f` to the parts before it, all prepared and joined.
    virtual void Join(std::size_t f, std::size_t part, TCsvFile& reader) = 0;
    // Source `f` is prepared and joined.
    virtual void Done(std::size_t f) = 0;
};

// The sources of a merge, opened and checked. The sources are opened by threads of their own
// (as many at a time as the machine has cores), and then prepared part by part by the same
// threads; what each source's read met is kept with it, so that the merge meets the refusals
// in the user's order of the files whichever read ends first.
class TOpenedSources {
public:
    // Opens every source and prepares it with `prep`, on as many threads as the merge may use.
    TOpenedSources(const TMergeSources& src, TCsvFile& csv, TPrepWork& prep);
    std::size_t Count() const { return files_.size(); }
    const std::string& Path(std::size_t f) const { return files_[f]; }
    // The reader of source `f`, open, as the merge takes the source: its content is kept for
    // the merged lines, and the first source gives the control record's cells. Rethrows what
    // the source's read met.
    TCsvFile& Take(std::size_t f, TMergeResult& result) {
        if (errors_[f]) std::rethrow_exception(errors_[f]);
        TCsvFile& r = reader(f);
        result.lines.KeepSource(r.Content());
        if (f == 0) {
            const TCsvRow& row = r.GetRow(0);
            result.controlCells.clear();
            for (int i = 0; i < row.Count(); ++i) result.controlCells.emplace_back(row[i]);
            detail::refuseControlRecord(result.controlCells, files_[f]);
        }
        return r;
    }
    // Drops the reader of a source done with (its content lives on where it is kept).
    void Done(std::size_t f) {
        if (f > 0) readers_[f].reset();
    }
    // The reader of source `f`, open and not yet done with.
    TCsvFile& Reader(std::size_t f) { return reader(f); }

private:
    TCsvFile& reader(std::size_t f) { return f == 0 ? first_ : *readers_[f]; }
    const std::vector<std::string>& files_;
    TCsvFile& first_; // the caller's reader reads the first source
    std::vector<std::unique_ptr<TCsvFile>> readers_;
    std::vector<std::exception_ptr> errors_;
};


// ------------------------------------------------------------------------------------------
// Rows prepared on the reading threads
//
// Each source's rows are split, checked for their cell counts, keyed and formatted on the
// reading threads, part by part; the merge itself then only looks keys up and orders lines.
// A row whose cells are wrong is only marked: the merge reads it again where the refusal
// falls in its order, so the refusal shown is the same as if every row were taken in turn.

inline uint64_t keyHash(std::string_view s) {
    uint64_t h = 1469598103934665603ull; // FNV-1a
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h ^ (h >> 29);
}

// Keys (texts) mapped to numbers: added and looked up, never removed. An open table of
// entry numbers over entries that point at their key texts, which the caller keeps for as
// long as the index is used (the prepared sources' key pools).
class TKeyIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;
    // Room for `keys` keys made at once, so that the table never grows.
    void Reserve(std::size_t keys) {
        ReserveReady(entries_, keys);
        std::size_t wanted = 4096;
        while (wanted < keys * 2) wanted *= 2;
        if (wanted > slots_.size()) rehash(wanted);
    }
    uint32_t Find(std::string_view key, uint64_t h) const {
        if (slots_.empty()) return kNone;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = static_cast<std::size_t>(h) & mask;; i = (i + 1) & mask) {
            const uint32_t e = slots_[i];
            if (e == 0) return kNone;
            const Entry& x = entries_[e - 1];
            if (x.hash == h && x.length == key.size() && std::memcmp(x.key, key.data(), key.size()) == 0) return x.value;
        }
    }
    // Adds a key not there yet; `key` must stay where it is while the index is used.
    void Add(std::string_view key, uint64_t h, uint32_t value) {
        if ((entries_.size() + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 4096 : slots_.size() * 2);
        entries_.push_back({h, key.data(), static_cast<uint32_t>(key.size()), value});
        place(h, static_cast<uint32_t>(entries_.size()));
    }

private:
    struct Entry {
        uint64_t hash;
        const char* key;
        uint32_t length, value;
    };
    void place(uint64_t h, uint32_t e) {
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = static_cast<std::size_t>(h) & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = e;
    }
    void rehash(std::size_t size) {
        std::vector<uint32_t>().swap(slots_);
        ResizeReady(slots_, size);
        for (uint32_t e = 0; e < entries_.size(); ++e) place(entries_[e].hash, e + 1);
    }
    std::vector<uint32_t> slots_; // entry number + 1; 0 is a free slot
    std::vector<Entry> entries_;
};

enum : uint8_t {
    kSlow = 1,     // the row's cells are wrong: the merge reads it again for the refusal
    kRecord = 2,   // the row is kept as a record, formatted when the merged lines are placed
    kDeferred = 4, // payload is the source line, formatted as it is written (format: how)
    kInStore = 8,  // payload is in one of the source's stores of copies, else in the source itself
    kRefused = 16, // a cell of the row is refused (RefusedCell): the merge stops at it
};

struct TPrepRow {
    // The line as it goes out, when formatted while reading: where it is in the source (or in
    // the source's store, kInStore) and how long.
    uint32_t offset = 0, length = 0;
    uint32_t row = 0; // its line; once the merge has taken a detail row, the item it belongs to
    uint8_t kind = 0; // record kind (01 -> 1, 02 -> 2, ...)
    uint8_t flags = 0;
    uint8_t format = 0; // kDeferred: which of the merge's formats
    uint8_t store = 0;  // kInStore: which of the source's stores (0: its own, k: joined k - 1)
};

// The prepared rows of a source, one after the other. The first part of a source owns room
// for a row per line of the source, and each later part keeps its rows in that room from the
// slot of its own first line on; joining the parts then closes the rows up where they are, so
// that the rows of a source never take more than a row per line.
class TPrepRows {
public:
    TPrepRows() = default;
    TPrepRows(TPrepRows&& o) noexcept { *this = std::move(o); }
    TPrepRows& operator=(TPrepRows&& o) noexcept {
        if (this != &o) {
            own_ = std::move(o.own_);
            data_ = std::exchange(o.data_, nullptr);
            size_ = std::exchange(o.size_, 0);
            room_ = std::exchange(o.room_, 0);
        }
        return *this;
    }
    // The rows are kept at `at`, in room for `room` rows that another list owns and keeps
    // for as long as this one is filled.
    void Borrow(TPrepRow* at, std::size_t room) {
        own_.reset();
        data_ = at;
        size_ = 0;
        room_ = room;
    }
    void reserve(std::size_t n) {
        if (n > room_) grow(n);
    }
    void push_back(const TPrepRow& r) {
        if (size_ == room_) grow(std::max<std::size_t>(64, room_ * 2));
        data_[size_++] = r;
    }
    // Appends `rows`, which may lie further on in this list's own room.
    void Append(const TPrepRows& rows) {
        reserve(size_ + rows.size_);
        if (rows.size_ != 0) std::memmove(data_ + size_, rows.data_, rows.size_ * sizeof(TPrepRow));
        size_ += rows.size_;
    }
    std::size_t size() const { return size_; }
    TPrepRow* data() { return data_; }
    TPrepRow& back() { return data_[size_ - 1]; }
    TPrepRow& operator[](std::size_t i) { return data_[i]; }
    const TPrepRow& operator[](std::size_t i) const { return data_[i]; }
    TPrepRow* begin() { return data_; }
    TPrepRow* end() { return data_ + size_; }
    const TPrepRow* begin() const { return data_; }
    const TPrepRow* end() const { return data_ + size_; }

private:
    void grow(std::size_t n) {
        // Taken from the heap as it is: the rows are written before they are read.
        std::unique_ptr<TPrepRow[], TFree> bigger(static_cast<TPrepRow*>(std::malloc(n * sizeof(TPrepRow))));
        if (!bigger) throw std::bad_alloc();
        PrepareMemory(bigger.get(), n * sizeof(TPrepRow));
        if (size_ != 0) std::memcpy(bigger.get(), data_, size_ * sizeof(TPrepRow));
        own_ = std::move(bigger);
        data_ = own_.get();
        room_ = n;
    }
    struct TFree {
        void operator()(TPrepRow* p) const { std::free(p); }
    };
    std::unique_ptr<TPrepRow[], TFree> own_;
    TPrepRow* data_ = nullptr;
    std::size_t size_ = 0, room_ = 0;
};
static_assert(std::is_trivially_copyable_v<TPrepRow>);

// Rows one after the other with the same key.
struct TPrepGroup {
    static constexpr uint32_t kNoKey = UINT32_MAX;
    uint64_t sortKey = 0;                        // of the first basic row
    uint32_t keyOffset = 0, keyLength = kNoKey; // in the source's key pool; kNoKey: no key
    uint32_t first = 0, count = 0;               // the rows
    uint32_t details = 0;                        // rows of the detail kind among them
    int32_t month = 0; // service provision records: the month the group's rows share
    uint8_t sortLength = 0;
    bool hasBasic = false; // a basic row is among the rows
    bool monthIsNumber = false, isLate = false, direct = false;
};

// A row kept as a record, formatted when the merged lines are placed.
using TAnyRecord = std::variant<TJissekiKihonRec, TJissekiMeisaiRec, TJissekiKihonRecR0304, TJissekiMeisaiRecR0304>;

struct TPrepSource {
    TPrepRows rows;
    std::vector<TPrepGroup> groups;
    std::string keys;
    // Copies of lines formatted anew, one after the other (rows keep offsets into it).
    std::unique_ptr<std::string> store = std::make_unique<std::string>();
    // The stores of the source's later parts, joined in order (rows name theirs by number).
    std::vector<std::unique_ptr<std::string>> joinedStores;
    // Rows kept as records (kRecord), by their index in `rows`.
    std::vector<std::pair<uint32_t, std::unique_ptr<TAnyRecord>>> records;
    // How the source's reader splits its lines, for lines formatted as they are written.
    TLineFormat split;
    // The rows stopped at a row without a key (the last group): no row after it is taken.
    bool stopped = false;
    // The lines of the merge's exchange identifier of a kind it does not know, in read order:
    // left out of the merged file, and told (tellUnknownKind).
    std::vector<uint32_t> unknownKinds;

    void KeepSplit(const TCsvFile& csv) {
        split.source = csv.Content().get();
        split.separator = csv.Separator();
        split.delimiter = csv.Delimiter();
        split.delStr = csv.DelStr();
        split.flags = csv.CSVFlags();
    }
    std::string_view Key(const TPrepGroup& g) const { return std::string_view(keys).substr(g.keyOffset, g.keyLength); }
    // Starts a new group unless `key` is the key of the group before (and `fresh` is false).
    TPrepGroup& Group(std::string_view key, bool fresh = false) {
        if (fresh || groups.empty() || groups.back().keyLength == TPrepGroup::kNoKey || Key(groups.back()) != key) {
            TPrepGroup g;
            g.keyOffset = static_cast<uint32_t>(keys.size());
            g.keyLength = static_cast<uint32_t>(key.size());
            g.first = static_cast<uint32_t>(rows.size());
            keys.append(key);
            groups.push_back(g);
        }
        return groups.back();
    }
    // A group of one row without a key: the merge stops there with the row's refusal.
    void Stop(uint32_t row, uint8_t kind) {
        TPrepGroup g;
        g.first = static_cast<uint32_t>(rows.size());
        g.count = 1;
        rows.push_back({0, 0, row, kind, kSlow, 0});
        groups.push_back(g);
        stopped = true;
    }
    // The same for a row a cell of which is refused (RefusedCell): the merge stops there with
    // the cell's refusal.
    void StopRefused(uint32_t row, uint8_t kind) {
        Stop(row, kind);
        rows.back().flags = kRefused;
    }
    // Adds a row to the last group.
    TPrepRow& Add(uint32_t row, uint8_t kind) {
        rows.push_back({0, 0, row, kind, 0, 0});
        ++groups.back().count;
        return rows.back();
    }
    // The line in `formatted` as row `out` goes out: the source line's own bytes where they
    // are the same, else a copy in the store.
    void Keep(TPrepRow& out, const std::string& formatted, std::string_view line) {
        const std::string_view source = payloadOf(line);
        if (std::string_view(formatted) == source) SetView(out, source);
        else KeepCopy(out, formatted);
    }
    // Row `out` goes out as a copy of `formatted` in the store.
    void KeepCopy(TPrepRow& out, std::string_view formatted) {
        out.offset = static_cast<uint32_t>(store->size());
        out.store = 0;
        out.length = static_cast<uint32_t>(formatted.size());
        out.flags |= kInStore;
        store->append(formatted);
    }
    // Row `out` goes out as `bytes` of the source.
    void SetView(TPrepRow& out, std::string_view bytes) const {
        out.offset = static_cast<uint32_t>(bytes.data() - split.source->Bytes().data());
        out.length = static_cast<uint32_t>(bytes.size());
    }
    std::string_view Payload(const TPrepRow& row) const {
        const char* base = !(row.flags & kInStore) ? split.source->Bytes().data()
                           : row.store == 0       ? store->data()
                                                  : joinedStores[row.store - 1u]->data();
        return std::string_view(base + row.offset, row.length);
    }
    const TAnyRecord& RecordOf(uint32_t rowIndex) const {
        auto it = std::lower_bound(records.begin(), records.end(), rowIndex,
                                   [](const auto& e, uint32_t i) { return e.first < i; });
        return *it->second;
    }
};

// The rows of a source as its reader splits them, for one thread: several threads read one
// source at a time through readers of their own, each splitting the lines into its own cells
// (a source whose reader does not split plainly is read in one part, through the reader).
class TRowReader {
public:
    explicit TRowReader(TCsvFile& csv) : csv_(csv), plain_(csv.RowsSplitPlainly()) {}
    const TCsvRow& Get(int r) {
        if (!plain_) return csv_.GetRow(r);
        TCsvFile::SplitLine(csv_.Line(r), csv_.Separator(), csv_.Delimiter(), csv_.CSVFlags(), csv_.DelStr(), row_);
        return row_;
    }
    bool Plain() const { return plain_; }

private:
    TCsvFile& csv_;
    const bool plain_;
    TCsvRow row_;
};

// Room for what `parts` parts like the first will add to `v` (the parts of a source are
// about alike), made when the second is joined, so that the lists are not grown and copied
// part after part.
template <class V>
void reserveForParts(V& v, std::size_t parts) {
    ReserveReady(v, v.size() + v.size() * (parts - 1) + v.size() / 8 + 16);
}

// Joins `part`, the rows right after those of `into` (the source's first part with the parts
// before `part` joined), to `into`: its rows, groups, keys, copies and records follow those
// before, as if the rows had been taken in one go. The part's first group goes on with the
// last group before it where taking the rows in one go would have kept them one group: the
// same key, and `continues(into, last, part, first)`. Returns whether it went on, and where the
// part's keys begin in `into`. `parts`: how many parts the source has.
template <class TPrep, class Continues>
std::pair<bool, uint32_t> joinPart(TPrep& into, TPrep& part, std::size_t partNo, std::size_t parts, Continues&& continues) {
    if (partNo == 1) {
        reserveForParts(into.groups, parts);
        reserveForParts(into.keys, parts);
    }
    // Whether the part's first group goes on with the last group before it (asked while the
    // part's rows are where it made them).
    bool continued = false;
    if (!into.groups.empty() && !part.groups.empty()) {
        TPrepGroup& last = into.groups.back();
        const TPrepGroup& first = part.groups.front();
        if (last.keyLength != TPrepGroup::kNoKey && first.keyLength != TPrepGroup::kNoKey &&
            into.Key(last) == part.Key(first) && continues(into, last, part, first)) {
            last.count += first.count;
            last.details += first.details;
            if (!last.hasBasic && first.hasBasic) {
                last.sortKey = first.sortKey;
                last.sortLength = first.sortLength;
                last.hasBasic = true;
            }
            continued = true;
        }
    }
    const uint32_t rowBase = static_cast<uint32_t>(into.rows.size());
    const uint32_t keyBase = static_cast<uint32_t>(into.keys.size());
    into.rows.Append(part.rows);
    // The part's copies stay where they are: its store joins the source's stores.
    if (!part.store->empty()) {
        into.joinedStores.push_back(std::move(part.store));
        const auto storeNo = static_cast<uint8_t>(into.joinedStores.size());
        for (std::size_t i = rowBase; i < into.rows.size(); ++i)
            if (into.rows[i].flags & kInStore) into.rows[i].store = storeNo;
    }
    into.keys.append(part.keys);
    for (std::size_t i = continued ? 1 : 0; i < part.groups.size(); ++i) {
        TPrepGroup g = part.groups[i];
        g.first += rowBase;
        if (g.keyLength != TPrepGroup::kNoKey) g.keyOffset += keyBase;
        into.groups.push_back(g);
    }
    for (auto& rec : part.records) into.records.emplace_back(rec.first + rowBase, std::move(rec.second));
    into.unknownKinds.insert(into.unknownKinds.end(), part.unknownKinds.begin(), part.unknownKinds.end());
    into.stopped = part.stopped;
    return {continued, keyBase};
}

// The parts of every source: the first part of source f is prepared[f], which the parts after
// it are joined into. `prepare(reader, from, to, p)` prepares rows [from, to) of a source into
// `p`; `join(into, part, partNo, parts, reader)` joins part `partNo` of `parts` to `into`.
template <class TPrep, class PrepFn, class JoinFn>
class TPrepInParts final : public TPrepWork {
public:
    TPrepInParts(std::vector<TPrep>& prepared, PrepFn prepare, JoinFn join)
        : prepared_(prepared), rest_(prepared.size()), prepare_(std::move(prepare)), join_(std::move(join)) {}
    void Begin(std::size_t f, std::size_t parts, int rowsPerPart, TCsvFile& reader) override {
        rest_[f].resize(parts - 1);
        // Room for every row of the source, which the later parts fill from their first line.
        const std::size_t rows = static_cast<std::size_t>(reader.RowCount()), size = static_cast<std::size_t>(rowsPerPart);
        prepared_[f].rows.reserve(rows);
        prepared_[f].KeepSplit(reader);
        for (std::size_t k = 1; k < parts; ++k) {
            TPrep& p = rest_[f][k - 1];
            p.rows.Borrow(prepared_[f].rows.data() + k * size, std::min(size, rows - k * size));
            p.KeepSplit(reader);
        }
    }
    void Prepare(std::size_t f, std::size_t part, TCsvFile& reader, int from, int to) override {
        prepare_(reader, from, to, part == 0 ? prepared_[f] : rest_[f][part - 1]);
    }
    bool Stopped(std::size_t f) const override { return prepared_[f].stopped; }
    void Join(std::size_t f, std::size_t part, TCsvFile& reader) override {
        TPrep& p = rest_[f][part - 1];
        join_(prepared_[f], p, part, rest_[f].size() + 1, reader);
        p = TPrep(); // its memory goes as soon as it is joined
    }
    void Done(std::size_t f) override { std::vector<TPrep>().swap(rest_[f]); }

private:
    std::vector<TPrep>& prepared_;
    std::vector<std::vector<TPrep>> rest_;
    PrepFn prepare_;
    JoinFn join_;
};

template <class TPrep, class PrepFn, class JoinFn>
TPrepInParts<TPrep, PrepFn, JoinFn> prepInParts(std::vector<TPrep>& prepared, PrepFn prepare, JoinFn join) {
    return TPrepInParts<TPrep, PrepFn, JoinFn>(prepared, std::move(prepare), std::move(join));
}

// The detail lines of the sources merged so far (of one kind: the visit lines of records and the
// office lines of results, kind 02; the grant lines of statements, kind 06), each under the item
// it joined (its row's `row`), as they are written, so that a detail line of a later source can
// be held to those of the same item from other sources. Lines are looked at only once a later
// source's line joins an item of an earlier one.
struct TRepeatedLines {
    std::unordered_multimap<uint64_t, std::pair<uint32_t, uint32_t>> lines; // source, row
    uint32_t indexed = 0; // the sources whose lines are in
};

inline uint64_t itemLineHash(uint32_t item, std::string_view line) {
    return keyHash(line) ^ (static_cast<uint64_t>(item + 1) * 0x9E3779B97F4A7C15ull);
}

// The source before `source` holding a detail line (of kind `kind`, the same for every call on
// `seen`) under item `item` written as `line`, or TKeyIndex::kNone. `written(s, i, scratch)` is
// row i of source s as it is written.
template <class TSources, class TWritten>
uint32_t earlierFileOfLine(TRepeatedLines& seen, const TSources& prepared, uint32_t source, uint32_t item,
                           std::string_view line, TWritten&& written, uint8_t kind = 2) {
    std::string scratch;
    for (; seen.indexed < source; ++seen.indexed) {
        const auto& p = prepared[seen.indexed];
        for (uint32_t i = 0; i < p.rows.size(); ++i)
            if (p.rows[i].kind == kind)
                seen.lines.emplace(itemLineHash(p.rows[i].row, written(seen.indexed, i, scratch)),
                                   std::make_pair(seen.indexed, i));
    }
    const auto range = seen.lines.equal_range(itemLineHash(item, line));
    for (auto it = range.first; it != range.second; ++it) {
        const auto [s, i] = it->second;
        if (prepared[s].rows[i].row == item && written(s, i, scratch) == line) return s;
    }
    return TKeyIndex::kNone;
}

// Which integer cells of its rows a merge refuses rather than write a 0 the source did not hold.
enum class TNumberCells : uint8_t {
    // A cell that is not a whole number within 32 bits as the records take it (digits with an
    // optional sign, nothing else); an empty cell is 0. The claim merge: its writers leave
    // zeros empty.
    EmptyAsZero,
    // Such a cell, and an empty one: the upper-limit merge, whose sources hold every number.
    Every,
    // An empty cell only: the service provision record merge, whose sources hold every number
    // and whose cells of other text are written as the 0 the record holds.
    EmptyOnly,
};

// Throws the refusal of row `r` of layout `layout`, which the reading thread found wrong: its
// cell count where it does not hold cells 0..lastCell exactly, else its first number cell the
// merge refuses (see unreadableNumber).
[[noreturn]] void throwRowRefusal(TCsvFile& csv, const std::string& path, int r, const TRecordLayout& layout,
                                  int lastCell, TNumberCells numbers);
// Throws the cell-count refusal of row `r`, a data line cut before or at the cells its kind
// is told by, naming `lastCell` as the cells every line of the merge has at least. A line
// with that many cells or more is refused by the cell it lacks: its empty identifier or kind.
[[noreturn]] void throwCutLine(TCsvFile& csv, const std::string& path, int r, int lastCell);

// The first integer cell of cells 2..lastCell of `row` (which has them) that a merge refusing
// `numbers` refuses, or -1 where it refuses none.
int unreadableNumber(const TRecordLayout& layout, const TCsvRow& row, int lastCell, TNumberCells numbers);
// Throws the refusal of cell `cell` of row `r`, found by unreadableNumber: the file, the line,
// the cell and what it holds.
[[noreturn]] void throwUnreadableNumber(const std::string& path, int r, const TRecordLayout& layout, int cell,
                                        std::string_view value);

// A line of the merge's exchange identifier whose kind the merge `kind` does not know (cell 3
// holding `kindCell`): left out of the merged file, and the clerk told through the sources'
// warning; the merge goes on. `claimLine`: a line of the claim merge's claim identifier (J111,
// L111), whose lines the merge makes anew from the statements, rather than a statement line.
void tellUnknownKind(const TMergeSources& src, TMergeKind kind, const std::string& path, int r,
                     std::string_view kindCell, bool claimLine = false);

// Whether a cell is empty or holds nothing but blanks.
inline bool blankCell(std::string_view v) {
    for (char c : v)
        if (c != ' ' && c != '\t') return false;
    return true;
}

// Whether a line whose first `cells` cells are in `head` (at least the first four where it
// has them) is a data line (record type "2") cut before its kind can be told: its exchange
// identifier or its kind cell is missing, empty or blank. Such a line is no line of another
// kind to pass over (every whole data line has both); the merge stops at it.
inline bool cutBeforeItsKind(int cells, const std::string_view* head) {
    return cells >= 1 && head[0] == "2" && (cells < 4 || blankCell(head[2]) || blankCell(head[3]));
}
inline bool cutBeforeItsKind(const TCsvRow& row) {
    if (row.Count() < 1 || row.CellAt(0) != "2") return false;
    return row.Count() < 4 || blankCell(row.CellAt(2)) || blankCell(row.CellAt(3));
}

// Keeps the row's line as it goes out: formatted straight from the cells, else through a
// record of type TRec formatted by `toCsv`.
template <class TRec, class TToCsv>
void formatRow(TPrepSource& p, TPrepRow& out, const TRecordLayout& layout, const TCsvRow& row, int lastCell,
               std::string_view line, std::string& scratch, TToCsv&& toCsv) {
    if (!FormatRowDirect(layout, row, lastCell, false, scratch)) {
        TRec rec;
        FillRecord(rec, row, lastCell);
        toCsv(rec, scratch);
    }
    p.Keep(out, scratch, line);
}

// Gives back what only the look-ups needed (the keys, and with `groupsToo` the groups of
// rows) before the merged lines are placed, so that the merge's peak of memory is the
// sources, their rows and the lines rather than all of that and the keys as well.
template <class TSources>
void releaseKeys(TSources& prepared, TKeyIndex& index, bool groupsToo) {
    index = TKeyIndex();
    for (auto& p : prepared) {
        std::string().swap(p.keys);
        if (groupsToo) std::vector<TPrepGroup>().swap(p.groups);
    }
    ::malloc_trim(0);
}

// Moves the prepared sources' stores into the result.
template <class TSources>
void keepStores(TSources& prepared, TMergeResult& result) {
    for (auto& p : prepared) {
        if (p.store) result.lines.KeepStore(std::move(p.store));
        for (auto& j : p.joinedStores) result.lines.KeepStore(std::move(j));
    }
}

} // namespace nb::merge::detail
