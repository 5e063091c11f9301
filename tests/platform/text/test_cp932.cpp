#include "platform/text/Cp932.h"

#include <gtest/gtest.h>

using namespace nb::text;

namespace {
QByteArray hex(const char* h) { return QByteArray::fromHex(h); }
}

TEST(Cp932, RoundTripsWindowsCharacters) {
    struct Case { const char* text; const char* bytes; } cases[] = {
        {"abc", "616263"},
        {"\\~", "5c7e"},
        {"あア亜", "82a08341889f"},
        {"～", "8160"},          // full-width tilde, as the Windows code page has it
        {"①", "8740"},          // NEC row 13
        {"㈱", "878a"},
        {"ｶﾞ", "b6de"},         // half-width katakana are one byte each
    };
    for (const auto& c : cases) {
        QString s = QString::fromUtf8(c.text);
        EXPECT_EQ(toCp932(s).toHex(), hex(c.bytes).toHex()) << c.text;
        EXPECT_EQ(fromCp932(hex(c.bytes)), s) << c.text;
    }
}

TEST(Cp932, IbmExtensionsAreRewrittenForTheDatabase) {
    QString taka = QString::fromUtf8("髙");
    EXPECT_EQ(toCp932(taka).toHex(), QByteArray("fbfc"));
    QByteArray db = toCp932ForDb(taka);
    EXPECT_EQ(static_cast<unsigned char>(db[0]) & 0xF0, 0xE0);  // ED/EE row
    EXPECT_EQ(fromCp932(db), taka);                                // same character back
    EXPECT_EQ(fromCp932(toCp932ForDb(QString::fromUtf8("﨑ⅰ"))), QString::fromUtf8("﨑ⅰ"));
}

TEST(Cp932, RefusesWhatItCannotHoldNamingTheCharacter) {
    try {
        toCp932(QString::fromUtf8("ab😀c"));
        FAIL();
    } catch (const CodecError& e) {
        EXPECT_EQ(e.offset(), 2u);
        EXPECT_EQ(e.character(), QString::fromUtf8("😀"));
        EXPECT_TRUE(e.userMessage().contains(QString::fromUtf8("😀")));
    }
}

TEST(Cp932, ReportsTheOffsetOfBadBytes) {
    for (const char* bad : {"41829f41ff", "414282"}) {  // invalid byte; lone lead byte at end
        QByteArray b = hex(bad);
        QString out, err;
        EXPECT_FALSE(tryFromCp932(std::string_view(b.constData(), b.size()), out, &err)) << bad;
        EXPECT_FALSE(err.isEmpty());
        EXPECT_THROW(fromCp932(b), CodecError);
    }
}

TEST(Cp932, LengthsAndCutsNeverSplitACharacter) {
    QString s = QString::fromUtf8("aあｱ漢");
    EXPECT_EQ(cp932Length(s), 1 + 2 + 1 + 2);
    QByteArray b = toCp932(s);
    EXPECT_EQ(cutCp932(b, 2), QByteArray("a"));
    EXPECT_EQ(cutCp932(b, 3), b.left(3));
    EXPECT_EQ(cutCp932(b, 5), b.left(4));
    EXPECT_EQ(cutCp932(b, 99), b);
    EXPECT_EQ(cutToCp932Bytes(s, 5), QString::fromUtf8("aあｱ"));
    EXPECT_EQ(cutToCp932Bytes(s, 0), QString());
}

// The check without decoding must refuse exactly what the decoder refuses, at the same
// byte, and the table decoder give the same text: every single byte and byte pair, then random mixes of the bytes where the two could
// part (lead bytes, trail bytes, unassigned rows, bytes no code uses).
TEST(Cp932, CheckWithoutDecodingRefusesWhatDecodingRefuses) {
    auto decodes = [](std::string_view s, std::size_t& at) {
        try {
            fromCp932(s);
            return true;
        } catch (const CodecError& e) {
            at = e.offset();
            return false;
        }
    };
    auto same = [&](std::string_view s) {
        std::size_t want = 0, got = 0;
        const bool ok = decodes(s, want);
        if (isValidCp932(s, &got) != ok) return false;
        // The table decoder gives the decoder's text, and refuses where it refuses.
        QString byTable;
        if (tryFromCp932Table(s, byTable) != ok) return false;
        if (ok && byTable != fromCp932(s)) return false;
        return ok || got == want;
    };
    int mismatches = 0;
    for (unsigned a = 0; a < 256; ++a) {
        const char one[1] = {static_cast<char>(a)};
        if (!same(std::string_view(one, 1)) && ++mismatches < 5) ADD_FAILURE() << std::hex << a;
        for (unsigned b = 0; b < 256; ++b) {
            const char two[2] = {static_cast<char>(a), static_cast<char>(b)};
            if (!same(std::string_view(two, 2)) && ++mismatches < 5) ADD_FAILURE() << std::hex << a << ' ' << b;
        }
    }
    const unsigned char alphabet[] = {'a', ',', '"', ' ', 0x7F, 0x80, 0x81, 0x82, 0x85, 0x88, 0x9F, 0xA0,
                                      0xA1, 0xDF, 0xE0, 0xEA, 0xEB, 0xEF, 0xF0, 0xFA, 0xFC, 0xFD, 0xFF,
                                      0x40, 0x7E, 0x9E, 0xA4, 0xA5};
    std::uint32_t seed = 12345;
    std::string s;
    for (int round = 0; round < 200000; ++round) {
        s.clear();
        seed = seed * 1664525u + 1013904223u;
        const int len = 1 + (seed >> 28);
        for (int k = 0; k < len; ++k) {
            seed = seed * 1664525u + 1013904223u;
            s.push_back(static_cast<char>(alphabet[(seed >> 16) % sizeof alphabet]));
        }
        if (!same(s) && ++mismatches < 5) ADD_FAILURE() << QByteArray(s.data(), s.size()).toHex().constData();
    }
    EXPECT_EQ(mismatches, 0);
}
