/*
 * Lays out the service provision record sheet from a revision profile and prints it one page at a
 * time. Prepare reads the inputs, SetInputs has BuildKiroku turn them into reports, and sheets_
 * gets one row per sheet that points into those reports. While a page prints, the title panel's
 * hook fills the items from the current row, the totals panel's hook draws the strike lines, and
 * the page's after-print action moves to the next row. The line count must be set before
 * SetInputs, because the reports are built for that count. Profiles with PerLine set use a
 * separate layout and fill path.
 */
#include "Rep_KyotakuSienJissekiKiroku.h"

#include "DataModule1.h"
#include "StatementLayout.h"
#include "Rep_KyotakuSienJissekiKiroku2.h"
#include "Rep_KyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810.h"
#include "Rep_KyotakuSienJissekiKiroku2_Gaisyutu_H1804.h"
#include "Rep_KyotakuSienJissekiKiroku2_H1804.h"
#include "Rep_KyotakuSienJissekiKiroku2_H1810.h"
#include "Rep_KyotakuSienJissekiKiroku2_H2404.h"
#include "Rep_KyotakuSienJissekiKiroku2_H3004.h"
#include "UnitStatementShare.h"
#include "UnitStrConv.h"

#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <numeric>

using namespace nb::report;
using namespace UnitJissekiKiroku;

namespace {

constexpr double kWidth = 733;
constexpr double kTitleH = 28, kHeaderH = 121, kHeadsH = 68, kGap = 2, kTotalsH = 120, kFooterH = 21;
// The grid takes what the other panels leave: 1021 - 121 - 68 - 2 - 120 - 21 = 689. The title's 28
// is not part of the 1021, so a full sheet is 1049 high. Raising any height subtracted here
// shrinks the grid rows and keeps the sheet height.
constexpr double kLinesH = 1021 - kHeaderH - kHeadsH - kGap - kTotalsH - kFooterH;
const QString kBr = QStringLiteral("\n\r");
const QString kJissekiWidth = QStringLiteral("JissekiWidth");

// The lines-per-sheet setting: 0 (31 lines) unless a non-zero integer is stored.
int ReadJissekiWidth()
{
    try {
        nb::win::TRegistry reg;
        if (!reg.OpenKey(QString::fromLatin1(nb::win::kSettingsKey), true))
            return 0;
        // A value that was never stored counts as 0, so a first run starts with 31 lines.
        return reg.ValueExists(kJissekiWidth) ? reg.ReadInteger(kJissekiWidth) : 0;
    } catch (const std::exception&) {
        // A registry failure also falls back to 31 lines, so a sheet can still be prepared without
        // the setting.
        return 0;
    }
}

} // namespace

// profile_ is a reference, so the profile passed in must outlive the window. The layout is built
// once here from that profile, and later months change item texts and not the structure.
TRepKyotakuSienJissekiKiroku::TRepKyotakuSienJissekiKiroku(const TKirokuProfile& profile, QWidget* owner)
    : TBaseLRep(profile.Caption, owner), profile_(profile)
{
    setWindowTitle(profile.Caption);
    LightRep1.MarginTop = 37;
    LightRep1.MarginBottom = 30;
    LightRep1.MarginLeft = 30;
    LightRep1.MarginRight = 31;
    buildLayout();
    dsMast.DataSet = &sheets_;
    // One row of sheets_ stands for one printed page. Without this step every page would show the
    // same sheet.
    ActPageAfterPrint.OnExecute = [this](QObject*) { sheets_.next(); };

    auto* box = new QWidget;
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(8, 0, 0, 0);
    h->addWidget(new QLabel(QStringLiteral("明細行数")));
    ComboBoxMeisaiLine = new QComboBox;
    // The order of the two entries matters: index 0 means 31 lines and index 1 means 22. Prepare,
    // ComboBoxMeisaiLineChange and FormClose all rely on it, and the index is also what is stored
    // in the setting.
    ComboBoxMeisaiLine->addItem(StrConv(QStringLiteral("31") + QStringLiteral("行印刷"), SC_WIDE));
    ComboBoxMeisaiLine->addItem(StrConv(QStringLiteral("22") + QStringLiteral("行印刷"), SC_WIDE));
    h->addWidget(ComboBoxMeisaiLine);
    // The one-row-per-line sheets have a fixed number of rows: no choice, no setting.
    if (profile.PerLine) {
        // The hidden box still needs a parent so that it is destroyed with the window. The combo
        // box must exist for these profiles too, because Prepare reads its index without checking
        // the profile.
        box->setParent(this);
        box->hide();
    } else {
        addToolWidget(box);
    }
    // Connected after the entries are added, because adding the first entry to an empty combo box
    // changes its index and would otherwise run the handler during construction.
    connect(ComboBoxMeisaiLine, &QComboBox::currentIndexChanged, this, [this] { ComboBoxMeisaiLineChange(); });
}

