/*
 * Converts text between Unicode and CP932 through iconv, and measures and cuts text by its CP932
 * byte length. Pure ASCII skips the converter in both directions. Validation and fast decoding use
 * a table filled by asking the converter itself, so the two agree. Text for the database goes
 * through toCp932ForDb(), which also replaces IBM extension codes with their NEC twins. The plain
 * conversions throw CodecError on bad input, while the try functions return false.
 */
#include "platform/text/Cp932.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <mutex>
#include <vector>

namespace nb::text {

namespace {

// One iconv handle per direction and thread: opening one costs far more than a conversion.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        // Throwing here means the destructor never runs, so the invalid handle is not passed to
        // iconv_close.
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    // Converts all of `in`; on failure returns false with the input offset where it stopped.
    bool run(const char* in, std::size_t len, std::string& out, std::size_t& failedAt) {
        // Puts the handle back in its initial state; the handle is reused, and an earlier run may
        // have stopped halfway.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        out.resize(len * 4 + 8);
        char* src = const_cast<char*>(in);
        std::size_t srcLeft = len;
        char* dst = out.data();
        std::size_t dstLeft = out.size();
        while (srcLeft > 0) {
            std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            if (r == static_cast<std::size_t>(-1)) {
                // Output full: iconv has already advanced src and srcLeft, so after growing the
                // buffer the loop carries on from there. dst is recomputed because resize may move
                // the buffer.
                if (errno == E2BIG) {
                    std::size_t used = out.size() - dstLeft;
                    out.resize(out.size() * 2);
                    dst = out.data() + used;
                    dstLeft = out.size() - used;
                    continue;
                }
                // iconv leaves src at the character it could not convert: 5 bytes in with 2 left
                // gives offset 3. A character cut off at the end of the input fails here too.
                failedAt = len - srcLeft;
                out.resize(out.size() - dstLeft);
                return false;
            }
        }
        out.resize(out.size() - dstLeft);
        return true;
    }
private:
    iconv_t cd_;
};

// An iconv handle carries conversion state and must not be used by two threads at once, hence one
// for each thread.
Iconv& encoder() { thread_local Iconv cd("CP932", "UTF-8"); return cd; }
Iconv& decoder() { thread_local Iconv cd("UTF-8", "CP932"); return cd; }

bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// The UTF-8 character starting at `offset`.
QString utf8CharAt(std::string_view utf8, std::size_t offset) {
    if (offset >= utf8.size()) return {};
    unsigned char c = static_cast<unsigned char>(utf8[offset]);
    // The lead byte tells the length: 0xE3 starts a three-byte character. The next line clips it
    // so a truncated character does not read past the end.
    std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    n = std::min(n, utf8.size() - offset);
    return QString::fromUtf8(utf8.data() + offset, static_cast<qsizetype>(n));
}

QString codePoint(const QString& ch) {
    if (ch.isEmpty()) return {};
    // Characters beyond U+FFFF arrive as two UTF-16 units: D842 DFB7 becomes U+20BB7. Short values
    // are padded, so "A" gives U+0041.
    char32_t cp = ch.size() > 1 && ch[0].isHighSurrogate() ? QChar::surrogateToUcs4(ch[0], ch[1]) : ch[0].unicode();
    return QStringLiteral("U+") + QString::number(static_cast<uint>(cp), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// Table from IBM extension codes (FA40..FC4B) to the NEC code of the same character,
// built once from the converter itself so it agrees with it exactly.
struct IbmToNec {
    std::array<uint16_t, 0x10000> map{};  // 0 = no twin
    IbmToNec() {
        std::vector<std::pair<char32_t, uint16_t>> nec;
        auto decode = [](uint16_t code, char32_t& cp) {
            char in[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
            std::string out;
            std::size_t at = 0;
            Iconv cd("UTF-32LE", "CP932");
            // UTF-32LE has no byte order mark and four bytes per character, so any other size
            // means the code is not exactly one character.
            if (!cd.run(in, 2, out, at) || out.size() != 4) return false;
            cp = static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8) |
                 (static_cast<unsigned char>(out[2]) << 16) |
                 (static_cast<char32_t>(static_cast<unsigned char>(out[3])) << 24);
            return true;
        };
        // Candidate twins: NEC row 13 (87xx), the JIS rows (81xx for the not sign) and the
        // NEC-selected IBM extensions (ED/EE).
        for (unsigned lead : {0x81u, 0x87u, 0xEDu, 0xEEu}) {
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F) continue;
                char32_t cp;
                uint16_t code = static_cast<uint16_t>((lead << 8) | trail);
                if (decode(code, cp)) nec.emplace_back(cp, code);
            }
        }
        for (unsigned lead = 0xFA; lead <= 0xFC; ++lead) {
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                if (trail == 0x7F) continue;
                uint16_t code = static_cast<uint16_t>((lead << 8) | trail);
                char32_t cp;
                if (!decode(code, cp)) continue;
                for (auto& [ncp, ncode] : nec) {
                    // The first match wins, so the order of the lead bytes above decides: a
                    // character found under both 81 and 87 gets its 81 code.
                    if (ncp == cp) { map[code] = ncode; break; }
                }
            }
        }
    }
};

