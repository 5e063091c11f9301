/*
 * Reads separated or fixed-width text with two-byte characters and serves it as rows, cells and
 * typed values. Opening takes the bytes from a TFileContent, indexes the lines, gets the columns
 * from a schema file or by analysing the lines, and converts all cells unless coStrData is set.
 * With coStrData the analysis waits until columns are first needed and the getters split the line
 * again on each call. Even const calls such as ColCount may run that analysis, and row_ and
 * scratch_ are reused between calls, so one object must not be used by several threads at once.
 * Mapped files are also watched by a SIGBUS handler that keeps a shrinking file from ending the
 * process.
 */
#include "merge/CsvFile.h"
#include "merge/UnitMemory.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nb::merge {

namespace {

// The ranges in which Shift_JIS places the first byte of a two-byte character.
inline bool isLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Length in bytes of the character starting at s[i].
inline std::size_t charLen(std::string_view s, std::size_t i) {
    // A lead byte at the very end counts as one byte, so callers that advance by this length don't
    // run past the text.
    return (isLead(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
}

// True when the character `ch` (one or two bytes) is one of the characters of `set`.
bool inCharSet(std::string_view set, std::string_view ch) {
    // The set is walked by characters, not bytes, so a single-byte character can't match the
    // second byte of a two-byte one.
    for (std::size_t i = 0; i < set.size();) {
        std::size_t n = charLen(set, i);
        if (set.substr(i, n) == ch) return true;
        i += n;
    }
    return false;
}

// Tells whether a set of characters can be handled by a table of single bytes; an empty set
// passes.
bool allSingleByteAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

std::string fmt(const char* f, long a) {
    char buf[256];
    std::snprintf(buf, sizeof buf, f, a);
    return buf;
}

// Indexed by the value of TDatType, and ReadSchema turns a position back into the type, so the
// order must follow the enumeration.
const char* const kTypeNames[] = {"Char", "Bool", "LongInt", "Number", "Float", "Date", "Time", "TimeStamp"};

bool iequalsAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// Strict whole-number conversion: optional sign and decimal digits, within 32 bits.
bool parseInt32(std::string_view s, int32_t& out) {
    if (s.empty()) return false;
    std::size_t i = 0;
    bool neg = false;
    if (s[0] == '+' || s[0] == '-') { neg = s[0] == '-'; i = 1; }
    if (i >= s.size()) return false;
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        // Checked at each digit, so the 64-bit sum can't overflow on long input. 2147483648 itself
        // must pass here because it is valid after a minus sign; the range test below refuses it
        // without one.
        if (v > 2147483648LL) return false;
    }
    if (neg) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// Strict decimal number: sign, digits, optional point and digits, optional exponent.
bool parseDouble(std::string_view s, double& out) {
    // The form is checked by hand because strtod alone would also take leading blanks, hexadecimal
    // numbers, "inf" and "nan".
    if (s.empty()) return false;
    std::size_t i = 0;
    if (s[i] == '+' || s[i] == '-') ++i;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') { ++i; ++digits; }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') { ++i; ++digits; }
    }
    // Digits on either side of the point are enough: "5." and ".5" pass, a lone "." doesn't.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t ed = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') { ++i; ++ed; }
        if (ed == 0) return false;
    }
    if (i != s.size()) return false;
    // strtod needs a terminated string, which a view doesn't promise, hence the copy.
    std::string tmp(s[0] == '+' ? s.substr(1) : s);
    char* end = nullptr;
    errno = 0;
    out = std::strtod(tmp.c_str(), &end);
    // A value too large for a double, such as 1e999, comes back as infinity and is refused.
    if (end != tmp.c_str() + tmp.size() || !std::isfinite(out)) return false;
    return true;
}

std::string shortestDecimal(double v) {
    char buf[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same double,
    // here with no exponent: 1.50 becomes "1.5" and 3.0 becomes "3". A number too long for the
    // buffer falls back to the six decimals of to_string.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc()) return std::to_string(v);
    return std::string(buf, r.ptr);
}

int decimalsOf(double v) {
    // Counts what the shortest form needs, so trailing zeros of the source don't count: 12.50 has
    // one decimal.
    std::string s = shortestDecimal(v);
    auto p = s.find('.');
    return p == std::string::npos ? 0 : static_cast<int>(s.size() - p - 1);
}

// Three numbers joined by `sep`, the third optionally followed by a blank and AM/PM.
bool splitTriple(std::string_view s, char sep, int& a, int& b, int& c, int& ampm) {
    // Only the form is checked here. ampm comes back as 0 for no suffix, 1 for AM and 2 for PM.
    // The outputs a, b and c are set only on success.
    ampm = 0;
    int vals[3];
    std::size_t i = 0;
    for (int k = 0; k < 3; ++k) {
        std::size_t start = i;
        int64_t v = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            v = v * 10 + (s[i] - '0');
            // This limit keeps long digit runs from overflowing the int stored below.
            if (v > 1000000) return false;
            ++i;
        }
        if (i == start) return false;
        vals[k] = static_cast<int>(v);
        if (k < 2) {
            if (i >= s.size() || s[i] != sep) return false;
            ++i;
        }
    }
    if (i < s.size()) {
        // After the third number exactly three characters may follow, a blank and two letters:
        // "10:20:30 PM" passes, "10:20:30PM" doesn't.
        if (s.size() - i != 3 || s[i] != ' ') return false;
        std::string_view t = s.substr(i + 1);
        if (iequalsAscii(t, "AM")) ampm = 1;
        else if (iequalsAscii(t, "PM")) ampm = 2;
        else return false;
    }
    a = vals[0]; b = vals[1]; c = vals[2];
    return true;
}

// These tests look at the form only, so 99/99/99 looks like a date; whether the day exists is
// checked in convertDate.
bool looksDate(std::string_view s, char sep) { int a, b, c, m; return splitTriple(s, sep, a, b, c, m); }
bool looksTime(std::string_view s) { int a, b, c, m; return splitTriple(s, ':', a, b, c, m); }
bool looksTimeStamp(std::string_view s, char sep) {
    // Split at the first blank, which leaves a blank before AM or PM to the time part.
    auto p = s.find(' ');
    return p != std::string_view::npos && looksDate(s.substr(0, p), sep) && looksTime(s.substr(p + 1));
}