TLRItem* TRepKyotakuSienJissekiKiroku::label(TLRPanel* p, const QRectF& r, const QString& text, double pt, HAlign a)
{
    TLRItem* it = p->addItem(QString(), r, text);
    it->setLines(lsSingle);
    it->Font.pointSize = pt;
    it->Alignment = a;
    it->Padding = 1;
    return it;
}

std::vector<TLRItem*> TRepKyotakuSienJissekiKiroku::digits(TLRPanel* p, double x, double y, double w, double h, int n)
{
    return statementlayout::DigitCells(p, x, y, w, h, n, 9);
}

void TRepKyotakuSienJissekiKiroku::buildLayout()
{
    if (profile_.PerLine) {
        buildLineLayout();
        return;
    }
    buildTitle();
    buildHeader();
    buildHeads();
    // Both grids are built up front and applyLines shows one of them, so changing the line count
    // needs no new layout.
    lines31_ = buildLines(31);
    lines22_ = buildLines(22);
    auto* gap = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanelGap"), kGap);
    // Carries the double side rules across the small gap, so that the outer frame runs unbroken
    // from the grid to the totals.
    TLRItem* sides = gap->addItem(QString(), QRectF(0, 0, kWidth, kGap));
    sides->LineLeft = sides->LineRight = lsDouble;
    buildTotals();
    buildFooter();
    applyLines(31);
}

void TRepKyotakuSienJissekiKiroku::buildTitle()
{
    auto* p = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel14"), kTitleH);
    // This hook fills the items of the whole sheet, including the panels below, so the title panel
    // has to be printed before them. A panel placed above it would be printed before its items are
    // filled.
    p->OnBeforePrint = [this](TLRPanel&, PrintStatus&) { fillCurrentSheet(); };
    itemTitle_ = p->addItem(QStringLiteral("ItemTitle"), QRectF(0, 0, 180, kTitleH));
    itemTitle_->Font.bold = true;
    itemTitle_->Font.pointSize = 10;
    TLRItem* t = p->addItem(QString(), QRectF(180, 0, 400, kTitleH), QStringLiteral("居宅介護サービス提供実績記録票"));
    t->Alignment = HAlign::Center;
    t->Font.bold = true;
    t->Font.pointSize = 14;
    TLRItem* mark = p->addItem(QString(), QRectF(580, 0, kWidth - 580, kTitleH), QStringLiteral("（様式１）"));
    mark->Alignment = HAlign::Right;
    mark->Font.pointSize = 9;
}

// Three bands of 35 take 105 of the 121 height and leave 16 free above the column heads. In the
// left part each band ends at x = 476, for example 60 + 10 digit cells of 16 + 96 + 160.
void TRepKyotakuSienJissekiKiroku::buildHeader()
{
    auto* p = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel7"), kHeaderH);
    const double rh = 35;
    // Left part: municipality, recipient, contract.
    label(p, QRectF(0, 0, 100, rh), QStringLiteral("市町（福祉事務所）番号"), 6.5);
    itemSichoson_ = digits(p, 100, 0, 16, rh, 6);
    label(p, QRectF(196, 0, 98, rh), QStringLiteral("市町（福祉事務所）名"), 6.5);
    itemSichosonName_ = p->addItem(QStringLiteral("ItemSichosonName"), QRectF(294, 0, 182, rh));
    itemSichosonName_->setLines(lsSingle);
    itemSichosonName_->Font.pointSize = 9;
    label(p, QRectF(0, rh, 60, rh), QStringLiteral("受給者証") + kBr + QStringLiteral("番　　号"), 7);
    itemJukyuNo_ = digits(p, 60, rh, 16, rh, 10);
    label(p, QRectF(220, rh, 96, rh), QStringLiteral("支給決定障害者等氏名") + kBr + QStringLiteral("（障害児氏名）"), 6.5);
    itemName_ = p->addItem(QStringLiteral("ItemName"), QRectF(316, rh, 160, rh));
    itemName_->setLines(lsSingle);
    itemName_->Font.pointSize = 9;
    itemName_->WordWrap = true;
    label(p, QRectF(0, 2 * rh, 60, rh), QStringLiteral("契約支給量"), 7);
    itemKeiyaku_ = p->addItem(QStringLiteral("ItemKeiyaku"), QRectF(60, 2 * rh, 416, rh));
    itemKeiyaku_->setLines(lsSingle);
    itemKeiyaku_->Font.pointSize = 6.5;
    itemKeiyaku_->WordWrap = true;
    // Right part: office number and name.
    const double rx = kWidth - 258;
    label(p, QRectF(rx, 0, 98, rh), QStringLiteral("事業者所号"), 7);
    itemJigyosya_ = digits(p, rx + 98, 0, 16, rh, 10);
    label(p, QRectF(rx, rh, 60, 2 * rh), QStringLiteral("事　業　者") + kBr + QStringLiteral("及びその") + kBr + QStringLiteral("事業所名称"), 7);
    itemJigyosyaName_ = p->addItem(QStringLiteral("ItemJigyosyaName"), QRectF(rx + 60, rh, 198, 2 * rh));
    itemJigyosyaName_->setLines(lsSingle);
    itemJigyosyaName_->Font.pointSize = 9;
    itemJigyosyaName_->WordWrap = true;
}

