// The merged file: the control record rebuilt, the lines numbered and written through a
// temporary file that is flushed and renamed into place.

#include "merge/UnitMerge.h"

#include "merge/UnitDensouRow.h"
#include "platform/win/FileOps.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace nb::merge {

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

// Asks for large pages on the whole pages inside [p, p + n): a merge fills tens of megabytes
// of fresh memory, and taking it a small page at a time costs more than the filling.
void adviseLargePages(const void* p, std::size_t n) {
    constexpr std::uintptr_t kPage = std::uintptr_t(2) << 20;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(p) + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + n) & ~(kPage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Appends the data line numbered `number`: "2," number "," payload CR LF.
inline void appendDataLine(std::string& out, int number, std::string_view payload) {
    // The record type and number are made on the stack and go in with one append.
    char head[16];
    char* p = head + sizeof head;
    *--p = ',';
    uint32_t u = number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (number < 0) *--p = '-';
    *--p = ',';
    *--p = '2';
    out.append(p, static_cast<std::size_t>(head + sizeof head - p));
    out.append(payload);
    out.append("\r\n", 2);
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
    (void)row;
    if (!FormatLineDirect(*f.layout, payload, f.separator, f.delimiter, f.flags, f.delStr, f.lastCell, f.from201804, scratch))
        throw EMergeError(f.source->DamagedMessage());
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
    auto ioError = [&](const std::string& what, int err) {
        return EMergeError("保存先ファイル「" + outputPath + "」を書き込めません（" + what + ": " + std::strerror(err) + "）。");
    };
    // The merged file holds recipients' data: its temporary is owner-only from the first
    // byte, and one that a killed merge left behind for the same file goes now.
    QString tmpName;
    int lockFd = -1;
    int fd = nb::win::createWriteTemporary(QFile::decodeName(QByteArray::fromStdString(outputPath)), &tmpName, &lockFd);
    if (fd < 0) throw ioError("作成", errno);
    const std::string tmpPath = QFile::encodeName(tmpName).toStdString();
    // The lock is held until the temporary has been renamed into place or removed.
    struct LockHolder {
        int fd;
        ~LockHolder() { ::close(fd); }
    } holder{lockFd};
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
    // A worker on every usable processor (at most six): the writing thread mostly waits for
    // the next chunk, so on two processors two workers format while it waits.
    const unsigned workers = std::min(UsableCores(), 6u);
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