// Days from 1899-12-30 to the given civil date.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, which puts the leap day at its end and lets one formula give
    // the day of the year. The last line moves the origin: 719468 shifts it to 1970-01-01, which
    // is day 25569 counted from 1899-12-30.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468 + 25569;
}
void civilFromDays(int64_t z, int& y, int& m, int& d) {
    // The inverse of daysFromCivil: the same two shifts are undone first, then the 400-year cycle,
    // the year in it and the month counted from March are taken out in turn.
    z -= 25569;
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int expandYear(int y, std::size_t digitCount) {
    // Years of one or two digits fall in the hundred years that begin fifty years before the
    // current one. If it is 2030, the window starts at 1980: 85 gives 1985, while 10 gives 1910,
    // which is too early and becomes 2010.
    if (digitCount > 2) return y;
    std::time_t now = std::time(nullptr);
    std::tm tmv{};
    gmtime_r(&now, &tmv);
    int threshold = tmv.tm_year + 1900 - 50;
    int yy = threshold / 100 * 100 + y;
    if (yy < threshold) yy += 100;
    return yy;
}

double convertDate(std::string_view s, char sep) {
    int y, m, d, ampm;
    if (!splitTriple(s, sep, y, m, d, ampm) || ampm)
        throw ECsvConvertError("'" + std::string(s) + "' は正しい日付ではありません");
    // splitTriple has made sure that only digits come before the first separator, so its position
    // is the number of year digits. That tells "05", which is expanded, from "0005", which isn't.
    std::size_t ydigits = s.find(sep);
    y = expandYear(y, ydigits);
    static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before it is used as an index, so mdays is read only for 1 to 12.
    if (m < 1 || m > 12 || d < 1 || d > mdays[m - 1] + (m == 2 && isLeap(y) ? 1 : 0) || y < 1 || y > 9999)
        throw ECsvConvertError("'" + std::string(s) + "' は正しい日付ではありません");
    return static_cast<double>(daysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)));
}

double convertTime(std::string_view s) {
    int h, mi, se, ampm;
    if (!splitTriple(s, ':', h, mi, se, ampm))
        throw ECsvConvertError("'" + std::string(s) + "' は正しい時刻ではありません");
    if (ampm) {
        if (h < 1 || h > 12) throw ECsvConvertError("'" + std::string(s) + "' は正しい時刻ではありません");
        // On the 12-hour clock 12 comes before 1: 12 AM becomes 0, and 12 PM becomes 0 and then
        // 12.
        if (h == 12) h = 0;
        if (ampm == 2) h += 12;
    }
    if (h > 23 || mi > 59 || se > 59) throw ECsvConvertError("'" + std::string(s) + "' は正しい時刻ではありません");
    // A time is a fraction of a day: 18:00:00 is 64800 / 86400 = 0.75. This lets it be added to a
    // day number.
    return (h * 3600 + mi * 60 + se) / 86400.0;
}

std::string formatDate(double v, bool yyyy, char sep) {
    int y, m, d;
    // The whole part is the day; floor, unlike a cast, also rounds down for days before
    // 1899-12-30.
    civilFromDays(static_cast<int64_t>(std::floor(v)), y, m, d);
    char buf[32];
    if (yyyy) std::snprintf(buf, sizeof buf, "%04d%c%02d%c%02d", y, sep, m, sep, d);
    else std::snprintf(buf, sizeof buf, "%02d%c%02d%c%02d", y % 100, sep, m, sep, d);
    return buf;
}

std::string formatTime(double v, bool h24) {
    double frac = v - std::floor(v);
    // Rounded because the fraction is rarely exact in binary. A fraction just below 1 would round
    // to 86400 seconds, which the remainder turns into 00:00:00 and not 24:00:00.
    int secs = static_cast<int>(std::lround(frac * 86400.0)) % 86400;
    int h = secs / 3600, mi = secs / 60 % 60, se = secs % 60;
    char buf[32];
    if (h24) std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", h, mi, se);
    else {
        // Hours 0 and 12 are both shown as 12, with AM and PM telling them apart.
        int h12 = h % 12 == 0 ? 12 : h % 12;
        std::snprintf(buf, sizeof buf, "%02d:%02d:%02d %s", h12, mi, se, h < 12 ? "AM" : "PM");
    }
    return buf;
}

std::string changeExt(const std::string& name, const std::string& ext) {
    // A dot counts only in the last part of the path: "a.b/data" gets the extension appended,
    // "a.b/data.csv" has its own replaced.
    auto slash = name.find_last_of("/\\");
    auto dot = name.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return name.substr(0, dot) + ext;
    return name + ext;
}

std::string baseNameNoExt(const std::string& name) {
    auto slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    auto dot = base.find_last_of('.');
    return dot == std::string::npos ? base : base.substr(0, dot);
}

// Returns false with the system's message in error; a caller must not use out in that case, as it
// may hold part of the file.
bool readWholeFile(const std::string& path, std::string& out, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) { error = std::strerror(errno); return false; }
    out.clear();
    // The size only saves the buffer from growing. Where it can't be found out, the loop below
    // still reads everything.
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
    }
    if (size > 0) {
        // Read straight into the buffer, then whatever may have been added since.
        out.resize(static_cast<std::size_t>(size));
        std::size_t got = std::fread(out.data(), 1, out.size(), f);
        out.resize(got);
    }
    char buf[1 << 16];
    for (;;) {
        std::size_t n = std::fread(buf, 1, sizeof buf, f);
        if (n > 0) out.append(buf, n);
        // A short read means the end or an error, and only ferror tells which.
        if (n < sizeof buf) {
            if (std::ferror(f)) { error = std::strerror(errno); std::fclose(f); return false; }
            break;
        }
    }
    std::fclose(f);
    return true;
}