void TRepKyotakuSienJissekiKiroku::buildHeads()
{
    auto* p = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanelHeads"), kHeadsH);
    const std::vector<double>& w = profile_.ColumnWidths;
    // x holds the column edges, one more than there are columns, so that the right edge of the
    // last column can be looked up as well.
    std::vector<double> x(w.size() + 1, 0);
    for (size_t i = 0; i < w.size(); ++i)
        x[i + 1] = x[i] + w[i];
    // Both column numbers are inclusive: span(4, 7, ...) runs from x[4] to x[8] and covers four
    // columns.
    const auto span = [&](int from, int to, double y, double h, const QString& text, double pt = 6.5) {
        label(p, QRectF(x[from], y, x[to + 1] - x[from], h), text, pt);
    };
    const bool oneLine = !profile_.Marks;
    const QString startHead = oneLine ? QStringLiteral("開始時間") : QStringLiteral("開始") + kBr + QStringLiteral("時間");
    const QString endHead = oneLine ? QStringLiteral("終了時間") : QStringLiteral("終了") + kBr + QStringLiteral("時間");
    span(0, 0, 0, kHeadsH, QStringLiteral("日") + kBr + QStringLiteral("付"));
    span(1, 1, 0, kHeadsH, QStringLiteral("曜") + kBr + QStringLiteral("日"));
    span(2, 2, 0, kHeadsH, QString());
    span(3, 3, 0, kHeadsH, QStringLiteral("サービス") + kBr + QStringLiteral("内　　容"));
    span(4, 7, 0, 20, QStringLiteral("居宅介護計画"));
    span(4, 4, 20, 48, startHead);
    span(5, 5, 20, 48, endHead);
    span(6, 7, 20, 20, QStringLiteral("計画時間数"));
    span(6, 6, 40, 28, QStringLiteral("時間"));
    span(7, 7, 40, 28, QStringLiteral("乗降"));
    span(8, 9, 0, 20, QStringLiteral("サービス提供時間"));
    span(8, 8, 20, 48, startHead);
    span(9, 9, 20, 48, endHead);
    span(10, 11, 0, 20, QStringLiteral("算定時間数"));
    span(10, 10, 20, 48, QStringLiteral("時間"));
    span(11, 11, 20, 48, QStringLiteral("乗降"));
    span(12, 12, 0, kHeadsH, QStringLiteral("派") + kBr + QStringLiteral("遣") + kBr + QStringLiteral("人") + kBr + QStringLiteral("数"));
    // The last three columns follow the optional addition columns, so they start at 13 or, with
    // Marks, at 16. ColumnWidths must hold 16 or 19 widths to match, and fillCurrentSheet uses the
    // same column numbers.
    int c = 13;
    if (profile_.Marks) {
        span(13, 13, 0, kHeadsH, QStringLiteral("初") + kBr + QStringLiteral("回") + kBr + QStringLiteral("加") + kBr + QStringLiteral("算"));
        span(14, 14, 0, kHeadsH, QStringLiteral("緊急時") + kBr + QStringLiteral("対応") + kBr + QStringLiteral("加算"), 6);
        span(15, 15, 0, kHeadsH,
             QStringLiteral("福祉") + kBr + QStringLiteral("専門") + kBr + QStringLiteral("職員等") + kBr + QStringLiteral("連携") + kBr +
                 QStringLiteral("加算"),
             5.5);
        c = 16;
    }
    span(c, c, 0, kHeadsH, QStringLiteral("サービス") + kBr + QStringLiteral("提供者印"));
    span(c + 1, c + 1, 0, kHeadsH, QStringLiteral("利確者") + kBr + QStringLiteral("確認印"));
    span(c + 2, c + 2, 0, kHeadsH, QStringLiteral("備考"));
}

