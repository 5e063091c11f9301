/*
 * Feeds the visit-entry dialogs with their configuration, their database reads and the texts they
 * show. A table of dialog profiles is built once and reached by position, by name, or by kind and
 * month; the chosen profile then steers LoadVisitForEdit, its rules giving the minutes per stored
 * unit and its boxes deciding which addition lines are kept. The database functions share no state
 * and work in the connection and transaction passed in, so ending that transaction is left to the
 * caller. Clearing the cap day reads the row first and then writes zeros through the same write
 * function. The breakdown needs no database: the month picks a layout and the layout picks the
 * rows.
 */
#include "UnitVisitEntry.h"

#include "UniKokuhoCode_H1810.h"
#include "UnitGaisyutuServiceCode_H1810.h"
#include "UnitHistory.h"
#include "UnitJigyo.h"
#include "UnitStrConv.h"
#include "platform/db/Database.h"
#include "platform/db/EngineMessages.h"

#include <QLocale>
#include <algorithm>

namespace nb::records {

using nb::db::Query;

// ---------------------------------------------------------------- dialog profiles

namespace {

// The order of the rows is a contract: the accessors below fetch them by fixed position. Append
// new profiles at the end, or renumber the accessors with them.
std::vector<TEntryDialogProfile> makeProfiles()
{
    // Fields not set for these three rows keep the struct's defaults, so DrivingBox and
    // TuugakuNeedsAmount stay true and BandCellOffStepWarns stays false. The references r, h27 and
    // h24 point into v; the first push_back may reallocate it, so they must not be used after
    // that.
    std::vector<TEntryDialogProfile> v(3);
    TEntryDialogProfile& r = v[0];
    r.Name = "R0304";
    r.Rules = &ProfileR0304();
    r.Boxes = {TKasanBox::Syokai, TKasanBox::Kinkyu, TKasanBox::KinkyuTiiki, TKasanBox::Renkei, TKasanBox::Kakutan};
    r.KeysEscF12 = true;
    r.HelperDropRows = 20;
    r.PanelColor = 14345438;
    r.HeightWithGai = 450;
    r.HeightWithoutGai = 396;
    r.TakesBeginner = true;
    r.HideNonDisplayHelpers = true;

    TEntryDialogProfile& h27 = v[1];
    h27.Name = "H2704";
    h27.Rules = &ProfileH2704();
    h27.Boxes = {TKasanBox::Syokai, TKasanBox::Kinkyu, TKasanBox::Renkei, TKasanBox::Kakutan};
    h27.PanelColor = 14345438;
    h27.HeightWithGai = 450;
    h27.HeightWithoutGai = 396;
    h27.TakesBeginner = true;
    h27.TakesBuilding = true;

    TEntryDialogProfile& h24 = v[2];
    h24.Name = "H2404";
    h24.Rules = &ProfileH2404();
    h24.Boxes = {TKasanBox::Syokai, TKasanBox::Kinkyu};
    h24.PanelColor = 13096653;
    h24.HeightWithGai = 404;
    h24.HeightWithoutGai = 350;

    // The 30-minute rules. 2006-10 and 2007-04: no addition box, "(ESC)" at the cancel
    // button, the commute box for every mobility visit; 2007-10 drops the label, adds the
    // driving box (its rules) and offers the commute box only with a decided commuting
    // amount; 2009-04 .. 2012-03 add the first-visit and emergency boxes.
    auto thirty = [](const char* name, std::vector<TKasanBox> boxes, bool escLabel, bool tuugakuNeedsAmount) {
        // The driving box is there exactly where the rules code driving lines.
        TEntryDialogProfile p;
        // Only the pointer is kept, so name has to outlive the table; the string literals passed
        // below do.
        p.Name = name;
        // The result is dereferenced just below for Driving, so name must be one that has a rule
        // profile.
        p.Rules = VisitRuleProfileNamed(QString::fromLatin1(name));
        p.Boxes = std::move(boxes);
        p.DrivingBox = p.Rules->Driving;
        p.EditBandsFromTimes = p.Rules->Driving;
        p.PanelColor = 13096653;
        p.HeightWithGai = 404;
        p.HeightWithoutGai = 350;
        p.EscLabel = escLabel;
        p.TuugakuNeedsAmount = tuugakuNeedsAmount;
        // The band cells show where each band begins; the driving box is in bold blue.
        p.BandLimitLabels = true;
        p.UntenBoldBlue = p.DrivingBox;
        p.BandCellOffStepWarns = true;
        return p;
    };
    // These land after the three rows above: H1810 at index 3, H1904 at 4, H1910 at 5. The loop
    // below fills 6 to 8, and the two band-coded profiles take 9 and 10.
    v.push_back(thirty("H1810", {}, true, false));
    v.push_back(thirty("H1904", {}, true, false));
    v.push_back(thirty("H1910", {}, false, true));
    // back() is the H1910 row just added, so this has to stay directly behind its push_back.
    v.back().UntenBesideContent = true;
    // 2009-04 .. 2012-03 also show "２人目" and the date in bold blue.
    for (const char* n : {"H2104", "H2110", "H2210"}) {
        v.push_back(thirty(n, {TKasanBox::Syokai, TKasanBox::Kinkyu}, false, true));
        v.back().NinzuBoldBlue = true;
        v.back().DateBoldBlue = true;
    }
    // 2006-04 .. 2006-09: band-by-band coding with the start-addition box; the bands are
    // split as under the 2006-10 rules.
    TEntryDialogProfile h18 = thirty("H1810", {}, false, false);
    // Renamed only after thirty() has looked up the rules, so Rules still points to the H1810
    // profile while the dialog is found under H1804.
    h18.Name = "H1804";
    // A non-null Band is what marks a profile as band-coded; it stays null in the nine profiles
    // before this one.
    h18.Band = &BandRulesH1804();
    h18.PanelColor = 16769992;
    h18.HeightWithGai = 404;
    h18.HeightWithoutGai = 350;
    h18.BandLimitLabels = false;
    v.push_back(h18);
    // Before 2006-04: the same dialog with two payers (the first revision's tables and rules).
    TEntryDialogProfile first = h18;
    // Copied from h18 after all its changes, so it differs in name and band rules alone. A later
    // change to h18 that both dialogs need must be made above this copy.
    first.Name = "First";
    first.Band = &BandRulesFirst();
    v.push_back(first);
    return v;
}

const std::vector<TEntryDialogProfile>& profiles()
{
    // Built on the first call and not changed afterwards, so references and pointers into it stay
    // valid until the program ends. C++ also guarantees that two threads calling at once build it
    // a single time.
    static const std::vector<TEntryDialogProfile> p = makeProfiles();
    return p;
}

QString full(const QString& s) { return StrConv(s, 4); }

} // namespace

// The index must match the row's position in makeProfiles; nothing checks it at run time. For
// example, H1804 is 9: three rows set in place, three pushed singly, three from the loop, then
// itself.
const TEntryDialogProfile& EntryProfileR0304() { return profiles()[0]; }
const TEntryDialogProfile& EntryProfileH2704() { return profiles()[1]; }
const TEntryDialogProfile& EntryProfileH2404() { return profiles()[2]; }
const TEntryDialogProfile& EntryProfileH1810() { return profiles()[3]; }
const TEntryDialogProfile& EntryProfileH1904() { return profiles()[4]; }
const TEntryDialogProfile& EntryProfileH1910() { return profiles()[5]; }
const TEntryDialogProfile& EntryProfileH2104() { return profiles()[6]; }
const TEntryDialogProfile& EntryProfileH2110() { return profiles()[7]; }
const TEntryDialogProfile& EntryProfileH2210() { return profiles()[8]; }
const TEntryDialogProfile& EntryProfileH1804() { return profiles()[9]; }
const TEntryDialogProfile& EntryProfileFirst() { return profiles()[10]; }

const TEntryDialogProfile* EntryProfileNamed(const QString& name)
{
    // The comparison is case-sensitive and takes the whole name, so "h1810" finds nothing. Callers
    // must be ready for a null result.
    for (const TEntryDialogProfile& p : profiles())
        if (name == QLatin1String(p.Name))
            return &p;
    return nullptr;
}

const TEntryDialogProfile& EntryProfileFor(int kind, int ymonth)
{
    // Tested before the kind, so both kinds share H2404 up to 201503. That includes months before
    // 2012-04: the 30-minute and band-coded dialogs are not chosen here but through their own
    // accessors or EntryProfileNamed.
    if (ymonth < 201504)
        return EntryProfileH2404();
    // Only home care changes dialog in 2021-04: for 202104 KindKyotaku gives R0304, while any
    // other kind falls through to H2704.
    if (kind == KindKyotaku && ymonth >= 202104)
        return EntryProfileR0304();
    return EntryProfileH2704();
}

QString KasanBoxCaption(TKasanBox box)
{
    switch (box) {
    case TKasanBox::Syokai: return QStringLiteral("居宅初回加算");
    case TKasanBox::Kinkyu: return QStringLiteral("居介緊急時対応加算");
    case TKasanBox::KinkyuTiiki: return QStringLiteral("居介緊急時対応加算（地域生活拠点）");
    case TKasanBox::Renkei: return QStringLiteral("居宅福祉専門職員等連携加算");
    case TKasanBox::Kakutan: return QStringLiteral("喀痰吸引等支援体制加算");
    }
    // Reached only by a value that has no case above. A new box needs a case here and in
    // KasanBoxCode.
    return {};
}

// LoadVisitForEdit compares these numbers with the stored SERVICE_CODE to tick the boxes again, so
// a changed number would leave the boxes of visits already stored unticked.
int KasanBoxCode(TKasanBox box)
{
    switch (box) {
    case TKasanBox::Syokai: return 116020;
    case TKasanBox::Kinkyu: return 116025;
    case TKasanBox::KinkyuTiiki: return 116026;
    case TKasanBox::Renkei: return 116105;
    case TKasanBox::Kakutan: return 116100;
    }
    return 0;
}

unsigned RgbOfFormColor(unsigned bgr)
{
    // Swaps the outer two bytes and leaves green in place; bits above the lower 24 are dropped.
    // The panel colour 14345438 is 0xDAE4DE and becomes 0xDEE4DA.
    return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
}

int TatemonoClassOf(int buildingKind)
{
    if (buildingKind == 1 || buildingKind == 2)
        return 1;
    // Every kind other than 1, 2 and 3, negative numbers included, gives class 0.
    return buildingKind == 3 ? 2 : 0;
}

QString EntryDatePanel(int ymonth, const std::vector<int>& days)
{
    if (days.empty())
        return {};
    // The days may come in any order, so the ends are searched for instead of taken from front and
    // back. days is known not to be empty here, which the dereference needs.
    const int lo = *std::min_element(days.begin(), days.end());
    const int hi = *std::max_element(days.begin(), days.end());
    // The remainder by 100 takes the month out of yyyymm without a leading zero: 201504 gives 4.
    const QString month = full(QString::number(ymonth % 100) + QStringLiteral("月"));
    // Also true when the same day is listed twice. In this case the day passes through full() like
    // the month.
    if (lo == hi)
        return month + full(QString::number(lo) + QStringLiteral("日"));
    // Only the two ends are shown, so gaps are not visible: days 12, 3 and 5 read 3..12, the same
    // as 3 and 12 alone. The day numbers here do not pass through full().
    return month + QStringLiteral("%1..%2").arg(lo).arg(hi) + QStringLiteral("日");
}

// ---------------------------------------------------------------- reads of the dialog

std::vector<THelperItem> LoadHelperItems(nb::db::Connection& db, nb::db::Transaction& tr, bool hideNonDisplay,
                                         int keepId)
{
    std::vector<THelperItem> items;
    // This entry keeps the default Id 0, which stands for no worker, and makes the list non-empty
    // even when the master has no rows.
    THelperItem none;
    none.Name = QStringLiteral("設定なし");
    items.push_back(none);
    Query q(db, &tr);
    // A NULL in NON_DISPLAY counts as 0, so such a worker is offered.
    q.setSql(QStringLiteral("SELECT HELPER_ID, HELPER_NUMBER, HELPER_NAME, SIKAKU_ID1, COALESCE(NON_DISPLAY, 0) AS HIDDEN "
                            "FROM M_HELPER ORDER BY HELPER_NUMBER"));
    q.open();
    for (; !q.eof(); q.next()) {
        THelperItem h;
        h.Id = q.fieldByName(QStringLiteral("HELPER_ID")).asInteger();
        h.Number = q.fieldByName(QStringLiteral("HELPER_NUMBER")).asString().trimmed();
        h.Name = q.fieldByName(QStringLiteral("HELPER_NAME")).asString();
        h.Sikaku = q.fieldByName(QStringLiteral("SIKAKU_ID1")).asInteger();
        h.Hidden = q.fieldByName(QStringLiteral("HIDDEN")).asInteger() == 1;
        // keepId 0 means there is no worker to keep. With keepId 7, a hidden worker 7 stays in the
        // list and the other hidden ones are skipped; h.Hidden remains set on the kept one.
        if (hideNonDisplay && h.Hidden && (keepId == 0 || h.Id != keepId))
            continue;
        items.push_back(h);
    }
    q.close();
    return items;
}

std::optional<THelperItem> FindHelper(nb::db::Connection& db, nb::db::Transaction& tr, int helperId)
{
    // NON_DISPLAY is not read, so a hidden worker is found as well and the returned item has
    // Hidden false whatever the master says.
    Query q(db, &tr);
    q.setSql(QStringLiteral("SELECT HELPER_ID, HELPER_NUMBER, HELPER_NAME, SIKAKU_ID1 FROM M_HELPER WHERE HELPER_ID = :ID"));
    q.paramByName(QStringLiteral("ID")).setInteger(helperId);
    q.open();
    std::optional<THelperItem> r;
    if (!q.eof()) {
        THelperItem h;
        h.Id = helperId;
        h.Number = q.fieldByName(QStringLiteral("HELPER_NUMBER")).asString().trimmed();
        h.Name = q.fieldByName(QStringLiteral("HELPER_NAME")).asString();
        h.Sikaku = q.fieldByName(QStringLiteral("SIKAKU_ID1")).asInteger();
        r = h;
    }
    q.close();
    return r;
}

TLoadedVisit LoadVisitForEdit(nb::db::Connection& db, nb::db::Transaction& tr, const TEntryDialogProfile& p,
                              const TVisitContext& ctx, const TVisitKey& key)
{
    // A visit is stored as several lines. The first one read supplies the head data such as times,
    // worker and remarks; every line then adds its id and, where it has them, a band cell, an
    // addition box, the burden or the driving mark.
    TLoadedVisit v;
    Query q(db, &tr);
    // The outer joins keep lines whose worker id is unset or no longer in the master; inner joins
    // would make such a visit impossible to open.
    q.setSql(QStringLiteral(
        "SELECT M.SERVICE_MEISAI_ID, M.SERVICE_NAIYO_ID, M.SERVICE_CODE, M.START_JIKAN, M.END_JIKAN, "
        "  M.SERVICE_JIKAN_TANI, M.SERVICE_JIKANTAI, M.HELPER_NUMBER, M.MANUAL_JIKANTAI, M.GAISYUTU_TUGAKU, "
        "  M.HONNIN_HUTAN_OVER, M.HONNIN_HUTAN, M.HELPER_ID1, M.HELPER_ID2, M.TEKIYOU, M.UNTEN, "
        "  H1.HELPER_NAME AS NAME1, H2.HELPER_NAME AS NAME2 "
        "FROM R_SERVICE_MEISAI M "
        "  LEFT JOIN M_HELPER H2 ON H2.HELPER_ID = M.HELPER_ID2 "
        "  LEFT JOIN M_HELPER H1 ON H1.HELPER_ID = M.HELPER_ID1 "
        "WHERE M.RIYOUSYA_ID = :RIYOUSYA_ID AND M.SERVICE_DATE = :SERVICE_DATE "
        "  AND M.START_JIKAN = :START_JIKAN AND M.END_JIKAN = :END_JIKAN "
        "  AND M.SERVICE_NAIYO_ID = :SERVICE_NAIYO_ID AND M.HELPER_NUMBER = :HELPER_NUMBER "
        // "+ 0" here and below: the day of one recipient through the recipient's index, not
        // the office's day of every recipient through (office, date).
        "  AND M.JIGYOSYA_ID + 0 = :JIGYOSYA_ID AND M.JIGYO_SERVICE_ID = :KIND "
        // Sorted: walking the key's index in order would visit every line of the database.
        "ORDER BY M.SERVICE_MEISAI_ID + 0"));
    q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(ctx.RiyousyaId);
    // Dates are stored as yyyymmdd numbers: month 201504 and day 7 give 20150407.
    q.paramByName(QStringLiteral("SERVICE_DATE")).setInteger(ctx.YMonth * 100 + key.Day);
    // The times are matched as text, so they must be written exactly as the lines store them;
    // StoredTimeText supplies that form.
    q.paramByName(QStringLiteral("START_JIKAN")).setString(StoredTimeText(key.StartMinutes));
    q.paramByName(QStringLiteral("END_JIKAN")).setString(StoredTimeText(key.EndMinutes));
    q.paramByName(QStringLiteral("SERVICE_NAIYO_ID")).setInteger(key.Content);
    // Any ordinal other than 2 is looked up as 1.
    q.paramByName(QStringLiteral("HELPER_NUMBER")).setInteger(key.HelperNumber == 2 ? 2 : 1);
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(ctx.JigyosyaId);
    q.paramByName(QStringLiteral("KIND")).setInteger(ctx.Kind);
    q.open();
    // Stored units are of the dialog's rules: 15 minutes from 2012-04, 30 before.
    const int unitMinutes = p.Rules ? p.Rules->UnitMinutes : 15;
    // Turns stored units into minutes: 3 units are 45 minutes under 15-minute rules and 90 under
    // 30-minute rules. Kinds other than these two get factor 0, so their cells read 00:00.
    const int factor = (ctx.Kind == KindKyotaku || ctx.Kind == KindIdou) ? unitMinutes : 0;
    for (bool first = true; !q.eof(); q.next(), first = false) {
        // Returns the field of the row the query stands on, so its results must be read before
        // q.next().
        auto f = [&q](const char* n) -> nb::db::Field& { return q.fieldByName(QString::fromLatin1(n)); };
        if (first) {
            v.Found = true;
            v.FirstLineId = f("SERVICE_MEISAI_ID").asInteger();
            v.Content = f("SERVICE_NAIYO_ID").asInteger();
            const auto s = ParseTimeText(f("START_JIKAN").asString());
            const auto e = ParseTimeText(f("END_JIKAN").asString());
            // A stored time that cannot be parsed is shown as it is, trimmed, so the user still
            // sees what the line holds.
            v.StartText = s ? HhMm(*s) : f("START_JIKAN").asString().trimmed();
            v.EndText = e ? HhMm(*e) : f("END_JIKAN").asString().trimmed();
            v.Manual = f("MANUAL_JIKANTAI").asInteger() != 0;
            const QString n1 = f("NAME1").asString();
            // The first worker column wins; the second is used only when the first holds no
            // positive id. With neither, HelperId stays 0, the id of the "設定なし" entry.
            if (f("HELPER_ID1").asInteger() > 0) {
                v.HelperId = f("HELPER_ID1").asInteger();
                v.HelperName = n1;
            } else if (f("HELPER_ID2").asInteger() > 0) {
                v.HelperId = f("HELPER_ID2").asInteger();
                v.HelperName = f("NAME2").asString();
            }
            v.Second = f("HELPER_NUMBER").asInteger() == 2;
            v.Tuugaku = f("GAISYUTU_TUGAKU").asInteger() != 0;
            v.Tekiyou = f("TEKIYOU").asString();
        }
        v.LineIds.push_back(f("SERVICE_MEISAI_ID").asInteger());
        const int units = f("SERVICE_JIKAN_TANI").asInteger();
        bool ok = false;
        const int band = f("SERVICE_JIKANTAI").asString().trimmed().toInt(&ok);
        // The range test protects the BandCells array, and ok is false for text that is no number.
        // Lines with 0 units leave their cell empty; if two lines carry the same band, the later
        // one replaces the earlier.
        if (ok && band >= 0 && band < BandCount && units >= 1) {
            const int minutes = factor * units;
            v.BandCells[band] = QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
        } else if (ok && band == -1) {
            // Band -1 lines are matched by code against the profile's own boxes, and each box is
            // entered once even if its line is repeated. A code without a box, such as 116026
            // under H2704, is left out of Kasan although its id is in LineIds.
            const int code = f("SERVICE_CODE").asInteger();
            for (TKasanBox b : p.Boxes)
                if (KasanBoxCode(b) == code && std::find(v.Kasan.begin(), v.Kasan.end(), b) == v.Kasan.end())
                    v.Kasan.push_back(b);
        }
        // Takes flag and amount together and stops at the first flagged line. Lines with flags 0,
        // 1, 1 and amounts 0, 500, 300 give 500; when no line is flagged, the last line's amount
        // remains.
        if (!v.HonninOver) {
            v.HonninOver = f("HONNIN_HUTAN_OVER").asInteger() != 0;
            v.HonninHutan = f("HONNIN_HUTAN").asInteger();
        }
        // One driving line is enough to mark the whole visit.
        if (f("UNTEN").asInteger() == 1)
            v.Unten = true;
    }
    q.close();
    // The car fare is looked up under the lowest line id alone, which is why the lines are read in
    // id order. Without a matching row CarFare stays 0.
    if (v.Found) {
        Query g(db, &tr);
        g.setSql(QStringLiteral("SELECT SERVICE_YEN FROM R_SERVICE_GAI_MEISAI WHERE SERVICE_MEISAI_ID = :ID AND CAR_FARE > 0"));
        g.paramByName(QStringLiteral("ID")).setInteger(v.FirstLineId);
        g.open();
        if (!g.eof())
            v.CarFare = g.fieldByName(QStringLiteral("SERVICE_YEN")).asInteger();
        g.close();
    }
    return v;
}

// ---------------------------------------------------------------- per-day code list

TCodeList LoadCodeList(nb::db::Connection& db, nb::db::Transaction& tr, int date, int riyousyaId, int jigyosyaId)
{
    TCodeList out;
    // Cuts the day off a yyyymmdd date: 20180405 gives 201804.
    const int month = date / 100;
    Query q(db, &tr);
    // The grouping folds the lines of one visit into a single row. HELPER_NUMBER is part of the
    // group, so a visit by two workers appears twice. COALESCE keeps lines whose UNTEN is NULL,
    // which a plain comparison would drop.
    q.setSql(QStringLiteral(
        "SELECT START_JIKAN, END_JIKAN, JIGYO_SERVICE_ID, SERVICE_NAIYO_ID, SERVICE_JIKAN, HELPER_NUMBER "
        "FROM R_SERVICE_MEISAI "
        "WHERE SERVICE_DATE = :SERVICE_DATE AND RIYOUSYA_ID = :RIYOUSYA_ID AND JIGYOSYA_ID + 0 = :JIGYOSYA_ID "
        "  AND COALESCE(UNTEN, 0) <> 1 "
        "GROUP BY START_JIKAN, END_JIKAN, JIGYO_SERVICE_ID, SERVICE_NAIYO_ID, SERVICE_JIKAN, HELPER_NUMBER "
        "ORDER BY START_JIKAN"));
    q.paramByName(QStringLiteral("SERVICE_DATE")).setInteger(date);
    q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(riyousyaId);
    q.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(jigyosyaId);
    q.open();
    for (; !q.eof(); q.next()) {
        TCodeListVisit v;
        v.Start = q.fieldByName(QStringLiteral("START_JIKAN")).asString();
        v.End = q.fieldByName(QStringLiteral("END_JIKAN")).asString();
        v.Kind = q.fieldByName(QStringLiteral("JIGYO_SERVICE_ID")).asInteger();
        v.Content = q.fieldByName(QStringLiteral("SERVICE_NAIYO_ID")).asInteger();
        v.Jikan = q.fieldByName(QStringLiteral("SERVICE_JIKAN")).asString();
        v.HelperNumber = q.fieldByName(QStringLiteral("HELPER_NUMBER")).asInteger();
        if (v.Kind == KindKyotaku) {
            TKyotakuInfo info;
            // When the lookup fails, ContentName is left empty and the visit is still listed.
            if (UniKokuhoCode_H1810::GetKyotakuInfo_H1810(v.Content, 0, info))
                v.ContentName = info.Name;
        } else if (v.Kind == KindIdou) {
            UnitGaisyutuServiceCode_H1810::TGaisyutuService s;
            if (UnitGaisyutuServiceCode_H1810::GetGaisyutuServiceRec(v.Content, month, s))
                v.ContentName = s.Name;
        } else {
            // Other kinds have no name lookup here, so the content number itself is shown.
            v.ContentName = QString::number(v.Content);
        }
        out.Visits.push_back(v);
    }
    q.close();

    // Character codes come with the code-table period of the shown day's month.
    const bool withChar = month >= 201804;
    // Empty either because the month is before 2018-04 or because no supply date was found. In the
    // second case the subquery below leaves out the period condition and takes one row of the same
    // service code from any period.
    const std::optional<int> supply = withChar ? UnitHistory::GetSupplyDate(month) : std::nullopt;
    QString sql = QStringLiteral("SELECT M.SERVICE_MEISAI_ID, M.SERVICE_CODE, M.SERVICE_NAME, M.SERVICE_POINT");
    if (withChar)
        sql += QStringLiteral(
            ", (SELECT FIRST 1 C.CHAR_SERVICE_CODE FROM M_KYOTAKU_SERVICE_CODE C "
            "   WHERE C.SERVICE_CODE = M.SERVICE_CODE%1) AS CHAR_CODE")
                   .arg(supply ? QStringLiteral(" AND C.SUPPLY_DATE = :SUPPLY_DATE") : QString());
    sql += QStringLiteral(" FROM R_SERVICE_MEISAI M "
                          "WHERE M.SERVICE_DATE = :SERVICE_DATE AND M.RIYOUSYA_ID = :RIYOUSYA_ID "
                          "  AND M.JIGYOSYA_ID + 0 = :JIGYOSYA_ID");
    // Without character codes a line of code 0 would have nothing to show, so it is left out for
    // the older months. The comparison also drops lines whose code is NULL.
    if (!withChar)
        sql += QStringLiteral(" AND M.SERVICE_CODE > 0");
    sql += QStringLiteral(" ORDER BY M.SERVICE_CODE");
    Query c(db, &tr);
    c.setSql(sql);
    c.paramByName(QStringLiteral("SERVICE_DATE")).setInteger(date);
    c.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(riyousyaId);
    c.paramByName(QStringLiteral("JIGYOSYA_ID")).setInteger(jigyosyaId);
    // Bound only when the SQL text above contains the parameter; both depend on supply and have to
    // change together.
    if (supply)
        c.paramByName(QStringLiteral("SUPPLY_DATE")).setInteger(*supply);
    c.open();
    for (; !c.eof(); c.next()) {
        TCodeListCode r;
        r.Name = c.fieldByName(QStringLiteral("SERVICE_NAME")).asString();
        // Code lines without a name are not listed, whatever code or points they hold.
        if (r.Name.trimmed().isEmpty())
            continue;
        r.MeisaiId = c.fieldByName(QStringLiteral("SERVICE_MEISAI_ID")).asInteger();
        const int code = c.fieldByName(QStringLiteral("SERVICE_CODE")).asInteger();
        // Pads to six digits, so 12345 becomes 012345. CHAR_CODE is selected only when withChar is
        // set, so it must not be read otherwise.
        r.Code = code >= 1 ? QStringLiteral("%1").arg(code, 6, 10, QLatin1Char('0'))
                           : (withChar ? c.fieldByName(QStringLiteral("CHAR_CODE")).asString().trimmed() : QString());
        r.Point = c.fieldByName(QStringLiteral("SERVICE_POINT")).asInteger();
        out.Codes.push_back(r);
    }
    c.close();
    return out;
}

// ---------------------------------------------------------------- cap-reached day

int CapTimeNumber(const QString& timeText)
{
    const std::optional<int> m = ParseTimeText(timeText);
    // 9:05 is 545 minutes and gives 9 x 100 + 5 = 905. Midnight gives 0 too, so the result alone
    // cannot tell it from a text that is no time.
    return m ? (*m / 60) * 100 + *m % 60 : 0;
}

namespace {
// The column pair of a payer; fixed names, never input.
QString overColumn(int mode) { return mode == 2 ? QStringLiteral("HUYOU_HUTAN_OVER") : QStringLiteral("HONNIN_HUTAN_OVER"); }
} // namespace

std::optional<TCapDayRow> ReadCapDay(nb::db::Connection& db, nb::db::Transaction& tr, int ymonth, int riyousyaId,
                                     int mode)
{
    // A column name cannot be a bound parameter, so it is put into the SQL text; overColumn
    // returns one of two constants, and any mode other than 2 means the user's columns.
    const QString c = overColumn(mode);
    Query q(db, &tr);
    q.setSql(QStringLiteral("SELECT %1 AS OVER_DAY, %1_YOBI AS OVER_TIME FROM R_SERVICE_OVER "
                            "WHERE SERVICE_YMONTH = :SERVICE_YMONTH AND RIYOUSYA_ID = :RIYOUSYA_ID").arg(c));
    q.paramByName(QStringLiteral("SERVICE_YMONTH")).setInteger(ymonth);
    q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(riyousyaId);
    q.open();
    std::optional<TCapDayRow> r;
    // A row that was cleared, or that holds only the other payer's day, still counts as a row.
    // Callers therefore have to look at Day as well as at whether a value came back.
    if (!q.eof())
        r = TCapDayRow{q.fieldByName(QStringLiteral("OVER_DAY")).asInteger(),
                       q.fieldByName(QStringLiteral("OVER_TIME")).asInteger()};
    q.close();
    return r;
}

QString CapDayClashMessage()
{
    return QStringLiteral("他のパソコンで同じ利用者・同じ月の上限到達日が先に保存されたため、保存できませんでした。"
                          "画面を開き直して保存された上限到達日を確かめてから、もう一度操作してください。");
}

void WriteCapDay(nb::db::Connection& db, nb::db::Transaction& tr, int ymonth, int riyousyaId, int day, int time,
                 int mode)
{
    const QString c = overColumn(mode);
    // One statement that updates the month's row or inserts it: the month's one row (its
    // unique key) admits a single first write, and a second PC writing the same month at once
    // fails here instead of adding a second row.
    Query q(db, &tr);
    // Only the chosen payer's two columns are named, so an update leaves the other payer's pair as
    // it was. The single arg() call replaces both places of %1.
    q.setSql(QStringLiteral("UPDATE OR INSERT INTO R_SERVICE_OVER (SERVICE_YMONTH, RIYOUSYA_ID, %1, %1_YOBI) "
                            "VALUES (:SERVICE_YMONTH, :RIYOUSYA_ID, :DAY, :YOBI) MATCHING (SERVICE_YMONTH, RIYOUSYA_ID)")
                 .arg(c));
    q.paramByName(QStringLiteral("SERVICE_YMONTH")).setInteger(ymonth);
    q.paramByName(QStringLiteral("RIYOUSYA_ID")).setInteger(riyousyaId);
    q.paramByName(QStringLiteral("DAY")).setInteger(day);
    q.paramByName(QStringLiteral("YOBI")).setInteger(time);
    try {
        q.execute();
    } catch (const nb::db::DbError& e) {
        // A race can surface as a lock conflict or as a violation of the unique key, and both
        // become the same message for the user. The key is recognised by its name in the error
        // text, so renaming it in the database means changing it here too.
        if (nb::db::IsLockClash(e) || e.message().contains(QLatin1String("UQ_R_SERVICE_OVER_MONTH"), Qt::CaseInsensitive))
            throw nb::db::DbError(CapDayClashMessage());
        // Any other database error is passed on unchanged, so its own cause is not hidden behind
        // the clash message.
        throw;
    }
}

bool ClearCapDay(nb::db::Connection& db, nb::db::Transaction& tr, int ymonth, int riyousyaId, int mode)
{
    // The check has to come first: WriteCapDay inserts when nothing matches and would create a row
    // of zeros.
    if (!ReadCapDay(db, tr, ymonth, riyousyaId, mode))
        return false;
    WriteCapDay(db, tr, ymonth, riyousyaId, 0, 0, mode);
    // True says that a row existed and was written, even if its day and time were already 0.
    return true;
}

// ---------------------------------------------------------------- treatment-improvement breakdown

namespace {

// "#,##0".
QString units(int n)
{
    // Widened before the sign is changed, because the smallest int has no positive counterpart in
    // int.
    QString digits = QString::number(n < 0 ? -static_cast<qint64>(n) : n);
    // Works from the right so that earlier insertions do not shift the positions still to come:
    // 1234567 becomes 1234,567 and then 1,234,567. Stopping at 0 keeps 123 from getting a leading
    // comma.
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return (n < 0 ? QStringLiteral("-") : QString()) + digits;
}

// The tables hold codes by their last four digits, so 121234 is looked up as 1234. Works for any
// table whose rows have Code and ShortName; the result is empty when no row matches.
template <class Table>
QString gradeName(const Table& table, int code)
{
    for (const auto& row : table)
        if (row.Code == code % 10000)
            return row.ShortName;
    return {};
}

} // namespace

TSyoguLayout SyoguLayoutFor(int ymonth)
{
    // Tested from the newest period down, so the order matters. 202210 gives R0410, 202209 R0110,
    // 201909 H2404, and 201203 or anything earlier H2110.
    if (ymonth >= 202210)
        return TSyoguLayout::R0410;
    if (ymonth >= 201910)
        return TSyoguLayout::R0110;
    if (ymonth >= 201204)
        return TSyoguLayout::H2404;
    return TSyoguLayout::H2110;
}

QString SyoguRateText(TRate rate)
{
    // PerTenThousand counts hundredths of a percent, so dividing by 10 leaves tenths: 1370 gives
    // 137 and reads 13.7 %, while 1375 rounds to 138 and reads 13.8 %.
    const std::int64_t tenths = FeeRate::DivRoundHalfAwayFromZero(rate.PerTenThousand, 10);
    // The sign is kept apart because the whole part may be 0: -5 tenths must read -0.5 %, and -5 /
    // 10 alone would lose the minus.
    const QString sign = tenths < 0 ? QStringLiteral("-") : QString();
    const std::int64_t a = tenths < 0 ? -tenths : tenths;
    return QStringLiteral("%1%2.%3 %").arg(sign).arg(a / 10).arg(a % 10);
}

QString SyoguOldRateText(int h)
{
    const int a = h < 0 ? -h : h;
    QString s = QString::number(a / 100);
    if (a % 100) {
        // Padded to two digits before trailing zeros are cut: 405 gives 05 and reads 4.05 %, 250
        // gives 50 and reads 2.5 %. The enclosing test ensures a non-zero digit, so the loop
        // cannot empty the text.
        QString frac = QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
        while (frac.endsWith(QLatin1Char('0')))
            frac.chop(1);
        s += QLatin1Char('.') + frac;
    }
    return (h < 0 ? QStringLiteral("-") : QString()) + s + QStringLiteral(" %");
}

TSyoguBreakdown BuildSyoguBreakdown(const TSyoguBreakdownInput& in)
{
    using namespace UnitJigyo;
    TSyoguBreakdown b;
    b.Layout = SyoguLayoutFor(in.YMonth);
    if (b.Layout == TSyoguLayout::H2110) {
        // The grant claim in yen, the total cost it was taken from, the rate and the class.
        b.KingakuTitle = QStringLiteral("請求金額");
        b.Kingaku = units(in.SyoguSeikyuYen) + QStringLiteral(" 円");
        b.Rows.push_back({QStringLiteral("総費用"), units(in.SouhiyouYen) + QStringLiteral(" 円"), {}, {}, true});
        b.Rows.push_back({QStringLiteral("交付率"), SyoguOldRateText(in.RateOld), {}, {}, true});
        b.Rows.push_back({QStringLiteral("キャリア区分\n(減算)"), in.SyoguKaizenName, {}, {}, true});
        return b;
    }
    if (b.Layout == TSyoguLayout::H2404) {
        b.KingakuTitle = QStringLiteral("請求金額");
        // Here the amount comes from the addition's points, not from the yen claim, and there is
        // no row for the total cost.
        b.Kingaku = units(in.SyoguKaizenPoint) + QLatin1Char(' ');
        b.Rows.push_back({QStringLiteral("交付率"), SyoguOldRateText(in.RateOld), {}, {}, true});
        b.Rows.push_back({QStringLiteral("キャリア区分\n(減算)"), in.SyoguKaizenName, {}, {}, true});
        return b;
    }
    const bool r0410 = b.Layout == TSyoguLayout::R0410;
    // Can be true only together with r0410, since 202406 lies after 202210; the conditions below
    // rely on this.
    const bool from202406 = in.YMonth >= 202406;
    b.KingakuTitle = QStringLiteral("請求単位数");
    // Sums the input's points without regard to which rows are filled or visible below, so the
    // total can include points that no row shows. Base-up points count only under R0410.
    b.Kingaku = units(in.SyoguKaizenPoint + in.TokuteiSyoguKaizenPoint + (r0410 ? in.BaseupKasanPoint : 0));
    // The three rows start with empty cells, and a row whose condition fails below is still shown
    // with its title.
    TSyoguRow syogu{QStringLiteral("処遇改善加算"), {}, {}, {}, true};
    TSyoguRow tokutei{QStringLiteral("特定処遇改善"), {}, {}, {}, true};
    TSyoguRow third{r0410 ? QStringLiteral("ベースアップ等") : QStringLiteral("処遇改善特別加算"), {}, {}, {}, true};
    // The two branches need opposite flags. If both CareerPathFound and SyoguKaizen2 are set, or
    // neither, no cell is filled here and only the base-up handling further down can still fill
    // the third row.
    if (in.CareerPathFound && !in.SyoguKaizen2) {
        // Grade names follow the month: the 201910 table up to 202103, the 202104 table up to
        // 202405 across both layouts, and the 202406 table after that.
        if (!r0410)
            syogu.Kubun = in.YMonth < 202104 ? gradeName(CareerPathTable_201910, in.SyoguKaizenCode)
                                             : gradeName(CareerPathTable_202104, in.SyoguKaizenCode);
        else
            syogu.Kubun = from202406 ? gradeName(CareerPathTable_202406, in.SyoguKaizenCode)
                                     : gradeName(CareerPathTable_202104, in.SyoguKaizenCode);
        syogu.Rate = SyoguRateText(in.SyoguKaizenRate);
        syogu.Units = units(in.SyoguKaizenPoint);
        // Amounts to months before 2024-06; from then on this row is hidden below.
        if (!r0410 || !from202406) {
            tokutei.Kubun = gradeName(TokuteiCareerPathTable, in.TokuteiSyoguKaizenCode);
            tokutei.Rate = SyoguRateText(in.TokuteiRate);
            tokutei.Units = units(in.TokuteiSyoguKaizenPoint);
        }
    } else if (!r0410 && in.SyoguKaizen2 && !in.CareerPathFound) {
        // Without a career path the rate and points belong to the third row, which bears the title
        // for the special addition in this layout.
        third.Kubun = QStringLiteral("有り");
        third.Rate = SyoguRateText(in.SyoguKaizenRate);
        third.Units = units(in.SyoguKaizenPoint);
    }
    if (r0410) {
        if (from202406) {
            // From 2024-06 only the first row is shown. The other two are hidden but stay in Rows,
            // so the dialog must honour Visible.
            tokutei.Visible = false;
            third.Visible = false;
        } else if (in.BaseUp <= 0) {
            // Base-up depends on its own contract flag, not on the career path, so this row is
            // filled even when the first two are empty.
            third.Kubun = QStringLiteral("無し");
        } else {
            third.Kubun = QStringLiteral("有り");
            third.Rate = SyoguRateText(in.BaseUpRate);
            third.Units = units(in.BaseupKasanPoint);
        }
    }
    // Both unit layouts return three rows in this fixed order, so a row's position does not depend
    // on the month.
    b.Rows = {syogu, tokutei, third};
    return b;
}

} // namespace nb::records
