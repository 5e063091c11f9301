#pragma once
// One conversion call for letter case, character width and kana.

#include <QString>

// Flag bits of StrConv; several combine (upper case + full width, half width + katakana ...).
enum : int {
    SC_UPPERCASE = 0x01,
    SC_LOWERCASE = 0x02,
    SC_WIDE = 0x04,      // full width
    SC_NARROW = 0x08,    // half width
    SC_KATAKANA = 0x10,
    SC_HIRAGANA = 0x20,
};

// Converts the text as the flags ask: case first, then full width, then kana, then half
// width (so ｱ with SC_WIDE|SC_HIRAGANA gives あ, and ひ with SC_NARROW|SC_KATAKANA gives ﾋ).
// Half-width katakana compose with a following sound mark when widened (ｶﾞ -> ガ, ﾊﾟ -> パ)
// and voiced katakana decompose when narrowed (ガ -> ｶﾞ).
// An empty text is the answer for an empty text, for no conversion flag at all, and for flags
// that contradict each other (upper with lower, wide with narrow, katakana with hiragana).
QString StrConv(const QString& text, int flags);