const IbmToNec& ibmToNec() {
    // Built on first use; C++ makes this initialisation thread-safe, and the table is only read
    // afterwards.
    static const IbmToNec table;
    return table;
}

// The bytes the decoder takes on their own, and the double-byte codes it takes, each with the
// UTF-16 unit it decodes to, asked of the decoder once for every byte and every pair that
// starts with a byte it does not take alone. kRefused marks what it refuses; kAsk a code
// that does not decode to one unit (none in the code page; the converter is then asked).
constexpr char16_t kRefused = 0xFFFF;
constexpr char16_t kAsk = 0xFFFE;
struct Cp932Table {
    std::array<char16_t, 256> single{};
    // Indexed by lead byte times 256 plus trail byte, so the pair 82 A0 is at 0x82A0. Pairs never
    // asked about stay refused.
    std::vector<char16_t> pair = std::vector<char16_t>(0x10000, kRefused);
    Cp932Table() {
        Iconv cd("UTF-16LE", "CP932");
        std::string out;
        std::size_t at = 0;
        auto unit = [&](const char* in, std::size_t n) -> char16_t {
            // A lead byte on its own is an incomplete character and fails, which is how the
            // constructor recognises possible lead bytes.
            if (!cd.run(in, n, out, at)) return kRefused;
            if (out.size() != 2) return kAsk;
            // Low byte first: 82 A0 decodes to the bytes 42 30, giving U+3042.
            const char16_t u = static_cast<char16_t>(static_cast<unsigned char>(out[0]) |
                                                     (static_cast<unsigned char>(out[1]) << 8));
            // A unit equal to a marker, or half of a surrogate pair, becomes kAsk, so a marker in
            // the table is never mistaken for a character.
            return (u == kRefused || u == kAsk || (u >= 0xD800 && u <= 0xDFFF)) ? kAsk : u;
        };
        for (unsigned b = 0; b < 256; ++b) {
            const char in = static_cast<char>(b);
            single[b] = unit(&in, 1);
        }
        for (unsigned lead = 0; lead < 256; ++lead) {
            if (single[lead] != kRefused) continue;
            for (unsigned trail = 0; trail < 256; ++trail) {
                const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                pair[(lead << 8) | trail] = unit(in, 2);
            }
        }
    }
};

const Cp932Table& cp932Table() {
    static const Cp932Table table;
    return table;
}

} // namespace

// On failure *badAt is the 0-based offset of the first byte of the bad code; on success it is left
// alone. Codes marked kAsk count as valid.
bool isValidCp932(std::string_view cp932, std::size_t* badAt) {
    const auto* p = reinterpret_cast<const unsigned char*>(cp932.data());
    const std::size_t n = cp932.size();
    std::size_t i = 0;
    // Runs of ASCII need no table.
    while (i < n && p[i] < 0x80) ++i;
    // Pure ASCII returns before the table is touched, so it never pays for building it.
    if (i == n) return true;
    const Cp932Table& t = cp932Table();
    while (i < n) {
        const unsigned char b = p[i];
        if (t.single[b] != kRefused) { ++i; continue; }
        // A lead byte with nothing after it is bad as well: 41 82 fails at offset 1.
        if (i + 1 >= n || t.pair[(static_cast<unsigned>(b) << 8) | p[i + 1]] == kRefused) {
            if (badAt) *badAt = i;
            return false;
        }
        i += 2;
    }
    return true;
}

