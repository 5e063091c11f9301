#include "merge/UnitMerge.h"

#include "merge/UnitDensouRow.h"
#include "merge/UnitSeikyuClass.h"
#include "platform/text/Cp932.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <functional>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <initializer_list>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>

namespace nb::merge {

namespace {

std::string lineRef(const std::string& path, int row) {
    return "ファイル「" + path + "」の " + std::to_string(row + 1) + " 行目: ";
}

[[noreturn]] void fail(const std::string& path, int row, const std::string& what) {
    throw EMergeError(lineRef(path, row) + what);
}

// Shift-JIS bytes of a source shown in a message.
std::string toDisplay(std::string_view cp932) {
    QString s;
    if (!nb::text::tryFromCp932(cp932, s)) return std::string(cp932.size(), '?');
    return s.toStdString();
}

// Why `later` cannot be merged with `earlier`: it is the same file, or a copy of it with the
// very same bytes. Either would add every claim twice. Empty when they differ. `earlierBytes`
// and `laterBytes` are the files' contents (read by the caller).
std::string duplicateSourceMessage(const std::string& earlier, std::string_view earlierBytes,
                                   const std::string& later, std::string_view laterBytes) {
    std::error_code ec;
    if (earlier == later || std::filesystem::equivalent(earlier, later, ec))
        return "ファイル「" + later + "」は、すでに選択されているファイル「" + earlier +
               "」と同じファイルです。同じファイルを二度合算することはできません。";
    if (earlierBytes.size() == laterBytes.size() && earlierBytes == laterBytes)
        return "ファイル「" + later + "」は、ファイル「" + earlier +
               "」と内容がまったく同じです。同じ請求を二重に合算することになるため、合算できません。";
    return {};
}

// Offset of the first byte that breaks the Shift-JIS structure or cannot be converted, or
// npos when the line is sound.
std::size_t badShiftJisAt(std::string_view line) {
    bool doubleByte = false;
    // Most lines are plain ASCII: skip eight bytes at a time while no byte has its top bit.
    std::size_t start = 0;
    while (start + 8 <= line.size()) {
        uint64_t w;
        std::memcpy(&w, line.data() + start, 8);
        if (w & 0x8080808080808080ull) break;
        start += 8;
    }
    for (std::size_t i = start; i < line.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) continue;
        if (!nb::text::isCp932LeadByte(c)) return i;
        if (i + 1 >= line.size()) return i;
        unsigned char t = static_cast<unsigned char>(line[i + 1]);
        if (t < 0x40 || t == 0x7F || t > 0xFC) return i;
        doubleByte = true;
        ++i;
    }
    if (!doubleByte) return std::string_view::npos;
    // Structure is sound; let the codec say whether every code is a character.
    QString out;
    if (nb::text::tryFromCp932(line, out)) return std::string_view::npos;
    for (std::size_t i = 0; i < line.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (!nb::text::isCp932LeadByte(c)) continue;
        if (!nb::text::tryFromCp932(line.substr(i, 2), out)) return i;
        ++i;
    }
    return 0;
}

void addChecked(int32_t& target, int64_t add, const std::string& path, int row) {
    int64_t v = static_cast<int64_t>(target) + add;
    if (v > INT32_MAX || v < INT32_MIN) fail(path, row, "金額または件数の合計が大きすぎて計算できません。");
    target = static_cast<int32_t>(v);
}

int64_t wholeNumber64(std::string_view s) {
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

void requireCells(const TCsvRow& row, int lastCell, const std::string& path, int r, bool exact) {
    int need = lastCell + 1;
    if (row.Count() < need || (exact && row.Count() != need))
        fail(path, r, "項目数が正しくありません（" + std::to_string(row.Count()) + " 項目、この種類の行は " +
                          std::to_string(need) + " 項目）。");
}

// Asks for large pages on the whole pages inside [p, p + n): a merge fills tens of megabytes
// of fresh memory, and taking it a small page at a time costs more than the filling.
void adviseLargePages(const void* p, std::size_t n) {
    constexpr std::uintptr_t kPage = std::uintptr_t(2) << 20;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(p) + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + n) & ~(kPage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// The payload of a data line: everything after its record type and number.
std::string_view payloadOf(std::string_view line) {
    const std::size_t a = line.find(',');
    if (a == std::string_view::npos) return {};
    const std::size_t b = line.find(',', a + 1);
    if (b == std::string_view::npos) return {};
    return line.substr(b + 1);
}

using TKey = std::pmr::string;
template <class V>
using TKeyMap = std::pmr::unordered_map<TKey, V>;

TKey key2(std::string_view a, std::string_view b) {
    TKey k;
    k.reserve(a.size() + b.size() + 1);
    k.append(a).push_back('\x1f');
    k.append(b);
    return k;
}
// The key cells joined into `out`.
void joinKey(std::string& out, std::initializer_list<std::string_view> parts) {
    out.clear();
    bool first = true;
    for (std::string_view p : parts) {
        if (!first) out.push_back('\x1f');
        out.append(p);
        first = false;
    }
}

// The key cells as the records keep them (texts cut to their width).
std::string_view cut(std::string_view s, std::size_t width) { return CutToBytes(s, width); }

// The read error when the file's content was cut short or removed while it was read.
void throwIfDamaged(const TCsvFile& csv) {
    if (csv.Content() && csv.Content()->Damaged()) throw EMergeError(csv.Content()->DamagedMessage());
}


// Rows of a source prepared together by one thread: a source of more rows is cut into parts
// of this many consecutive rows, prepared by whichever reading thread is free and then joined
// in order, so that every core works on the sources however few of them there are.
constexpr int kRowsPerPart = 8192;
constexpr int kMaxParts = 255;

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
    TOpenedSources(const TMergeSources& src, TCsvFile& csv, TPrepWork& prep)
        : files_(src.files), first_(csv) {
        const std::size_t n = files_.size();
        readers_.resize(n);
        errors_.resize(n);
        for (std::size_t f = 1; f < n; ++f) {
            readers_[f] = std::make_unique<TCsvFile>();
            readers_[f]->SetCSVFlags(csv.CSVFlags());
            readers_[f]->SetDelStr(csv.DelStr());
            readers_[f]->SetDelimiter(csv.Delimiter());
            readers_[f]->SetSeparator(csv.Separator());
            readers_[f]->SetDateSeparat(csv.DateSeparat());
        }
        const int rowsPerPart = src.rowsPerPart > 0 ? src.rowsPerPart : kRowsPerPart;
        // Tasks: opening a source (part -1), then preparing a part of it. A source's parts
        // are queued once it is open; a thread ends when nothing is queued or running.
        struct TTask {
            std::size_t f;
            int part;
        };
        std::deque<TTask> queue;
        for (std::size_t f = 0; f < n; ++f) queue.push_back({f, -1});
        // Per source: what each part met, which parts are prepared, the next part to join
        // (each part is joined as soon as those before it are, by the thread that finds it
        // ready), and where joining ended: at a part that failed, or where the rows stopped.
        struct TParts {
            std::vector<std::exception_ptr> errors;
            std::vector<char> done;
            std::size_t left = 0, nextJoin = 1, failedAt = SIZE_MAX, stoppedAt = SIZE_MAX;
            int size = 0; // rows a part
            bool joining = false;
        };
        std::vector<TParts> parts(n);
        std::mutex m;
        std::condition_variable more;
        std::size_t running = 0;
        // Joins the parts of source `f` that are ready, in order; `lock` is held on entry and
        // on return.
        auto joinReady = [&](std::size_t f, std::unique_lock<std::mutex>& lock) {
            TParts& s = parts[f];
            if (s.joining) return; // the thread joining this source takes the new part too
            s.joining = true;
            if (s.errors[0] && s.failedAt == SIZE_MAX) s.failedAt = 0;
            while (s.nextJoin < s.done.size() && s.done[0] && s.done[s.nextJoin]) {
                const std::size_t k = s.nextJoin++;
                if (s.failedAt != SIZE_MAX || s.stoppedAt != SIZE_MAX) continue;
                // Rows stopped before this part: neither its rows nor what it met count.
                if (prep.Stopped(f)) {
                    s.stoppedAt = k - 1;
                    continue;
                }
                if (s.errors[k]) {
                    s.failedAt = k;
                    continue;
                }
                lock.unlock();
                std::exception_ptr error;
                try {
                    prep.Join(f, k, reader(f));
                } catch (...) {
                    error = std::current_exception();
                }
                lock.lock();
                if (error) {
                    s.errors[k] = error;
                    s.failedAt = k;
                }
            }
            s.joining = false;
            if (s.left != 0 || s.nextJoin < s.done.size()) return;
            // Every part is prepared and joined: the first failure in row order is the source's.
            if (s.failedAt != SIZE_MAX) errors_[f] = s.errors[s.failedAt];
            lock.unlock();
            prep.Done(f);
            lock.lock();
        };
        auto run = [&](const TTask& t) {
            TCsvFile& r = reader(t.f);
            if (t.part < 0) {
                try {
                    OpenTransmissionFile(r, files_[t.f]);
                } catch (...) {
                    errors_[t.f] = std::current_exception();
                    return;
                }
                // Parts only where rows can be split on several threads at once, and at most
                // kMaxParts of them (the rows name their part's store in a byte).
                const int rows = r.RowCount();
                const int size = !r.RowsSplitPlainly() ? std::max(rows, 1)
                                                       : std::max(rowsPerPart, (rows + kMaxParts - 1) / kMaxParts);
                const std::size_t count = static_cast<std::size_t>(std::max(1, (rows + size - 1) / size));
                try {
                    prep.Begin(t.f, count, size, r);
                } catch (...) {
                    errors_[t.f] = std::current_exception();
                    return;
                }
                std::lock_guard<std::mutex> lock(m);
                TParts& s = parts[t.f];
                s.errors.resize(count);
                s.done.assign(count, 0);
                s.left = count;
                s.size = size;
                for (std::size_t k = 0; k < count; ++k) queue.push_back({t.f, static_cast<int>(k)});
                more.notify_all();
                return;
            }
            TParts& s = parts[t.f];
            const int from = t.part * s.size;
            const int to = std::min(r.RowCount(), from + s.size);
            std::exception_ptr error;
            try {
                prep.Prepare(t.f, static_cast<std::size_t>(t.part), r, from, to);
            } catch (...) {
                error = std::current_exception();
            }
            std::unique_lock<std::mutex> lock(m);
            s.errors[static_cast<std::size_t>(t.part)] = error;
            s.done[static_cast<std::size_t>(t.part)] = 1;
            --s.left;
            joinReady(t.f, lock);
        };
        auto work = [&] {
            std::unique_lock<std::mutex> lock(m);
            for (;;) {
                if (queue.empty()) {
                    if (running == 0) break;
                    more.wait(lock);
                    continue;
                }
                const TTask t = queue.front();
                queue.pop_front();
                ++running;
                lock.unlock();
                run(t);
                lock.lock();
                --running;
                if (queue.empty() && running == 0) more.notify_all();
            }
        };
        const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
        std::vector<std::thread> threads;
        for (std::size_t t = 1; t < cores; ++t) {
            try {
                threads.emplace_back(work);
            } catch (const std::system_error&) {
                break; // no more threads: the tasks left are done by those there are
            }
        }
        work();
        for (auto& t : threads) t.join();
        // A source that is an earlier one again (the same file, or the same bytes) is refused
        // where the merge takes it.
        for (std::size_t f = 1; f < n; ++f) {
            if (errors_[f]) continue;
            for (std::size_t e = 0; e < f; ++e) {
                if (errors_[e]) continue;
                const std::string why = duplicateSourceMessage(files_[e], reader(e).Content()->Bytes(), files_[f],
                                                               reader(f).Content()->Bytes());
                if (why.empty()) continue;
                errors_[f] = std::make_exception_ptr(EMergeError(why));
                break;
            }
        }
        // What the reading threads freed (parts joined, lists outgrown while they were
        // filled) is given back before the merge takes its own memory.
        ::malloc_trim(0);
    }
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

uint64_t keyHash(std::string_view s) {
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

// Throws the cell-count refusal of row `r` (which the reading thread found wrong).
[[noreturn]] void throwCellCount(TCsvFile& csv, const std::string& path, int r, int lastCell, bool exact) {
    requireCells(csv.GetRow(r), lastCell, path, r, exact);
    throw std::logic_error("cell count of a row marked wrong");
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

} // namespace

std::vector<std::string> AcceptedPrefixes(TMergeKind kind) {
    switch (kind) {
    case TMergeKind::Seikyu: return {"J11", "L11"};
    case TMergeKind::Jisseki: return {"J61"};
    case TMergeKind::Jougen: return {"J41"};
    }
    return {};
}

void CheckTransmissionFrame(const TCsvFile& csvConst, const std::string& path) {
    auto& csv = const_cast<TCsvFile&>(csvConst);
    const int rows = csv.RowCount();
    for (int r = 0; r < rows; ++r) {
        std::size_t bad = badShiftJisAt(csv.Line(r));
        if (bad != std::string_view::npos)
            fail(path, r, "文字コード（シフトJIS）が正しくありません（" + std::to_string(bad + 1) + " バイト目）。");
    }
    if (rows == 0) throw EMergeError("ファイル「" + path + "」は空です。伝送ファイルではありません。");
    TCsvRow cells;
    TCsvFile::SplitLine(csv.Line(0), ",", "\"", coDelimi | coDelStr, "\"", cells);
    if (cells.Count() != 11 || cells[0] != "1")
        fail(path, 0, "コントロールレコードではありません。伝送ファイルではありません。");
    int32_t declared = 0;
    if (!TryStrToInt(cells[3], declared) || declared < 0)
        fail(path, 0, "コントロールレコードのデータ件数「" + toDisplay(cells[3]) + "」が数値ではありません。");
    const int last = rows - 1;
    TCsvFile::SplitLine(csv.Line(last), ",", "\"", coDelimi | coDelStr, "\"", cells);
    if (last == 0 || cells.Count() != 2 || cells[0] != "3")
        fail(path, last, "エンドレコードがありません。ファイルが途中で切れています。");
    int32_t endNo = 0;
    if (!TryStrToInt(cells[1], endNo) || endNo != rows)
        fail(path, last, "エンドレコードのレコード番号「" + toDisplay(cells[1]) + "」が行数 " + std::to_string(rows) +
                             " と合いません。ファイルが途中で切れているか、行が抜けています。");
    for (int r = 1; r < last; ++r) {
        std::string_view line = csv.Line(r);
        if (line.size() < 2 || line[0] != '2' || line[1] != ',')
            fail(path, r, "データレコードではない行があります。");
    }
    if (declared != rows - 2)
        fail(path, 0, "コントロールレコードのデータ件数 " + std::to_string(declared) + " がデータレコードの数 " +
                          std::to_string(rows - 2) + " と合いません。");
}

void OpenTransmissionFile(TCsvFile& csv, const std::string& path) {
    try {
        csv.OpenMapped(path);
    } catch (const ECsvFileError& e) {
        throw EMergeError(e.what());
    }
    // A file cut short under the check reads as zeros there: the read error, not what the
    // zeros look like, is the reason shown.
    try {
        CheckTransmissionFrame(csv, path);
    } catch (const EMergeError&) {
        throwIfDamaged(csv);
        throw;
    }
    throwIfDamaged(csv);
}

TSourceCheckResult CheckSourceFile(TMergeKind kind, const std::string& kindName,
                                   const std::vector<std::string>& listed, const std::string& path,
                                   TCsvFile& csv) {
    TSourceCheckResult res;
    std::string prefix;
    auto cellOf = [](const TCsvRow& row, int i) { return i < row.Count() ? std::string(row[i]) : std::string(); };
    try {
        std::string refPrefix, refOffice;
        int32_t refMonth = 0;
        if (!listed.empty()) {
            csv.Open(listed.front());
            if (csv.RowCount() >= 1) {
                const TCsvRow& row = csv.GetRow(0);
                refPrefix = cellOf(row, 4);
                refOffice = cellOf(row, 6);
                if (!TryStrToInt(cellOf(row, 9), refMonth))
                    fail(listed.front(), 0, "請求年月「" + toDisplay(cellOf(row, 9)) + "」が数値ではありません。");
            }
            csv.Close();
        }
        csv.Open(path);
        std::string office, monthText;
        if (csv.RowCount() >= 1) {
            const TCsvRow& row = csv.GetRow(0);
            prefix = cellOf(row, 4);
            office = cellOf(row, 6);
            monthText = cellOf(row, 9);
        }
        const std::string notOfKind = "選択されたファイルは " + kindName + " ではないため登録できません。";
        auto accepted = AcceptedPrefixes(kind);
        if (std::find(accepted.begin(), accepted.end(), prefix) == accepted.end()) {
            res.message = notOfKind;
            return res;
        }
        if (!listed.empty()) {
            if (prefix != refPrefix) { res.message = notOfKind; return res; }
            if (office != refOffice) { res.message = "選択されたファイルの事業所番号が違いします。"; return res; }
        }
        int32_t month = 0;
        if (!TryStrToInt(monthText, month))
            fail(path, 0, "請求年月「" + toDisplay(monthText) + "」が数値ではありません。");
        if (!listed.empty() && month != refMonth) {
            res.message = "選択されたファイルの請求年月が違いします。";
            return res;
        }
        CheckTransmissionFrame(csv, path);
        csv.Close();
        const std::shared_ptr<const TFileContent> bytes = TFileContent::Read(path, true);
        for (const std::string& other : listed) {
            const std::string why = duplicateSourceMessage(other, TFileContent::Read(other, true)->Bytes(), path, bytes->Bytes());
            if (!why.empty()) {
                res.message = why;
                return res;
            }
        }
    } catch (const std::exception& e) {
        csv.Close();
        res.message = e.what();
        return res;
    }
    res.accepted = true;
    if (prefix == "J11") { res.claimId = "J111"; res.statementId = "J121"; }
    else if (prefix == "L11") { res.claimId = "L111"; res.statementId = "L121"; }
    return res;
}

// ------------------------------------------------------------------------------------------
// Claims and statements

namespace {

// What the reading thread keeps of a statement's basic row: its key, and its cell 17 (the
// upper-limit management result) for the totals rows after it.
struct TPrepStatement {
    uint64_t hash = 0;
    uint32_t keyOffset = 0, keyLength = 0;
    uint32_t statement = 0; // set by the merge: the statement the row is part of
};
// The cells of a totals row the claims are rebuilt from (cells 8, 11, 14, 22, 23, 25, 26),
// and whether its line was formatted for a statement with a management result of 1 to 3.
struct TPrepTotals {
    int32_t v[7];
    bool totalsResult;
};

struct TPrepClaims : TPrepSource {
    std::vector<TPrepStatement> statements; // one per well-formed basic row, in row order
    std::vector<TPrepTotals> totals;        // one per well-formed totals row, in row order
    std::vector<uint32_t> monthMuni;        // per group: length of the claim key in its key
    // The management result of the last well-formed basic row so far (none: false), whether
    // the rows had one, and how many totals rows came before the first (formatted for none).
    bool totalsResult = false, sawBasic = false;
    std::size_t leadingTotals = 0;
};

constexpr int kTotalsCells[7] = {8, 11, 14, 22, 23, 25, 26};

bool totalsResultOf(std::string_view result) {
    const int32_t r = StrToIntDef(result, 0);
    return r >= 1 && r <= 3;
}

// Row kinds of a statement: 01 basic, 02 days, 03 details, 04 totals, 05 contracts, 06 grants;
// 0 for any other kind (its row only makes its claim).
uint8_t statementKind(std::string_view k) {
    if (k.size() != 2 || k[0] != '0' || k[1] < '1' || k[1] > '6') return 0;
    return static_cast<uint8_t>(k[1] - '0');
}

// The statement rows of one source: grouped by month, municipality and office (the claim
// they make), the basic rows keyed, the days, detail and contract rows formatted as they go
// out, the totals rows with the cells the claims are made of.
void prepSeikyu(TCsvFile& csv, int from, int to, TPrepClaims& p, std::string_view id) {
    p.rows.reserve(static_cast<std::size_t>(to - from));
    std::string key, scratch;
    bool& totalsResult = p.totalsResult; // of the last basic row
    TRowReader rows(csv);
    const bool plain = rows.Plain();
    for (int r = from; r < to; ++r) {
        const TCsvRow& row = rows.Get(r);
        if (row.Count() < 3 || row.CellAt(2) != id) continue;
        if (row.Count() < 7) {
            p.Stop(static_cast<uint32_t>(r), 0);
            return;
        }
        const std::string_view month = cut(row.CellAt(4), 6), muni = cut(row.CellAt(5), 6), office = cut(row.CellAt(6), 10);
        joinKey(key, {month, muni, office});
        const uint32_t claimKeyLength = static_cast<uint32_t>(month.size() + 1 + muni.size());
        const bool fresh = p.groups.empty() || p.monthMuni.empty() || p.monthMuni.back() != claimKeyLength;
        const std::size_t groupsBefore = p.groups.size();
        p.Group(key, fresh);
        if (p.groups.size() != groupsBefore) p.monthMuni.push_back(claimKeyLength);
        const uint8_t kind = statementKind(row.CellAt(3));
        TPrepRow& out = p.Add(static_cast<uint32_t>(r), kind);
        const std::string_view line = csv.Line(r);
        auto formatted = [&](const TRecordLayout& layout, int lastCell, uint8_t format, auto&& toCsv, auto recType) {
            using TRec = decltype(recType);
            if (row.Count() != lastCell + 1) {
                out.flags = kSlow;
                return;
            }
            if (FormatRowDirect(layout, row, lastCell, false, scratch)) {
                if (scratch != payloadOf(line) && plain) {
                    p.SetView(out, line);
                    out.flags = kDeferred;
                    out.format = format;
                    return;
                }
            } else {
                TRec rec;
                FillRecord(rec, row, lastCell);
                toCsv(rec, scratch);
            }
            p.Keep(out, scratch, line);
        };
        switch (kind) {
        case 1: {
            if (row.Count() != 37) {
                out.flags = kSlow;
                break;
            }
            TMeisaiKihonRec rec;
            FillRecord(rec, row, 36);
            MeisaiKihonToCsv(rec, scratch);
            p.Keep(out, scratch, line);
            joinKey(key, {rec.Text(6), rec.Text(7), rec.Text(4), rec.Text(5)});
            totalsResult = totalsResultOf(rec.Text(17));
            p.sawBasic = true;
            p.statements.push_back({keyHash(key), static_cast<uint32_t>(p.keys.size()), static_cast<uint32_t>(key.size()), 0});
            p.keys.append(key);
            break;
        }
        case 2:
            formatted(MeisaiNisuLayout(), 13, 0, [](const TMeisaiNisuRec& x, std::string& s) { MeisaiNisuToCsv(x, s); }, TMeisaiNisuRec{});
            break;
        case 3:
            formatted(MeisaiMeisaiLayout(), 12, 1, [](const TMeisaiMeisaiRec& x, std::string& s) { MeisaiMeisaiToCsv(x, s); }, TMeisaiMeisaiRec{});
            break;
        case 4: {
            if (row.Count() != 35) {
                out.flags = kSlow;
                break;
            }
            TMeisaiSyukeiRec rec;
            FillRecord(rec, row, 34);
            TPrepTotals t;
            for (int k = 0; k < 7; ++k) t.v[k] = rec.Int(kTotalsCells[k]);
            t.totalsResult = totalsResult;
            p.totals.push_back(t);
            if (!p.sawBasic) ++p.leadingTotals;
            MeisaiSyukeiToCsv(rec, totalsResult ? "1" : "", scratch);
            p.Keep(out, scratch, line);
            break;
        }
        case 5:
            formatted(KeiyakuLayout(), 12, 2, [](const TKeiyaku_H1910& x, std::string& s) { MeisaiKeiyakuToCsv(x, s); }, TKeiyaku_H1910{});
            break;
        default:
            break; // grants are taken by the merge from the row itself
        }
    }
}

// Joins a part of a source's statement rows to the parts before it: its first group goes on
// with the group before it when it makes the same claim, and its totals rows before its first
// basic row are formatted again when the basic row before them has a management result.
void joinSeikyu(TPrepClaims& into, TPrepClaims& part, std::size_t partNo, std::size_t parts, TCsvFile& csv) {
    if (into.totalsResult && part.leadingTotals != 0) {
        std::string scratch;
        TCsvRow cells;
        std::size_t t = 0;
        for (TPrepRow& row : part.rows) {
            if (t == part.leadingTotals) break;
            if (row.kind != 4 || (row.flags & kSlow)) continue;
            part.totals[t++].totalsResult = true;
            const std::string_view line = csv.Line(static_cast<int>(row.row));
            TCsvFile::SplitLine(line, csv.Separator(), csv.Delimiter(), csv.CSVFlags(), csv.DelStr(), cells);
            TMeisaiSyukeiRec rec;
            FillRecord(rec, cells, 34);
            MeisaiSyukeiToCsv(rec, "1", scratch);
            row.flags = 0;
            part.Keep(row, scratch, line);
        }
    }
    if (partNo == 1) {
        reserveForParts(into.statements, parts);
        reserveForParts(into.totals, parts);
        reserveForParts(into.monthMuni, parts);
    }
    const auto [continued, keyBase] = joinPart(into, part, partNo, parts,
        [](const TPrepClaims& a, const TPrepGroup&, const TPrepClaims& b, const TPrepGroup&) {
            return a.monthMuni.back() == b.monthMuni.front();
        });
    for (TPrepStatement st : part.statements) {
        st.keyOffset += keyBase;
        into.statements.push_back(st);
    }
    into.totals.insert(into.totals.end(), part.totals.begin(), part.totals.end());
    into.monthMuni.insert(into.monthMuni.end(), part.monthMuni.begin() + (continued ? 1 : 0), part.monthMuni.end());
    if (part.sawBasic) into.totalsResult = part.totalsResult;
    into.sawBasic = into.sawBasic || part.sawBasic;
}

} // namespace

TMergeResult MergeSeikyu(const TMergeSources& src, TCsvFile& csv) {
    const std::string& claimId = src.claimId;
    const std::string& stmtId = src.statementId;
    std::vector<TPrepClaims> prepared(src.files.size());
    auto work = prepInParts(
        prepared, [&](TCsvFile& reader, int from, int to, TPrepClaims& p) { prepSeikyu(reader, from, to, p, stmtId); },
        joinSeikyu);
    TOpenedSources sources(src, csv, work);
    TMergeResult result;
    auto seikyu = std::make_unique<TSeikyuItem>();
    auto syogu = std::make_unique<TSyoguItem>();
    TKeyIndex claimIndex;     // month, municipality
    TKeyIndex statementIndex; // office, recipient, month, municipality
    TKeyMap<int> grantIndex;  // month, prefecture
    // The statements in the order they were first read.
    struct TStatement {
        uint32_t source, row;              // its first basic row
        uint32_t claim;                    // index of its claim
        uint32_t index;                    // that row among the source's prepared rows
        std::unique_ptr<TMeisaiKihonRec> merged; // the record of copies joined, when there were
        uint32_t rows[5] = {};             // its days, detail, totals, contract and grant rows
    };
    std::vector<TStatement> statements;
    std::size_t basicRows = 0;
    for (const TPrepClaims& p : prepared) basicRows += p.statements.size();
    ReserveReady(statements, basicRows);
    statementIndex.Reserve(basicRows);

    for (std::size_t f = 0; f < sources.Count(); ++f) {
        const std::string& path = sources.Path(f);
        TCsvFile& reader = sources.Take(f, result);
        TPrepClaims& p = prepared[f];
        std::size_t nextStatement = 0;
        uint32_t current = TKeyIndex::kNone; // statement of the last basic row of this file
        for (std::size_t gi = 0; gi < p.groups.size(); ++gi) {
            const TPrepGroup& g = p.groups[gi];
            if (g.keyLength == TPrepGroup::kNoKey) throwCellCount(reader, path, static_cast<int>(p.rows[g.first].row), 6, false);
            const std::string_view key = p.Key(g);
            const std::string_view claimKey = key.substr(0, p.monthMuni[gi]);
            const uint64_t claimHash = keyHash(claimKey);
            uint32_t claimAt = claimIndex.Find(claimKey, claimHash);
            if (claimAt == TKeyIndex::kNone) {
                // The claim's cells as the group's first row has them.
                const TCsvRow& row = reader.GetRow(static_cast<int>(p.rows[g.first].row));
                const int i = seikyu->SeikyuKihon.Add();
                TSeikyuKihonItem* claim = seikyu->SeikyuKihon.Items(i);
                claim->Rec.SetText(2, claimId);
                claim->Rec.SetText(3, "01");
                claim->Rec.SetText(4, cut(row[4], 6));
                claim->Rec.SetText(5, cut(row[5], 6));
                claim->Rec.SetText(6, cut(row[6], 10));
                claimAt = static_cast<uint32_t>(i);
                claimIndex.Add(claimKey, claimHash, claimAt);
            }
            TSeikyuKihonItem* claim = seikyu->SeikyuKihon.Items(static_cast<int>(claimAt));
            const std::string_view office = key.substr(p.monthMuni[gi] + 1);
            for (uint32_t i = g.first; i < g.first + g.count; ++i) {
                TPrepRow& row = p.rows[i];
                const int r = static_cast<int>(row.row);
                if (row.kind == 0) continue;
                if (row.kind == 1) {
                    if (row.flags & kSlow) throwCellCount(reader, path, r, 36, true);
                    if (claim->Rec.Text(6) != office)
                        fail(path, r, "事業所番号「" + toDisplay(office) + "」が、同じサービス提供年月と市町村の他の明細書の事業所番号「" +
                                          toDisplay(claim->Rec.Text(6)) + "」と違います。");
                    TPrepStatement& ps = p.statements[nextStatement++];
                    const std::string_view skey = std::string_view(p.keys).substr(ps.keyOffset, ps.keyLength);
                    const uint32_t found = statementIndex.Find(skey, ps.hash);
                    if (found == TKeyIndex::kNone) {
                        current = static_cast<uint32_t>(statements.size());
                        statements.push_back({static_cast<uint32_t>(f), row.row, claimAt, i, nullptr, {}});
                        statementIndex.Add(skey, ps.hash, current);
                    } else {
                        // Another copy of a statement read before: its amounts are added up.
                        TStatement& st = statements[found];
                        TMeisaiKihonRec rec;
                        FillRecord(rec, reader.GetRow(r), 36);
                        TMeisaiKihonRec earlier;
                        if (!st.merged) FillRecord(earlier, sources.Reader(st.source).GetRow(static_cast<int>(st.row)), 36);
                        const TMeisaiKihonRec& before = st.merged ? *st.merged : earlier;
                        if (wholeNumber64(before.Text(16)) != wholeNumber64(rec.Text(16)) ||
                            wholeNumber64(before.Text(17)) != wholeNumber64(rec.Text(17))) {
                            if (src.warning)
                                src.warning(toDisplay(before.Text(9)) + "の上限管理が違っています。\n\r" +
                                            "事業所番号または上限管理結果を修正してください。");
                        }
                        for (int c : {18, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32}) {
                            int32_t v = rec.Int(c);
                            addChecked(v, before.Int(c), path, r);
                            rec.SetInt(c, v);
                        }
                        st.merged = std::make_unique<TMeisaiKihonRec>(std::move(rec));
                        current = found;
                    }
                    ps.statement = current;
                    continue;
                }
                if (current == TKeyIndex::kNone) {
                    const std::string kindText(reader.GetRow(r)[3]);
                    fail(path, r, "明細書の基本情報（種別 01）より前に、その明細の行（種別 " + toDisplay(kindText) + "）があります。");
                }
                if (row.kind != 6) {
                    if (row.flags & kSlow)
                        throwCellCount(reader, path, r, row.kind == 2 ? 13 : row.kind == 4 ? 34 : 12, true);
                    ++statements[current].rows[row.kind - 2];
                    continue;
                }
                // A grant row: the grant claims are made as it is read.
                const TCsvRow& cells = reader.GetRow(r);
                requireCells(cells, 10, path, r, true);
                int32_t code;
                if (!TryStrToInt(cells[8], code))
                    fail(path, r, "特別給付の種類コード「" + toDisplay(cells[8]) + "」が数値ではありません。");
                TMeisaiSyoguRec g6;
                FillRecord(g6, cells, 10);
                std::string line;
                MeisaiSyoguToCsv(g6, line);
                p.KeepCopy(row, line);
                ++statements[current].rows[4];
                const int32_t amount = g6.Int(10);
                std::string pref = std::string(CutToBytes(g6.Text(5), 2)) + "0000";
                TKey gk = key2(g6.Text(4), pref);
                auto git = grantIndex.find(gk);
                TSyoguKihonItem* gc;
                if (git == grantIndex.end()) {
                    int gix = syogu->SyoguKihon.Add();
                    gc = syogu->SyoguKihon.Items(gix);
                    gc->Rec.SetText(2, claimId);
                    gc->Rec.SetText(3, "01");
                    gc->Rec.SetText(4, g6.Text(4));
                    gc->Rec.SetText(5, pref);
                    gc->Rec.SetText(6, g6.Text(6));
                    gc->Rec.SetInt(7, amount);
                    gc->Rec.SetInt(18, 1);
                    gc->Rec.SetInt(20, amount);
                    gc->Rec.SetInt(21, amount);
                    grantIndex.emplace(std::move(gk), gix);
                } else {
                    gc = syogu->SyoguKihon.Items(git->second);
                    int32_t total = gc->Rec.Int(7), count = gc->Rec.Int(18);
                    addChecked(total, amount, path, r);
                    addChecked(count, 1, path, r);
                    for (int c = 7; c <= 24; ++c) gc->Rec.SetInt(c, 0);
                    gc->Rec.SetInt(7, total);
                    gc->Rec.SetInt(18, count);
                    gc->Rec.SetInt(20, total);
                    gc->Rec.SetInt(21, total);
                }
                TSyoguMeisaiItem* gd = nullptr;
                for (int k = 0; k < gc->Meisai.Count(); ++k) {
                    TSyoguMeisaiItem* d = gc->Meisai.Items(k);
                    if (d->Rec.Text(4) == g6.Text(4) && d->Rec.Int(8) == code) { gd = d; break; }
                }
                if (!gd) {
                    gd = gc->Meisai.Items(gc->Meisai.Add());
                    gd->Rec.SetText(2, claimId);
                    gd->Rec.SetText(3, "02");
                    gd->Rec.SetText(4, g6.Text(4));
                    gd->Rec.SetText(5, pref);
                    gd->Rec.SetText(6, gc->Rec.Text(6));
                    gd->Rec.SetInt(7, 3);
                    gd->Rec.SetInt(8, code);
                    gd->Rec.SetInt(9, 1);
                    gd->Rec.SetInt(11, amount);
                    gd->Rec.SetInt(12, amount);
                } else {
                    int32_t n = gd->Rec.Int(9), a11 = gd->Rec.Int(11), a12 = gd->Rec.Int(12);
                    addChecked(n, 1, path, r);
                    addChecked(a11, amount, path, r);
                    addChecked(a12, amount, path, r);
                    gd->Rec.SetInt(9, n);
                    gd->Rec.SetInt(10, 0);
                    gd->Rec.SetInt(11, a11);
                    gd->Rec.SetInt(12, a12);
                    for (int c = 13; c <= 15; ++c) gd->Rec.SetInt(c, 0);
                }
            }
        }
        throwIfDamaged(reader);
    }

    // A totals line was formatted for the management result of its own file's copy of the
    // statement; where a copy read later has another, it is formatted again for that one.
    {
        std::string line;
        for (std::size_t f = 0; f < prepared.size(); ++f) {
            TPrepClaims& p = prepared[f];
            std::size_t k = 0, t = 0;
            uint32_t cur = 0;
            for (TPrepRow& row : p.rows) {
                if (row.kind == 1) cur = p.statements[k++].statement;
                if (row.kind != 4) continue;
                const TPrepTotals& tot = p.totals[t++];
                const TMeisaiKihonRec* merged = statements[cur].merged.get();
                if (!merged || totalsResultOf(merged->Text(17)) == tot.totalsResult) continue;
                TMeisaiSyukeiRec rec;
                FillRecord(rec, sources.Reader(f).GetRow(static_cast<int>(row.row)), 34);
                MeisaiSyukeiToCsv(rec, merged->Text(17), line);
                p.KeepCopy(row, line);
            }
        }
    }
    // The rows are no longer read: the readers' lists of lines go.
    for (std::size_t f = 0; f < sources.Count(); ++f) sources.Done(f);
    claimIndex = TKeyIndex();
    for (auto& p : prepared) std::vector<uint32_t>().swap(p.monthMuni);
    releaseKeys(prepared, statementIndex, true);
    // Where each statement's lines of each kind begin among all its lines of that kind, and
    // the totals rows of each statement in read order.
    std::vector<uint32_t> totalsStart(statements.size() + 1, 0);
    for (std::size_t s = 0; s < statements.size(); ++s) totalsStart[s + 1] = totalsStart[s] + statements[s].rows[2];
    std::vector<const TPrepTotals*> totalsOf(totalsStart.back());
    {
        std::vector<uint32_t> fill(totalsStart.begin(), totalsStart.end() - 1);
        for (const TPrepClaims& p : prepared) {
            std::size_t k = 0, t = 0;
            uint32_t cur = 0;
            for (const TPrepRow& row : p.rows) {
                if (row.kind == 1) cur = p.statements[k++].statement;
                else if (row.kind == 4) totalsOf[fill[cur]++] = &p.totals[t++];
            }
        }
    }

    // A statement made of several copies whose decided co-payments (totals cell 22) add up to
    // more than the monthly cap its basic record carries (cell 13) was most likely merged
    // twice: the clerk is told which recipient it is.
    if (src.warning) {
        for (std::size_t s = 0; s < statements.size(); ++s) {
            const TMeisaiKihonRec* merged = statements[s].merged.get();
            if (!merged) continue;
            int64_t decided = 0;
            for (uint32_t t = totalsStart[s]; t < totalsStart[s + 1]; ++t) decided += totalsOf[t]->v[3];
            const int64_t cap = merged->Int(13);
            if (decided <= cap) continue;
            src.warning("受給者番号「" + toDisplay(merged->Text(7)) + "」（" + toDisplay(merged->Text(9)) +
                        "）の明細書は、合算した決定利用者負担額 " + std::to_string(decided) +
                        " 円が利用者負担上限月額 " + std::to_string(cap) +
                        " 円を超えています。\n同じ明細書を二重に合算していないか確かめてください。");
        }
    }

    // Statements of each claim, in statement order.
    std::vector<std::vector<uint32_t>> claimStatements(static_cast<std::size_t>(seikyu->SeikyuKihon.Count()));
    for (uint32_t s = 0; s < statements.size(); ++s) claimStatements[statements[s].claim].push_back(s);

    // Rebuild every claim from the statements' totals lines.
    for (int ci = 0; ci < seikyu->SeikyuKihon.Count(); ++ci) {
        TSeikyuKihonItem* claim = seikyu->SeikyuKihon.Items(ci);
        auto sum = [&](int32_t& target, int64_t add) {
            int64_t v = static_cast<int64_t>(target) + add;
            if (v > INT32_MAX || v < INT32_MIN)
                throw EMergeError("サービス提供年月 " + toDisplay(claim->Rec.Text(4)) + "、市町村番号 " +
                                  toDisplay(claim->Rec.Text(5)) + " の請求の合計が大きすぎて計算できません。");
            target = static_cast<int32_t>(v);
        };
        for (uint32_t si : claimStatements[static_cast<std::size_t>(ci)]) {
            for (uint32_t t = totalsStart[si]; t < totalsStart[si + 1]; ++t) {
                const int32_t* tot = totalsOf[t]->v; // cells 8, 11, 14, 22, 23, 25, 26
                const int32_t code = tot[0];
                TSeikyuMeisaiItem* det = nullptr;
                for (int k = 0; k < claim->Meisai.Count(); ++k)
                    if (claim->Meisai.Items(k)->Rec.Int(8) == code) { det = claim->Meisai.Items(k); break; }
                if (!det) {
                    det = claim->Meisai.Items(claim->Meisai.Add());
                    det->Rec.SetText(2, claim->Rec.Text(2));
                    det->Rec.SetText(3, "02");
                    for (int c = 4; c <= 6; ++c) det->Rec.SetText(c, claim->Rec.Text(c));
                }
                TSeikyuMeisaiRec& d = det->Rec;
                d.SetInt(7, 1);
                d.SetInt(8, code);
                int32_t v[16];
                for (int c = 9; c <= 15; ++c) v[c] = d.Int(c);
                sum(v[9], 1);
                sum(v[10], tot[1]);
                sum(v[11], tot[2]);
                sum(v[12], tot[4]);
                sum(v[13], tot[5]);
                sum(v[14], static_cast<int64_t>(tot[3]) - tot[6]);
                sum(v[15], tot[6]);
                for (int c = 9; c <= 15; ++c) d.SetInt(c, v[c]);
            }
        }
        int32_t v[25] = {};
        for (int k = 0; k < claim->Meisai.Count(); ++k) {
            const TSeikyuMeisaiRec& d = claim->Meisai.Items(k)->Rec;
            sum(v[7], static_cast<int64_t>(d.Int(12)) + d.Int(13) + d.Int(15));
            sum(v[8], d.Int(9));
            for (int c = 9; c <= 14; ++c) sum(v[c], d.Int(c + 1));
            sum(v[18], d.Int(9));
            for (int c = 19; c <= 24; ++c) sum(v[c], d.Int(c - 9));
        }
        for (int c = 7; c <= 24; ++c) claim->Rec.SetInt(c, v[c]);
    }

    // The claims' order: the items are sorted, each remembering its index.
    std::vector<int> claimOrder;
    {
        std::vector<TSeikyuKihonItem*> before;
        for (int ci = 0; ci < seikyu->SeikyuKihon.Count(); ++ci) before.push_back(seikyu->SeikyuKihon.Items(ci));
        seikyu->SeikyuKihon.Sort();
        std::unordered_map<const TSeikyuKihonItem*, int> indexOf;
        for (std::size_t i = 0; i < before.size(); ++i) indexOf[before[i]] = static_cast<int>(i);
        for (int ci = 0; ci < seikyu->SeikyuKihon.Count(); ++ci) {
            seikyu->SeikyuKihon.Items(ci)->Meisai.Sort();
            claimOrder.push_back(indexOf[seikyu->SeikyuKihon.Items(ci)]);
        }
    }

    // Where every line goes: each claim, its details, then each of its statements followed by
    // its days, detail, totals, contract and grant lines; then the grant claims.
    std::size_t total = 0;
    for (int ci = 0; ci < seikyu->SeikyuKihon.Count(); ++ci) total += 1 + static_cast<std::size_t>(seikyu->SeikyuKihon.Items(ci)->Meisai.Count());
    for (const TStatement& st : statements) total += 1 + st.rows[0] + st.rows[1] + st.rows[2] + st.rows[3] + st.rows[4];
    for (int i = 0; i < syogu->SyoguKihon.Count(); ++i) total += 1 + static_cast<std::size_t>(syogu->SyoguKihon.Items(i)->Meisai.Count());
    result.lines.Resize(total);
    std::vector<std::array<std::size_t, 5>> next;
    ResizeReady(next, statements.size());
    std::string line;
    std::size_t at = 0;
    for (int ci = 0; ci < seikyu->SeikyuKihon.Count(); ++ci) {
        TSeikyuKihonItem* claim = seikyu->SeikyuKihon.Items(ci);
        SeikyuKihonToCsv(claim->Rec, line);
        result.lines.Set(at++, result.lines.Keep(line));
        for (int k = 0; k < claim->Meisai.Count(); ++k) {
            SeikyuMeisaiToCsv(claim->Meisai.Items(k)->Rec, line);
            result.lines.Set(at++, result.lines.Keep(line));
        }
        for (uint32_t si : claimStatements[static_cast<std::size_t>(claimOrder[static_cast<std::size_t>(ci)])]) {
            TStatement& st = statements[si];
            if (st.merged) {
                MeisaiKihonToCsv(*st.merged, line);
                result.lines.Set(at++, result.lines.Keep(line));
            } else {
                result.lines.Set(at++, prepared[st.source].Payload(prepared[st.source].rows[st.index]));
            }
            for (int k = 0; k < 5; ++k) {
                next[si][static_cast<std::size_t>(k)] = at;
                at += st.rows[k];
            }
        }
    }
    // The formats of lines formatted as they are written, by source and row format.
    std::vector<std::array<uint8_t, 3>> formats(prepared.size());
    auto formatOf = [&](std::size_t f, uint8_t rowFormat) {
        uint8_t& id = formats[f][rowFormat];
        if (id == 0) {
            TLineFormat lf = prepared[f].split;
            lf.layout = rowFormat == 0 ? &MeisaiNisuLayout() : rowFormat == 1 ? &MeisaiMeisaiLayout() : &KeiyakuLayout();
            lf.lastCell = rowFormat == 0 ? 13 : 12;
            id = result.lines.AddFormat(std::move(lf));
        }
        return id;
    };
    for (std::size_t f = 0; f < prepared.size(); ++f) {
        const TPrepClaims& p = prepared[f];
        std::size_t k = 0;
        uint32_t cur = 0;
        for (const TPrepRow& row : p.rows) {
            if (row.kind == 0) continue;
            if (row.kind == 1) {
                cur = p.statements[k++].statement;
                continue;
            }
            const std::size_t to = next[cur][row.kind - 2u]++;
            if (row.flags & kDeferred) {
                if (const uint8_t id = formatOf(f, row.format)) {
                    result.lines.SetFormatted(to, p.Payload(row), id);
                    continue;
                }
                const TLineFormat& split = p.split;
                TCsvRow cells;
                TCsvFile::SplitLine(p.Payload(row), split.separator, split.delimiter, split.flags, split.delStr, cells);
                const TRecordLayout& layout = row.format == 0 ? MeisaiNisuLayout() : row.format == 1 ? MeisaiMeisaiLayout() : KeiyakuLayout();
                if (!FormatRowDirect(layout, cells, row.format == 0 ? 13 : 12, false, line))
                    throw EMergeError(split.source->DamagedMessage());
                result.lines.Set(to, result.lines.Keep(line));
                continue;
            }
            result.lines.Set(to, p.Payload(row));
        }
    }
    for (int i = 0; i < syogu->SyoguKihon.Count(); ++i) {
        const TSyoguKihonItem* k = syogu->SyoguKihon.Items(i);
        SyoguKihonToCsv(k->Rec, line);
        result.lines.Set(at++, result.lines.Keep(line));
        for (int d = 0; d < k->Meisai.Count(); ++d) {
            SyoguMeisaiToCsv(k->Meisai.Items(d)->Rec, line);
            result.lines.Set(at++, result.lines.Keep(line));
        }
    }
    keepStores(prepared, result);
    return result;
}

// ------------------------------------------------------------------------------------------
// Service provision records

namespace {

// The service provision record rows of one source: grouped by month, recipient and code
// (and the month's own text, which decides the layout), each line formatted as it goes out
// where its cells allow, else kept as a record.
void prepJisseki(TCsvFile& csv, int from, int to, TPrepSource& p) {
    p.rows.reserve(static_cast<std::size_t>(to - from));
    std::string key, scratch, monthText;
    TRowReader rows(csv);
    const bool plain = rows.Plain();
    for (int r = from; r < to; ++r) {
        const TCsvRow& row = rows.Get(r);
        if (row.Count() < 3 || row.CellAt(2) != "J611") continue;
        if (row.Count() < 9) {
            p.Stop(static_cast<uint32_t>(r), 0);
            return;
        }
        const std::string_view kindText = row.CellAt(3);
        if (kindText != "01" && kindText != "02") continue;
        const uint8_t kind = kindText == "01" ? 1 : 2;
        const std::string_view month = row.CellAt(4);
        joinKey(key, {cut(month, 6), cut(row.CellAt(7), 10), cut(row.CellAt(8), 4)});
        const bool newMonth = p.groups.empty() || month != monthText;
        TPrepGroup& g = p.Group(key, newMonth);
        if (newMonth || g.count == 0) {
            monthText.assign(month);
            int32_t m = 0;
            g.monthIsNumber = TryStrToInt(month, m);
            g.month = g.monthIsNumber ? m : 0;
            g.isLate = g.month >= 201910;
            // The writer of the layouts before 2019-10 reads the month from the stored (cut)
            // text: formatting while reading is only the same when the cell is not cut.
            g.direct = g.isLate || month.size() <= 6;
        }
        TPrepRow& out = p.Add(static_cast<uint32_t>(r), kind);
        if (kind == 2) ++g.details;
        if (!g.isLate && !g.monthIsNumber) continue; // refused where the merge meets it
        const int lastCell = kind == 1 ? (g.isLate ? 173 : JissekiKihonLastCell(g.month))
                                       : (g.isLate ? 114 : JissekiMeisaiLastCell(g.month));
        if (row.Count() != lastCell + 1) {
            out.flags = kSlow;
            continue;
        }
        const TRecordLayout& layout = kind == 1 ? (g.isLate ? JissekiKihonLayoutR0304() : JissekiKihonLayout())
                                                : (g.isLate ? JissekiMeisaiLayoutR0304() : JissekiMeisaiLayout());
        const bool from201804 = g.isLate || g.month >= 201804;
        if (g.direct && FormatRowDirect(layout, row, lastCell, from201804, scratch)) {
            const std::string_view line = csv.Line(r);
            if (scratch != payloadOf(line) && plain) {
                // Formatted anew: formatted again as it is written, rather than held twice.
                p.SetView(out, line);
                out.flags = kDeferred;
                out.format = static_cast<uint8_t>((kind - 1) * 3 + (g.isLate ? 2 : from201804 ? 1 : 0));
            } else {
                p.Keep(out, scratch, line);
            }
            continue;
        }
        auto rec = std::make_unique<TAnyRecord>();
        if (kind == 1 && g.isLate) rec->emplace<TJissekiKihonRecR0304>();
        else if (kind == 1) rec->emplace<TJissekiKihonRec>();
        else if (g.isLate) rec->emplace<TJissekiMeisaiRecR0304>();
        else rec->emplace<TJissekiMeisaiRec>();
        std::visit([&](TRecord& x) { FillRecord(x, row, lastCell); }, *rec);
        out.flags = kRecord;
        p.records.emplace_back(static_cast<uint32_t>(p.rows.size() - 1), std::move(rec));
    }
}

// Joins a part of a source's service provision record rows to the parts before it: its first
// group goes on with the group before it when its rows have the same key and the same month
// text (the text of the group's first row, which decides whether a new group begins).
void joinJisseki(TPrepSource& into, TPrepSource& part, std::size_t partNo, std::size_t parts, TCsvFile& csv) {
    TCsvRow cells;
    auto monthOf = [&](const TPrepSource& p, const TPrepGroup& g) {
        TCsvFile::SplitLine(csv.Line(static_cast<int>(p.rows[g.first].row)), csv.Separator(), csv.Delimiter(),
                            csv.CSVFlags(), csv.DelStr(), cells);
        return std::string(cells.CellAt(4));
    };
    joinPart(into, part, partNo, parts, [&](const TPrepSource& a, const TPrepGroup& last, const TPrepSource& b, const TPrepGroup& first) {
        return monthOf(a, last) == monthOf(b, first);
    });
}

void jissekiToCsv(const TAnyRecord& rec, std::string& out) {
    std::visit([&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, TJissekiKihonRec>) JissekiKihonToCsv(x, out);
        else if constexpr (std::is_same_v<T, TJissekiMeisaiRec>) JissekiMeisaiToCsv(x, out);
        else if constexpr (std::is_same_v<T, TJissekiKihonRecR0304>) JissekiKihonToCsvR0304(x, out);
        else JissekiMeisaiToCsvR0304(x, out);
    }, rec);
}


// Places one group of a source's rows (a record row and its detail rows, one key) against the
// records already read: the first record row of a new key becomes a record (`newKihon`), later
// copies of it are passed over, a detail row needs a record of its key before it. Rows marked
// with wrong cells are read again here, so their refusal falls in file order. The detail rows
// then only say whose they are, and the record counts them.
template <class Kihon, class NewKihon>
void placeGroupRows(TPrepSource& p, const TPrepGroup& g, TKeyIndex& index, std::vector<Kihon>& kihons,
                    TCsvFile& reader, const std::string& path, const char* noRecordMessage, int kihonLastCell,
                    int meisaiLastCell, NewKihon newKihon) {
    const std::string_view key = p.Key(g);
    const uint64_t hash = keyHash(key);
    uint32_t found = index.Find(key, hash);
    for (uint32_t i = g.first; i < g.first + g.count; ++i) {
        const TPrepRow& row = p.rows[i];
        const int r = static_cast<int>(row.row);
        if (row.kind == 1) {
            if (found != TKeyIndex::kNone) continue;
            if (row.flags & kSlow) throwCellCount(reader, path, r, kihonLastCell, true);
            found = static_cast<uint32_t>(kihons.size());
            kihons.push_back(newKihon(i));
            index.Add(key, hash, found);
        } else {
            if (found == TKeyIndex::kNone) fail(path, r, noRecordMessage);
            if (row.flags & kSlow) throwCellCount(reader, path, r, meisaiLastCell, true);
        }
    }
    for (uint32_t i = g.first; i < g.first + g.count; ++i)
        if (p.rows[i].kind == 2) p.rows[i].row = found;
    kihons[found].details += g.details;
}
} // namespace

TMergeResult MergeJisseki(const TMergeSources& src, TCsvFile& csv) {
    std::vector<TPrepSource> prepared(src.files.size());
    auto work = prepInParts(prepared, prepJisseki, joinJisseki);
    TOpenedSources sources(src, csv, work);
    TMergeResult result;
    // The records in the order they were first read: where their first row is.
    struct TKihon {
        uint32_t source, row;
        uint32_t details;
    };
    std::vector<TKihon> kihons;
    std::size_t groups = 0;
    for (const TPrepSource& p : prepared) groups += p.groups.size();
    ReserveReady(kihons, groups); // at most one record per group of rows
    TKeyIndex index; // month, recipient, code
    index.Reserve(groups);
    bool layoutSet = false, late = false;
    // Where the first line of the layout in use was read, for the message on a mix.
    std::string firstPath;
    int firstRow = 0;
    int firstMonth = 0;

    for (std::size_t f = 0; f < sources.Count(); ++f) {
        const std::string& path = sources.Path(f);
        TCsvFile& reader = sources.Take(f, result);
        TPrepSource& p = prepared[f];
        for (TPrepGroup& g : p.groups) {
            const int r0 = static_cast<int>(p.rows[g.first].row);
            if (g.keyLength == TPrepGroup::kNoKey) throwCellCount(reader, path, r0, 8, false);
            if (!layoutSet) {
                layoutSet = true;
                late = g.isLate;
                firstPath = path;
                firstRow = r0;
                firstMonth = g.month;
            } else if (g.isLate != late) {
                fail(path, r0, "サービス提供年月 " + toDisplay(reader.GetRow(r0)[4]) + " の記録票は、" + std::to_string(firstMonth) +
                                   " の記録票（ファイル「" + firstPath + "」の " + std::to_string(firstRow + 1) +
                                   " 行目）と様式が違います（2019年9月以前と2019年10月以降）。様式の違う記録票は一つのファイルに結合できません。");
            }
            if (!g.isLate && !g.monthIsNumber)
                fail(path, r0, "サービス提供年月「" + toDisplay(reader.GetRow(r0)[4]) + "」が数値ではありません。");
            placeGroupRows(
                p, g, index, kihons, reader, path,
                "この明細の行に対応する基本情報の行（同じサービス提供年月・受給者証番号・コード）がその前にありません。",
                late ? 173 : JissekiKihonLastCell(g.month), late ? 114 : JissekiMeisaiLastCell(g.month),
                [&](uint32_t i) { return TKihon{static_cast<uint32_t>(f), i, 0}; });
        }
        throwIfDamaged(reader);
        sources.Done(f);
    }

    releaseKeys(prepared, index, true);
    // Each record followed by its detail lines in read order. Lines kept as records are
    // formatted last, in the order they go out, so that the first that cannot be written is
    // the one refused.
    std::size_t total = 0;
    for (const TKihon& k : kihons) total += 1 + k.details;
    result.lines.Resize(total);
    struct TLater {
        std::size_t at;
        const TAnyRecord* rec;
    };
    std::vector<TLater> later;
    // The formats of lines formatted as they are written, by source and row format.
    std::vector<std::array<uint8_t, 6>> formats(prepared.size());
    auto formatOf = [&](std::size_t f, uint8_t rowFormat) {
        uint8_t& id = formats[f][rowFormat];
        if (id == 0) {
            TLineFormat lf = prepared[f].split;
            const bool kihon = rowFormat < 3, isLate = rowFormat % 3 == 2;
            lf.from201804 = rowFormat % 3 != 0;
            lf.layout = kihon ? (isLate ? &JissekiKihonLayoutR0304() : &JissekiKihonLayout())
                              : (isLate ? &JissekiMeisaiLayoutR0304() : &JissekiMeisaiLayout());
            lf.lastCell = kihon ? (isLate ? 173 : JissekiKihonLastCell(lf.from201804 ? 201804 : 0))
                                : (isLate ? 114 : JissekiMeisaiLastCell(lf.from201804 ? 201804 : 0));
            id = result.lines.AddFormat(std::move(lf));
        }
        return id;
    };
    std::string line;
    auto place = [&](std::size_t at, std::size_t f, uint32_t i) {
        const TPrepSource& p = prepared[f];
        const TPrepRow& row = p.rows[i];
        if (row.flags & kRecord) {
            later.push_back({at, &prepared[f].RecordOf(i)});
        } else if (row.flags & kDeferred) {
            if (const uint8_t id = formatOf(f, row.format)) {
                result.lines.SetFormatted(at, p.Payload(row), id);
            } else {
                // No more formats: formatted now and kept as a copy.
                const TLineFormat& split = prepared[f].split;
                TCsvRow cells;
                TCsvFile::SplitLine(p.Payload(row), split.separator, split.delimiter, split.flags, split.delStr, cells);
                const bool kihon = row.format < 3, isLate = row.format % 3 == 2, from201804 = row.format % 3 != 0;
                const TRecordLayout& layout = kihon ? (isLate ? JissekiKihonLayoutR0304() : JissekiKihonLayout())
                                                    : (isLate ? JissekiMeisaiLayoutR0304() : JissekiMeisaiLayout());
                const int lastCell = kihon ? (isLate ? 173 : JissekiKihonLastCell(from201804 ? 201804 : 0))
                                           : (isLate ? 114 : JissekiMeisaiLastCell(from201804 ? 201804 : 0));
                if (!FormatRowDirect(layout, cells, lastCell, from201804, line))
                    throw EMergeError(split.source->DamagedMessage());
                result.lines.Set(at, result.lines.Keep(line));
            }
        } else {
            result.lines.Set(at, p.Payload(row));
        }
    };
    std::vector<std::size_t> next;
    ResizeReady(next, kihons.size());
    std::size_t at = 0;
    for (std::size_t k = 0; k < kihons.size(); ++k) {
        place(at, kihons[k].source, kihons[k].row);
        next[k] = at + 1;
        at += 1 + kihons[k].details;
    }
    for (std::size_t f = 0; f < prepared.size(); ++f)
        for (uint32_t i = 0; i < prepared[f].rows.size(); ++i)
            if (prepared[f].rows[i].kind == 2) place(next[prepared[f].rows[i].row]++, f, i);
    std::sort(later.begin(), later.end(), [](const TLater& a, const TLater& b) { return a.at < b.at; });
    for (const TLater& l : later) {
        jissekiToCsv(*l.rec, line);
        result.lines.Set(l.at, result.lines.Keep(line));
    }
    keepStores(prepared, result);
    return result;
}

// ------------------------------------------------------------------------------------------
// Upper-limit results

namespace {

// The upper-limit result rows of one source: grouped by month and recipient, each line
// formatted as it goes out.
void prepJougen(TCsvFile& csv, int from, int to, TPrepSource& p) {
    p.rows.reserve(static_cast<std::size_t>(to - from));
    std::string key, scratch;
    TRowReader rows(csv);
    for (int r = from; r < to; ++r) {
        const TCsvRow& row = rows.Get(r);
        if (row.Count() < 3 || row.CellAt(2) != "J411") continue;
        const std::string_view kindText = row.CellAt(3);
        if (kindText != "01" && kindText != "02") continue;
        const uint8_t kind = kindText == "01" ? 1 : 2;
        const int recipientCell = kind == 1 ? 8 : 7;
        if (row.Count() < recipientCell + 1) {
            p.Stop(static_cast<uint32_t>(r), kind);
            return;
        }
        joinKey(key, {cut(row.CellAt(4), 6), cut(row.CellAt(recipientCell), 10)});
        TPrepGroup& g = p.Group(key);
        TPrepRow& out = p.Add(static_cast<uint32_t>(r), kind);
        if (kind == 1) {
            if (!g.hasBasic) {
                // The group's first basic row is the one its result is made from.
                const std::string_view muni = cut(row.CellAt(6), 6);
                g.sortKey = TextPrefixKey(muni);
                g.sortLength = static_cast<uint8_t>(muni.size()); // cut to 6 bytes
                g.hasBasic = true;
            }
            if (row.Count() != 16) {
                out.flags = kSlow;
                continue;
            }
            formatRow<TJougenKihonRec>(p, out, JougenKihonLayout(), row, 15, csv.Line(r), scratch,
                                                     [](const TJougenKihonRec& rec, std::string& s) { JougenKihonToCsv(rec, s); });
        } else {
            ++g.details;
            if (row.Count() != 13) {
                out.flags = kSlow;
                continue;
            }
            formatRow<TJougenMeisaiRec>(p, out, JougenMeisaiLayout(), row, 12, csv.Line(r), scratch,
                                                      [](const TJougenMeisaiRec& rec, std::string& s) { JougenMeisaiToCsv(rec, s); });
        }
    }
}

// Joins a part of a source's upper-limit result rows to the parts before it: rows of one key
// are one group.
void joinJougen(TPrepSource& into, TPrepSource& part, std::size_t partNo, std::size_t parts, TCsvFile&) {
    joinPart(into, part, partNo, parts,
             [](const TPrepSource&, const TPrepGroup&, const TPrepSource&, const TPrepGroup&) { return true; });
}

} // namespace

TMergeResult MergeJougen(const TMergeSources& src, TCsvFile& csv) {
    std::vector<TPrepSource> prepared(src.files.size());
    auto work = prepInParts(prepared, prepJougen, joinJougen);
    TOpenedSources sources(src, csv, work);
    TMergeResult result;
    // The results in the order they were first read.
    struct TKihon {
        uint32_t source, index; // its row
        uint64_t sortKey;
        uint32_t sortLength, details;
    };
    std::vector<TKihon> kihons;
    std::size_t groups = 0;
    for (const TPrepSource& p : prepared) groups += p.groups.size();
    ReserveReady(kihons, groups); // at most one record per group of rows
    TKeyIndex index; // month, recipient
    index.Reserve(groups);

    for (std::size_t f = 0; f < sources.Count(); ++f) {
        const std::string& path = sources.Path(f);
        TCsvFile& reader = sources.Take(f, result);
        TPrepSource& p = prepared[f];
        for (TPrepGroup& g : p.groups) {
            if (g.keyLength == TPrepGroup::kNoKey) {
                const TPrepRow& row = p.rows[g.first];
                throwCellCount(reader, path, static_cast<int>(row.row), row.kind == 1 ? 8 : 7, false);
            }
            placeGroupRows(p, g, index, kihons, reader, path,
                           "この明細の行に対応する基本情報の行（同じサービス提供年月・受給者証番号）がその前にありません。", 15,
                           12, [&](uint32_t i) { return TKihon{static_cast<uint32_t>(f), i, g.sortKey, g.sortLength, 0}; });
        }
        throwIfDamaged(reader);
        sources.Done(f);
    }

    releaseKeys(prepared, index, true);
    // By municipality ascending; results of one municipality keep their read order.
    std::vector<uint32_t> order(kihons.size());
    for (uint32_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const TKihon &x = kihons[a], &y = kihons[b];
        return x.sortKey != y.sortKey ? x.sortKey < y.sortKey : x.sortLength < y.sortLength;
    });
    // Each result followed by its offices' lines in read order.
    std::size_t total = 0;
    for (const TKihon& k : kihons) total += 1 + k.details;
    result.lines.Resize(total);
    std::vector<std::size_t> next;
    ResizeReady(next, kihons.size());
    std::size_t at = 0;
    for (uint32_t k : order) {
        result.lines.Set(at, prepared[kihons[k].source].Payload(prepared[kihons[k].source].rows[kihons[k].index]));
        next[k] = at + 1;
        at += 1 + kihons[k].details;
    }
    for (const TPrepSource& p : prepared)
        for (const TPrepRow& row : p.rows)
            if (row.kind == 2) result.lines.Set(next[row.row]++, p.Payload(row));
    keepStores(prepared, result);
    return result;
}

TMergeResult RunMerge(TMergeKind kind, const TMergeSources& sources, TCsvFile& csv) {
    switch (kind) {
    case TMergeKind::Seikyu: return MergeSeikyu(sources, csv);
    case TMergeKind::Jisseki: return MergeJisseki(sources, csv);
    case TMergeKind::Jougen: return MergeJougen(sources, csv);
    }
    throw EMergeError("unknown merge kind");
}

// ------------------------------------------------------------------------------------------
// Writing

std::string OutputFileName(const std::string& destination) {
    auto slash = destination.find_last_of('/');
    auto dot = destination.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return destination.substr(0, dot) + ".CSV";
    return destination + ".CSV";
}

std::string BuildControlRecord(const std::vector<std::string>& cells, int count) {
    std::string out;
    const std::size_t n = cells.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 3) {
            AppendInt(out, count);
            out.push_back(',');
        } else if (i == 4 || i == 8) {
            out.push_back('"');
            out.append(cells[i]);
            out.append("\",");
        } else {
            out.append(cells[i]);
            if (i + 1 < n) out.push_back(',');
        }
    }
    return out;
}

