// The activity form's rules without widgets: grid cells to activity rows and back (times,
// exact hours, band labels both ways with the stored code kept, days of the month, amounts),
// the refused cells with their messages, and Enter over disabled pay fields.
#include "UnitHelperJisseki.h"

#include <gtest/gtest.h>

using namespace UnitHelperJisseki;

namespace {
QString Q(const char* s) { return QString::fromUtf8(s); }
}

TEST(HelperJisseki, TimesHoursDaysAndAmounts)
{
    // The dot separates hours from minutes, so 9.30 is half past nine and not 9.3 hours. That is
    // why 9.75, with 75 minutes, is refused below, while a bare 9 becomes a full hour.
    EXPECT_EQ(NormaliseTime(Q("9.30")), std::optional<QString>(Q("09:30")));
    EXPECT_EQ(NormaliseTime(Q("14:05")), std::optional<QString>(Q("14:05")));
    EXPECT_EQ(NormaliseTime(Q("9")), std::optional<QString>(Q("09:00")));
    // An empty text is accepted and gives an empty time; nullopt is kept for text that cannot be
    // read, so callers must tell the two apart.
    EXPECT_EQ(NormaliseTime(Q("")), std::optional<QString>(QString()));
    EXPECT_EQ(NormaliseTime(Q("25.00")), std::nullopt);
    EXPECT_EQ(NormaliseTime(Q("9.75")), std::nullopt);
    EXPECT_EQ(NormaliseTime(Q("abc")), std::nullopt);

    // Rows hold half hours and the form shows hours: 3 is written as 1.5, and 1.5 as 0.75. Halves
    // and quarters are exact in binary, so comparing the doubles with == works.
    struct { double half; const char* text; } hours[] = {{3, " 1.5"}, {1.5, "0.75"}, {2, " 1.0"}, {0, " 0.0"}, {21, "10.5"}};
    for (const auto& h : hours) {
        EXPECT_EQ(HoursText(h.half), Q(h.text)) << h.half;
        EXPECT_EQ(HalfHoursOfText(Q(h.text)), std::optional<double>(h.half)) << h.text;   // and back
    }
    EXPECT_EQ(HalfHoursOfText(Q("")), std::optional<double>(0));
    EXPECT_EQ(HalfHoursOfText(Q("0.3")), std::nullopt);   // no whole quarter hour
    EXPECT_EQ(HalfHoursOfText(Q("x")), std::nullopt);
    EXPECT_EQ(HalfHoursOfText(Q("-1")), std::nullopt);

    // The second argument is year and month as YYYYMM, since the last valid day depends on it: the
    // 29th passes in February 2020 and not in February 2019.
    EXPECT_EQ(DayOfMonth(Q("30"), 201904), std::optional<int>(30));
    EXPECT_EQ(DayOfMonth(Q("31"), 201904), std::nullopt);   // April has 30 days
    EXPECT_EQ(DayOfMonth(Q("29"), 202002), std::optional<int>(29));
    EXPECT_EQ(DayOfMonth(Q("29"), 201902), std::nullopt);
    EXPECT_EQ(DayOfMonth(Q("0"), 201905), std::nullopt);
    EXPECT_EQ(DayOfMonth(Q(" 7"), 201905), std::optional<int>(7));

    // Zero and the blank cell stand for each other: blank reads as 0, and 0 is written as blank. A
    // half is rounded up, 12.5 to 13.
    EXPECT_EQ(AmountOfText(Q("1,200")), 1200);
    EXPECT_EQ(AmountOfText(Q("")), 0);
    EXPECT_EQ(AmountOfText(Q("12.5")), 13);
    EXPECT_EQ(AmountText(1200), Q("1,200"));
    EXPECT_EQ(AmountText(0), QString());
}