// A small reader of Windows profile files (sections and keys, names compared ignoring case).
std::optional<std::string> profileString(const std::string& content, std::string_view section,
                                         std::string_view key) {
    // The first matching key wins. A section that appears twice is searched in both places, since
    // each header sets this flag anew.
    bool inSection = false;
    std::size_t i = 0;
    while (i < content.size()) {
        // Either CR or LF ends a line. The pair CR LF therefore yields an extra empty line, which
        // is skipped below.
        std::size_t e = content.find_first_of("\r\n", i);
        if (e == std::string::npos) e = content.size();
        std::string_view line = TCsvFile::Trim(std::string_view(content).substr(i, e - i));
        i = e + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[') {
            auto close = line.find(']');
            // A header without its closing bracket ends the current section and starts none.
            inSection = close != std::string_view::npos && iequalsAscii(TCsvFile::Trim(line.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection) continue;
        auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        if (!iequalsAscii(TCsvFile::Trim(line.substr(0, eq)), key)) continue;
        std::string_view v = TCsvFile::Trim(line.substr(eq + 1));
        // One pair of equal quotes around the value is taken off. The length test keeps a value
        // that is a single quote mark from counting as both ends.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        return std::string(v);
    }
    return std::nullopt;
}

int32_t intFromText(std::string_view text) {
    std::string_view t = TCsvFile::Trim(text);
    // Everything from the point on is cut, not rounded: "12.9" gives 12. What is then empty, as
    // with "" or ".5", gives 0.
    auto p = t.find('.');
    if (p != std::string_view::npos) t = t.substr(0, p);
    if (t.empty()) t = "0";
    int32_t out;
    if (!parseInt32(t, out)) throw ECsvConvertError("'" + std::string(t) + "' は正しい整数ではありません");
    return out;
}

double floatFromText(std::string_view text) {
    std::string_view t = TCsvFile::Trim(text);
    // An empty cell counts as 0, as in intFromText; other text that is no number throws.
    if (t.empty()) return 0;
    double d;
    if (!parseDouble(t, d)) throw ECsvConvertError("'" + std::string(t) + "' は正しい浮動小数点数ではありません");
    return d;
}

// The first byte alone decides, and the text isn't trimmed: empty text gives false.
bool boolFromText(std::string_view text) { return !text.empty() && (text[0] == 'T' || text[0] == 't'); }

double dateTimeFromText(std::string_view text, TDatType type, char sep) {
    std::string t(TCsvFile::Trim(text));
    if (t.empty()) t = std::string("0") + sep + "1" + sep + "1";
    switch (type) {
    case dtDate: return convertDate(t, sep);
    case dtTime: return convertTime(t);
    default: {
        auto p = t.find(' ');
        // A time stamp without a blank is a date alone, which means midnight. Otherwise the day
        // number and the fraction of the day are added.
        if (p == std::string::npos) return convertDate(t, sep);
        double d = convertDate(std::string_view(t).substr(0, p), sep);
        return d + convertTime(std::string_view(t).substr(p + 1));
    }
    }
}

} // namespace

// The mappings the fault handler knows, in fixed slots so that the handler reads them without
// taking a lock. A file that finds no free slot is read into memory instead.
struct TMappedRegistry {
    static constexpr int kSlots = 256;
    // The owner also tells the state of the slot: null is free, claiming() is reserved, and
    // anything else means that begin and end are valid. The end is the first address after the
    // mapping.
    struct Slot {
        std::atomic<std::uintptr_t> begin{0}, end{0};
        std::atomic<const TFileContent*> owner{nullptr};
    };
    static Slot slots[kSlots];
    static struct sigaction previous;

    // Marks a slot taken while its range is written, so that no other file claims it in the
    // meantime and the handler never reads a half-written range.
    static const TFileContent* claiming() { return reinterpret_cast<const TFileContent*>(&previous); }

    // Runs in the middle of an interrupted read, so it must not lock, allocate or throw; it uses
    // atomic loads and a few system calls.
    static void onBusError(int sig, siginfo_t* info, void* context) {
        const auto addr = reinterpret_cast<std::uintptr_t>(info->si_addr);
        for (Slot& s : slots) {
            // This acquire pairs with the release store in add, so once an owner is seen its range
            // is seen too, although the bounds themselves are read relaxed.
            const TFileContent* owner = s.owner.load(std::memory_order_acquire);
            if (!owner || owner == claiming() || addr < s.begin.load(std::memory_order_relaxed) || addr >= s.end.load(std::memory_order_relaxed))
                continue;
            // The page lies past the end the file now has: put a page of zeros in its place
            // and let the read go on; the owner is asked whether it was damaged afterwards.
            const std::uintptr_t page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
            // Rounded down to the start of the page: with pages of 4096 bytes, 0x12345 gives
            // 0x12000.
            void* at = reinterpret_cast<void*>(addr & ~(page - 1));
            // MAP_FIXED replaces just this page of the mapping. If that fails the fault is passed
            // on below, because returning would run into the same fault again.
            if (::mmap(at, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED) break;
            owner->faulted_.store(true, std::memory_order_relaxed);
            return;
        }
        // Not a mapping of ours: hand the fault to whatever handled it before.
        if (previous.sa_flags & SA_SIGINFO) {
            // sa_flags tells which of the two handler members is the valid one, so it has to be
            // asked first.
            if (previous.sa_sigaction) { previous.sa_sigaction(sig, info, context); return; }
        } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler) {
            previous.sa_handler(sig);
            return;
        }
        ::signal(SIGBUS, SIG_DFL); // the faulting read runs again and ends the process
    }
    static void install() {
        // Installed once per process: a second sigaction would store onBusError as the previous
        // handler, and a fault outside our mappings would then call itself without end.
        static std::once_flag once;
        std::call_once(once, [] {
            struct sigaction sa {};
            sa.sa_sigaction = onBusError;
            // SA_SIGINFO supplies the faulting address that onBusError needs; SA_ONSTACK uses the
            // alternate signal stack where a thread has set one.
            sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&sa.sa_mask);
            ::sigaction(SIGBUS, &sa, &previous);
        });
    }
    // Returns the slot's index, which remove needs later, or -1 when no slot is free.
    static int add(const TFileContent* owner, const void* p, std::size_t n) {
        install();
        // The slot is claimed before its range is written: two files mapped at the same time
        // must never both write one slot's range, or a fault in one would be put down to the other.
        for (int i = 0; i < kSlots; ++i) {
            // Has to be null again in each round, because a failed exchange writes the owner it
            // found into it.
            const TFileContent* none = nullptr;
            Slot& s = slots[i];
            if (s.owner.load(std::memory_order_relaxed) != nullptr) continue;
            if (!s.owner.compare_exchange_strong(none, claiming(), std::memory_order_acquire)) continue;
            s.begin.store(reinterpret_cast<std::uintptr_t>(p), std::memory_order_relaxed);
            s.end.store(reinterpret_cast<std::uintptr_t>(p) + n, std::memory_order_relaxed);
            // The range must be stored before this line: storing the real owner is what opens the
            // slot to the handler.
            s.owner.store(owner, std::memory_order_release);
            return i;
        }
        return -1;
    }
    static void remove(int i) { slots[i].owner.store(nullptr, std::memory_order_release); }
};
TMappedRegistry::Slot TMappedRegistry::slots[TMappedRegistry::kSlots];
struct sigaction TMappedRegistry::previous {};

std::shared_ptr<const TFileContent> TFileContent::FromText(std::string text) {
    // The view is taken from text_ after the move, not from the argument, because the characters
    // of a short string lie inside the string object and change place with it.
    std::shared_ptr<TFileContent> c(new TFileContent);
    c->text_ = std::move(text);
    c->data_ = c->text_.data();
    c->size_ = c->text_.size();
    return c;
}