namespace {

// Appends the data line numbered `number`: "2," number "," payload CR LF.
inline void appendDataLine(std::string& out, int number, std::string_view payload) {
    out.append("2,");
    AppendInt(out, number);
    out.push_back(',');
    out.append(payload);
    out.append("\r\n");
}

// The read error of the first source cut short or removed since it was read, if any.
const TFileContent* damagedSource(const TMergeResult& result) {
    for (const auto& s : result.lines.Sources())
        if (s && s->Damaged()) return s.get();
    return nullptr;
}

} // namespace

std::string_view TLineStore::Keep(std::string_view s) {
    if (s.size() > left_) {
        const std::size_t n = std::max<std::size_t>(s.size(), std::size_t(4) << 20);
        blocks_.emplace_back(new char[n]);
        adviseLargePages(blocks_.back().get(), n);
        next_ = blocks_.back().get();
        left_ = n;
    }
    std::memcpy(next_, s.data(), s.size());
    std::string_view kept(next_, s.size());
    next_ += s.size();
    left_ -= s.size();
    return kept;
}

void TMergeLines::SetFormatted(std::size_t i, std::string_view line, uint8_t format) {
    if (formatOf_.empty()) formatOf_.resize(data_.size());
    Set(i, line);
    formatOf_[i] = format;
}