// A row shown as 深夜 or 早朝 and saved unchanged keeps its code; a label picked from the
// list stores its own code.
TEST(HelperJisseki, BandLabelsBothWays)
{
    struct { const char* stored; const char* label; const char* saved; } rows[] = {
        {"0", "早朝", "0"},  {"1", "日中", "1"},   {"2", "夜間", "2"},  {"3", "深夜", "3"},
        {"-1", "深夜", "-1"}, {"", "", "0"},       {"x", "", "0"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(JikantaiName(Q(r.stored)), Q(r.label)) << r.stored;
        // The old code decides where labels coincide: both 3 and -1 show as 深夜, so the label alone
        // could not give the code back. Codes without a label come back as 0.
        EXPECT_EQ(JikantaiCode(Q(r.label), Q(r.stored)), Q(r.saved)) << r.stored;
    }
    EXPECT_EQ(JikantaiName(Q("1         ")), Q("日中"));   // CHAR(10) padding
    EXPECT_EQ(JikantaiCode(Q("早・深"), Q("3")), Q("-1"));
    EXPECT_EQ(JikantaiCode(Q("日中"), Q("3")), Q("1"));
    EXPECT_EQ(JikantaiCode(Q("夜間"), Q("")), Q("2"));
    EXPECT_EQ(JikantaiItems(), QStringList({Q("日中"), Q("夜間"), Q("早・深")}));
}

TEST(HelperJisseki, RowToCellsAndBack)
{
    TKatudouRow row;
    row.JissekiId = 77;
    row.Dd = 5;
    row.RiyousyaId = 501;
    row.RiyousyaName = Q("新姓花子");
    row.StartJikan = Q("09:00");
    row.EndJikan = Q("09:45");
    row.ServiceJikan = 1.5;
    row.ServiceJikantai = Q("3");
    row.Kingaku[1] = 1200;
    row.Kingaku[6] = 300;
    const TKatudouCells cells = CellsOfRow(row);
    EXPECT_EQ(cells[1], Q(" 5"));
    EXPECT_EQ(cells[5], Q("0.75"));
    EXPECT_EQ(cells[6], Q("深夜"));
    EXPECT_EQ(cells[7], Q("1,200"));
    EXPECT_EQ(cells[8], QString());
    EXPECT_EQ(cells[14], Q("77"));
    // The original row goes in along with the cells because the texts do not hold everything: 深夜
    // alone would not tell code 3 from -1.
    const TKatudouRead back = RowOfCells(cells, 201905, row);
    EXPECT_TRUE(back.Error.isEmpty());
    EXPECT_EQ(back.Row, row);

    TKatudouCells edited = cells;
    edited[3] = Q("9.30");
    edited[5] = Q("1.5");
    edited[6] = Q("日中");
    const TKatudouRead e = RowOfCells(edited, 201905, row);
    EXPECT_EQ(e.Row.StartJikan, Q("09:30"));
    EXPECT_EQ(e.Row.ServiceJikan, 3);
    EXPECT_EQ(e.Row.ServiceJikantai, Q("1"));

    struct { int column; const char* text; const char* error; } refused[] = {
        {1, "31", "日付が間違っています。正確に入力してください。"},
        {3, "25:00", "開始時間が間違っています。正確に入力してください。"},
        {4, "x", "終了時間が間違っています。正確に入力してください。"},
        {5, "0.1", "実施時間が間違っています。正確に入力してください。"},
    };
    for (const auto& r : refused) {
        TKatudouCells bad = cells;
        bad[static_cast<std::size_t>(r.column)] = Q(r.text);
        // April is used instead of May so that day 31 is out of range; the other three cases keep
        // day 5 and so reach their own check.
        const TKatudouRead read = RowOfCells(bad, 201904, row);
        EXPECT_EQ(read.Column, r.column) << r.text;
        EXPECT_EQ(read.Error, Q(r.error)) << r.text;
    }
}

TEST(HelperJisseki, EnterSkipsDisabledPayFields)
{
    OneBasedArray<bool, 15> sikyu, koujo;
    sikyu.fill(true);
    koujo.fill(true);
    sikyu[10] = sikyu[15] = false;            // totals
    for (int n : {4, 9, 10, 11, 12, 13, 14, 15})
        koujo[n] = false;
    // The flag selects the side, false for sikyu and true for koujo. From pay 9 the search passes
    // the disabled 10 and stops at 11; after pay 14 it goes on in the deductions, and after
    // deduction 8 it wraps to pay 1.
    EXPECT_EQ(NextPayField({false, 9}, sikyu, koujo), (TPayField{false, 11}));
    EXPECT_EQ(NextPayField({false, 14}, sikyu, koujo), (TPayField{true, 1}));
    EXPECT_EQ(NextPayField({true, 3}, sikyu, koujo), (TPayField{true, 5}));
    EXPECT_EQ(NextPayField({true, 8}, sikyu, koujo), (TPayField{false, 1}));
    OneBasedArray<bool, 15> none;
    // With no field enabled the search must still end, and it gives back the field it started
    // from.
    EXPECT_EQ(NextPayField({true, 2}, none, none), (TPayField{true, 2}));
}