std::shared_ptr<const TFileContent> TFileContent::Read(const std::string& path, bool mapped) {
    // Maps the file if asked to and possible, otherwise reads it into text_. Either way data_ and
    // size_ describe the bytes, so users needn't know which it was. A file that can't be opened
    // throws ECsvFileError.
    std::shared_ptr<TFileContent> c(new TFileContent);
    c->path_ = path;
    auto failed = [&](int err) { return ECsvFileError("ファイル「" + path + "」を開けません。" + std::strerror(err)); };
    const int fd = mapped ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (mapped && fd < 0) throw failed(errno);
    struct stat st {};
    // A length of 0 can't be mapped, and the size of something other than a regular file says
    // nothing about its content, so both are read below.
    if (mapped && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        const auto n = static_cast<std::size_t>(st.st_size);
        // Populated at once: one call fills the page table instead of a fault per page.
        void* p = ::mmap(nullptr, n, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (p != MAP_FAILED) {
            // Without a slot the handler wouldn't know this range, and a shrinking file would end
            // the process; the mapping is then given up for a plain read.
            c->slot_ = TMappedRegistry::add(c.get(), p, n);
            if (c->slot_ >= 0) {
                c->map_ = p;
                c->mapLength_ = n;
                c->data_ = static_cast<const char*>(p);
                c->size_ = n;
                // The descriptor stays open so that Damaged can ask about this very file, even if
                // its path has since been given to another.
                c->fd_ = fd;
                return c;
            }
            ::munmap(p, n);
        }
    }
    // Not a regular file, empty, or not mappable: read it whole.
    if (fd >= 0) ::close(fd);
    std::string err;
    if (!readWholeFile(path, c->text_, err)) throw ECsvFileError("ファイル「" + path + "」を開けません。" + err);
    c->data_ = c->text_.data();
    c->size_ = c->text_.size();
    return c;
}

TFileContent::~TFileContent() {
    // The slot is freed before the mapping, since the addresses may be handed out again right
    // after munmap and a fault there must not be charged to this object.
    if (slot_ >= 0) TMappedRegistry::remove(slot_);
    if (map_) ::munmap(map_, mapLength_);
    if (fd_ >= 0) ::close(fd_);
}

bool TFileContent::Damaged() const {
    // Content read into memory has no descriptor and can't be damaged later. For a mapping, a page
    // replaced by the handler, a failing fstat, a size below the mapped length or a file without
    // any name left all count as damage; a file that has grown doesn't. Ask after reading, since
    // the handler lets reads go on over zeros.
    if (faulted_.load(std::memory_order_relaxed)) return true;
    if (fd_ < 0) return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return true;
    return static_cast<std::size_t>(st.st_size) < mapLength_ || st.st_nlink == 0;
}

std::string TFileContent::DamagedMessage() const {
    return "ファイル「" + path_ + "」を読み込めません。読み込み中にファイルが短くなったか、削除されました。";
}

TCsvFile::TCsvFile() = default;

void TCsvFile::SetCSVFlags(TCSVFlags f) {
    // The bits in keep retain their present value and the others come from f. Whether lines are
    // fixed-width is settled by open and ReadSchema, and coStrData is frozen while columns exist
    // or are pending, because it decided whether typed values were built.
    TCSVFlags keep = coFixed;
    if (!fields_.empty() || columnsPending_) keep |= coStrData;
    flags_ = (f & ~keep) | (flags_ & keep);
}

std::string_view TCsvFile::TrimLeft(std::string_view s) {
    // Blank means any byte up to 32, control characters included, or the two-byte full-width blank
    // 0x81 0x40.
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c <= 32) { ++i; continue; }
        if (c == 0x81 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x40) { i += 2; continue; }
        break;
    }
    return s.substr(i);
}

std::string_view TCsvFile::TrimRight(std::string_view s) {
    // Walk by characters so that a trail byte 0x40 is never taken for a blank.
    std::size_t keep = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = charLen(s, i);
        unsigned char c = static_cast<unsigned char>(s[i]);
        bool blank = (n == 1 && c <= 32) || (n == 2 && c == 0x81 && static_cast<unsigned char>(s[i + 1]) == 0x40);
        i += n;
        // Holds the end of the last character that isn't blank, so a text of blanks only gives an
        // empty view.
        if (!blank) keep = i;
    }
    return s.substr(0, keep);
}

// Returns the byte table for the current characters, or null when one of them isn't ASCII and
// SplitLine has to compare whole characters. The table belongs to the thread and is overwritten by
// the next call with other characters, so the pointer must not be kept.
const std::array<uint8_t, 256>* TCsvFile::FastSplitClasses(std::string_view separators, std::string_view quotes,
                                                          TCSVFlags flags, std::string_view delStr) {
    const bool delimi = flags & coDelimi;
    const bool delStrOn = (flags & coDelStr) && !delStr.empty();
    // The byte classes are worked out once for the characters in use (a reader splits line
    // after line with the same ones).
    struct Classes {
        bool valid = false;
        std::string separators, quotes, delStr;
        bool delimi = false, delStrOn = false;
        std::array<uint8_t, 256> cls{};
    };
    thread_local Classes cached;
    if (!cached.valid || cached.delimi != delimi || cached.delStrOn != delStrOn || cached.separators != separators ||
        cached.quotes != quotes || cached.delStr != delStr) {
        // Only characters of one ASCII byte each are kept here.
        if (!allSingleByteAscii(separators) || !allSingleByteAscii(quotes) || !allSingleByteAscii(delStr)) return nullptr;
        cached.cls.fill(0);
        // The classes are bits joined with OR, because one character may belong to several: a
        // quote is often also a character to remove.
        for (unsigned char c : separators) cached.cls[c] |= kCellSeparator;
        if (delimi) for (unsigned char c : quotes) cached.cls[c] |= kCellQuote;
        if (delStrOn) for (unsigned char c : delStr) cached.cls[c] |= kCellRemoved;
        // Marks the bytes that begin a two-byte character, the same ranges as in isLead, so that
        // its second byte isn't mistaken for a separator.
        for (unsigned c = 0x81; c <= 0x9F; ++c) cached.cls[c] |= kCellLeadByte;
        for (unsigned c = 0xE0; c <= 0xFC; ++c) cached.cls[c] |= kCellLeadByte;
        cached.separators.assign(separators);
        cached.quotes.assign(quotes);
        cached.delStr.assign(delStr);
        cached.delimi = delimi;
        cached.delStrOn = delStrOn;
        cached.valid = true;
    }
    return &cached.cls;
}

void TCsvFile::SplitLine(std::string_view line, std::string_view separators, std::string_view quotes,
                         TCSVFlags flags, std::string_view delStr, TCsvRow& out) {
    // An empty line gives no cells at all, whereas a line with just one separator gives two empty
    // ones. Cells may point into the line, so its bytes must outlive the use of the row.
    out.clear();
    if (line.empty()) return;
    const bool delimi = flags & coDelimi;
    const bool delStrOn = (flags & coDelStr) && !delStr.empty();
    const bool ltrim = flags & coLTrim, rtrim = flags & coRTrim;
    std::string& buf = out.buffer();
    // All copied cells together are no longer than the line, so after this the buffer doesn't move
    // while views into it are handed out.
    buf.reserve(line.size());

    auto emit = [&](std::string_view cell) __attribute__((always_inline)) {
        // Trimming comes after the removal of characters, so blanks just inside quotes go as well:
        // with quotes removed and both trims on, " a " in quotes gives a.
        if (ltrim) cell = TrimLeft(cell);
        if (rtrim) cell = TrimRight(cell);
        out.addView(cell);
    };
    // A cell with characters to remove: copied without them into the row's storage.
    auto emitRemoved = [&](std::string_view cell) {
        const std::size_t start = buf.size();
        for (std::size_t i = 0; i < cell.size();) {
            std::size_t n = charLen(cell, i);
            std::string_view ch = cell.substr(i, n);
            if (!inCharSet(delStr, ch)) buf.append(ch);
            i += n;
        }
        emit(std::string_view(buf.data() + start, buf.size() - start));
    };

    if (const std::array<uint8_t, 256>* table = FastSplitClasses(separators, quotes, flags, delStr)) {
        // Fast path: every separator, quote and removed character is one ASCII byte. Cells are views of the line;
        // only a cell with a character to remove other than a pair enclosing it is copied.
        TCellCursor cells(*table, line);
        std::string_view cell;
        for (;;) {
            const TCellCursor::TCell k = cells.Next(cell);
            if (k == TCellCursor::End) break;
            if (k == TCellCursor::View) emit(cell);
            else emitRemoved(cell);
        }
        return;
    }

    // Slow path for sets with a two-byte character. The quotes only switch a state here; taking
    // them out is left to emitRemoved, if delStr names them.
    bool inQuote = false;
    std::size_t cellStart = 0;
    bool anyRemoved = false;
    auto finishSlow = [&](std::size_t end) {
        std::string_view cell = line.substr(cellStart, end - cellStart);
        if (anyRemoved) emitRemoved(cell);
        else emit(cell);
    };
    for (std::size_t i = 0; i < line.size();) {
        std::size_t n = charLen(line, i);
        std::string_view ch = line.substr(i, n);
        // A doubled quote inside a quoted cell switches twice and so changes nothing: in "a""b,c"
        // the comma still belongs to the cell.
        if (delimi && inCharSet(quotes, ch)) inQuote = !inQuote;
        if (inCharSet(separators, ch) && (!delimi || !inQuote)) {
            finishSlow(i);
            cellStart = i + n;
            anyRemoved = false;
            i += n;
            continue;
        }
        if (delStrOn && inCharSet(delStr, ch)) anyRemoved = true;
        i += n;
    }
    // No separator follows the last cell, so it is finished here; "a," therefore ends with an
    // empty second cell.
    finishSlow(line.size());
}

