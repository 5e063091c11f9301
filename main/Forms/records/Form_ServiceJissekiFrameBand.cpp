// The record-form frame's steps for the band-coded revisions before 2006-10: every stored
// line is one row of the list with its amounts, the month's totals are sums of the lines,
// the month row is the line-sum row, and a cap-reached day rewrites the lines' burden by the
// revision's rules.
#include "Form_ServiceJissekiFrame.h"

#include "Form_Ent_Day.h"
#include "Form_ServiceJissekiList.h"
#include "UnitStrConv.h"

#include "platform/widgets/GridCalendar.h"
#include "platform/widgets/HyperGrid.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QStyleOptionButton>

using namespace nb::records;

namespace {

QString S(const char* s) { return QString::fromUtf8(s); }
QString Thousands(int n) { return QLocale(QLocale::English).toString(n); }
QString Wide(int n) { return StrConv(QString::number(n), SC_WIDE); }
QString ThousandsOrEmpty(int n) { return n == 0 ? QString() : Thousands(n); }

// An amount left of a contract: minutes as "h:mm" ("0:00" when nothing is left, "-h:mm" when
// over), days as a plain number.
QString BandZanText(int value, bool days)
{
    if (days)
        return QString::number(value);
    // The sign is put in front separately because -45 / 60 is 0 and would lose it: 90 gives
    // "1:30", -45 gives "-0:45", and 5 gives "0:05" through the two-digit padding.
    const int a = value < 0 ? -value : value;
    return QStringLiteral("%1%2:%3").arg(value < 0 ? QStringLiteral("-") : QString()).arg(a / 60).arg(a % 60, 2, 10, QLatin1Char('0'));
}

// A contract amount: "-----" for 0, else as an amount left.
QString BandAmountText(int value, bool days)
{
    if (value == 0)
        return QStringLiteral("-----");
    return BandZanText(value, days);
}

} // namespace

// Each page row names its labels by prefix, and its Content is the index into both amount arrays,
// while Times picks days or minutes. The label is used without a check, so every prefix of a page
// needs its Kettei and Keiyaku panels.
void TFormServiceJissekiFrame::bandShowAmounts(const TKindPage& page)
{
    for (const TAmountRow& r : page.Rows) {
        amountPanel(QStringLiteral("Panel") + r.PanelPrefix + QStringLiteral("Kettei"))
            ->setText(BandAmountText(KeiyakuInfo.SupplyAmount[r.Content], r.Times));
        amountPanel(QStringLiteral("Panel") + r.PanelPrefix + QStringLiteral("Keiyaku"))
            ->setText(BandAmountText(KeiyakuInfo.KeiyakuAmount[r.Content], r.Times));
    }
}

// Refreshes UsedTani before the panels that subtract it from the contract. bandCloseQuery reads
// the same array later, so this has to run again after each change to the stored lines. A line
// kind without a page still gets its counts but no panels.
void TFormServiceJissekiFrame::bandShowUsedAmounts()
{
    // Units are counted on the home-care contract only; a unit is 30 minutes.
    UsedTani = ReadBandUsedUnits(DM1->db(), DM1->IBTransaction1, MonthKey(), LineKind() == KindKyotaku);
    if (const TKindPage* page = profile_.page(LineKind()))
        showZanPanels(*page);
}

void TFormServiceJissekiFrame::showZanPanels(const TKindPage& page)
{
    for (const TAmountRow& r : page.Rows) {
        QLabel* l = amountPanel(QStringLiteral("Panel") + r.PanelPrefix + QStringLiteral("Zan"));
        const int contract = KeiyakuInfo.KeiyakuAmount[r.Content];
        const int used = UsedTani[static_cast<std::size_t>(r.Content)];
        // Without a contract there is nothing to subtract from. The colour is set here too,
        // because the panel may still be red from the values shown before.
        if (contract < 1) {
            l->setText(QStringLiteral("-----"));
            SetFramePanelColor(l, QColor(240, 239, 236));
            continue;
        }
        // Day contracts subtract the count itself, minute contracts 30 minutes per unit: 600
        // minutes with 22 units used leaves -60, shown as "-1:00" on red. Exactly 0 left stays in
        // the normal colour.
        const int left = r.Times ? contract - used : contract - used * 30;
        l->setText(BandZanText(left, r.Times));
        SetFramePanelColor(l, left < 0 ? QColor(255, 196, 196) : QColor(240, 239, 236));
    }
}