uint8_t TMergeLines::AddFormat(TLineFormat format) {
    if (formats_.size() >= 255) return 0;
    formats_.push_back(std::move(format));
    return static_cast<uint8_t>(formats_.size());
}

std::string_view TMergeLines::Payload(int i, std::string& scratch, TCsvRow& row) const {
    const std::size_t k = static_cast<std::size_t>(i);
    const std::string_view payload(data_[k], length_[k]);
    if (formatOf_.empty() || formatOf_[k] == 0) return payload;
    const TLineFormat& f = formats_[formatOf_[k] - 1u];
    TCsvFile::SplitLine(payload, f.separator, f.delimiter, f.flags, f.delStr, row);
    if (!FormatRowDirect(*f.layout, row, f.lastCell, f.from201804, scratch)) throw EMergeError(f.source->DamagedMessage());
    return scratch;
}

std::string MergedFileText(const TMergeResult& result) {
    const int count = result.lines.Count();
    std::string text = BuildControlRecord(result.controlCells, count);
    text.append("\r\n");
    std::string scratch;
    TCsvRow row;
    for (int i = 0; i < count; ++i) appendDataLine(text, i + 2, result.lines.Payload(i, scratch, row));
    text.append(MakeEndRecord(count));
    text.append("\r\n");
    if (const TFileContent* bad = damagedSource(result)) throw EMergeError(bad->DamagedMessage());
    return text;
}

