#pragma once
// What the visit-entry dialogs and their small companion dialogs compute and read, without
// widgets: the dialog profiles of the rule periods as data, the context a caller hands in as
// one value, the reads that fill the dialogs (care workers, the edited visit, the per-day
// code list), the cap-reached day's write, and the treatment-improvement breakdown rows.
//
// The dialog engine (main/Forms/records/Form_Ent_Kyotaku) is one class configured by a
// TEntryDialogProfile; the thin entries TFormEntKyotaku_R0304/_H2704/_H2404 and those of the
// 30-minute rules (_H1810, _H1904, _H1910, _H2104, _H2110, _H2210) select theirs.
// A further period (2006-10 .. 2011, 2006-04, the first revision) adds a profile row here
// and, where its coding differs, a rule profile to UnitVisitCoding; no copied dialog.
//
// Every query takes bound parameters. Nothing here commits: the cap-day writes run in the
// caller's transaction (its TDM1::Work), the visit itself is written by SaveVisit.

#include "UnitBandVisitStore.h"
#include "UnitMonthTotal.h"
#include "UnitVisitStore.h"
#include "FeeRate.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace nb::records {

// ---------------------------------------------------------------- dialog profiles

// One visit-entry dialog of a rule period: what its window shows and how it behaves.
struct TEntryDialogProfile {
    const char* Name = "";                 // "R0304", "H2704", "H2404"
    const TVisitRuleProfile* Rules = nullptr;  // the coding rules SaveVisit applies
    std::vector<TKasanBox> Boxes;          // addition boxes present, in screen order
    bool KeysEscF12 = false;               // Escape cancels and F12 saves; "(ESC)"/"(F12)" captions
    int HelperDropRows = 8;                // rows of the care-worker list when dropped down
    unsigned PanelColor = 0;               // input panel colour as the form stores it (0x00BBGGRR)
    int HeightWithGai = 450;               // window height with the non-benefit label shown
    int HeightWithoutGai = 396;
    bool TakesBeginner = false;            // ExecuteEntry has the beginner argument
    bool TakesBuilding = false;            // ExecuteEntry has the building-kind argument
    bool HideNonDisplayHelpers = false;    // care workers with NON_DISPLAY 1 are not offered
    bool DrivingBox = true;                // home care: the "運転" box
    bool EscLabel = false;                 // "(ESC)" under the cancel button; Escape cancels
    bool EditBandsFromTimes = false;       // an edit fills the band cells from the times first, so
                                           // bands whose lines hold 0 units (driving) keep their time
    bool TuugakuNeedsAmount = true;        // "うち通学・通所" only with a decided commuting amount
    bool NinzuBoldBlue = false;            // "２人目" in bold blue
    bool UntenBoldBlue = false;            // "運転" in bold blue
    bool UntenBesideContent = false;       // "運転" right of the content list (the care-worker
                                           // list moves right) and last of the input panel's
                                           // tab order; else beside "２人目"
    bool DateBoldBlue = false;             // the date panel's text in bold blue
    bool BandLimitLabels = false;          // "06:00", "08:00", "18:00", "22:00～" above the band cells
    // The 30-minute rules: a hand-entered band cell off the half hour is warned about when the
    // cell is left for another (the move happens) and coded rounded up; a cell that is no time
    // keeps the focus. Else such a cell is refused when the grid is left or the visit saved.
    bool BandCellOffStepWarns = false;
    // The band-coded rules before 2006-10: the start-addition box, the burden box always shown,
    // contents from M_SERVICE_NAIYO, one line per band piece (SaveBandVisit). Rules above then
    // only split the times into the bands.
    const TBandRules* Band = nullptr;
};