// Reads the month's lines again and refills the grid so that grid row i is BandRows[i]. Painting,
// editing and deleting all rely on that match, so rows must not be sorted or inserted in the grid
// alone.
void TFormServiceJissekiFrame::bandLoadList()
{
    // The scroll position and the current row are taken before the grid is cleared, then handed to
    // the last step.
    const int top = GridList->topDataRow();
    const int current = GridList->currentDataRow();
    GridList->setUpdatesEnabled(false);
    try {
        BandRows = ReadBandLineList(DM1->db(), DM1->IBTransaction1, MonthKey(), BandContentsOf(ServiceKind));
        GaiRows = ReadServiceGaiList(DM1->db(), DM1->IBTransaction1, MonthKey());
    } catch (...) {
        // A failed read must not leave the grid frozen, so painting is switched on again before
        // the error goes on to the caller.
        GridList->setUpdatesEnabled(true);
        throw;
    }
    GridList->clearContents();
    GridList->clearCornerMarks();
    // An empty month still keeps one blank row. Grid row 0 can therefore have no entry in
    // BandRows, which is why the other methods check the row against its size.
    GridList->setDataRowCount(std::max<int>(1, static_cast<int>(BandRows.size())));
    for (int i = 0; i < static_cast<int>(BandRows.size()); ++i) {
        const TBandListRow& v = BandRows[static_cast<std::size_t>(i)];
        GridList->setCell(i, BcId, QString::number(v.Id));
        // The day and weekday appear once per day, on its first line; the last two digits of Date
        // are the day.
        if (v.FirstOfDay) {
            GridList->setCell(i, BcDay, QString::number(v.Date % 100));
            GridList->setCell(i, BcWeek, QString::number(WeekdayNumber(v.Date)));
        }
        // Times, helper number and burdens belong to the visit, not to the single line, so they
        // stand only on its first line. With two payers the liable person's burden is shown and
        // the benefit amount is not.
        if (!v.Continuation) {
            GridList->setCell(i, BcStart, v.Start);
            GridList->setCell(i, BcEnd, v.End);
            GridList->setCell(i, BcHelperNumber, QString::number(v.HelperNumber));
            GridList->setCell(i, BcHutan, ThousandsOrEmpty(v.HonninHutan));
            if (twoPayers())
                GridList->setCell(i, FcHuyouHutan, ThousandsOrEmpty(v.HuyouHutan));
            else
                GridList->setCell(i, BcKyufu, ThousandsOrEmpty(v.KyufuIkougaku));
        }
        GridList->setCell(i, BcContent, QString::number(v.Content));
        // Only the last six digits of the code are shown, without leading zeros: 1234567 becomes
        // 234567 and 1000012 becomes 12.
        GridList->setCell(i, BcCode, QString::number(v.Code % 1000000));
        GridList->setCell(i, BcName, v.Name);
        GridList->setCell(i, BcJikan, v.Jikan);
        GridList->setCell(i, BcJikantai, BandJikantaiText(v.Jikantai));
        GridList->setCell(i, BcUnits, v.Units != 0 ? QString::number(v.Units) : QString());
        GridList->setCell(i, BcPoint, ThousandsOrEmpty(v.Point));
        // The cell holds "1" or "0" as the state that bandPaintCell turns into a check box, so the
        // two must keep the same texts.
        GridList->setCell(i, BcOver, v.HonninOver != 0 ? QStringLiteral("1") : QStringLiteral("0"));
        // Two payers: both payers' boxes and burdens, then the worker and the non-benefit id.
        if (twoPayers())
            GridList->setCell(i, FcHuyouOver, v.HuyouOver != 0 ? QStringLiteral("1") : QStringLiteral("0"));
        GridList->setCell(i, twoPayers() ? int(FcHelperName) : int(BcHelperName), v.HelperName);
        GridList->setCell(i, twoPayers() ? int(FcGaiId) : int(BcGaiId), v.GaiId > 0 ? QString::number(v.Id) : QString());
        if (v.GaiId > 0)
            GridList->setCornerMark(i, BcDay, true);
    }
    fillGaiGridAndShowList(top, current);
}

