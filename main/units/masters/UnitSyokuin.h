#pragma once
// The care-worker master (M_HELPER) without widgets: list, load, entry checks, save, the
// usage test of a delete, and the rows of the printed worker list. Nothing here commits.
//
// A worker named by visit lines, plans, activity or pay rows cannot be
// deleted (they would be orphaned); a new worker's id is above every id such rows name, so a
// new worker never inherits a deleted one's rows; an update that finds no row is reported.

#include "MasterCommon.h"

#include <vector>

namespace nb::masters {

struct TSyokuinListRow {
    int HelperId = 0;
    QString HelperNumber;
    QString HelperName;
    bool NonDisplay = false;
};

// The entry as typed; dates as YYYYMMDD (0 none) once read by the form's date field.
struct TSyokuinEntry {
    QString HelperNumber;
    QString HelperName;
    QString HelperKana;
    QString SexText;          // "1", "2" or ""
    QString EntryDateText;    // as shown
    std::optional<int> EntryDate;  // what the text reads as (nullopt: unreadable or empty)
    QString PostNumber;
    QString Address1;
    QString Address2;
    QString Tel1;
    QString Tel2;
    QString EMail;
    int SikakuId1 = 0;
    QString HelperNote;
    int KyuyoKubunId = 0;
    bool NonDisplay = false;
};

std::vector<TSyokuinListRow> LoadSyokuinList(nb::db::Connection& db, nb::db::Transaction* tr, bool showHidden);
// The stored row with the kana shown in half-width katakana; nullopt when the row is gone.
std::optional<TSyokuinEntry> LoadSyokuin(nb::db::Connection& db, nb::db::Transaction* tr, int helperId);
CheckResult CheckSyokuinEntry(const TSyokuinEntry& e);
// Mode 1 inserts under a new id (returned in *id); mode 0 updates *id. Returns rows written.
int SaveSyokuin(nb::db::Connection& db, nb::db::Transaction* tr, const TSyokuinEntry& e, int* id, int mode);
const std::vector<UsageRef>& SyokuinRefs();
std::optional<QString> SyokuinUsage(nb::db::Connection& db, nb::db::Transaction* tr, int helperId);
void DeleteSyokuin(nb::db::Connection& db, nb::db::Transaction* tr, int helperId);

// One worker of the printed list (every worker, hidden ones too, in id order).
struct THelperListRow {
    QString Number;
    QString Name;
    int Sex = 0;
    QString PostNo;
    QString Addr1;
    QString Addr2;
    QString Tel1;
    QString Tel2;
};
std::vector<THelperListRow> LoadHelperPrintRows(nb::db::Connection& db, nb::db::Transaction* tr);
QString SexName(int sex);   // "男", "女" or ""

} // namespace nb::masters
