/*
 * Rewrites text one UTF-16 unit at a time into a new string. Both width directions rest on one
 * list, kHalfToFull: widening indexes it directly, while narrowing uses a table derived from it on
 * first use, so a change to the list reaches both. The sound-mark rules also serve both, to
 * compose a pair and to split it again. The kana and case functions keep the length of the text;
 * the width functions can shorten or lengthen it.
 */
#include "platform/text/WidthKana.h"

#include <array>

namespace nb::text {

namespace {

// Half-width katakana and punctuation U+FF61..U+FF9F and their full-width forms.
constexpr char16_t kHalfToFull[0x3F] = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ', u'ョ', u'ッ',
    u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ', u'サ', u'シ', u'ス', u'セ',
    u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ', u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ',
    u'ホ', u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ', u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ',
    u'ン', u'゛', u'゜'};

constexpr char16_t kHalfFirst = 0xFF61;
constexpr char16_t kHalfVoiced = 0xFF9E;      // ﾞ
constexpr char16_t kHalfSemiVoiced = 0xFF9F;  // ﾟ

bool isHalfKana(char16_t c) { return c >= kHalfFirst && c <= 0xFF9F; }

// ハ, ヒ, フ, ヘ and ホ lie three code points apart, each followed by its voiced and then its
// semi-voiced form: ハ is U+30CF, バ U+30D0, パ U+30D1.
bool takesSemiVoiced(char16_t k) { return k >= u'ハ' && k <= u'ホ' && (k - u'ハ') % 3 == 0; }

// Katakana that take the voiced mark (the voiced form is the next code point).
bool takesVoiced(char16_t k) {
    // From カ to チ plain and voiced letters alternate, so an even distance means a plain one. The
    // small ッ (U+30C3) breaks that rhythm, which is why ツ, テ and ト are tested by name.
    if (k >= u'カ' && k <= u'チ') return (k - u'カ') % 2 == 0;
    if (k == u'ツ' || k == u'テ' || k == u'ト') return true;
    return takesSemiVoiced(k);
}

// Full-width katakana (and marks) -> half-width text (one or two characters), or 0 length.
struct HalfForm {
    char16_t chars[2] = {0, 0};
    int length = 0;
};

const std::array<HalfForm, 0x100>& fullToHalfTable() {
    // Indexed by code point - 0x3000 (covers 。「」、 ゛゜ and the katakana block).
    static const std::array<HalfForm, 0x100> table = [] {
        std::array<HalfForm, 0x100> t{};
        for (int i = 0; i < 0x3F; ++i) {
            const char16_t full = kHalfToFull[i];
            if (full >= 0x3000 && full < 0x3100) t[full - 0x3000] = HalfForm{{char16_t(kHalfFirst + i), 0}, 1};
        }
        for (int i = 0; i < 0x3F; ++i) {
            const char16_t full = kHalfToFull[i];
            const char16_t half = char16_t(kHalfFirst + i);
            if (takesVoiced(full)) t[full + 1 - 0x3000] = HalfForm{{half, kHalfVoiced}, 2};
            if (takesSemiVoiced(full)) t[full + 2 - 0x3000] = HalfForm{{half, kHalfSemiVoiced}, 2};
        }
        // ウ (U+30A6) is followed by ェ, not by ヴ (U+30F4), so the +1 rule of the loop above cannot
        // reach this pair.
        t[u'ヴ' - 0x3000] = HalfForm{{u'ｳ', kHalfVoiced}, 2};
        t[0x3000 - 0x3000] = HalfForm{{u' ', 0}, 1};
        return t;
    }();
    return table;
}

} // namespace

QString toFullWidth(const QString& text) {
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u' ') {
            out += QChar(0x3000);
        } else if (c >= 0x21 && c <= 0x7E) {
            out += QChar(char16_t(c - 0x21 + 0xFF01));
        } else if (isHalfKana(c)) {
            // For ｶﾞ, U+FF76 - U+FF61 gives index 21, カ; the mark adds 1 for ガ and is skipped by
            // the extra ++i. A mark that does not fit the letter before it becomes ゛ or ゜ in its
            // own turn.
            char16_t full = kHalfToFull[c - kHalfFirst];
            const char16_t next = i + 1 < n ? text[i + 1].unicode() : 0;
            if (next == kHalfVoiced && full == u'ウ') {
                full = u'ヴ';
                ++i;
            } else if (next == kHalfVoiced && takesVoiced(full)) {
                full = char16_t(full + 1);
                ++i;
            } else if (next == kHalfSemiVoiced && takesSemiVoiced(full)) {
                full = char16_t(full + 2);
                ++i;
            }
            out += QChar(full);
        } else {
            out += QChar(c);
        }
    }
    return out;
}

QString toHalfWidth(const QString& text) {
    const auto& table = fullToHalfTable();
    QString out;
    out.reserve(text.size());
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c >= 0xFF01 && c <= 0xFF5E) {
            out += QChar(char16_t(c - 0xFF01 + 0x21));
        } else if (c == 0x3099 || c == 0x309A) {  // combining sound marks
            // The table has no entry for these two, so without this branch they would stay as they
            // are.
            out += QChar(c == 0x3099 ? kHalfVoiced : kHalfSemiVoiced);
        } else if (c >= 0x3000 && c < 0x3100 && table[c - 0x3000].length > 0) {
            const HalfForm& h = table[c - 0x3000];
            for (int k = 0; k < h.length; ++k) out += QChar(h.chars[k]);
        } else {
            out += qc;
        }
    }
    return out;
}

QString toKatakana(const QString& text) {
    QString out = text;
    for (QChar& qc : out) {
        const char16_t c = qc.unicode();
        // Both kana blocks have the same order 0x60 apart: か U+304B becomes カ U+30AB.
        if ((c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E) qc = QChar(char16_t(c + 0x60));
    }
    return out;
}

QString toHiragana(const QString& text) {
    QString out = text;
    for (QChar& qc : out) {
        const char16_t c = qc.unicode();
        if ((c >= 0x30A1 && c <= 0x30F6) || c == 0x30FD || c == 0x30FE) qc = QChar(char16_t(c - 0x60));
    }
    return out;
}

QString toUpperCase(const QString& text) {
    QString out = text;
    // Mapping single units keeps the length: ß stays ß, and surrogate halves, having no case, pass
    // unchanged.
    for (QChar& qc : out) qc = QChar(char16_t(QChar::toUpper(qc.unicode())));
    return out;
}

QString toLowerCase(const QString& text) {
    QString out = text;
    for (QChar& qc : out) qc = QChar(char16_t(QChar::toLower(qc.unicode())));
    return out;
}

} // namespace nb::text