// Forgets the columns and typed values only; the lines and the content behind them stay.
void TCsvFile::clearColumns() {
    fields_.clear();
    names_.clear();
    typed_ = false;
    columnsPending_ = false;
}

namespace {

// Where the first CR or LF at or after `i` is in the `n` bytes at `p`, or n.
std::size_t nextLineEnd(const char* p, std::size_t i, std::size_t n) {
#if defined(__SSE2__)
    // Sixteen bytes at a time: a line is mostly tens of bytes long.
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    // Only whole blocks inside the buffer are loaded; the last bytes, fewer than sixteen, are left
    // to the plain loop.
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        // Bit k of the mask stands for byte k of the block, so the lowest set bit is the first
        // line end.
        if (hits != 0) return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#endif
    while (i < n && p[i] != '\r' && p[i] != '\n') ++i;
    return i;
}

// How many line feeds the `n` bytes at `p` hold.
std::size_t countLineFeeds(const char* p, std::size_t n) {
    std::size_t count = 0, i = 0;
#if defined(__SSE2__)
    // Sixteen counters of a byte each, summed before any of them can overflow.
    const __m128i lf = _mm_set1_epi8('\n'), zero = _mm_setzero_si128();
    while (i + 16 <= n) {
        __m128i counters = zero;
        // A match is a byte of -1, so subtracting it adds one to that counter. At most 255 rounds
        // fit in a byte before the counters must be summed.
        for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(v, lf));
        }
        // Adds up the counters in two halves of eight, each sum at most 8 * 255 = 2040; the
        // statement below joins the halves.
        const __m128i sums = _mm_sad_epu8(counters, zero);
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
#endif
    for (; i < n; ++i) count += p[i] == '\n';
    return count;
}

} // namespace

void TCsvFile::loadBuffer(std::shared_ptr<const TFileContent> content) {
    // Lines are kept as offset and length into this content, so content_ and lines_ must be
    // replaced or cleared together. A null content, from an empty file name, gives no lines.
    content_ = std::move(content);
    lines_.clear();
    const std::string_view bytes = content_ ? content_->Bytes() : std::string_view();
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    // Room for the lines made at once (the line feeds counted first): a list grown as it
    // fills takes about twice the memory, and fresh memory costs more than the count.
    lines_.shrink_to_fit();
    // One more for a last line without a line feed. The count is only a reservation: with lone CR
    // as line ends it is too low and the list grows as it fills.
    ReserveReady(lines_, countLineFeeds(p, n) + 1);
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < n) {
        const std::size_t e = nextLineEnd(p, i, n);
        if (e >= n) break;
        lines_.emplace_back(static_cast<uint32_t>(start), static_cast<uint32_t>(e - start));
        i = e + 1;
        // CR LF counts as one line end: for "a", CR, LF, "b" the lines are offset 0 and offset 3,
        // each of length 1.
        if (p[e] == '\r' && i < n && p[i] == '\n') ++i;
        start = i;
    }
    // Text after the last line end is a line too, but a file that ends with a line end gets no
    // extra empty line.
    if (start < n) lines_.emplace_back(static_cast<uint32_t>(start), static_cast<uint32_t>(n - start));
    if (!lines_.empty()) {
        auto& last = lines_.back();
        // A final byte 0x1A is the end-of-file mark of old DOS texts, not data. If it stands alone
        // on its line, the line goes with it.
        if (last.second > 0 && p[last.first + last.second - 1] == '\x1A') {
            if (last.second == 1) lines_.pop_back();
            else last.second -= 1;
        }
    }
    // Lets GetRow tell whether there will be any column while the analysis is still pending.
    hasNonEmptyLine_ = false;
    for (const auto& l : lines_)
        if (l.second > 0) { hasNonEmptyLine_ = true; break; }
}

void TCsvFile::Open(const std::string& fileName) { open(fileName, false); }

void TCsvFile::OpenMapped(const std::string& fileName) {
    // Forgetting the open state makes the file be read anew even under the same name, which Open
    // wouldn't do.
    opened_ = false;
    open(fileName, true);
}

void TCsvFile::open(const std::string& fileName, bool mapped) {
    clearColumns();
    // Fixed width comes from the schema of the file opened before; ReadSchema sets it again if
    // this file has one.
    flags_ &= ~static_cast<unsigned>(coFixed);
    // The same name again reuses the lines in memory and only works out the columns anew.
    if (!opened_ || fileName != fileName_) {
        std::shared_ptr<const TFileContent> content;
        try {
            if (!fileName.empty()) content = TFileContent::Read(fileName, mapped);
        } catch (const ECsvFileError&) {
            // After a failed read no lines of the former file remain, and the next open tries to
            // read again.
            content_.reset();
            lines_.clear();
            opened_ = false;
            throw;
        }
        loadBuffer(std::move(content));
        // A file cut short while its lines were found ends the open with the read error.
        if (content_ && content_->Damaged()) {
            // Taken first, because the reset may destroy the object that makes the message.
            const std::string message = content_->DamagedMessage();
            content_.reset();
            lines_.clear();
            opened_ = false;
            throw ECsvFileError(message);
        }
        fileName_ = fileName;
        opened_ = true;
    }
    // The schema is looked for only with coAutoLoad; without any field from it the columns come
    // from the lines.
    if (!(flags_ & coAutoLoad) || ReadSchema() == 0) {
        // Column analysis over all lines; done on first use unless typed values are wanted now.
        columnsPending_ = true;
        // The delayed analysis has to recognise dates by the separator in force at the open, even
        // if it is changed before the first use.
        pendingDateSep_ = dateSeparat_;
    }
    // The order counts: buildData needs the columns settled above, and OnRefresh must see the
    // finished data.
    buildData();
    if (OnRefresh) OnRefresh(*this, true);
}

void TCsvFile::OpenText(const std::string& name, std::string content) {
    // The lines are loaded and name and state set first, so that Open finds this name already open
    // and goes straight to the columns without reading a data file. With coAutoLoad a schema file
    // belonging to the name is still used.
    opened_ = false;
    loadBuffer(TFileContent::FromText(std::move(content)));
    fileName_ = name;
    opened_ = true;
    Open(name);
}

