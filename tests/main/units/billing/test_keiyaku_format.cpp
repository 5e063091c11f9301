/*
 * Checks the text made from contract amounts and contract dates, with one case table per test.
 */
#include "UnitKeiyakuFormat.h"

#include <gtest/gtest.h>

using namespace nb::billing;

TEST(KeiyakuFormat, AmountsInBothForms)
{
    // Minutes are divided by 60 and rounded: 1801 gives 30.02 and 1805 gives 30.08. The file form
    // keeps two decimals, and negative amounts count as zero.
    struct Case { std::int64_t amount; bool minutes; const char* report; const char* file; };
    const Case cases[] = {
        {1800, true, "30", "30.00"},   {1805, true, "30.08", "30.08"},
        {1830, true, "30.50", "30.50"}, {1859, true, "30.98", "30.98"},
        {1801, true, "30.02", "30.02"}, {0, true, "0", "0.00"},
        {-5, true, "0", "0.00"},        {10, false, "10", "10.00"},
        {0, false, "0", "0.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContractReportAmount(c.amount, c.minutes), QString::fromLatin1(c.report)) << c.amount;
        EXPECT_EQ(ContractFileAmount(c.amount, c.minutes), QString::fromLatin1(c.file)) << c.amount;
    }
}

TEST(KeiyakuFormat, ContractDate)
{
    // 20060231 is no calendar day, so like 0 it yields empty text.
    struct Case { int ymd; const char* text; };
    const Case cases[] = {
        {0, ""}, {18991231, ""}, {20060401, "H18.4.1"}, {20061001, "H18.10.1"},
        {20190501, "R1.5.1"}, {20190430, "H31.4.30"}, {20060231, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatContractDate(c.ymd), QString::fromLatin1(c.text)) << c.ymd;
}
