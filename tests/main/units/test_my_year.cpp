/*
 * Checks date helpers that take dates as plain integers, yyyymmdd for days and yyyymm for months.
 * A day is turned into a Japanese era date, as a number, as text and as a record of text parts.
 * Months are stepped, compared and measured without a day, and ages are counted in completed
 * years. The cases share no state, so the tests can run in any order.
 */
#include "UnitShare.h"
#include "my_year.h"

#include <gtest/gtest.h>

// An era date is the era year times 10000 plus month and day: 20240401 is year 6 of row 4, hence
// 60401. Eras change in mid-month, so 19890107 is still S64 while the next day is H1. The day text
// pads with zeros, the month text does not.
TEST(MyYear, EraBoundaries) {
    struct Case { int ymd; int row; int eraDate; const char* text; const char* ym; };
    const Case cases[] = {
        {18680907, 0, 0, "", ""},                    // before the table
        {18680908, 0, 10908, "", ""},                // Meiji 1, but up to 18999999 no text
        {19000101, 0, 330101, "M33/01/01", "M33/1"},
        {19120729, 0, 450729, "M45/07/29", "M45/7"},
        {19120730, 1, 10730, "T01/07/30", "T1/7"},
        {19261224, 1, 151224, "T15/12/24", "T15/12"},
        {19261225, 2, 11225, "S01/12/25", "S1/12"},
        {19890107, 2, 640107, "S64/01/07", "S64/1"},
        {19890108, 3, 10108, "H01/01/08", "H1/1"},
        {20190430, 3, 310430, "H31/04/30", "H31/4"},
        {20190501, 4, 10501, "R01/05/01", "R1/5"},
        {20240401, 4, 60401, "R06/04/01", "R6/4"},
        {18991231, 0, 321231, "", ""},
    };
    for (const Case& c : cases) {
        // Row is 0 both for the first era and for a day before the table, so only an EraDate of 0
        // marks a day without an era.
        const TEraDate e = DateToEra(c.ymd);
        EXPECT_EQ(e.Row, c.row) << c.ymd;
        EXPECT_EQ(e.EraDate, c.eraDate) << c.ymd;
        EXPECT_EQ(FormatEraDate(c.ymd), QString(c.text)) << c.ymd;
        EXPECT_EQ(FormatEraYm(c.ymd), QString(c.ym)) << c.ymd;
    }
}

// The parts are zero-padded texts, which lets the menu join them without further formatting.
TEST(MyYear, EraRecord) {
    TEraDateRec rec;
    DateToEraRec(20240401, rec);
    EXPECT_EQ(rec.Letter, "R");
    EXPECT_EQ(rec.EraYear, "06");
    EXPECT_EQ(rec.Month, "04");
    EXPECT_EQ(rec.Day, "01");
    EXPECT_EQ(rec.EraName, QString::fromUtf8("令和"));
    // The menu's month text.
    EXPECT_EQ(rec.EraName + rec.EraYear + QString::fromUtf8("年") + rec.Month + QString::fromUtf8("月"),
              QString::fromUtf8("令和06年04月"));
    DateToEraRec(19890107, rec);
    EXPECT_EQ(rec.EraName + rec.EraYear, QString::fromUtf8("昭和64"));
}

TEST(MyYear, MonthArithmetic) {
    // 1900 is no leap year but 2000 is, by the century rule. The month parts 00 and 13 give 0
    // days.
    struct Days { int ym; int days; };
    for (const Days& c : {Days{202402, 29}, Days{202302, 28}, Days{190002, 28}, Days{200002, 29},
                          Days{202404, 30}, Days{202412, 31}, Days{202401, 31}, Days{202400, 0}, Days{202413, 0}})
        EXPECT_EQ(DaysInMonthYm(c.ym), c.days) << c.ym;

    // Steps may cross several years in either direction: 28 months back from 202404 is two years
    // and four months, which gives 202112.
    struct Step { int ym; int n; int result; };
    for (const Step& c : {Step{202412, 1, 202501}, Step{202401, -1, 202312}, Step{202404, 12, 202504},
                          Step{202404, -28, 202112}, Step{202403, 0, 202403}, Step{202411, 14, 202601}})
        EXPECT_EQ(AddMonthsYm(c.ym, c.n), c.result) << c.ym << " " << c.n;
    EXPECT_EQ(NextYm(202412), 202501);
    EXPECT_EQ(NextYm(202404), 202405);
    EXPECT_EQ(PrevYm(202501), 202412);

    // The distance has no sign, so the order of the two months does not matter.
    struct Between { int a; int b; int months; };
    for (const Between& c : {Between{202401, 202312, 1}, Between{202312, 202401, 1}, Between{202004, 202404, 48},
                             Between{202404, 202404, 0}, Between{202412, 202501, 1}})
        EXPECT_EQ(MonthsBetween(c.a, c.b), c.months) << c.a << " " << c.b;
}

// Someone born on 29 February turns a year older on 1 March in a common year: 22 on 20230228 and
// 23 on 20230301. A birth date of 0 or below gives age 0.
TEST(MyYear, Ages) {
    struct Case { int birth; int reference; int age; };
    const Case cases[] = {
        {20000401, 20240331, 23}, {20000401, 20240401, 24}, {20240401, 20240401, 0},
        {20000229, 20240228, 23}, {20000229, 20240229, 24}, {20000229, 20230228, 22},
        {20000229, 20230301, 23}, {0, 20240401, 0}, {-5, 20240401, 0},
        {20230401, 20240331, 0},  // below one year
        {19450815, 20240815, 79},
    };
    for (const Case& c : cases) EXPECT_EQ(AgeAt(c.birth, c.reference), c.age) << c.birth << " " << c.reference;
}
