#pragma once
// The activity form's rules without widgets: an activity grid row's cell texts to the activity
// row it writes (R_HELPER_JISSEKI) and back, the checks on leaving a cell, the band labels,
// and where Enter moves on the pay tab. Pure: the form reads its cells, calls these and writes
// what they return.
//
// Hours: SERVICE_JIKAN counts half hours and may hold quarter hours from 2012-04 (1.5 half
// hours), so hours are shown exactly ("%4.1f", two decimals where needed: " 1.5", "0.75") and
// typed hours are stored times two; hours that are no number or no whole number of quarter
// hours are refused.
//
// Band codes (SERVICE_JIKANTAI): shown as 0 早朝, 1 日中, 2 夜間, 3 and -1 深夜. A row keeps its
// stored code while its label is unchanged; a label picked from the list stores 日中 1,
// 夜間 2, 早・深 -1.

#include "UnitShare.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

namespace UnitHelperJisseki {

// The drop-down texts of the band column.
QStringList JikantaiItems();

// The label of a stored band code (trimmed, read as an integer); empty when it is no integer.
QString JikantaiName(const QString& code);

// The band code a save writes: the stored code when the label is still the stored code's
// label, else 1, 2 or -1 for the list's labels, 0 for any other text.
QString JikantaiCode(const QString& label, const QString& storedCode);

// The day typed into the day cell when it is a day of month YYYYMM; nothing otherwise.
std::optional<int> DayOfMonth(const QString& text, int month);

// A time typed as "9.30", "9:30" or "930"... : every "." becomes ":", read as hours and
// minutes and written "hh:nn" ("9.30" -> "09:30"). An empty text stays empty; nothing when it
// is no time of day.
std::optional<QString> NormaliseTime(const QString& text);

// Hours shown for a count of half hours: "%4.1f", or two decimals for quarter hours.
QString HoursText(double halfHours);
// Half hours of typed hours (hours x 2); 0 for an empty text; nothing when the text is no
// number, negative or no whole number of quarter hours.
std::optional<double> HalfHoursOfText(const QString& text);

// An amount as the grid shows it: with thousands separators when 1 or more, else empty.
QString AmountText(std::int64_t yen);
// An amount typed into a cell: only "0123456789-." kept, rounded to whole yen; 0 when that
// fails ("1,200" -> 1200).
std::int64_t AmountOfText(const QString& text);

// One activity row as the grid edits it.
struct TKatudouRow {
    int JissekiId = 0;       // 0: no row yet
    int Dd = 0;
    int RiyousyaId = 0;
    QString RiyousyaName;
    QString StartJikan;
    QString EndJikan;
    double ServiceJikan = 0; // half hours
    QString ServiceJikantai; // code as text
    OneBasedArray<std::int64_t, 7> Kingaku;
    bool Manu = false;
    friend bool operator==(const TKatudouRow&, const TKatudouRow&) = default;
};

// The grid's cells of a row: column 1 .. 16 at index 1 .. 16 (index 0 is the blank column).
using TKatudouCells = std::array<QString, 17>;
TKatudouCells CellsOfRow(const TKatudouRow& row);

// Reads a row from its cells for a save; `stored` is the row as loaded (its band code is kept
// while the label is unchanged). Error: the message of the first cell that cannot be stored.
struct TKatudouRead {
    TKatudouRow Row;
    int Column = 0;          // the refused cell, 0 when none
    QString Error;
};
TKatudouRead RowOfCells(const TKatudouCells& cells, int month, const TKatudouRow& stored);

// ---------------------------------------------------------------------------------------------
// Enter on the pay tab: fields are pay items 1..15 and deduction items 1..15, some disabled.
struct TPayField {
    bool Koujo = false;
    int No = 1;
    friend bool operator==(const TPayField&, const TPayField&) = default;
};
// The field Enter moves to from `from`: the first enabled field of the same kind after it,
// else the first enabled field of the other kind (from 1); `from` itself when none is enabled.
TPayField NextPayField(TPayField from, const OneBasedArray<bool, 15>& sikyuEnabled,
                       const OneBasedArray<bool, 15>& koujoEnabled);

} // namespace UnitHelperJisseki