const TEntryDialogProfile& EntryProfileR0304();
const TEntryDialogProfile& EntryProfileH2704();
const TEntryDialogProfile& EntryProfileH2404();
// The dialogs of the 30-minute rules: 2006-10, 2007-04, 2007-10 (also serving mobility up to
// 2012-03) and the three of 2009-04 .. 2012-03.
const TEntryDialogProfile& EntryProfileH1810();
const TEntryDialogProfile& EntryProfileH1904();
const TEntryDialogProfile& EntryProfileH1910();
const TEntryDialogProfile& EntryProfileH2104();
const TEntryDialogProfile& EntryProfileH2110();
const TEntryDialogProfile& EntryProfileH2210();
// The dialog of the 2006-04 rules (band-by-band coding, start additions).
const TEntryDialogProfile& EntryProfileH1804();
// The first revision's dialog (before 2006-04): the same with two payers.
const TEntryDialogProfile& EntryProfileFirst();
// The dialog profile of a suffix ("H1810"), its coding rules found by VisitRuleProfileNamed;
// none for an unknown suffix.
const TEntryDialogProfile* EntryProfileNamed(const QString& name);
// The dialog the record form opens for a kind and service month: home care from 2021-04
// R0304, before 2015-04 H2404, else H2704; mobility before 2015-04 H2404, else H2704.
const TEntryDialogProfile& EntryProfileFor(int kind, int ymonth);

// Caption and addition code of a box.
QString KasanBoxCaption(TKasanBox box);
int KasanBoxCode(TKasanBox box);

// The colour of a form colour value (0x00BBGGRR) as 0xRRGGBB.
unsigned RgbOfFormColor(unsigned bgr);

// ---------------------------------------------------------------- the context

// Everything a visit-entry dialog reads of the form that opens it, handed in as one value
// (the current record form, the 2007-10 form, later the older forms alike).
struct TVisitEntryContext {
    TVisitContext Visit;                   // month, recipient, contract, kind, picked days,
                                           // co-payment so far, cap day and time
    std::array<int, 5> ContentAmounts{};   // contract amounts of contents 1..5 (0: not offered)
    int SchoolCommuteAmount = 0;           // supply figure 4 (mobility: "うち通学・通所" offered)
    // Band-coded dialogs: the store's context (rules, region class, the office's service id of
    // the code master, the payers' caps, cap points and the month's burden so far).
    TBandVisitContext Band;
    // Writes the month total derived from the lines as the save's transaction holds them,
    // before that transaction commits (set by the record form; empty: none).
    std::function<void(nb::db::Connection&, nb::db::Transaction&)> WriteMonthTotal;
};

// Building kind of the recipient -> the same-building reduction class (1, 2 -> 1; 3 -> 2).
int TatemonoClassOf(int buildingKind);

// The texts of the date panel for the picked days (the first day; then month + first..last).
QString EntryDatePanel(int ymonth, const std::vector<int>& days);

// ---------------------------------------------------------------- reads of the dialog

struct THelperItem {
    int Id = 0;
    QString Number;
    QString Name;
    int Sikaku = 1;
    bool Hidden = false;                   // NON_DISPLAY 1
};

// The care-worker list: "設定なし" (id 0) first, then M_HELPER by HELPER_NUMBER; with
// hideNonDisplay the hidden ones are left out except the one whose id is keepId (the edited
// visit's own worker stays selectable).
std::vector<THelperItem> LoadHelperItems(nb::db::Connection& db, nb::db::Transaction& tr, bool hideNonDisplay,
                                         int keepId = 0);
// One care worker of the master; none when it is gone.
std::optional<THelperItem> FindHelper(nb::db::Connection& db, nb::db::Transaction& tr, int helperId);

// The stored visit an edit opens, read by recipient, date, start, end, ordinal, content,
// office and kind.
struct TLoadedVisit {
    bool Found = false;
    int FirstLineId = 0;
    std::vector<int> LineIds;              // every line read, by id
    int Content = 0;
    QString StartText, EndText;            // "hh:nn"
    bool Manual = false;
    int HelperId = 0;                      // HELPER_ID1, else HELPER_ID2
    QString HelperName;
    bool Second = false;
    bool Tuugaku = false;
    bool HonninOver = false;
    int HonninHutan = 0;
    bool Unten = false;
    QString BandCells[BandCount];          // "hh:mm" of the band rows' units, empty when none
    std::vector<TKasanBox> Kasan;          // the addition lines the profile has a box for
    QString Tekiyou;
    int CarFare = 0;                       // the visit's car-fare line (0 none)
};
TLoadedVisit LoadVisitForEdit(nb::db::Connection& db, nb::db::Transaction& tr, const TEntryDialogProfile& p,
                              const TVisitContext& ctx, const TVisitKey& key);

// ---------------------------------------------------------------- per-day code list

