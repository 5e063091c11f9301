#pragma once
// Reads a rate written as a decimal fraction of one ("0.302", "0.9") as ten-thousandths, digit
// by digit, so expected values in tests come from the text of the tables, not from a double.

namespace testing_units {

inline int tenThousandths(const char* decimal)
{
    int whole = 0, frac = 0, digits = 0;
    const char* p = decimal;
    for (; *p && *p != '.'; ++p)
        whole = whole * 10 + (*p - '0');
    if (*p == '.')
        for (++p; *p; ++p, ++digits)
            frac = frac * 10 + (*p - '0');
    for (; digits < 4; ++digits)
        frac *= 10;
    return whole * 10000 + frac;
}

} // namespace testing_units
