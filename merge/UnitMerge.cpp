// What the merges share: the sources opened, checked and prepared in parts on the reading
// threads, the parts joined in order; the checks of a source file; the choice of merge.

#include "merge/UnitMergeParts.h"

#include "platform/text/Cp932.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <sched.h>
#include <system_error>
#include <thread>

namespace nb::merge {

namespace detail {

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
               "」と内容がまったく同じです。" + kTwiceRefusal;
    return {};
}

[[noreturn]] void throwCutLine(TCsvFile& csv, const std::string& path, int r, int lastCell) {
    const TCsvRow& row = csv.GetRow(r);
    const int cells = row.Count();
    // A line with all the cells asked for lacks no cell: what it lacks is its identifier or
    // its kind.
    if (cells >= lastCell + 1) {
        if (blankCell(row.CellAt(2))) fail(path, r, "交換情報識別番号が空です。");
        if (blankCell(row.CellAt(3))) fail(path, r, "種別が空です。");
    }
    fail(path, r, "項目数が正しくありません（" + std::to_string(cells) + " 項目、この種類の行は " +
                      std::to_string(lastCell + 1) + " 項目）。");
}

[[noreturn]] void throwRowRefusal(TCsvFile& csv, const std::string& path, int r, const TRecordLayout& layout,
                                  int lastCell, TNumberCells numbers) {
    const TCsvRow& row = csv.GetRow(r);
    requireCells(row, lastCell, path, r, true);
    const int cell = unreadableNumber(layout, row, lastCell, numbers);
    if (cell >= 0) throwUnreadableNumber(path, r, layout, cell, row.CellAt(cell));
    throw std::logic_error("a row marked wrong whose cells are right");
}

int unreadableNumber(const TRecordLayout& layout, const TCsvRow& row, int lastCell, TNumberCells numbers) {
    for (int c = 2; c <= lastCell; ++c) {
        if (layout.Cell(c).type != TCellType::Int) continue;
        const std::string_view v = row.CellAt(c);
        if (v.empty()) {
            if (numbers != TNumberCells::EmptyAsZero) return c;
            continue;
        }
        if (numbers == TNumberCells::EmptyOnly) continue;
        int32_t n;
        if (!TryParseInt(v, n)) return c;
    }
    return -1;
}

namespace {

// The name of an integer cell of a layout, where the record has one of its own (empty
// where it has none).
const char* numberCaption(const TRecordLayout& l, int c) {
    if (&l == &MeisaiKihonLayout()) {
        switch (c) {
        case 13: return "利用者負担上限月額";
        case 18: return "上限額管理結果額";
        }
    } else if (&l == &MeisaiNisuLayout()) {
        switch (c) {
        case 8: return "サービス種類コード";
        case 9: return "開始年月日";
        case 11: return "利用日数";
        }
    } else if (&l == &MeisaiMeisaiLayout()) {
        switch (c) {
        case 9: return "単位数";
        case 10: return "回数";
        case 11: return "サービス単位数";
        }
    } else if (&l == &MeisaiSyukeiLayout()) {
        switch (c) {
        case 8: return "サービス種類コード";
        case 10: return "サービス実日数";
        case 11: return "給付単位数";
        case 12: return "単位数単価";
        case 13: return "給付率";
        case 14: return "総費用額";
        case 15: return "１割相当額";
        case 16: return "利用者負担額";
        case 17: return "上限月額調整";
        case 21: return "上限額管理後利用者負担額";
        case 22: return "決定利用者負担額";
        case 23: return "請求額";
        case 26: return "自治体助成分請求額";
        }
    } else if (&l == &KeiyakuLayout()) {
        switch (c) {
        case 8: return "契約サービスコード";
        case 10: return "契約開始年月日";
        case 11: return "契約終了年月日";
        case 12: return "事業者記入欄番号";
        }
    } else if (&l == &MeisaiSyoguLayout()) {
        switch (c) {
        case 8: return "特別給付の種類コード";
        case 10: return "特別給付額";
        }
    } else if (&l == &JissekiMeisaiLayout() || &l == &JissekiMeisaiLayoutR0304()) {
        switch (c) {
        case 10: return "日付";
        case 15: return "開始時間";
        case 16: return "終了時間";
        case 17: return "算定時間";
        case 20: return "派遣人数";
        }
    } else if (&l == &JougenKihonLayout()) {
        switch (c) {
        case 5: return "作成区分";
        case 11: return "利用者負担上限月額";
        case 12: return "利用者負担上限額管理結果";
        case 13: return "総費用額";
        case 14: return "利用者負担額";
        case 15: return "管理結果後利用者負担額";
        }
    } else if (&l == &JougenMeisaiLayout()) {
        switch (c) {
        case 8: return "項番";
        case 10: return "総費用額";
        case 11: return "利用者負担額";
        case 12: return "管理結果後利用者負担額";
        }
    }
    return "";
}

// Whether `v` is digits with an optional sign: a whole number, only too large for 32 bits.
bool signedDigits(std::string_view v) {
    if (!v.empty() && (v[0] == '-' || v[0] == '+')) v.remove_prefix(1);
    if (v.empty()) return false;
    for (char ch : v)
        if (ch < '0' || ch > '9') return false;
    return true;
}

} // namespace

[[noreturn]] void throwUnreadableNumber(const std::string& path, int r, const TRecordLayout& layout, int cell,
                                        std::string_view value) {
    const std::string caption = numberCaption(layout, cell);
    const std::string name = !caption.empty() ? caption : std::to_string(cell + 1) + " 項目目";
    if (value.empty()) fail(path, r, name + "が空です。");
    if (signedDigits(value)) fail(path, r, name + "「" + toDisplay(value) + "」が大きすぎて読めません。");
    fail(path, r, name + "「" + toDisplay(value) + "」が数値ではありません。");
}

namespace {

// Rows of a source prepared together by one thread: a source of more rows is cut into parts
// of this many consecutive rows, prepared by whichever reading thread is free and then joined
// in order, so that every core works on the sources however few of them there are.
constexpr int kRowsPerPart = 8192;
constexpr int kMaxParts = 255;

// Offset of the first byte that breaks the Shift-JIS structure or cannot be converted, or
// npos when the line is sound.
std::size_t badShiftJisAt(std::string_view line) {
    bool doubleByte = false;
    // Most of a line is plain ASCII: eight bytes at a time are passed over while no byte has
    // its top bit, before and after every other character.
    for (std::size_t i = 0; i < line.size(); ++i) {
        while (i + 8 <= line.size()) {
            uint64_t w;
            std::memcpy(&w, line.data() + i, 8);
            const uint64_t high = w & 0x8080808080808080ull;
            if (high == 0) {
                i += 8;
                continue;
            }
            // The first byte with its top bit (the bytes are read in memory order).
            if constexpr (std::endian::native == std::endian::little) i += static_cast<std::size_t>(__builtin_ctzll(high)) / 8;
            break;
        }
        if (i >= line.size()) break;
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

} // namespace

TOpenedSources::TOpenedSources(const TMergeSources& src, TCsvFile& csv, TPrepWork& prep)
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
        const std::size_t cores = UsableCores();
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

} // namespace detail

using namespace detail;

unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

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
    if (!TryParseInt(cells[3], declared) || declared < 0)
        fail(path, 0, "コントロールレコードのデータ件数「" + toDisplay(cells[3]) + "」が数値ではありません。");
    const int last = rows - 1;
    TCsvFile::SplitLine(csv.Line(last), ",", "\"", coDelimi | coDelStr, "\"", cells);
    if (last == 0 || cells.Count() != 2 || cells[0] != "3")
        fail(path, last, "エンドレコードがありません。ファイルが途中で切れています。");
    int32_t endNo = 0;
    if (!TryParseInt(cells[1], endNo) || endNo != rows)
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
                if (!TryParseInt(cellOf(row, 9), refMonth))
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
        if (!TryParseInt(monthText, month))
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

TSourceCheckResult CheckListedSources(TMergeKind kind, const std::string& kindName,
                                      const std::vector<std::string>& files, TCsvFile& csv) {
    TSourceCheckResult all;
    std::vector<std::string> before;
    for (const std::string& path : files) {
        TSourceCheckResult r = CheckSourceFile(kind, kindName, before, path, csv);
        if (!r.accepted) {
            r.message = "ファイル「" + path + "」は結合できません。\n" + r.message;
            return r;
        }
        if (all.claimId.empty()) {
            all.claimId = r.claimId;
            all.statementId = r.statementId;
        }
        before.push_back(path);
    }
    all.accepted = true;
    return all;
}

TMergeResult RunMerge(TMergeKind kind, const TMergeSources& sources, TCsvFile& csv) {
    switch (kind) {
    case TMergeKind::Seikyu: return MergeSeikyu(sources, csv);
    case TMergeKind::Jisseki: return MergeJisseki(sources, csv);
    case TMergeKind::Jougen: return MergeJougen(sources, csv);
    }
    throw EMergeError("unknown merge kind");
}

} // namespace nb::merge