// The lines and the name stay, so opening the same name again needs no read.
void TCsvFile::Close() { clearColumns(); }

int TCsvFile::RowCount() const {
    // Until typed values exist every line is a row; afterwards the first column stands for all,
    // since buildData gives each column one value per line.
    if (!typed_) return static_cast<int>(lines_.size());
    if (fields_.empty()) return 0;
    return static_cast<int>(fields_[0].Values.size());
}

void TCsvFile::ensureColumns() const {
    if (!columnsPending_) return;
    // Const callers such as ColCount may be the first to need the columns, so the analysis has to
    // run from here. AnalyzeFields sees the separator stored at the open, and the current one is
    // put back after it.
    auto* self = const_cast<TCsvFile*>(this);
    char saved = self->dateSeparat_;
    self->dateSeparat_ = pendingDateSep_;
    columnsPending_ = false;
    self->AnalyzeFields(0);
    self->dateSeparat_ = saved;
}

int TCsvFile::ColCount() const {
    ensureColumns();
    return static_cast<int>(fields_.size());
}

std::string_view TCsvFile::Line(int row) const {
    // A bad row makes at() throw. The view points into content_ and is no longer valid once
    // another file is loaded.
    const auto& l = lines_.at(static_cast<std::size_t>(row));
    return std::string_view(content_->Bytes().data() + l.first, l.second);
}

void TCsvFile::checkCell(int col, int row) const {
    // ColCount comes first and runs a pending analysis, so the limits in the message are the real
    // ones.
    int cols = ColCount();
    int rows = RowCount();
    if (col < 0 || col >= cols || row < 0 || row >= rows) {
        char buf[512];
        std::snprintf(buf, sizeof buf, "%d：%d\rｾﾙ位置が範囲(0 - %d：0 - %d)を超えました", col, row, cols - 1, rows - 1);
        throw ECsvRangeError(buf);
    }
}

void TCsvFile::checkCol(int col) const {
    int cols = ColCount();
    if (col < 0 || col >= cols) {
        char buf[256];
        std::snprintf(buf, sizeof buf, "%d\r項目数の範囲(0 - %d)外です", col, cols - 1);
        throw ECsvRangeError(buf);
    }
}

// Hands out row_ itself, so the next call overwrites a row obtained before.
const TCsvRow& TCsvFile::GetRow(int row) {
    // A row check of column 0 only needs to know whether any column exists; with the
    // analysis still pending that is whether any line holds anything.
    bool quick = columnsPending_ && !typed_ && !(flags_ & (coFixed | coJustNum));
    if (quick) {
        int rows = RowCount();
        // In these cases checkCell is bound to throw: the row is out of range, or there is no
        // column because all lines are empty.
        if (!hasNonEmptyLine_ || row < 0 || row >= rows) checkCell(0, row);
        SplitLine(Line(row), separator_, delimiter_, flags_, delStr_, row_);
        return row_;
    }
    checkCell(0, row);
    // Raw lines can be split directly; typed values, fixed columns and rewritten numbers have to
    // be put together cell by cell below.
    if (!typed_ && !(flags_ & (coFixed | coJustNum))) {
        SplitLine(Line(row), separator_, delimiter_, flags_, delStr_, row_);
        return row_;
    }
    // Gathered apart from row_, so that an OnGetText handler which itself asks for a row can't mix
    // its cells into this one.
    std::vector<std::string> cells;
    for (int c = 0; c < ColCount(); ++c) {
        // GetText without checking each cell again.
        cells.push_back(textModeCell(c, row));
    }
    row_.clear();
    for (auto& s : cells) row_.add(s);
    return row_;
}

// Works out the text of a cell before any conversion. With coFixed it is cut from the line and
// split isn't read; otherwise split must already hold the cells of this line.
std::string TCsvFile::cellFromLine(int col, const TCsvRow* split, std::string_view line) const {
    const TFieldState& fs = fields_[static_cast<std::size_t>(col)];
    std::string text;
    if (flags_ & coFixed) {
        // A line too short for the column gives an empty cell, and substr shortens a piece that
        // would pass the end.
        std::string_view piece = fs.Offset < line.size() ? line.substr(fs.Offset, fs.Width) : std::string_view();
        text = std::string(Trim(piece));
    } else if (col < split->Count()) {
        text = split->Strings(col);
    }
    if ((flags_ & coJustNum) && (fs.DataType == dtLongInt || fs.DataType == dtNumber || fs.DataType == dtFloat) &&
        text.find('.') != std::string::npos) {
        // With coJustNum the zeros that say nothing go: "1.50" becomes "1.5" and "3.00" becomes
        // "3". Text that can't be parsed stays as it is.
        double v;
        if (parseDouble(Trim(text), v)) text = shortestDecimal(v);
    }
    return text;
}

std::string TCsvFile::rawCell(int col, int row) {
    std::string_view line = Line(row);
    // Uses scratch_ and not row_, so reading a single cell leaves the row from GetRow alone.
    if (!(flags_ & coFixed)) SplitLine(line, separator_, delimiter_, flags_, delStr_, scratch_);
    return cellFromLine(col, &scratch_, line);
}

// Doesn't check its arguments; GetText and GetRow do that before calling. Typed values are written
// back as text by the column's type and the current format flags, so the result may differ from
// the text in the file.
std::string TCsvFile::textModeCell(int col, int row) {
    std::string text;
    const TFieldState& fs = fields_[static_cast<std::size_t>(col)];
    if (!typed_) {
        text = rawCell(col, row);
    } else {
        const TCsvValue& v = fs.Values.at(static_cast<std::size_t>(row));
        if (std::holds_alternative<std::monostate>(v)) text.clear();
        else if (auto s = std::get_if<std::string>(&v)) text = *s;
        else if (auto b = std::get_if<bool>(&v)) text = *b ? "T" : "F";
        else if (auto i = std::get_if<int32_t>(&v)) text = std::to_string(*i);
        else {
            double d = std::get<double>(v);
            switch (fs.DataType) {
            case dtFloat:
                // Either the shortest form or a fixed number of decimals, the most found in the
                // column: with two decimals 1.5 becomes "1.50".
                if (flags_ & coJustNum) text = shortestDecimal(d);
                else { char buf[512]; std::snprintf(buf, sizeof buf, "%.*f", fs.Decimals, d); text = buf; }
                break;
            case dtDate: text = formatDate(d, flags_ & coYYYYDate, dateSeparat_); break;
            case dtTime: text = formatTime(d, flags_ & co24Time); break;
            default: text = formatDate(d, flags_ & coYYYYDate, dateSeparat_) + " " + formatTime(d, flags_ & co24Time); break;
            }
        }
    }
    if (OnGetText) {
        // The handler gets a copy of the column's state, so the column can't be altered through
        // that argument.
        TFieldState copy = fs;
        OnGetText(*this, col, row, copy, text);
    }
    return text;
}

std::string TCsvFile::GetText(int col, int row) {
    checkCell(col, row);
    return textModeCell(col, row);
}

