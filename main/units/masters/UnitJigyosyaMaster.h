#pragma once
// The office master (M_JIGYOSYA) without widgets: one engine for both revisions of the form,
// each revision a profile (which rate columns it shows and writes, with their messages; the
// reductions; the home-life additions). Entry checks, exact rates, load, save, the usage test
// of a delete and the seeding of career-path rows. Nothing here commits.
//
// Rules kept here:
// - rates are the typed hundredths exactly ("10.05" is 1005, never the ceiling of a binary
//   product, 1006);
// - a delete is refused while contracts, recipients (upper-limit or consulting office),
//   visit or plan lines, totals or non-benefit lines name the office, and removes the office's
//   career-path rows with it;
// - a new office gets an id above every id such rows name (the office table's greatest + 1
//   alone would let a new office inherit a deleted one's career path).
// Kept: the current revision inserts the first three years' rates as null and the first
// revision the rate from April 2024 and the reductions as null; readers of a rate that is
// null for their month refuse the office.

#include "MasterCommon.h"

#include <QStringList>
#include <QVariant>
#include <map>
#include <vector>

namespace nb::masters {

struct TOfficeRateField {
    QString column;     // TIIKI_KUBUN_WARIAI_4
    QString field;      // EditTiikiWariai_4
    QString label;      // "令和6年3月まで"
    QString missing;    // "地域区分割合を入力してください。"
    QString low;        // "地域区分割合を確認してください。"
};

struct TOfficeProfile {
    QString formClass;
    std::vector<TOfficeRateField> rates;
    bool reductions = false;       // the four reductions shown and written
    bool kasanVisible = false;     // the group 居宅加算 shown (written by both)
    int width = 1060;
    // The columns the profile writes, in the order of its insert.
    QStringList columns() const;
};
const TOfficeProfile& OfficeProfile_202404();   // TFormMasJigyosya_202404
const TOfficeProfile& OfficeProfile_First();    // TFormMasJigyosya

// A rate typed as "10.60": hundredths, exactly; nullopt when it is no number with at most two
// decimals.
std::optional<int> ParseRate(const QString& text);
// A stored rate as shown: "" below 1, else "#0.00".
QString FormatRate(const QVariant& stored);

struct TOfficeEntry {
    QString StartDateText;
    std::optional<int> StartDate;      // what the text reads as
    std::optional<int> SichosonId, SienKubunId, JigyoServiceId, TeiinKiboId, TiikiKubunId, SiteiKijyunKubunId, PayTypeId;
    int TeiinItems = 0;                // items in the capacity list
    QString No1, No2, Name, PostNumber, Address1, Address2, Daihyousya, Tel, Fax;
    bool Syokuji = false, Sougei = false, Nyuyoku = false;
    bool Syafuku = false;
    int Tajigyousyo = -1;              // 0 own, 1 other, -1 none chosen
    bool Soudan = false, Jougen = false, NotUse = false;
    std::optional<int> Tokutei;        // 0..4
    bool Syogu = false, SyoguTokubetu = false;
    QString SyoguMonthText;
    std::optional<int> SyoguMonth;     // YYYYMM
    std::map<QString, QString> RateTexts;  // column -> typed text
    bool Syoninsya = false, Kousoku = false, Gyakutai = false, Jouhou = false, Gyoumu = false;
};

CheckResult CheckOfficeEntry(const TOfficeEntry& e, const TOfficeProfile& profile);
// What the office form says when no municipality is registered yet (its 市町村区分 list is
// empty, as on a new install): where to register one first.
QString NoMunicipalityMessage();

// The stored row, column by column.
struct TOfficeRow {
    std::map<QString, QVariant> cols;
    int i(const char* c) const;          // null -> 0
    bool isNull(const char* c) const;
    QString s(const char* c) const;
};

struct TOfficeListRow {
    int JigyosyaId = 0;
    QString Number;   // NO1, "-" NO2 when there is one
    QString Name;
};
// filter 1 own offices, 2 other offices, else all.
std::vector<TOfficeListRow> LoadOfficeList(nb::db::Connection& db, nb::db::Transaction* tr, int filter);
std::optional<TOfficeRow> LoadOffice(nb::db::Connection& db, nb::db::Transaction* tr, int id);
// Inserts (mode 1, a new id in *id) or updates *id (mode 0) the profile's columns; rows written.
int SaveOffice(nb::db::Connection& db, nb::db::Transaction* tr, const TOfficeEntry& e, const TOfficeProfile& profile,
               int* id, int mode);
const std::vector<UsageRef>& OfficeRefs();
std::optional<QString> OfficeUsage(nb::db::Connection& db, nb::db::Transaction* tr, int id);
// Deletes the office and its career-path rows.
void DeleteOffice(nb::db::Connection& db, nb::db::Transaction* tr, int id);
// Every office with the treatment-improvement addition (1) and no career-path row yet gets
// one: granted, from its start month to 201009 (start up to 201008) or open. Rows inserted.
int SeedCareerPath(nb::db::Connection& db, nb::db::Transaction* tr);

// Capacity-list law class of a service code (2 -> 1, 6 -> 2, 10 -> 3, else 0).
int TeiinLawClass(int serviceCode);

} // namespace nb::masters