// Appends to rows31_ or rows22_, so it may run once per count; a second run would leave the vector
// with twice the rows of the grid. Both grids have the same total height, which makes a row about
// 22.2 high with 31 lines and 31.3 with 22.
TLRLayoutPanel* TRepKyotakuSienJissekiKiroku::buildLines(int count)
{
    auto* p = LightRep1.addLayoutPanel(QStringLiteral("GridMeisai%1").arg(count), kLinesH);
    std::vector<RowItems>& rows = count == 31 ? rows31_ : rows22_;
    const double rh = kLinesH / count;
    const std::vector<double>& w = profile_.ColumnWidths;
    for (int r = 0; r < count; ++r) {
        RowItems row;
        double x = 0;
        for (size_t c = 0; c < w.size(); ++c) {
            TLRItem* it = p->addItem(QString(), QRectF(x, r * rh, w[c], rh));
            it->setLines(lsSingle);
            if (c == 0)
                it->LineLeft = lsDouble;
            if (c + 1 == w.size())
                it->LineRight = lsDouble;
            it->Font.pointSize = 8;
            it->Alignment = HAlign::Center;
            it->Padding = 1;
            row.cells.push_back(it);
            x += w[c];
        }
        // Hours right-aligned in the October 2006 revision.
        if (!profile_.HoursCentred) {
            // Cells 6 and 10 are the planned and the reckoned hours, as numbered in buildHeads.
            row.cells[6]->Alignment = HAlign::Right;
            row.cells[10]->Alignment = HAlign::Right;
        }
        rows.push_back(std::move(row));
    }
    return p;
}

