#pragma once
// The career-path history of an office (R_CAREER_PATH) without widgets: the period rules of
// an entered row against the office's stored rows, as one pure function, and the reads and
// writes of the dialog. Months are YYYYMM; 999999 is an open end ("9999/99").
//
// Mended: an open-ended period is tested against every other row that ends at or after its
// start (the old test looked only at the row with the greatest end, so moving an open row's
// start back over another row went through); the delete test reads the stored period of the
// row, not the edited fields; a row is only saved for an office that exists.

#include "MasterCommon.h"

#include <vector>

namespace nb::masters {

inline constexpr int kCareerOpenEnd = 999999;
inline constexpr int kCareerFirstMonth = 200910;

struct TCareerRow {
    int CareerId = 0;
    int Koufu = 1;
    int StartYMonth = 0;
    int EndYMonth = 0;
    int CareerPassKbn = 0;
    std::optional<int> TokuteiKasan;
    std::optional<int> BaseupKasan;
};

struct TCareerEntry {
    int CareerId = 0;              // 0 for a new row
    QString StartText;             // "2012/04"
    QString EndText;               // "2013/03" or "9999/99"
    std::optional<int> CareerPassKbn;  // the chosen class, nullopt when none
};

// "YYYY/MM" (also "YYYY.MM", one-digit month) as YYYYMM; "9999/99" when openEnd is allowed.
std::optional<int> ReadCareerMonth(const QString& text, bool openEnd = false);
QString FormatCareerMonth(int ym);   // "2012/04", "9999/99"

// The checks of 登　録 after the grant was chosen as 有り: start, end, overlap with the
// office's other rows, the class where it is required. Failures name the field
// (EdtStartYMonth, EdtEndYMonth, CmbCareerPathName).
CheckResult CheckCareerEntry(const std::vector<TCareerRow>& officeRows, const TCareerEntry& e);

// The notice of 登録 for a row whose class ends before the row does (the row is saved all the
// same): the class, its last month and the first month of the row it no longer prices.
// Nothing for a row without a class, or whose class lasts as long as the row.
std::optional<QString> CareerEntryClassNotice(const TCareerRow& row);

std::vector<TCareerRow> LoadCareerRows(nb::db::Connection& db, nb::db::Transaction* tr, int officeId);
std::optional<TCareerRow> LoadCareerRow(nb::db::Connection& db, nb::db::Transaction* tr, int careerId);
// Inserts (careerId 0: a new id, returned) or updates the row; returns its id.
int SaveCareerRow(nb::db::Connection& db, nb::db::Transaction* tr, int officeId, const TCareerRow& row);
// True when a month total of the office lies within the stored period of the row.
bool CareerRowUsed(nb::db::Connection& db, nb::db::Transaction* tr, int officeId, const TCareerRow& stored);
void DeleteCareerRow(nb::db::Connection& db, nb::db::Transaction* tr, int officeId, int careerId);
// True when the office has an open-ended row (no new row may follow it).
bool HasOpenCareerRow(const std::vector<TCareerRow>& rows);

// Short names shown in the list for a row.
QString CareerClassShortName(const TCareerRow& r);
QString CareerTokuteiShortName(const TCareerRow& r);
QString CareerBaseupShortName(const TCareerRow& r);

} // namespace nb::masters