struct TCodeListVisit {
    QString Start, End;
    int Kind = 0;
    int Content = 0;
    QString ContentName;                   // the content's name (empty when unknown)
    QString Jikan;
    int HelperNumber = 0;
};
struct TCodeListCode {
    int MeisaiId = 0;
    QString Code;                          // six digits, or the character code of a code 0 line
    QString Name;
    int Point = 0;
};
struct TCodeList {
    std::vector<TCodeListVisit> Visits;
    std::vector<TCodeListCode> Codes;
};
// The visits (driving lines left out, one row per visit) and code lines of one day, office
// and recipient. The code-table tests use the month of the day.
TCodeList LoadCodeList(nb::db::Connection& db, nb::db::Transaction& tr, int date, int riyousyaId, int jigyosyaId);

// ---------------------------------------------------------------- cap-reached day

// Hours x 100 + minutes of a time text ("9:00" -> 900); 0 when it is not a time.
int CapTimeNumber(const QString& timeText);
// The stored cap day of a month and recipient: none when there is no row.
struct TCapDayRow {
    int Day = 0;
    int Time = 0;
};
// mode: the payer, 1 the user (HONNIN_HUTAN_OVER columns), 2 the liable person (HUYOU_...).
std::optional<TCapDayRow> ReadCapDay(nb::db::Connection& db, nb::db::Transaction& tr, int ymonth, int riyousyaId,
                                     int mode = 1);
// Inserts the row (the other payer's pair left empty) or updates the mode's pair (caller's
// transaction). When another PC wrote or is writing the same month's row in an overlapping
// unit of work, throws a DbError carrying CapDayClashMessage().
void WriteCapDay(nb::db::Connection& db, nb::db::Transaction& tr, int ymonth, int riyousyaId, int day, int time,
                 int mode = 1);
// What the PC that lost a race for the month's cap-reached row is told.
QString CapDayClashMessage();
// Sets the mode's day and time of an existing row to 0; false (nothing written) when there
// is no row.
bool ClearCapDay(nb::db::Connection& db, nb::db::Transaction& tr, int ymonth, int riyousyaId, int mode = 1);

// ---------------------------------------------------------------- treatment-improvement breakdown

// H2110: the yen grant claim of the 2009-10 and 2010-10 rules (service months before 2012-04);
// H2404, R0110, R0410: the units of the additions from 2012-04.
enum class TSyoguLayout { H2110, H2404, R0110, R0410 };

struct TSyoguBreakdownInput {
    int YMonth = 0;
    int SyoguKaizenPoint = 0;
    int TokuteiSyoguKaizenPoint = 0;
    int BaseupKasanPoint = 0;
    int SyoguKaizenCode = 0;
    int TokuteiSyoguKaizenCode = 0;
    int RateOld = 0;                       // the contract's improvement rate, hundredths of a percent
    int SyoguSeikyuYen = 0;                // H2110: the grant claim in yen
    int SouhiyouYen = 0;                   // H2110: the month's total cost in yen
    QString SyoguKaizenName;               // class name (H2110: the career-path class, 2012-04 .. 2019-09)
    bool CareerPathFound = false;
    bool SyoguKaizen2 = false;
    TRate SyoguKaizenRate;
    TRate TokuteiRate;
    int BaseUp = 0;                        // the contract's base-up flag
    TRate BaseUpRate;
};

struct TSyoguRow {
    QString Title;
    QString Kubun, Rate, Units;            // H2404: Kubun holds the row's single value
    bool Visible = true;
};

struct TSyoguBreakdown {
    TSyoguLayout Layout = TSyoguLayout::H2404;
    QString KingakuTitle;                  // "請求金額" / "請求単位数"
    QString Kingaku;
    std::vector<TSyoguRow> Rows;
};

TSyoguLayout SyoguLayoutFor(int ymonth);
// "%3.1f %" of a rate (a fraction, shown in percent: 0.137 -> "13.7 %"), the one decimal rounded half away from zero.
QString SyoguRateText(TRate rate);
// The shortest decimal of hundredths of a percent followed by " %" (400 -> "4 %").
QString SyoguOldRateText(int hundredthsPercent);
// The rows the breakdown dialog of the month shows.
TSyoguBreakdown BuildSyoguBreakdown(const TSyoguBreakdownInput& in);

} // namespace nb::records
