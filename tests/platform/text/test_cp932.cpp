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