// Draws the cap-reached columns as check boxes from the cell text. The boxes are display only:
// nothing here changes the state.
void TFormServiceJissekiFrame::bandPaintCell(QPainter& p, const QRect& r, int row, int column)
{
    // The liable person's box column exists only in the two-payer layout, so its index counts only
    // then. The blank row of an empty month gets no box.
    const bool box = column == BcOver || (twoPayers() && column == FcHuyouOver);
    if (!box || row < 0 || row >= static_cast<int>(BandRows.size()))
        return;
    QStyleOptionButton o;
    o.rect = QRect(r.center().x() - 7, r.center().y() - 7, 14, 14);
    o.state = QStyle::State_Enabled | (GridList->cell(row, column) == QStringLiteral("1") ? QStyle::State_On : QStyle::State_Off);
    GridList->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &o, &p, GridList);
}

// Sums the stored lines, applies both payers' caps and shows the result. BandSums and BandTotals
// stay in the frame, where bandWriteMonthTotalRow and bandCloseQuery pick them up, so this must
// run after a line change and before either of them.
void TFormServiceJissekiFrame::bandCalcTotals()
{
    const TMonthTotalKey key{KeiyakuInfo.JigyosyaId, LineKind(), RiyousyaInfo.RiyousyaId, JissekiYMonth};
    BandSums = ReadLineSums(DM1->db(), DM1->IBTransaction1, *profile_.Band, key);
    BandTotals = CalcLineSumTotals(LineKind(), BandSums, RiyousyaInfo.HonninGendoYen, RiyousyaInfo.GimusyaGendoYen);
    // The shared fields the frame hands on (the list's refresh, the dialogs' sum so far).
    Totals = TMonthTotals{};
    // Totals was just reset, so a field that gets no value here holds its default and not a figure
    // from an earlier calculation.
    Totals.ServiceTotal = Totals.GokeiPoint = BandTotals.TotalPoint;
    Totals.HonninRiyousyaHutan = BandTotals.RiyousyaSeikyu;
    Totals.HuyoRiyousyaHutan = BandTotals.HuyoSeikyu;
    Totals.SienhiTotalYen = BandTotals.SienTotal;
    Totals.SienhiSeikyuYen = BandTotals.SienSeikyu;
    Totals.ServiceGaiTotal = BandTotals.ServiceGaiTotal;
    // Black is set explicitly as well, since the panel keeps its red from an earlier calculation
    // otherwise.
    SetFramePanelTextColor(PanelHonninHutan, BandTotals.HonninRed ? QColor(Qt::red) : QColor(Qt::black));
    PanelServiceTotal->setText(Thousands(BandTotals.TotalPoint));
    PanelHonninHutan->setText(Thousands(BandTotals.RiyousyaSeikyu));
    PanelHutan->setText(Thousands(BandTotals.Hutan));
    PanelSienTotal->setText(Thousands(BandTotals.SienTotal));
    PanelSienSeikyu->setText(Thousands(BandTotals.SienSeikyu));
    PanelServiceGai->setText(Thousands(BandTotals.ServiceGaiTotal));
    // This panel is created with the two-payer controls, so it can be null when there is only one
    // payer.
    if (PanelHuyoHutan) {
        SetFramePanelTextColor(PanelHuyoHutan, BandTotals.HuyoRed ? QColor(Qt::red) : QColor(Qt::black));
        PanelHuyoHutan->setText(Thousands(BandTotals.HuyoSeikyu));
    }
}

bool TFormServiceJissekiFrame::bandSaveMonthTotal()
{
    return runWork(S("月合計の保存に失敗しました。"),
                   [&](TDM1::Work& w) { WriteMonthTotalFromLines(w.db(), w.tr()); }, windowTitle());
}