int32_t TCsvFile::GetInteger(int col, int row) {
    checkCell(col, row);
    const TFieldState& fs = fields_[static_cast<std::size_t>(col)];
    // The type of the column decides, not the text of the cell: a whole number in a Float or Char
    // column is refused here.
    if (fs.DataType != dtLongInt && fs.DataType != dtNumber)
        throw ECsvRangeError(fmt("%ld - ", col) + std::to_string(fs.DataType) + "\rInt項目では有りません");
    if (typed_) {
        const auto& v = fs.Values.at(static_cast<std::size_t>(row));
        if (auto i = std::get_if<int32_t>(&v)) return *i;
        return 0;
    }
    // Without typed values the cell is converted on each call, which can throw on bad text.
    // OnGetText isn't asked on this way.
    return intFromText(rawCell(col, row));
}

double TCsvFile::GetFloat(int col, int row) {
    checkCell(col, row);
    const TFieldState& fs = fields_[static_cast<std::size_t>(col)];
    // Whole-number columns are refused too; those are read with GetInteger.
    if (fs.DataType != dtFloat)
        throw ECsvRangeError(fmt("%ld - ", col) + std::to_string(fs.DataType) + "\rFloat項目では有りません");
    if (typed_) {
        const auto& v = fs.Values.at(static_cast<std::size_t>(row));
        if (auto d = std::get_if<double>(&v)) return *d;
        return 0;
    }
    return floatFromText(rawCell(col, row));
}

bool TCsvFile::GetBool(int col, int row) {
    checkCell(col, row);
    const TFieldState& fs = fields_[static_cast<std::size_t>(col)];
    if (fs.DataType != dtBool)
        throw ECsvRangeError(fmt("%ld - ", col) + std::to_string(fs.DataType) + "\rBool項目では有りません");
    if (typed_) {
        const auto& v = fs.Values.at(static_cast<std::size_t>(row));
        if (auto b = std::get_if<bool>(&v)) return *b;
        return false;
    }
    // Converts from the raw cell, where anything not starting with T or t is false.
    return boolFromText(rawCell(col, row));
}

// Returns days since 1899-12-30 with the time as a fraction, the form convertDate and convertTime
// produce; a pure time column gives just the fraction.
double TCsvFile::GetDateTime(int col, int row) {
    checkCell(col, row);
    const TFieldState& fs = fields_[static_cast<std::size_t>(col)];
    if (fs.DataType != dtDate && fs.DataType != dtTime && fs.DataType != dtTimeStamp)
        throw ECsvRangeError(fmt("%ld - ", col) + std::to_string(fs.DataType) + "\rDate / time 項目では有りません");
    if (typed_) {
        const auto& v = fs.Values.at(static_cast<std::size_t>(row));
        if (auto d = std::get_if<double>(&v)) return *d;
        return 0;
    }
    return dateTimeFromText(rawCell(col, row), fs.DataType, dateSeparat_);
}

TFieldState TCsvFile::GetFieldState(int col) {
    checkCol(col);
    return fields_[static_cast<std::size_t>(col)];
}

std::string TCsvFile::FieldName(int col) {
    checkCol(col);
    // Made from the type and the position counted from 1: a Number column at index 2 is "Number3".
    return std::string(kTypeNames[fields_[static_cast<std::size_t>(col)].DataType]) + std::to_string(col + 1);
}

// Judges a single cell on its own; AnalyzeFields merges these guesses into the columns. The text
// must still carry its quotes.
TFieldState TCsvFile::GuessFieldState(std::string_view text) const {
    TFieldState fs;
    std::string_view t = Trim(text);
    fs.Width = static_cast<uint16_t>(std::min<std::size_t>(t.size(), 65535));
    // A width of 0 marks an empty cell.
    if (t.empty()) { fs.DataType = dtChar; fs.Width = 0; return fs; }
    std::string_view first = t.substr(0, charLen(t, 0));
    // A quoted cell is text whatever it holds, so a quoted 123 doesn't become a number.
    if (inCharSet(delimiter_, first)) {
        fs.DataType = dtChar;
        // The width counts the content only: a quoted abc has 5 bytes, 4 after the opening quote
        // and 3 after the closing one.
        std::size_t w = t.size() - first.size();
        if (t.size() > first.size()) {
            // The last character, found by walking characters.
            std::size_t lastStart = 0;
            for (std::size_t i = 0; i < t.size();) { lastStart = i; i += charLen(t, i); }
            if (lastStart > 0 && inCharSet(delimiter_, t.substr(lastStart))) w -= t.size() - lastStart;
        }
        fs.Width = static_cast<uint16_t>(w);
        return fs;
    }
    double v;
    bool num = parseDouble(t, v);
    // A nonzero number written with a leading 0 isn't treated as one, so a code like "007" keeps
    // its zeros; "0" and "0.00" go on as numbers.
    if (!num || (t[0] == '0' && v != 0)) {
        if (t.size() == 1 && (t[0] == 'F' || t[0] == 'f' || t[0] == 'T' || t[0] == 't')) fs.DataType = dtBool;
        else if (looksTimeStamp(t, dateSeparat_)) fs.DataType = dtTimeStamp;
        else if (looksDate(t, dateSeparat_)) fs.DataType = dtDate;
        else if (looksTime(t)) fs.DataType = dtTime;
        else fs.DataType = dtChar;
        return fs;
    }
    // Only a real fraction makes a Float, so "3.00" counts as whole. Whole numbers beyond 16 bits,
    // such as 40000, are LongInt, and 300 is Number.
    if (v != std::floor(v)) {
        fs.DataType = dtFloat;
        fs.Decimals = static_cast<uint8_t>(std::min(decimalsOf(v), 255));
    } else if (v < -32768 || v > 32767) {
        fs.DataType = dtLongInt;
    } else {
        fs.DataType = dtNumber;
    }
    return fs;
}

void TCsvFile::AnalyzeFields(int lastRow) {
    // Fixed columns come from the schema and can't be found by looking for separators.
    if (flags_ & coFixed) return;
    columnsPending_ = false;
    if (lines_.empty()) { fields_.clear(); names_.clear(); typed_ = false; return; }
    // Below 1, lastRow means all lines; otherwise it is the index of the last line looked at, cut
    // to the lines there are.
    int last = lastRow < 1 ? static_cast<int>(lines_.size()) - 1 : std::min(lastRow, static_cast<int>(lines_.size()) - 1);
    TCsvRow cells;
    for (int r = 0; r <= last; ++r) {
        // Split with nothing removed or trimmed, whatever flags_ says, because GuessFieldState
        // needs to see the quotes.
        SplitLine(Line(r), separator_, delimiter_, coDelimi, std::string_view(), cells);
        int running = 0;
        for (int c = 0; c < cells.Count(); ++c) {
            TFieldState g = GuessFieldState(cells[c]);
            // An empty cell still takes one place, so that the next column doesn't get the same
            // offset.
            if (g.Width == 0) g.Width = 1;
            // Columns are added as longer lines turn up, so the longest line sets their number.
            if (c >= static_cast<int>(fields_.size())) {
                g.Offset = static_cast<uint16_t>(running);
                running += g.Width;
                fields_.push_back(g);
                continue;
            }
            TFieldState& f = fields_[static_cast<std::size_t>(c)];
            if (!Trim(cells[c]).empty()) {
                // The types are ordered with Char lowest, and a cell of a lower type pulls the
                // column down: after 300, a 40000 turns Number into LongInt and abc turns it into
                // Char. A Float column keeps its type. Empty cells have no say.
                if (g.DataType < f.DataType && f.DataType != dtFloat) {
                    f.DataType = g.DataType;
                    f.Width = g.Width;
                    f.Decimals = g.Decimals;
                } else {
                    f.Width = std::max(f.Width, g.Width);
                    f.Decimals = f.DataType == dtFloat ? std::max(f.Decimals, g.Decimals) : 0;
                }
            }
            // Offsets only move to the right, as columns before them widen: if column 0 grows from
            // 3 to 5, column 1 moves from 3 to 5. They are stored in 16 bits, hence the cap.
            if (running > f.Offset) f.Offset = static_cast<uint16_t>(std::min(running, 65535));
            running += f.Width;
        }
    }
    fixDateWidthsAndNames();
}

