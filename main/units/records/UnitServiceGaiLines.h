#pragma once
// The non-benefit lines of one visit (R_SERVICE_GAI_MEISAI) as the visit-entry dialogs hold
// them: the car fare (item 999, CAR_FARE 1) and the item rows of the dialog's non-benefit
// grid (items of M_SERVICE_GAI with a count, unit price, amount and remark).
//
// A grid row carries the id of its stored line (0 for a row added in the dialog) and the id
// of its item (0 once the item was cleared or is gone from the master). Writing a grid walks
// its rows: an item without a line id is inserted, an item with a line id updates that line
// (pointed at the visit's new money line), a line id without an item deletes its line. Every
// value is a bound parameter; nothing here commits (the visit save's transaction holds it).

#include <QString>
#include <optional>
#include <vector>

namespace nb::db {
class Connection;
class Transaction;
}

namespace nb::records {

constexpr int CarFareServiceGaiId = 999;

// One row of the non-benefit grid.
struct TGaiGridRow {
    int LineId = 0;    // SERVICE_GAI_MEISAI_ID of the stored line, 0 for a new row
    int GaiId = 0;     // SERVICE_GAI_ID of the item, 0 for none
    QString Name;      // the item's name (from the master)
    QString Su;        // count as typed
    QString Tani;      // the item's unit (from the master)
    QString Tanka;     // unit price as typed
    QString Yen;       // amount: count x unit price
    QString Bikou;     // remark
};

// One item of the non-benefit master.
struct TServiceGaiInfo {
    int Id = 0;
    QString Name;
    QString Tani;
    int Tanka = 0;
};
// The dialog's item list: element 0 the blank item (id 0), then the master by id.
using TServiceGaiList = std::vector<TServiceGaiInfo>;

// Count x unit price, each 0 when it is not a number.
int GaiRowAmount(const QString& su, const QString& tanka);
// The row set to a master item: its id, name, unit and unit price, an empty count, amount 0
// and an empty remark; the line id kept. A blank item (id 0) empties the row but its line id.
void SetGaiRowItem(TGaiGridRow& row, const TServiceGaiInfo& item);
// After the master was read again: rows of an item still there take its name and unit; rows
// of an item no longer there are emptied but their line id (so the save deletes that line).
void ApplyGaiMaster(std::vector<TGaiGridRow>& rows, const TServiceGaiList& master);

// The blank item and the master items by id.
TServiceGaiList ReadGaiMaster(nb::db::Connection& db, nb::db::Transaction& tr);

// The stored non-benefit lines of a visit's lines: the car fare (the last car-fare line found,
// 0 when none) and the item lines in line-id order, with the item's name and unit from the
// master.
struct TGaiLines {
    int CarFare = 0;
    std::vector<TGaiGridRow> Rows;
};
TGaiLines ReadGaiLines(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId,
                       const std::vector<int>& meisaiIds);

// Where a visit's non-benefit lines are written: its money line and the visit's keys.
struct TGaiLineTarget {
    int MeisaiId = 0;
    int JigyosyaId = 0;
    int Kind = 0;                  // JIGYO_SERVICE_ID
    int Content = 0;               // SERVICE_NAIYO_ID
    int Date = 0;                  // SERVICE_DATE
    int RiyousyaId = 0;
    std::optional<QString> Start;  // START_JIKAN / END_JIKAN where the dialog writes them
    std::optional<QString> End;
};

// Inserts the car-fare line when fare is above 0.
void WriteCarFare(nb::db::Connection& db, nb::db::Transaction& tr, const TGaiLineTarget& t, int fare);
// Writes the grid rows for the target (see the head of this file); a stored line is updated
// or deleted only when it is the recipient's.
void WriteGaiRows(nb::db::Connection& db, nb::db::Transaction& tr, const TGaiLineTarget& t,
                  const std::vector<TGaiGridRow>& rows);

} // namespace nb::records