// Fixes the column edges in tx_, which strikeTotals uses later, so both must change together. With
// Marks the edges are 24 + 192 = 216 for plan hours, 256 for plan rides, 296 to 362 for the rates,
// 384 and 424 for the reckoned pair, and 464 after it. Without Marks they start at 25 + 212 = 237,
// and a narrow column of 16 at 419 pushes the reckoned pair to 435 and 475.
void TRepKyotakuSienJissekiKiroku::buildTotals()
{
    auto* p = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel8"), kTotalsH);
    p->OnBeforePrint = [this](TLRPanel& panel, PrintStatus&) { strikeTotals(panel); };
    const bool marks = profile_.Marks;
    // Column edges: 合計, labels, plan hours, plan rides, 4 rates, [narrow], hours, rides, ...
    const double first = marks ? 24 : 25, labelW = marks ? 192 : 212, planW = marks ? 40 : 43, rateW = marks ? 22 : 24;
    double x = 0;
    label(p, QRectF(0, 0, first, kTotalsH), QStringLiteral("合") + kBr + QStringLiteral("計"), 8);
    x += first;
    const double labelX = x;
    x += labelW;
    tx_[0] = x;          // plan hours
    tx_[1] = x + planW;  // plan rides
    x += 2 * planW;
    for (int c = 0; c < RateColumns; ++c)
        tx_[2 + c] = x + c * rateW;
    x += RateColumns * rateW;
    double narrowX = 0;
    if (!marks) {
        narrowX = x;
        x += 16;
    }
    tx_[6] = x;        // hours reckoned
    tx_[7] = x + 40;   // rides reckoned
    x += 80;
    tx_[8] = x;        // after the reckoned columns
    const double hr = 15;
    label(p, QRectF(labelX, 0, labelW, 2 * hr), QString(), 7);
    label(p, QRectF(tx_[0], 0, 2 * planW, hr), QStringLiteral("計画時間数計"), 6.5);
    label(p, QRectF(tx_[0], hr, planW, hr), QStringLiteral("時間"), 6.5);
    label(p, QRectF(tx_[1], hr, planW, hr), QStringLiteral("乗降"), 6.5);
    label(p, QRectF(tx_[2], 0, RateColumns * rateW, hr), profile_.RateHeading, 5.5);
    const char* rateHeads[] = {"100%", "90%", "70%", "重訪"};
    for (int c = 0; c < RateColumns; ++c)
        label(p, QRectF(tx_[2 + c], hr, rateW, hr), QString::fromUtf8(rateHeads[c]), 5.5);
    if (!marks) {
        label(p, QRectF(narrowX, 0, 16, kTotalsH), QString());
        tx_[9] = narrowX;
    }
    label(p, QRectF(tx_[6], 0, 80, hr), QStringLiteral("算定時間数計"), 6.5);
    label(p, QRectF(tx_[6], hr, 40, hr), QStringLiteral("時間"), 6.5);
    label(p, QRectF(tx_[7], hr, 40, hr), QStringLiteral("乗降"), 6.5);
    double rest = tx_[8];
    if (marks) {
        // The workers column and the three addition columns: one tall cell each over the rows.
        label(p, QRectF(rest, 0, 22, kTotalsH), QString());
        rest += 22;
        // These widths add up to 72. With the 22 of the workers column they bring the last column
        // to 464 + 94 = 558, which leaves 175; strikeTotals has the 94 and the 175 written out as
        // numbers.
        const double aw[] = {22, 25, 25};
        for (int i = 0; i < 3; ++i) {
            label(p, QRectF(rest, 0, aw[i], 2 * hr), QString());
            label(p, QRectF(rest, 2 * hr, aw[i], kTotalsH - 2 * hr), QString());
            // The count stands in the second value row and its unit in the third, both laid over
            // the tall framed cell.
            counts_[i] = p->addItem(QString(), QRectF(rest, 2 * hr + totalsRowH_, aw[i], totalsRowH_));
            counts_[i]->Alignment = HAlign::Center;
            counts_[i]->Font.pointSize = 8;
            TLRItem* kai = p->addItem(QString(), QRectF(rest, 2 * hr + 2 * totalsRowH_, aw[i], totalsRowH_), QStringLiteral("回"));
            kai->Alignment = HAlign::Center;
            kai->Font.pointSize = 7;
            rest += aw[i];
        }
    }
    tx_[9] = marks ? tx_[8] : narrowX;
    TLRItem* last = label(p, QRectF(rest, 0, kWidth - rest, kTotalsH), QString());
    last->LineRight = lsDouble;
    // Value rows: the row labels come from the engine's rows.
    TKirokuInput empty;
    // An input with no rows, dated in the profile's first month, is enough to get the row labels
    // and the Rides flags. The engine must return at least one sheet for it, since Sheets[0] is
    // read below.
    empty.ServiceYM = profile_.FirstMonth;
    const TKirokuReport tmpl = BuildKiroku(profile_, empty, 31);
    // The two head rows of 15 put the first value row at 30. Five rows of 18 then end at 120,
    // exactly the panel height, so another row needs a larger kTotalsH.
    totalsRowTop_ = 2 * hr;
    for (int r = 0; r < TotalsRows; ++r) {
        const double y = 2 * hr + r * totalsRowH_;
        const bool rides = tmpl.Sheets[0].Totals[r].Rides;
        label(p, QRectF(labelX, y, labelW, totalsRowH_), tmpl.Sheets[0].Totals[r].Label, 7.5, HAlign::Left);
        // The plan and reckoned values stand in the hours columns, or in the rides columns
        // for the rides row; the other column of each pair is a framed empty cell.
        const double xs[6] = {rides ? tx_[1] : tx_[0], tx_[2], tx_[3], tx_[4], tx_[5], rides ? tx_[7] : tx_[6]};
        const double ws[6] = {planW, rateW, rateW, rateW, rateW, 40};
        for (int c = 0; c < 6; ++c) {
            TLRItem* it = p->addItem(QString(), QRectF(xs[c], y, ws[c], totalsRowH_));
            it->setLines(lsSingle);
            it->Alignment = HAlign::Right;
            it->Font.pointSize = c >= 1 && c <= 4 ? 6 : 8;
            it->Padding = 1;
            // Column order in totals_: 0 is the plan, 1 to 4 the rates, 5 the provided value.
            // fillCurrentSheet writes in this order.
            totals_[r][c] = it;
        }
        label(p, QRectF(rides ? tx_[0] : tx_[1], y, planW, totalsRowH_), QString());
        label(p, QRectF(rides ? tx_[6] : tx_[7], y, 40, totalsRowH_), QString());
    }
}

void TRepKyotakuSienJissekiKiroku::buildFooter()
{
    auto* p = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel15"), kFooterH);
    // The four items take 30 + 40 + 30 + 40 = 140, so by default they end flush with the right
    // edge. A footerX_ of 0 or more places them there instead.
    const double x = footerX_ >= 0 ? footerX_ : kWidth - 140;
    itemPageMax_ = p->addItem(QStringLiteral("ItemPageMax"), QRectF(x, 0, 30, kFooterH));
    itemPageMax_->Alignment = HAlign::Right;
    p->addItem(QString(), QRectF(x + 30, 0, 40, kFooterH), QStringLiteral("枚中"))->Alignment = HAlign::Center;
    itemPageNo_ = p->addItem(QStringLiteral("ItemPageNo"), QRectF(x + 70, 0, 30, kFooterH));
    itemPageNo_->Alignment = HAlign::Right;
    p->addItem(QString(), QRectF(x + 100, 0, 40, kFooterH), QStringLiteral("枚目"))->Alignment = HAlign::Center;
}

