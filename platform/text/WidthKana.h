#pragma once
// Width and kana conversions of Japanese text, table-driven and independent of the system
// locale:
//  - full width: ASCII 21-7E -> FF01-FF5E, blank -> U+3000, half-width katakana -> katakana
//    with a following sound mark composed (ｶﾞ -> ガ, ﾊﾟ -> パ, ｳﾞ -> ヴ);
//  - half width: the reverse, voiced katakana decomposed (ガ -> ｶﾞ); characters without a
//    half-width form (hiragana, kanji, ヵ, ヶ, ヮ ...) stay as they are;
//  - katakana <-> hiragana for the full-width forms (ァ-ヶ, ヽヾ <-> ぁ-ゖ, ゝゞ);
//  - upper/lower case by the Unicode simple case mapping (ASCII and full-width Latin alike).

#include <QString>

namespace nb::text {

QString toFullWidth(const QString& text);
QString toHalfWidth(const QString& text);
QString toKatakana(const QString& text);
QString toHiragana(const QString& text);
QString toUpperCase(const QString& text);
QString toLowerCase(const QString& text);

} // namespace nb::text
