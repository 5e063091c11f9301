#pragma once
// The Japanese era table and integer month arithmetic. Days are YYYYMMDD integers, months
// YYYYMM integers.

#include <QString>

// One row of the era table; a row whose letter is empty ends the table.
struct TEraRow {
    const char* EraName;    // UTF-8 ("令和"); EraNameText() gives it as text
    const char* EraLetter;  // "R"
    int StartDate;          // the era's first day, YYYYMMDD
    QString EraNameText() const { return QString::fromUtf8(EraName); }
    QString EraLetterText() const { return QString::fromLatin1(EraLetter); }
};

inline constexpr int EraTableSize = 6;
extern const TEraRow EraTable[EraTableSize];

// Era of a day: the table row and the era date (era year x 10000 + month x 100 + day, era
// year 1 in the era's first calendar year). Days before the first era give row 0 and era
// date 0. The day itself is not checked.
struct TEraDate {
    int Row = 0;
    int EraDate = 0;
};
TEraDate DateToEra(int ymd);

// The parts of an era date as texts: letter, two-digit era year, month and day, era name.
struct TEraDateRec {
    QString Letter;
    QString EraYear;
    QString Month;
    QString Day;
    QString EraName;
};
void DateToEraRec(int ymd, TEraDateRec& rec);

bool IsLeapYear(int year);
// Days of month YYYYMM; 0 when the month part is not 1 to 12.
int DaysInMonthYm(int ym);
// The following / previous month (202412 -> 202501, 202501 -> 202412).
int NextYm(int ym);
int PrevYm(int ym);
// The month n months later (earlier for negative n).
int AddMonthsYm(int ym, int n);
// Months between two months, never negative (202401 and 202312 -> 1).
int MonthsBetween(int a, int b);
// Completed years at the reference day; 0 when the birth value is not positive or the age is
// below 1.
int AgeAt(int birth, int reference);