void TRepKyotakuSienJissekiKiroku::applyLines(int count)
{
    // These profiles have a fixed row count, and buildLayout does not call buildLines for them, so
    // the two grids must not be touched here.
    if (profile_.PerLine) {
        lines_ = profile_.Rows;
        return;
    }
    // Any count other than 22 becomes 31, so lines_ always matches the one grid left visible.
    lines_ = count == 22 ? 22 : 31;
    lines31_->Visible = lines_ == 31;
    lines22_->Visible = lines_ == 22;
}

// Draws the diagonals on the totals panel each time it is printed, because the struck rate cells
// differ from sheet to sheet. The other lines cross out cells that never hold a value, and they
// take the fifth row to be the rides row, while buildTotals reads that from the Rides flag; the
// two must agree.
void TRepKyotakuSienJissekiKiroku::strikeTotals(TLRPanel& p)
{
    if (sheets_.eof() || reports_.empty())
        return;
    const TKirokuSheet& sh = reports_.at(sheets_.asInteger(QStringLiteral("S"))).Sheets.at(sheets_.asInteger(QStringLiteral("P")));
    const double top = totalsRowTop_, h = totalsRowH_;
    // From the upper right to the lower left of a run of cells.
    const auto strike = [&](double x0, double x1, double y0, double y1) {
        // The ends are pulled in by 2 to stay clear of the cell borders. With Marks, the plan
        // rides line runs from (294, 30) down to (258, 102).
        p.drawLine(QLineF(x1 - 2, y0, x0 + 2, y1));
    };
    strike(tx_[1], tx_[2], top, top + 4 * h);          // plan rides, rows 1 to 4
    strike(tx_[0], tx_[1], top + 4 * h, top + 5 * h);  // plan hours, row 5
    strike(tx_[7], tx_[8], top, top + 4 * h);          // rides reckoned, rows 1 to 4
    strike(tx_[6], tx_[7], top + 4 * h, top + 5 * h);  // hours reckoned, row 5
    for (int r = 0; r < TotalsRows; ++r)
        for (int c = 0; c < RateColumns; ++c)
            if (sh.Totals[r].StruckRate[c])
                strike(tx_[2 + c], tx_[3 + c], top + r * h, top + (r + 1) * h);
    if (profile_.Marks) {
        const double workers = tx_[8];
        strike(workers, workers + 22, 15, kTotalsH);  // the column under workers sent
        strike(workers + 22, workers + 94, 0, 30);     // the heads over the addition columns
        strike(kWidth - 175, kWidth - 2, 0, kTotalsH); // the last column
    } else {
        strike(tx_[9], tx_[9] + 16, 0, kTotalsH);       // the narrow column
        strike(tx_[8], kWidth - 2, 0, kTotalsH);        // the last column
    }
}

// Copies the sheet named by the current row of sheets_ into the items: S selects the report, P the
// sheet within it. The header values come from the report and are the same on each of its sheets,
// while the rows, totals and sheet number come from the sheet.
void TRepKyotakuSienJissekiKiroku::fillCurrentSheet()
{
    if (profile_.PerLine) {
        fillLineSheet();
        return;
    }
    if (sheets_.eof() || reports_.empty())
        return;
    const TKirokuReport& rep = reports_.at(sheets_.asInteger(QStringLiteral("S")));
    const TKirokuSheet& sh = rep.Sheets.at(sheets_.asInteger(QStringLiteral("P")));
    itemTitle_->Text = rep.Title;
    itemName_->Text = rep.Name;
    itemKeiyaku_->Text = rep.KeiyakuText;
    itemSichosonName_->Text = rep.SichosonName;
    itemJigyosyaName_->Text = rep.JigyosyaName;
    // The number passed is one less than the count of cells made in buildHeader: 9 for ten cells,
    // 5 for six.
    SpreadTextToItems(itemJukyuNo_, 9, rep.JukyuNo);
    SpreadTextToItems(itemSichoson_, 5, rep.SichosonNo);
    SpreadTextToItems(itemJigyosya_, 9, rep.JigyosyaNo);
    std::vector<RowItems>& rows = lines_ == 22 ? rows22_ : rows31_;
    for (int r = 0; r < int(rows.size()); ++r) {
        std::vector<TLRItem*>& c = rows[r].cells;
        // The items are reused for every page, so all cells are emptied first. Otherwise a short
        // sheet would still show the lower rows of the sheet before it.
        for (TLRItem* it : c)
            it->Text.clear();
        if (r >= int(sh.Rows.size()))
            continue;
        const TKirokuRow& row = sh.Rows[r];
        // The order follows the column numbers of buildHeads, 0 to 12. Column 2 has no heading and
        // stays blank, and the seal and remarks columns at the end are left empty as well.
        const QString v[] = {row.Day,   row.Week,     QString(), row.Naiyo, row.PlanStart, row.PlanEnd, row.PlanHours,
                             row.PlanRides, row.Start, row.End,  row.Hours, row.Rides,     row.Helper};
        for (int i = 0; i < 13; ++i)
            c[i]->Text = v[i];
        if (profile_.Marks) {
            c[13]->Text = row.Syokai;
            c[14]->Text = row.Kinkyu;
            c[15]->Text = row.Fukusi;
        }
    }
    for (int r = 0; r < TotalsRows; ++r) {
        const TKirokuTotalsRow& t = sh.Totals[r];
        totals_[r][0]->Text = t.Plan;
        for (int c = 0; c < RateColumns; ++c)
            totals_[r][1 + c]->Text = t.Rates[c];
        totals_[r][5]->Text = t.Provided;
    }
    if (profile_.Marks) {
        counts_[0]->Text = sh.SyokaiCount;
        counts_[1]->Text = sh.KinkyuCount;
        counts_[2]->Text = sh.FukusiCount;
    }
    itemPageMax_->Text = QString::number(rep.SheetCount);
    itemPageNo_->Text = QString::number(sh.SheetNo);
}

