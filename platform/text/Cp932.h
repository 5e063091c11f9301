#pragma once
// The one place where text changes between the program's Unicode and the CP932 (Windows
// Shift-JIS) bytes used at every edge: the database connection, transmission files, the
// service-code CSV and the ini files.
//
// Conversion goes through glibc iconv "CP932", which converts like the Windows code page.
// What goes into the database is further rewritten from the IBM extension codes (lead bytes
// FA-FC) to their NEC-selected twins (ED/EE, or NEC row 13), which show the same glyph and
// which the database's SJIS_0208 columns accept.

#include <QByteArray>
#include <QString>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nb::text {

// A conversion failure. `offset` is the byte offset in the input where it failed;
// `character` is the offending character when the input was Unicode (empty otherwise).
class CodecError : public std::runtime_error {
public:
    CodecError(const std::string& what, std::size_t offset, QString character = {})
        : std::runtime_error(what), offset_(offset), character_(std::move(character)) {}
    std::size_t offset() const { return offset_; }
    const QString& character() const { return character_; }
    // The message as shown to a user (Japanese).
    QString userMessage() const;
private:
    std::size_t offset_;
    QString character_;
};

// Unicode -> CP932. Throws CodecError naming the first character CP932 cannot hold.
QByteArray toCp932(const QString& text);
QByteArray toCp932(std::string_view utf8);

// Unicode -> CP932 as the database stores it: IBM extension codes rewritten to the
// NEC-selected codes of the same character. Throws CodecError for a character that has no
// storable code (user-defined area, or not in CP932 at all).
QByteArray toCp932ForDb(const QString& text);

// Rewrites IBM extension codes inside CP932 bytes to their NEC-selected twins; bytes that
// already are storable pass unchanged. Throws CodecError for a code with no twin.
QByteArray rewriteIbmToNec(const QByteArray& cp932);

// CP932 -> Unicode. Throws CodecError with the byte offset of the first undecodable byte
// (a lone lead byte at the end included).
QString fromCp932(const QByteArray& cp932);
QString fromCp932(std::string_view cp932);

// Non-throwing form: false and a message (with the offset) on bad input.
bool tryFromCp932(std::string_view cp932, QString& out, QString* error = nullptr);

// Whether the decoder takes `cp932`, found without decoding: each byte, or each lead byte
// with the byte after it, is looked up in a table built once from the decoder itself, so it
// refuses exactly what fromCp932 refuses (malformed pairs, a lone lead byte at the end, and
// codes the code page leaves unassigned). `badAt` gets the offset of the first refused byte.
bool isValidCp932(std::string_view cp932, std::size_t* badAt = nullptr);

// The same text as tryFromCp932 gives, and refused where it refuses, decoded through a
// table built once from the decoder: no converter call, for short fields decoded by the
// thousand.
bool tryFromCp932Table(std::string_view cp932, QString& out);

// Length in CP932 bytes of a Unicode text (characters CP932 cannot hold count as 2).
int cp932Length(const QString& text);

// The longest prefix of `cp932` that is at most `maxBytes` bytes and does not split a
// double-byte character.
QByteArray cutCp932(const QByteArray& cp932, int maxBytes);

// The longest prefix of `text` whose CP932 form is at most `maxBytes` bytes.
QString cutToCp932Bytes(const QString& text, int maxBytes);

// True when `b` is a lead byte of a CP932 double-byte character.
inline bool isCp932LeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

} // namespace nb::text
