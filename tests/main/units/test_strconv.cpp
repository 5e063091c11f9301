/*
 * Checks a text conversion whose flags choose width, kind of kana and letter case, alone or
 * combined. Fixed examples pin single results, refused flag sets must give an empty text, and a
 * round trip shows that widening and narrowing half-width katakana loses nothing.
 */
#include "UnitStrConv.h"

#include <gtest/gtest.h>

// Width changes can alter the length: ｶﾞ is two characters and becomes the single ガ, and narrowing
// splits it again. Narrowing alone leaves ひ as it is, so ひらがな reaches half width only when
// SC_KATAKANA is given too.
TEST(StrConv, FlagCombinations) {
    struct Case { const char* text; int flags; const char* result; };
    const Case cases[] = {
        {"ｱｲｳ123", SC_WIDE, "アイウ１２３"},
        {"ひらがな", SC_NARROW | SC_KATAKANA, "ﾋﾗｶﾞﾅ"},
        {"ｶﾞｷﾞｸﾞｹﾞｺﾞ", SC_WIDE, "ガギグゲゴ"},
        {"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ", SC_WIDE, "パピプペポ"},
        {"ﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞ", SC_WIDE, "バビブベボ"},
        {"ｳﾞｧｲｵﾘﾝ", SC_WIDE, "ヴァイオリン"},
        {"ﾂﾞﾃﾞﾄﾞﾁﾞ", SC_WIDE, "ヅデドヂ"},
        {"ｱﾞｶﾟﾏﾟ", SC_WIDE, "ア゛カ゜マ゜"},   // marks that cannot compose stand alone
        {"ﾞｶ", SC_WIDE, "゛カ"},
        {"ガパヴ", SC_NARROW, "ｶﾞﾊﾟｳﾞ"},
        {"ヤマダ　タロウ", SC_NARROW, "ﾔﾏﾀﾞ ﾀﾛｳ"},
        {"ＡＢＣ－１２３", SC_NARROW, "ABC-123"},
        {"「ア」、。・ー", SC_NARROW, "｢ｱ｣､｡･ｰ"},
        {"ヵヶヮ漢字ひ", SC_NARROW, "ヵヶヮ漢字ひ"},   // no half-width forms
        {"カタカナ", SC_HIRAGANA, "かたかな"},
        {"ヴヽヾ", SC_HIRAGANA, "ゔゝゞ"},
        {"ﾔﾏﾀﾞ", SC_WIDE | SC_HIRAGANA, "やまだ"},
        {"やまだ", SC_KATAKANA, "ヤマダ"},
        {"やまだ", SC_WIDE | SC_KATAKANA, "ヤマダ"},
        {"ﾔﾏﾀﾞ", SC_HIRAGANA, "ﾔﾏﾀﾞ"},   // half-width kana are not hiragana's twins
        {"abcＡｂｃ", SC_UPPERCASE, "ABCＡＢＣ"},
        {"ABCＡｂｃ", SC_LOWERCASE, "abcａｂｃ"},
        {"abc", SC_UPPERCASE | SC_WIDE, "ＡＢＣ"},
        {"ａｂｃ", SC_UPPERCASE | SC_NARROW, "ABC"},
        {"a b\\~", SC_WIDE, "ａ　ｂ＼～"},
        {"ﾀﾅｶ ｲﾁﾛｳ", SC_WIDE | SC_KATAKANA, "タナカ　イチロウ"},
        {"令和06年04月", SC_WIDE, "令和０６年０４月"},
        {"straße", SC_UPPERCASE, "STRAßE"},    // one character for one
    };
    for (const Case& c : cases)
        EXPECT_EQ(StrConv(QString::fromUtf8(c.text), c.flags), QString::fromUtf8(c.result))
            << c.text << " flags " << c.flags;
}

// An empty result also comes from an empty input, so a caller cannot recognise a refused flag set
// by the result alone.
TEST(StrConv, RefusedCombinationsGiveAnEmptyText) {
    for (int flags : {0, SC_UPPERCASE | SC_LOWERCASE, SC_WIDE | SC_NARROW, SC_KATAKANA | SC_HIRAGANA,
                      SC_WIDE | SC_NARROW | SC_KATAKANA, 0x40})
        EXPECT_EQ(StrConv("abc", flags), "") << flags;
    EXPECT_EQ(StrConv("", SC_WIDE), "");
}

TEST(StrConv, WideAndNarrowAreInverseOnKatakana) {
    // Every half-width katakana, alone and with each sound mark, survives a round trip.
    QString all;
    // The range runs from ｦ to ﾝ, and 0xFF9E and 0xFF9F are the two half-width sound marks. Pairs
    // that cannot compose, such as ｱﾞ, must come back as two characters. The spaces widen and
    // narrow along with the kana.
    for (char16_t c = 0xFF66; c <= 0xFF9D; ++c) {
        all += QChar(c);
        all += QString(QChar(c)) + QChar(0xFF9E) + QChar(' ');
        all += QString(QChar(c)) + QChar(0xFF9F) + QChar(' ');
    }
    EXPECT_EQ(StrConv(StrConv(all, SC_WIDE), SC_NARROW), all);
    // A long text converts whole.
    const QString longText = QString::fromUtf8("ｱ").repeated(3000);
    EXPECT_EQ(StrConv(longText, SC_WIDE), QString::fromUtf8("ア").repeated(3000));
}