// Builds one report per input and lists its sheets in print order. Two inputs with 2 and 1 sheets
// give the rows (0,0), (0,1), (1,0). An empty list clears the reports and leaves no sheet to
// print.
void TRepKyotakuSienJissekiKiroku::SetInputs(std::vector<TKirokuInput> inputs)
{
    inputs_ = std::move(inputs);
    reports_.clear();
    reports_.reserve(inputs_.size());
    std::vector<std::vector<QVariant>> rows;
    for (const TKirokuInput& in : inputs_) {
        reports_.push_back(BuildKiroku(profile_, in, lines_));
        const int s = int(reports_.size()) - 1;
        // SheetCount must not exceed the number of sheets in the report, because the hooks look
        // them up with at(), which throws when the index is out of range.
        for (int p = 0; p < reports_.back().SheetCount; ++p)
            rows.push_back({s, p});
    }
    if (sheets_.isOpen())
        sheets_.close();
    sheets_.setData({QStringLiteral("S"), QStringLiteral("P")}, std::move(rows));
}

// Whenever it returns false the old sheets have been cleared, so a failed request cannot leave
// another month's sheets behind for printing. The refusal check comes first and saves reading the
// database for a month that cannot be shown.
bool TRepKyotakuSienJissekiKiroku::Prepare(const TKirokuSelection& sel)
{
    ServiceYM = sel.Month;
    ReportMonth = sel.Month;
    if (profile_.HelperNames) {
        const QString refusal = HelperSheetRefusal(sel.Month);
        if (!refusal.isEmpty()) {
            SetInputs({});
            nb::win::showInformation(refusal);
            return false;
        }
    }
    if (!profile_.PerLine) {
        // Without the blocker, setting the index would run ComboBoxMeisaiLineChange, which
        // rebuilds the previous inputs and may open a preview of them. As the handler is held
        // back, applyLines is called directly below.
        const QSignalBlocker block(ComboBoxMeisaiLine);
        ComboBoxMeisaiLine->setCurrentIndex(ReadJissekiWidth() != 0 ? 1 : 0);
    }
    applyLines(ComboBoxMeisaiLine->currentIndex() == 1 ? 22 : 31);
    // The selection belongs to the caller and is const, so the change for the Book sheet is made
    // on a copy.
    TKirokuSelection read = sel;
    if (profile_.LineSheet == TLineSheet::Book)
        read.LineServiceId = 2;
    std::vector<TKirokuInput> inputs = LoadKiroku(DM1->db(), read);
    if (inputs.empty()) {
        SetInputs({});
        nb::win::showInformation(UnitStatementShare::NoDataMessage(sel.Month));
        return false;
    }
    SetInputs(std::move(inputs));
    return true;
}

void TRepKyotakuSienJissekiKiroku::PreviewMonth(int month, const QString& sichoson, int serviceId, int officeId)
{
    TKirokuSelection sel;
    sel.Month = month;
    sel.ServiceId = serviceId;
    sel.SichosonId = UnitStatementShare::SichosonIdFromText(sichoson);
    sel.OfficeId = officeId;
    if (Prepare(sel))
        ShowPreview();
}