// Fills the month row from the frame's current contract, sums and totals and saves it in the
// caller's transaction. It calculates nothing itself, and committing is left to the caller.
void TFormServiceJissekiFrame::bandWriteMonthTotalRow(nb::db::Connection& db, nb::db::Transaction& tr)
{
    TLineSumRecord rec;
    rec.Key = TMonthTotalKey{KeiyakuInfo.JigyosyaId, LineKind(), RiyousyaInfo.RiyousyaId, JissekiYMonth};
    rec.RiyousyaHistoryNo = RiyousyaInfo.HistoryNo;
    // Contract amounts are numbered by content from 1, the record's array from 0: KeiyakuAmount[1]
    // goes to KeiyakuSikyuRyo[0], KeiyakuAmount[5] to index 4.
    for (int i = 0; i < 5; ++i)
        rec.KeiyakuSikyuRyo[static_cast<std::size_t>(i)] = KeiyakuInfo.KeiyakuAmount[i + 1];
    // These are the same two values the two-payer panel shows as the user's and the liable
    // person's burden per unit.
    rec.HonninTanka = KeiyakuInfo.ExtraValue3;
    rec.HuyouTanka = KeiyakuInfo.ExtraValue4;
    rec.Sums = BandSums;
    rec.Totals = BandTotals;
    SaveLineSumMonthTotal(db, tr, *profile_.Band, rec);
}

// Puts the open questions about the month one after another. The first answer other than Yes
// returns false and the remaining ones are not asked; with no question the result is true.
bool TFormServiceJissekiFrame::bandCloseQuery()
{
    std::array<int, 5> contract{}, used{};
    // Contents 1 to 5 move to indexes 0 to 4, in the same way for both arrays, so that contract
    // and use stay paired.
    for (int c = 1; c <= 5; ++c) {
        contract[static_cast<std::size_t>(c - 1)] = KeiyakuInfo.KeiyakuAmount[c];
        used[static_cast<std::size_t>(c - 1)] = UsedTani[static_cast<std::size_t>(c)];
    }
    // Day counts of a mobility contract are no minutes: only the home-care contract is checked.
    if (LineKind() != KindKyotaku)
        contract.fill(0);
    for (const QString& q : LineSumCloseQuestions(contract, used, BandTotals, RiyousyaInfo.HonninGendoYen,
                                                  RiyousyaInfo.GimusyaGendoYen)) {
        nb::win::MessageRequest r;
        r.text = q;
        r.kind = nb::win::MsgKind::Warning;
        r.buttons = nb::win::MsgButtons::YesNo;
        r.defaultButton = nb::win::MsgResult::Yes;
        if (nb::win::showMessage(r) != nb::win::MsgResult::Yes)
            return false;
    }
    return true;
}

// Moves the payer's cap point from before to after: an empty before means no cap was stored, an
// empty after means it is released. Reading and writing both use the caller's transaction, so the
// burdens can be committed together with the cap day itself.
void TFormServiceJissekiFrame::bandRewrite(nb::db::Connection& db, nb::db::Transaction& tr, int mode,
                                           std::optional<TGendoPoint> before, std::optional<TGendoPoint> after)
{
    // Mode 2 is the liable person's day (two payers): its burdens against its own cap.
    const TBandPayer payer = mode == 2 ? TBandPayer::Huyou : TBandPayer::Honnin;
    const int cap = mode == 2 ? RiyousyaInfo.GimusyaGendoYen : RiyousyaInfo.HonninGendoYen;
    const TMonthTotalKey key{KeiyakuInfo.JigyosyaId, LineKind(), RiyousyaInfo.RiyousyaId, JissekiYMonth};
    const std::vector<TStoredBandLine> lines = ReadBandMonthLines(db, tr, key);
    const std::vector<TGendoLine> changed = RewriteBandGendo(*profile_.Band, payer, lines, before, after, cap);
    ApplyBandGendo(db, tr, *profile_.Band, payer, changed);
}

void TFormServiceJissekiFrame::openKindEntry(int lineId, int day)
{
    // Each dialog is created with this form as owner when its global is empty; its result is
    // ignored and only the list repaints.
    switch (page_ ? page_->Entry : TKindEntry::Day) {
    case TKindEntry::Tanki:
        if (!FormEntTanki)
            new TFormEntTanki(this);
        // The global is used right after the creation above, so the dialog's constructor has to
        // set it.
        FormEntTanki->ExecuteEntry(lineId, day);
        break;
    case TKindEntry::Seikatu:
        if (!FormEntSeikatu)
            new TFormEntSeikatu(this);
        FormEntSeikatu->ExecuteEntry(lineId, day);
        break;
    default:
        if (!FormEntDay)
            new TFormEntDay(this);
        FormEntDay->ExecuteEntry(lineId, day);
        break;
    }
    GridList->viewport()->update();
}

