/*
 * Converts YYYYMMDD days to Japanese era dates and calculates with months and ages using plain
 * integers. Month steps go through a running month count, so year ends need no special case.
 */
#include "my_year.h"

#include <cstdlib>

// The rows must stay in ascending order of StartDate, with the empty row last; DateToEra relies on
// both.
const TEraRow EraTable[EraTableSize] = {
    {"明治", "M", 18680908},
    {"大正", "T", 19120730},
    {"昭和", "S", 19261225},
    {"平成", "H", 19890108},
    {"令和", "R", 20190501},
    {"", "", 0},
};

TEraDate DateToEra(int ymd) {
    TEraDate result;
    // The last filled row.
    int last = 0;
    for (int i = 0; i < EraTableSize; ++i) {
        if (EraTable[i].EraLetter[0] == '\0') {
            last = i > 0 ? i - 1 : 0;
            break;
        }
        last = i;
    }
    // Searching from the newest era back makes the first match the right one.
    for (int row = last; row >= 0; --row) {
        if (EraTable[row].StartDate <= ymd) {
            result.Row = row;
            // For 20240401 the era starts in 2019, so 20180000 is subtracted and 60401 remains:
            // year 6, April 1.
            result.EraDate = ymd - (EraTable[row].StartDate / 10000 - 1) * 10000;
            break;
        }
    }
    return result;
}

void DateToEraRec(int ymd, TEraDateRec& rec) {
    const TEraDate era = DateToEra(ymd);
    const TEraRow& row = EraTable[era.Row];
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar('0')); };
    rec.Letter = row.EraLetterText();
    rec.EraYear = two(era.EraDate / 10000);
    rec.Month = two((era.EraDate / 100) % 100);
    rec.Day = two(era.EraDate % 100);
    rec.EraName = row.EraNameText();
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonthYm(int ym) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int month = ym % 100;
    if (month < 1 || month > 12) return 0;
    if (month == 2 && IsLeapYear(ym / 100)) return 29;
    return kDays[month - 1];
}

int AddMonthsYm(int ym, int n) {
    const int index = (ym / 100) * 12 + (ym % 100 - 1) + n;
    // Integer division rounds toward zero, so a negative index is shifted by 11 to round down.
    const int year = index >= 0 ? index / 12 : (index - 11) / 12;
    // 202412 plus 1 gives index 24300, hence year 2025 and month 1.
    const int month = index - year * 12 + 1;
    return year * 100 + month;
}

int NextYm(int ym) { return AddMonthsYm(ym, 1); }

int PrevYm(int ym) { return AddMonthsYm(ym, -1); }

int MonthsBetween(int a, int b) {
    return std::abs((b / 100 * 12 + b % 100) - (a / 100 * 12 + a % 100));
}

int AgeAt(int birth, int reference) {
    if (birth <= 0) return 0;
    int age = reference / 10000 - birth / 10000;
    const int refMonth = (reference / 100) % 100, birthMonth = (birth / 100) % 100;
    const int refDay = reference % 100, birthDay = birth % 100;
    // Someone born on 20000229 is still 22 on 20230228 and turns 23 on 20230301.
    if (refMonth < birthMonth || (refMonth == birthMonth && refDay < birthDay)) --age;
    return age < 1 ? 0 : age;
}