void TRepKyotakuSienJissekiKiroku::PreviewRecipient(int riyousyaId, int month, const QString& sichoson, int serviceId,
                                                    int officeId)
{
    TKirokuSelection sel;
    sel.Month = month;
    sel.ServiceId = serviceId;
    sel.SichosonId = UnitStatementShare::SichosonIdFromText(sichoson);
    sel.OfficeId = officeId;
    sel.RiyousyaId = riyousyaId;
    // The record form names one recipient and office: without them nothing is selected.
    if (riyousyaId <= 0 || officeId <= 0) {
        SetInputs({});
        nb::win::showInformation(UnitStatementShare::NoDataMessage(month));
        return;
    }
    if (Prepare(sel))
        ShowPreview();
}

// Rebuilds the sheets from the inputs already held, without reading the database again. A new
// preview follows only when the window is showing.
void TRepKyotakuSienJissekiKiroku::ComboBoxMeisaiLineChange()
{
    applyLines(ComboBoxMeisaiLine->currentIndex() == 1 ? 22 : 31);
    // SetInputs takes its argument by value, so the inputs move into the parameter first and then
    // back into inputs_; nothing is moved onto itself.
    SetInputs(std::move(inputs_));
    if (isVisible())
        ActPreviewExecute(ComboBoxMeisaiLine);
}

void TRepKyotakuSienJissekiKiroku::FormClose()
{
    TBaseLRep::FormClose();
    // The choice is hidden for these profiles, so saving its index would overwrite what the user
    // picked on the other sheets.
    if (profile_.PerLine)
        return;
    try {
        nb::win::TRegistry reg;
        // A key that cannot be opened is turned into an exception so that it ends in the same
        // warning as a failed write. The window still closes either way.
        if (!reg.OpenKey(QString::fromLatin1(nb::win::kSettingsKey), true))
            throw nb::win::RegistryError(QString());
        reg.WriteInteger(kJissekiWidth, ComboBoxMeisaiLine->currentIndex() == 0 ? 0 : 1);
    } catch (const std::exception&) {
        nb::win::showWarning(QStringLiteral("明細行数の選択を保存できませんでした。次に開くときは前の選択になります。"));
    }
}

std::vector<Page> TRepKyotakuSienJissekiKiroku::LayoutAllSheets()
{
    return LayoutAllPages();
}

namespace {

// Keeps one window per report class in the global passed by reference. The first call creates it
// and fixes its owner; later calls return the same window and ignore the owner argument.
template <class Report>
Report* Instance(Report*& global, QWidget* owner)
{
    if (!global) {
        global = new Report(owner);
        if (!TBaseLRep::frame())
            global->setWindowFlag(Qt::Window);
    }
    return global;
}

} // namespace

QWidget* PreviewJissekiKiroku(int officeId, int riyousyaId, int month, int serviceId, QWidget* owner)
{
    // Home care: the sheet of the month's revision; another service: the mobility sheet.
    const std::optional<TKirokuRevision> rev = serviceId == 1 ? KirokuRevisionForMonth(month) : IdouRevisionForMonth(month);
    if (!rev) {
        nb::win::showInformation(QStringLiteral("「%1」は、このバージョンではまだ使用できません。")
                                     .arg(serviceId != 1 ? QStringLiteral("移動支援実績記録印刷") : QStringLiteral("実績記録印刷")));
        return nullptr;
    }
    TRepKyotakuSienJissekiKiroku* rep = nullptr;
    // Each revision needs a case here, since rep starts as null and is used right after the
    // switch. The Helper sheet is not opened from the record forms.
    switch (*rev) {
    case TKirokuRevision::H3004: rep = Instance(RepKyotakuSienJissekiKiroku2_H3004, owner); break;
    case TKirokuRevision::H2404: rep = Instance(RepKyotakuSienJissekiKiroku2_H2404, owner); break;
    case TKirokuRevision::H1810: rep = Instance(RepKyotakuSienJissekiKiroku2_H1810, owner); break;
    case TKirokuRevision::H1804: rep = Instance(RepKyotakuSienJissekiKiroku2_H1804, owner); break;
    case TKirokuRevision::First: rep = Instance(RepKyotakuSienJissekiKiroku2, owner); break;
    case TKirokuRevision::GaisyutuH1804: rep = Instance(RepKyotakuSienJissekiKiroku2_Gaisyutu_H1804, owner); break;
    case TKirokuRevision::Gaisyutu341008: rep = Instance(RepKyotakuSienJissekiKiroku2_Gaisyutu_341008_H1810, owner); break;
    case TKirokuRevision::Helper: return nullptr;
    }
    // The municipality text "0" means no municipality filter, as the recipient and the office
    // already narrow the selection.
    rep->PreviewRecipient(riyousyaId, month, QStringLiteral("0"), serviceId, officeId);
    return rep;
}
