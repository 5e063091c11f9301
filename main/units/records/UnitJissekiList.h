#pragma once
// The service record list without widgets: the month's recipients with their month units,
// the contract read of one recipient into the 5 x 5 contract slots (TKeiyakuInfo and
// TRiyousyaInfo, read straight from M_KEIYAKU, M_JIGYOSYA and M_RIYOUSYA), the recipient's
// details, and the table of which record form a launch button opens for a month.
//
// Months are YYYYMM, days YYYYMMDD. Every value is a bound parameter. Nothing here writes.

#include "UnitShare.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace nb::db {
class Connection;
class Transaction;
}

namespace nb::records {

// First and last month the list pages to (the next-month step has no limit).
inline constexpr int JissekiListFirstYMonth = 200304;

// Month units of one recipient over every office and service of the month.
struct TListMonthUnits {
    bool HasRow = false;   // at least one R_SERVICE_TOTAL row
    int ServiceTotalYen = 0;  // SUM(SERVICE_TOTAL_YEN)
    int Units = 0;         // the five unit columns summed
};

// The units cell: after a list fill it stays empty without a row or when the
// SERVICE_TOTAL_YEN sum is 0 or less; after a refresh it shows any sum of an existing row.
QString ListUnitsText(const TListMonthUnits& u, bool refresh);

struct TJissekiListRow {
    int RiyousyaId = 0;
    QString JyukyusyaNo;
    QString RiyousyaName;
    QString Kana;
    int HouKubun = 0;
    TListMonthUnits Month;
};

// The recipients with a contract begun by the month (change reason 1 or 3) whose home-care
// or mobility supply period covers the month, each once with the name, kana, law class and
// number of its history row in force in the month (the newest history row whose period covers
// it), by kana and name, with their month units (one grouped query for all of them).
std::vector<TJissekiListRow> ReadJissekiList(nb::db::Connection& db, nb::db::Transaction& tr, int ymonth);
// The month units of one recipient (the list's refresh).
TListMonthUnits ReadListMonthUnits(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId, int ymonth);

// The mark column of a law class: 3 身障, 4 知的, 5 精神 (class 4), 6 児童 (class 3); 0 none.
int HouKubunColumn(int houKubun);
// "123件".
QString CountText(int n);

// The recipient's details shown beside the list.
struct TRecipientDetails {
    QString RiyousyaName, Sex, BirthDay, JidouName, JidouSex, JidouBirthDay;
    std::optional<QString> HouKubun;    // none: the label keeps its text
    QString SikyuSichoson, JyukyusyaNo;
    std::optional<QString> Tatemono;    // none before 2018-04 or when not set
};

// Contract slots of one recipient for a month, kind 1..5 by slot 1..5.
struct TKeiyakuSlots {
    std::array<std::array<TRiyousyaInfo, 6>, 6> Riyousya{};  // [kind][slot], index 0 unused
    std::array<std::array<TKeiyakuInfo, 6>, 6> Keiyaku{};
    // The office of the slot has no regional ratio for the month (the column is empty).
    std::array<std::array<bool, 6>, 6> TiikiMissing{};
    bool KyotakuEnabled = false;   // "居宅サービス実績登録"
    bool DayEnabled = false;       // "デイサービス実績登録"
    bool GaisyutuEnabled = false;  // "移動サービス実績登録"
    std::optional<TRecipientDetails> Details;  // of the last filled slot's history row
    bool filled(int kind, int slot) const { return Riyousya[kind][slot].RiyousyaId > 0; }
    // The lowest filled slot of the kind within first..last; 0 none.
    int firstFilled(int kind, int first = 1, int last = 5) const;
};

// Reads the recipient's contracts begun by the month whose history row's home-care or
// mobility supply period covers it (or is open), newest first per kind and content, into
// the slots, then each slot's recipient history row. Throws nb::db::DbError; a history row
// that is gone throws RecordsError("query error!").
TKeiyakuSlots ReadKeiyakuSlots(nb::db::Connection& db, nb::db::Transaction& tr, int riyousyaId, int ymonth);

// Which record form a launch button opens for a month.
enum class TLaunchButton { Kyotaku, Gaisyutu, Day };
struct TLaunchTarget {
    QString FormClass;     // empty: refused with Refusal
    int KindArg = 0;       // the kind handed to ShowJisseki (0: the form takes none)
    int SlotKind = 0;      // the kind whose slots are searched
    int FirstSlot = 1, LastSlot = 5;
    QString Refusal;       // message when the month is refused
};
TLaunchTarget LaunchTargetFor(TLaunchButton button, int ymonth);

inline constexpr const char* kNoRecipientMessage = "受給者を選択してください。";
inline constexpr const char* kNoContractMessage = "契約情報が見つかりません。契約を登録してください。";

// The office's regional ratio is not set for the month: no record form opens.
QString TiikiMissingMessage(const TKeiyakuInfo& k, int ymonth);

} // namespace nb::records
