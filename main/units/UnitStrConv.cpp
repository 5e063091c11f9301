/*
 * Rejects an empty or contradictory request, then runs the text through one nb::text conversion
 * per flag, in a fixed order.
 */
#include "UnitStrConv.h"

#include "platform/text/WidthKana.h"

QString StrConv(const QString& text, int flags) {
    constexpr int known = SC_UPPERCASE | SC_LOWERCASE | SC_WIDE | SC_NARROW | SC_KATAKANA | SC_HIRAGANA;
    // Unknown bits are ignored beside a known one: 0x44 widens like 0x04, while 0x40 alone gives
    // an empty text.
    if (text.isEmpty() || (flags & known) == 0) return {};
    auto both = [flags](int a, int b) { return (flags & a) && (flags & b); };
    if (both(SC_UPPERCASE, SC_LOWERCASE) || both(SC_WIDE, SC_NARROW) || both(SC_KATAKANA, SC_HIRAGANA))
        return {};
    QString s = text;
    if (flags & SC_UPPERCASE) s = nb::text::toUpperCase(s);
    if (flags & SC_LOWERCASE) s = nb::text::toLowerCase(s);
    if (flags & SC_WIDE) s = nb::text::toFullWidth(s);
    if (flags & SC_KATAKANA) s = nb::text::toKatakana(s);
    if (flags & SC_HIRAGANA) s = nb::text::toHiragana(s);
    // Last, because hiragana have no half-width forms and must have become katakana first.
    if (flags & SC_NARROW) s = nb::text::toHalfWidth(s);
    return s;
}