namespace {

// Lines formatted ahead of the writer: the bytes of lines [begin, end) (or of those before
// the first that could not be formatted, whose error is kept) and where each line ends.
struct TFormattedChunk {
    std::string text;
    std::vector<std::size_t> ends;
    std::exception_ptr error;
    int index = -1; // the chunk it holds, -1 while none is ready
};

// Formats the data lines on worker threads, chunk after chunk of `linesPerChunk` lines, and
// hands the chunks to `take` in order on the calling thread. At most a window of chunks is
// formatted ahead of `take`, each in a buffer that is used again. `take` returns false to
// stop; a line that cannot be formatted ends its chunk with the error kept in it. False, with
// nothing handed over, when no worker could be started.
template <class Take>
bool formatInChunks(const TMergeLines& lines, int linesPerChunk, unsigned workers, Take&& take) {
    const int count = lines.Count();
    const int chunks = (count + linesPerChunk - 1) / linesPerChunk;
    const int window = static_cast<int>(workers) * 2;
    std::vector<TFormattedChunk> held(static_cast<std::size_t>(window));
    std::mutex m;
    std::condition_variable ready, freed;
    int next = 0, taken = 0;
    bool stop = false;
    auto work = [&] {
        std::string scratch;
        TCsvRow row;
        std::unique_lock<std::mutex> lock(m);
        while (!stop && next < chunks) {
            const int c = next++;
            freed.wait(lock, [&] { return stop || c < taken + window; });
            if (stop) break;
            TFormattedChunk& slot = held[static_cast<std::size_t>(c % window)];
            lock.unlock();
            slot.text.clear();
            slot.ends.clear();
            slot.error = nullptr;
            const int end = std::min(count, (c + 1) * linesPerChunk);
            try {
                for (int i = c * linesPerChunk; i < end; ++i) {
                    appendDataLine(slot.text, i + 2, lines.Payload(i, scratch, row));
                    slot.ends.push_back(slot.text.size());
                }
            } catch (...) {
                slot.error = std::current_exception();
            }
            lock.lock();
            slot.index = c;
            ready.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w) {
        try {
            threads.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    if (threads.empty()) return false;
    std::exception_ptr failed;
    for (int c = 0; c < chunks && !stop; ++c) {
        TFormattedChunk& slot = held[static_cast<std::size_t>(c % window)];
        {
            std::unique_lock<std::mutex> lock(m);
            ready.wait(lock, [&] { return slot.index == c; });
        }
        bool more = false;
        try {
            more = take(slot);
        } catch (...) {
            failed = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(m);
        slot.index = -1;
        ++taken;
        if (!more) stop = true;
        freed.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(m);
        stop = true;
        freed.notify_all();
    }
    for (auto& t : threads) t.join();
    if (failed) std::rethrow_exception(failed);
    return true;
}

} // namespace

void WriteMergedFile(const std::string& outputPath, const TMergeResult& result, int linesPerChunk) {
    const int count = result.lines.Count();
    auto slash = outputPath.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string(".") : outputPath.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? outputPath : outputPath.substr(slash + 1);
    std::string tmpl = (slash == std::string::npos ? std::string() : folder) + "." + base + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    auto ioError = [&](const std::string& what, int err) {
        return EMergeError("保存先ファイル「" + outputPath + "」を書き込めません（" + what + ": " + std::strerror(err) + "）。");
    };
    int fd = ::mkstemp(name.data());
    if (fd < 0) throw ioError("作成", errno);
    const std::string tmpPath(name.data());
    int writeErr = 0;
    std::size_t written = 0, startedOut = 0;
    constexpr std::size_t kStartOutEvery = std::size_t(4) << 20;
    auto writeAll = [&](const std::string& s) {
        const char* p = s.data();
        std::size_t left = s.size();
        while (left > 0) {
            ssize_t n = ::write(fd, p, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                writeErr = errno;
                return false;
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        // The disk starts on what is written while the rest is still being made, so that the
        // flush at the end only waits for the last of it.
        written += s.size();
        if (written - startedOut >= kStartOutEvery) {
            ::sync_file_range(fd, static_cast<off_t>(startedOut), static_cast<off_t>(written - startedOut),
                              SYNC_FILE_RANGE_WRITE);
            startedOut = written;
        }
        return true;
    };
    // The lines go out through one buffer of a fixed size, written whenever it fills.
    constexpr std::size_t kBuffer = std::size_t(1) << 20;
    std::string buf;
    ReserveReady(buf, kBuffer + 4096);
    buf.append(BuildControlRecord(result.controlCells, count));
    buf.append("\r\n");
    bool ok = true;
    // Lines formatted as they are written are formatted on worker threads, a chunk of lines
    // each; the chunks go into the buffer in order, written at the very lines the buffer fills.
    constexpr int kLinesPerChunk = 1024;
    if (linesPerChunk <= 0) linesPerChunk = kLinesPerChunk;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned workers = std::min(cores > 1 ? cores - 1 : 1u, 6u);
    try {
        const bool chunked = result.lines.HasFormats() && count > linesPerChunk &&
            formatInChunks(result.lines, linesPerChunk, workers, [&](const TFormattedChunk& chunk) {
                const std::vector<std::size_t>& ends = chunk.ends;
                std::size_t pos = 0;
                auto from = ends.begin();
                while (from != ends.end()) {
                    // The first line after which the buffer holds kBuffer bytes or more.
                    auto full = std::lower_bound(from, ends.end(), pos + (kBuffer - buf.size()));
                    if (full == ends.end()) {
                        buf.append(chunk.text, pos, ends.back() - pos);
                        break;
                    }
                    buf.append(chunk.text, pos, *full - pos);
                    pos = *full;
                    from = full + 1;
                    ok = writeAll(buf);
                    buf.clear();
                    if (!ok) return false;
                }
                if (chunk.error) std::rethrow_exception(chunk.error);
                return true;
            });
        if (!chunked) {
            std::string scratch;
            TCsvRow row;
            for (int i = 0; i < count && ok; ++i) {
                appendDataLine(buf, i + 2, result.lines.Payload(i, scratch, row));
                if (buf.size() >= kBuffer) {
                    ok = writeAll(buf);
                    buf.clear();
                }
            }
        }
    } catch (...) {
        // A source line that no longer gives its line: the source changed under the merge.
        ::close(fd);
        ::unlink(tmpPath.c_str());
        throw;
    }
    if (ok) {
        buf.append(MakeEndRecord(count));
        buf.append("\r\n");
        ok = writeAll(buf);
    }
    int err = writeErr;
    if (ok && ::fsync(fd) != 0) { ok = false; err = errno; }
    // A new file gets the usual permissions rather than mkstemp's private ones.
    if (ok) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    if (::close(fd) != 0 && ok) { ok = false; err = errno; }
    if (!ok) {
        ::unlink(tmpPath.c_str());
        throw ioError("書き込み", err);
    }
    // Lines that are views of a source cut short meanwhile may have gone out as zeros.
    if (const TFileContent* bad = damagedSource(result)) {
        ::unlink(tmpPath.c_str());
        throw EMergeError(bad->DamagedMessage());
    }
    if (::rename(tmpPath.c_str(), outputPath.c_str()) != 0) {
        err = errno;
        ::unlink(tmpPath.c_str());
        throw ioError("名前の変更", err);
    }
}

} // namespace nb::merge