// Opens the entry for the clicked line. Home care edits a whole visit, which may cover several
// lines; the other kinds go by the id of the clicked line alone.
void TFormServiceJissekiFrame::bandEditRow()
{
    const int row = GridList->currentDataRow();
    if (row < 0 || row >= static_cast<int>(BandRows.size()))
        return;  // the empty row of an empty month
    const TBandListRow& line = BandRows[static_cast<std::size_t>(row)];
    if (LineKind() != KindKyotaku) {
        openKindEntry(line.Id, line.Date % 100);
        return;
    }
    // The visit is the one of the first row above (or at) the clicked row that shows its times.
    int top = row;
    // With the times on row 4 and continuations on 5 and 6, a click on row 6 walks up to 4. Row 0
    // ends the walk in any case.
    while (top > 0 && BandRows[static_cast<std::size_t>(top)].Continuation)
        --top;
    const TBandListRow& first = BandRows[static_cast<std::size_t>(top)];
    GridCalendar1->clearPicks();
    // Lets the cleared calendar repaint before the dialog opens.
    QApplication::processEvents();
    const int result = openEntryDialog(-1, first.Date % 100, first.Start, first.End, first.Content, first.HelperNumber);
    // The order matters: the month row is filled from BandSums and BandTotals, so the totals are
    // calculated before it is saved. A result other than 1 or 3 only repaints.
    if (result == 1) {
        LoadCalendarMarks();
        LoadVisitList();
        ShowUsedAmounts();
        CalcMonthTotals();
        SaveMonthTotal();
    } else if (result == 3) {
        reloadMonth();  // the visit changed on another PC: nothing saved, the list read again
    }
    GridList->viewport()->update();
}

// Deletes the whole visit whichever of its lines is current. The lines and the month row are
// written in one unit of work, and the screen is read again afterwards.
void TFormServiceJissekiFrame::bandDeleteRow()
{
    const int row = GridList->currentDataRow();
    if (row < 0 || row >= static_cast<int>(BandRows.size()))
        return;  // no line row: nothing is asked or deleted
    int top = row;
    while (top > 0 && BandRows[static_cast<std::size_t>(top)].Continuation)
        --top;
    // This is a reference into BandRows, still used inside the work below, so the list must not be
    // reloaded before the deletion is done.
    const TBandListRow& v = BandRows[static_cast<std::size_t>(top)];
    const int day = v.Date % 100;
    const QString q = Wide(JissekiYMonth % 100) + S("月") + Wide(day) + S("日利用分") + S("【") + v.Start.trimmed() +
                      S("】～【") + v.End.trimmed() + S("】の実績を削除してもよろしいですか？");
    // No is the default here, unlike the questions on closing, because the deletion cannot be
    // taken back from this screen.
    if (!nb::win::askYesNo(q, nb::win::MsgResult::No))
        return;
    const TJissekiMonthKey key = MonthKey();
    std::vector<int> readIds;  // the visit's lines as listed
    // The first row is taken regardless of its flag, then the continuations up to the next visit.
    // These ids let the deletion compare the visit as listed with what is stored now.
    for (int r = top; r < static_cast<int>(BandRows.size()) && (r == top || BandRows[static_cast<std::size_t>(r)].Continuation); ++r)
        readIds.push_back(BandRows[static_cast<std::size_t>(r)].Id);
    bool changed = false;
    if (!runWork(S("サービスの削除に失敗しました。"), [&](TDM1::Work& w) {
            // Another PC deleted or rewrote it: nothing is written, the month row neither.
            changed = DeleteBandVisit(w.db(), w.tr(), key, v.Date, v.Start, v.End, v.Content, v.HelperNumber, readIds) == 0;
            if (!changed)
                WriteMonthTotalFromLines(w.db(), w.tr());
        }, windowTitle()))
        return;
    // The reload runs after a deletion and also when the visit had changed elsewhere, so the list
    // shows the stored state before the warning appears.
    GridCalendar1->clearPicks();
    LoadCalendarMarks();
    LoadVisitList();
    ShowUsedAmounts();
    CalcMonthTotals();
    // The list may have become shorter: deleting rows 8 and 9 of 10 leaves 8 rows, so row 7
    // becomes current. Since an empty month keeps one row, the index does not fall below 0.
    GridList->setCurrentDataRow(std::min(top, GridList->dataRowCount() - 1));
    if (changed)
        nb::win::showWarning(VisitChangedElsewhereMessage());
}