bool tryFromCp932Table(std::string_view cp932, QString& out) {
    const auto* p = reinterpret_cast<const unsigned char*>(cp932.data());
    const std::size_t n = cp932.size();
    const Cp932Table& t = cp932Table();
    // One unit per input byte is enough, since each table step consumes one or two bytes and
    // writes one unit. 41 82 A0 fills two of three, and truncate() drops the rest.
    QString text(static_cast<qsizetype>(n), Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(text.data());
    qsizetype len = 0;
    for (std::size_t i = 0; i < n;) {
        char16_t u = t.single[p[i]];
        std::size_t w = 1;
        if (u == kRefused) {
            if (i + 1 >= n) return false;
            u = t.pair[(static_cast<unsigned>(p[i]) << 8) | p[i + 1]];
            w = 2;
        }
        if (u == kRefused) return false;
        // Hands the whole text to the converter and drops what was decoded so far. On every false
        // return out keeps its old value.
        if (u == kAsk) return tryFromCp932(cp932, out);
        d[len++] = u;
        i += w;
    }
    text.truncate(len);
    out = std::move(text);
    return true;
}

QString CodecError::userMessage() const {
    if (!character_.isEmpty())
        return QStringLiteral("文字「%1」(%2) は保存できません。").arg(character_, codePoint(character_));
    // Offsets count from 0, the message from 1.
    return QStringLiteral("文字コードが正しくありません（%1 バイト目）。").arg(offset_ + 1);
}

QByteArray toCp932(std::string_view utf8) {
    if (isAscii(utf8)) return QByteArray(utf8.data(), static_cast<qsizetype>(utf8.size()));
    std::string out;
    std::size_t at = 0;
    if (!encoder().run(utf8.data(), utf8.size(), out, at)) {
        // The offset counts UTF-8 bytes of the input, also when the caller passed a QString, so
        // the character is cut from the UTF-8 text.
        QString ch = utf8CharAt(utf8, at);
        throw CodecError("character " + ch.toStdString() + " cannot be converted to CP932", at, ch);
    }
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

QByteArray toCp932(const QString& text) {
    QByteArray utf8 = text.toUtf8();
    return toCp932(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

// Steps through whole characters so that a trail byte is not taken for a lead byte. Each code is
// replaced by another two-byte code, so the length does not change.
QByteArray rewriteIbmToNec(const QByteArray& cp932) {
    QByteArray out = cp932;
    const auto& table = ibmToNec();
    for (qsizetype i = 0; i < out.size(); ++i) {
        auto b = static_cast<unsigned char>(out[i]);
        if (!isCp932LeadByte(b)) continue;
        if (i + 1 >= out.size()) throw CodecError("lone lead byte at end of text", static_cast<std::size_t>(i));
        if (b >= 0xF0) {
            uint16_t code = static_cast<uint16_t>((b << 8) | static_cast<unsigned char>(out[i + 1]));
            // The map is filled only for leads FA to FC; any other lead from F0 up finds 0 and is
            // refused below.
            uint16_t twin = table.map[code];
            if (twin == 0) {
                QString ch;
                tryFromCp932(std::string_view(out.constData() + i, 2), ch);
                throw CodecError("character has no storable code", static_cast<std::size_t>(i), ch);
            }
            out[i] = static_cast<char>(twin >> 8);
            out[i + 1] = static_cast<char>(twin & 0xFF);
        }
        // Skips the trail byte; the loop's own increment then moves to the next character.
        ++i;
    }
    return out;
}

QByteArray toCp932ForDb(const QString& text) {
    QByteArray bytes = toCp932(text);
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0xF0) return rewriteIbmToNec(bytes);
    return bytes;
}

// On failure out is left as it was, and the reason is written only when error is not null.
bool tryFromCp932(std::string_view cp932, QString& out, QString* error) {
    if (isAscii(cp932)) {
        out = QString::fromLatin1(cp932.data(), static_cast<qsizetype>(cp932.size()));
        return true;
    }
    std::string utf8;
    std::size_t at = 0;
    if (!decoder().run(cp932.data(), cp932.size(), utf8, at)) {
        if (error) *error = QStringLiteral("文字コードが正しくありません（%1 バイト目）。").arg(at + 1);
        return false;
    }
    out = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    return true;
}

QString fromCp932(std::string_view cp932) {
    if (isAscii(cp932)) return QString::fromLatin1(cp932.data(), static_cast<qsizetype>(cp932.size()));
    std::string utf8;
    std::size_t at = 0;
    if (!decoder().run(cp932.data(), cp932.size(), utf8, at))
        throw CodecError("undecodable CP932 byte at offset " + std::to_string(at), at);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString fromCp932(const QByteArray& cp932) {
    return fromCp932(std::string_view(cp932.constData(), static_cast<std::size_t>(cp932.size())));
}

// Counts by character range without converting, so it never fails: one half-width katakana, one
// ASCII letter and one kanji make 1 + 1 + 2 = 4. Characters CP932 cannot hold also count as 2.
int cp932Length(const QString& text) {
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size()) { n += 2; ++i; continue; }
        ushort u = c.unicode();
        if (u < 0x80 || (u >= 0xFF61 && u <= 0xFF9F)) n += 1;  // ASCII and half-width katakana
        else n += 2;
    }
    return n;
}

// Never splits a two-byte character: 82 A0 82 A2 cut to 3 bytes keeps 82 A0. A limit of 0 or less
// gives an empty result.
QByteArray cutCp932(const QByteArray& cp932, int maxBytes) {
    if (cp932.size() <= maxBytes) return cp932;
    qsizetype i = 0;
    while (i < cp932.size()) {
        qsizetype w = isCp932LeadByte(static_cast<unsigned char>(cp932[i])) ? 2 : 1;
        if (i + w > maxBytes) break;
        i += w;
    }
    return cp932.left(i);
}

QString cutToCp932Bytes(const QString& text, int maxBytes) {
    int n = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // Keeps a surrogate pair together. Three kanji cut to 5 bytes leave two, as a third would
        // make 6.
        qsizetype len = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        int w = cp932Length(text.mid(i, len));
        if (n + w > maxBytes) break;
        n += w;
        i += len;
    }
    return text.left(i);
}

} // namespace nb::text