void TCsvFile::fixDateWidthsAndNames() {
    // When each column has its name, this has been done already and widths are left as they are.
    if (names_.size() == fields_.size()) return;
    const bool y4 = flags_ & coYYYYDate, h24 = flags_ & co24Time;
    for (auto& f : fields_) {
        // Date and time columns are as wide as formatDate and formatTime write them, not as the
        // file does: a full time stamp is 10 + 1 + 8 = 19, and AM or PM adds three.
        if (f.DataType == dtDate) f.Width = y4 ? 10 : 8;
        else if (f.DataType == dtTime) f.Width = h24 ? 8 : 11;
        else if (f.DataType == dtTimeStamp) f.Width = y4 && h24 ? 19 : y4 ? 22 : h24 ? 17 : 20;
    }
    // Starts after the names already there, so only new columns get one made of type and position.
    for (std::size_t c = names_.size(); c < fields_.size(); ++c)
        names_.push_back(std::string(kTypeNames[fields_[c].DataType]) + std::to_string(c + 1));
}

int TCsvFile::ReadSchema() {
    // For "dir/data.csv" this is "dir/data.SCH", and the section looked up in it is "data".
    // Returns the number of fields, where 0 sends open to the analysis of the lines.
    std::string schemaName = changeExt(fileName_, ".SCH");
    std::string content, err;
    if (fileName_.empty() || !readWholeFile(schemaName, content, err)) return 0;
    std::string section = baseNameNoExt(fileName_);
    auto filetype = profileString(content, section, "Filetype");
    if (!filetype || filetype->empty()) return 0;
    if (iequalsAscii(*filetype, "Fixed")) flags_ |= coFixed;
    else flags_ &= ~static_cast<unsigned>(coFixed);
    if (!(flags_ & coFixed)) {
        auto firstChar = [](std::string_view s) { return s.empty() ? std::string() : std::string(s.substr(0, charLen(s, 0))); };
        // Only the first character is exchanged; further ones in the set stay in use.
        auto replaceFirst = [&](std::string& target, const std::string& ch) {
            if (ch.empty()) return;
            std::string rest = target.empty() ? std::string() : target.substr(charLen(target, 0));
            target = ch + rest;
        };
        auto d = profileString(content, section, "Delimiter");
        std::string dch = d && !d->empty() ? firstChar(*d) : firstChar(delimiter_);
        replaceFirst(delimiter_, dch);
        // The quotes are made the characters to remove as well, which takes effect only with
        // coDelStr.
        delStr_ = delimiter_;
        auto s = profileString(content, section, "Separator");
        std::string sch = s && !s->empty() ? firstChar(*s) : firstChar(separator_);
        replaceFirst(separator_, sch);
    }
    fields_.clear();
    names_.clear();
    TCsvRow cells;
    // Stricter than intFromText: an empty or fractional number in a field entry throws instead of
    // counting as 0 or being cut.
    auto strictInt = [](std::string_view t) {
        int32_t v;
        t = Trim(t);
        if (!parseInt32(t, v)) throw ECsvConvertError("'" + std::string(t) + "' は正しい整数ではありません");
        return v;
    };
    // Fields are numbered from 1 and the first missing number ends the list, so entries after a
    // gap aren't read.
    for (int n = 1; n <= 255; ++n) {
        auto v = profileString(content, section, "Field" + std::to_string(n));
        if (!v) break;
        // An entry holds name, type, width, decimals and offset, split by commas whatever
        // separator the data uses: Code,Float,10,2,0 is 10 bytes wide from byte 0 with 2 decimals.
        // An unknown type stays Char, and the decimals are read for Float only.
        SplitLine(*v, ",", "\"", coDelimi, std::string_view(), cells);
        auto cell = [&](int i) { return i < cells.Count() ? cells[i] : std::string_view(); };
        TFieldState fs;
        fs.DataType = dtChar;
        for (int t = 0; t < 8; ++t)
            if (iequalsAscii(cell(1), kTypeNames[t])) fs.DataType = static_cast<TDatType>(t);
        fs.Width = static_cast<uint16_t>(strictInt(cell(2)));
        if (fs.DataType == dtFloat) fs.Decimals = static_cast<uint8_t>(strictInt(cell(3)));
        fs.Offset = static_cast<uint16_t>(strictInt(cell(4)));
        names_.emplace_back(cell(0));
        fields_.push_back(fs);
    }
    return static_cast<int>(names_.size());
}

void TCsvFile::buildData() {
    // With coStrData no values are kept, and the getters work from the lines.
    if (flags_ & coStrData) return;
    ensureColumns();
    const int rows = static_cast<int>(lines_.size());
    // Collected apart and moved into the columns only after all cells are converted. A cell that
    // can't be converted throws out of here with typed_ still false and no column half filled.
    std::vector<std::vector<TCsvValue>> values(fields_.size());
    for (auto& v : values) v.reserve(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        std::string_view line = Line(r);
        // One split serves all columns of the line; for fixed columns cellFromLine cuts the line
        // itself.
        if (!(flags_ & coFixed)) SplitLine(line, separator_, delimiter_, flags_, delStr_, scratch_);
        for (std::size_t c = 0; c < fields_.size(); ++c) {
            std::string text = cellFromLine(static_cast<int>(c), &scratch_, line);
            switch (fields_[c].DataType) {
            case dtChar: values[c].emplace_back(std::move(text)); break;
            case dtBool: values[c].emplace_back(boolFromText(text)); break;
            case dtLongInt:
            case dtNumber: values[c].emplace_back(intFromText(text)); break;
            case dtFloat: values[c].emplace_back(floatFromText(text)); break;
            default: values[c].emplace_back(dateTimeFromText(text, fields_[c].DataType, dateSeparat_)); break;
            }
        }
    }
    for (std::size_t c = 0; c < fields_.size(); ++c) fields_[c].Values = std::move(values[c]);
    // Set last, since from here on the getters and RowCount rely on Values.
    typed_ = true;
}

} // namespace nb::merge
