/*
 * Lays out the result sheet once and prints it for as many pages as the month needs. PrepareMonth
 * reads the month's inputs, and SetSheets turns them into sheets_ and feeds the report a dataset
 * whose rows are only page indexes. During printing the panels' callbacks fetch the current page
 * through page() and copy its texts into items that are reused from page to page. For this reason
 * each fill writes every item it is responsible for, with blanks where there is no value. The
 * dataset moves on after a page is printed, so the callbacks of one sheet all see the same page.
 */
#include "Rep_JougenKanri.h"

#include "DataModule1.h"
#include "my_year.h"
#include "statements/UnitStatementShare.h"

#include "platform/win/MessageBox.h"

using namespace nb::report;
using namespace nb::claims;

// Filled by the list form at its first print. The destructor resets it, so a list form opened
// later makes a new report instead of using a deleted one.
TRepJougenKanri* RepJougenKanri = nullptr;

namespace {

constexpr double kW = 716;  // A4 inside the sheet's margins of 39 left and right
constexpr double kCaptionW = 24;                 // the tally bands' vertical caption
constexpr double kTitleColW = 132;               // the title column of the tally grids
// (716 - 24 - 132) / 5 = 112 for each of the five columns right of the titles.
constexpr double kOfficeColW = (kW - kCaptionW - kTitleColW) / 5;
// Rows of the tally columns: item number, office number, office name, the three amounts.
constexpr double kRowTop[6] = {0, 22, 44, 92, 120, 148};
// Tops and heights have to be changed together: each top is the sum of the heights above it, as 22
// + 22 + 48 = 92 for the fourth row. The last row ends at 148 + 28 = 176, which is kTallyH.
constexpr double kRowH[6] = {22, 22, 48, 28, 28, 28};
constexpr double kTallyH = 176;
const QString kBr = QStringLiteral("\n\r");
const QString kGothic = QStringLiteral("ＭＳ ゴシック");

// Adds one framed item. Callers that pass no text either keep the returned pointer and fill it
// before printing, or leave an empty frame.
TLRItem* box(TLRPanel* p, const QString& name, const QRectF& r, const QString& text = QString(), double pt = 9,
             HAlign a = HAlign::Center)
{
    TLRItem* it = p->addItem(name, r, text);
    it->setLines(lsSingle);
    it->Font.pointSize = pt;
    it->Alignment = a;
    it->WordWrap = true;
    return it;
}

// Adds n equal boxes side by side, where w is the width of one box. They are named from 1 upwards,
// such as "ItemE1" and "ItemE2", and BindItemArrays relies on that numbering.
std::vector<TLRItem*> cells(TLRPanel* p, const QString& name, double x, double y, double w, double h, int n)
{
    std::vector<TLRItem*> out;
    for (int i = 0; i < n; ++i) {
        TLRItem* c = box(p, QStringLiteral("%1%2").arg(name).arg(i + 1), QRectF(x + i * w, y, w, h), QString(), 11);
        c->Padding = 0;
        c->Font.name = kGothic;
        out.push_back(c);
    }
    return out;
}

// Items without a matching text are emptied, because they may still hold the text of the previous
// page. Texts beyond the last item are dropped.
void spread(const std::vector<TLRItem*>& items, const QStringList& texts)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i]->Text = int(i) < texts.size() ? texts[int(i)] : QString();
}

} // namespace

// An amount that fits is read from the single cells. When overflow() is true, the wide item on top
// of them becomes visible and shows the amount as one small text. Visibility is set on every call,
// so an overflow on one page does not carry over to the next.
void TRepJougenKanri::AmountRow::show(const TJougenCells& c)
{
    spread(cells, c.cells);
    whole->Visible = c.overflow();
    whole->Text = c.whole;
}

TRepJougenKanri::TRepJougenKanri(QWidget* owner) : TBaseLRep(QStringLiteral("上限管理印刷"), owner)
{
    LightRep1.Title = QStringLiteral("上限管理印刷");
    LightRep1.MarginTop = LightRep1.MarginBottom = 61;
    LightRep1.MarginLeft = LightRep1.MarginRight = 39;
    buildLayout();
    // Must follow buildLayout, since it looks up items that are created there.
    BindItemArrays();
    dsMast.DataSet = &pages_;
    // This step is what makes page() return the next sheet; without it every page would show the
    // first one.
    ActPageAfterPrint.OnExecute = [this](QObject*) { pages_.next(); };
}

TRepJougenKanri::~TRepJougenKanri()
{
    if (RepJougenKanri == this)
        RepJougenKanri = nullptr;
}

// Here w is the width of the whole row and is divided among the cells, unlike in cells(). The cap
// row passes 130 for 5 cells, which makes 26 each. The wide item is added after the cells and
// starts hidden until show() needs it.
TRepJougenKanri::AmountRow TRepJougenKanri::amountRow(TLRPanel* p, const QString& name, double x, double y, double w,
                                                      double h, int n)
{
    AmountRow row;
    row.cells = cells(p, name, x, y, w / n, h, n);
    // Printed over the cells, on white so their dividers do not cross the figures.
    row.whole = box(p, name + QStringLiteral("Whole"), QRectF(x, y, w, h), QString(), 8, HAlign::Right);
    row.whole->FillColor = Qt::white;
    row.whole->Font.name = kGothic;
    row.whole->Padding = 3;
    row.whole->Visible = false;
    return row;
}

void TRepJougenKanri::buildLayout()
{
    // 1. Title and service month.
    auto* title = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel1"), 62);
    TLRItem* t = title->addItem(QString(), QRectF(0, 0, kW, 30), QStringLiteral("利用者負担上限額管理結果票"));
    t->Alignment = HAlign::Center;
    t->Font.pointSize = 16;
    t->Font.bold = true;
    ItemJoseiTitle = title->addItem(QStringLiteral("ItemJoseiTitle"), QRectF(0, 30, kW, 14));
    ItemJoseiTitle->Alignment = HAlign::Center;
    const double y = 38, h = 22;
    // The date line is laid out from left to right and ends at the right edge: 48 + 40 + 22 + 40 +
    // 46 = 196.
    double x = kW - 196;
    ItemW = title->addItem(QStringLiteral("ItemW"), QRectF(x, y, 48, h));
    ItemW->Alignment = HAlign::Right;
    x += 48;
    const auto e = cells(title, QStringLiteral("ItemE"), x, y, 20, h, 2);
    ItemE1 = e[0];
    ItemE2 = e[1];
    x += 40;
    title->addItem(QString(), QRectF(x, y, 22, h), QStringLiteral("年"))->Alignment = HAlign::Center;
    x += 22;
    const auto m = cells(title, QStringLiteral("ItemM"), x, y, 20, h, 2);
    ItemM1 = m[0];
    ItemM2 = m[1];
    x += 40;
    title->addItem(QString(), QRectF(x, y, 46, h), QStringLiteral("月分"));
    // This callback also fills the recipient, office, cap and result items of the panels further
    // down, so the title panel has to stay ahead of them in the layout.
    title->OnBeforePrint = [this](TLRPanel&, PrintStatus&) {
        ItemJoseiTitle->Visible = false;
        fillHeader();
    };

    // 2. Recipient (left) and managing office (right).
    auto* head = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel16"), 112);
    head->SpaceBefore = 6;
    box(head, QString(), QRectF(0, 0, 110, 26), QStringLiteral("市町村番号"));
    // These boxes are not kept here. BindItemArrays finds them again by name, so the prefix and
    // the count must agree in both places; the same holds for the recipient and office numbers
    // below.
    cells(head, QStringLiteral("ItemSichoSonNo_"), 110, 0, 22, 26, 6);
    box(head, QString(), QRectF(0, 26, 110, 26), QStringLiteral("受給者番号"));
    cells(head, QStringLiteral("ItemJyukyusyaNo_"), 110, 26, 22, 26, 10);
    box(head, QString(), QRectF(0, 52, 110, 30), QStringLiteral("支給決定障害者等") + kBr + QStringLiteral("氏　　　　　　名"), 8);
    ItemName = box(head, QStringLiteral("ItemName"), QRectF(110, 52, 270, 30), QString(), 11, HAlign::Left);
    box(head, QString(), QRectF(0, 82, 110, 30), QStringLiteral("支給決定に係る") + kBr + QStringLiteral("障 害 児 氏 名"), 8);
    ItemJidouName = box(head, QStringLiteral("ItemJidouName"), QRectF(110, 82, 270, 30), QString(), 11, HAlign::Left);
    box(head, QString(), QRectF(392, 0, 24, 112), QStringLiteral("管理事業者"), 9)->Vertical = true;
    box(head, QString(), QRectF(416, 0, 90, 26), QStringLiteral("指定事業所番号"), 8);
    cells(head, QStringLiteral("ItemJigyosya_"), 506, 0, 21, 26, 10);
    box(head, QString(), QRectF(416, 26, 90, 86),
        QStringLiteral("事業所及び") + kBr + QStringLiteral("その事業所") + kBr + QStringLiteral("の名称"), 8);
    ItemJigyousyoName = box(head, QStringLiteral("ItemJigyousyoName"), QRectF(506, 26, 210, 86), QString(), 10, HAlign::Left);

    // 3. The monthly cap.
    auto* cap = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel3"), 30);
    cap->SpaceBefore = 8;
    box(cap, QString(), QRectF(0, 0, 150, 30), QStringLiteral("利用者負担上限月額"));
    // Five cells of 26. A cap with more digits is shown through the row's wide item.
    gendo_ = amountRow(cap, QStringLiteral("ItemJougen_"), 150, 0, 5 * 26, 30, 5);

    // 4. The result code and its explanations.
    auto* res = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel4"), 72);
    res->SpaceBefore = 8;
    box(res, QString(), QRectF(0, 0, 150, 72), QStringLiteral("利用者負担上限額") + kBr + QStringLiteral("管理結果"));
    ItemJougenKekka = box(res, QStringLiteral("ItemJougenKekka"), QRectF(150, 0, 40, 72), QString(), 14);
    ItemJougenKekka->Font.name = kGothic;
    const QString why[3] = {
        QStringLiteral("１　管理事業所で利用者負担額を充当したため、他事業所の利用者負担は発生しない。"),
        QStringLiteral("２　利用者負担額の合算額が、負担上限月額以下のため、調整事務は行わない。"),
        QStringLiteral("３　利用者負担額の合算額が、負担上限月額を超過するため、下記のとおり調整した。")};
    // Three lines of 24 fill the panel's height of 72, level with the boxes on the left.
    for (int i = 0; i < 3; ++i) {
        TLRItem* w = box(res, QString(), QRectF(190, i * 24, 446, 24), why[i], 8, HAlign::Left);
        // The right edge is left out here, and the callback below takes the left edge off the
        // neighbouring box, so that both read as one frame.
        w->LineRight = lsNone;
        ItemJoseiKekkaTitle[i] = box(res, QStringLiteral("ItemJoseiKekkaTitle_%1").arg(i + 1), QRectF(636, i * 24, 80, 24),
                                     QString(), 8);
    }
    res->OnBeforePrint = [this](TLRPanel&, PrintStatus&) {
        for (TLRItem* it : ItemJoseiKekkaTitle) {
            it->Text.clear();
            it->LineLeft = lsNone;
        }
    };

    // 5 to 8. The tally of nine office columns: five in the first grid, four and the totals
    // in the second.
    SubPanelJougenTitle = buildTitleColumn();
    // One office panel serves all nine columns of both grids. It is filled afresh for each column
    // just before it prints, so nothing may rely on its contents between columns.
    SubPanelJougen = buildOfficeColumn();
    SubPanelJougenSum = buildTotalsColumn();
    LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel5"), 12);
    GridJougen_1 = buildTally(QStringLiteral("GridJougen_1"), 0);
    LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel6"), 12);
    GridJougen_2 = buildTally(QStringLiteral("GridJougen_2"), 1);

    // 9. Confirmation.
    auto* ok = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel12"), 100);
    ok->SpaceBefore = 14;
    box(ok, QString(), QRectF(0, 0, kW, 100));
    ok->addItem(QString(), QRectF(16, 8, 400, 22), QStringLiteral("上記内容について確認しました。"));
    ok->addItem(QString(), QRectF(60, 38, 300, 22), QStringLiteral("令和　　　年　　　月　　　日"));
    ok->addItem(QString(), QRectF(300, 68, 140, 22), QStringLiteral("支給決定障害者氏名"));
    ok->addItem(QString(), QRectF(440, 68, 250, 22))->LineBottom = lsSingle;
}

// The band carries the vertical caption at the left and a grid of one row and six columns beside
// it. The grid argument is 0 for the first tally and 1 for the second, and the callback captures
// it by value because it runs long after this method has returned.
TLRGridPanel* TRepJougenKanri::buildTally(const QString& name, int grid)
{
    auto* band = LightRep1.addGridPanel(name, kTallyH, QRectF(kCaptionW, 0, kW - kCaptionW, kTallyH), 6, 1);
    box(band, QString(), QRectF(0, 0, kCaptionW, kTallyH), QStringLiteral("利用者負担額集計・調整欄"), 8)->Vertical = true;
    band->Grid->ColWidths = {kTitleColW, kOfficeColW, kOfficeColW, kOfficeColW, kOfficeColW, kOfficeColW};
    band->Grid->OnPrintPanel = [this, grid](TLRGrid&, int col, int) -> TLRSubPanel* {
        if (col == 0)
            return SubPanelJougenTitle;
        // The last column of the second grid holds the totals, which leaves it four offices.
        if (grid == 1 && col == 5)
            return SubPanelJougenSum;
        // Columns 1 to 5 of the first grid give 0 to 4, and columns 1 to 4 of the second give 5 to
        // 8. The index has to be set before the panel is returned, because fillOfficeColumn reads
        // it when that panel prints.
        column_ = grid * 5 + col - 1;
        return SubPanelJougen;
    };
    return band;
}

TLRSubPanel* TRepJougenKanri::buildTitleColumn()
{
    auto* p = LightRep1.addSubPanel(QStringLiteral("SubPanelJougenTitle"), kTitleColW, kTallyH);
    const QString titles[6] = {QStringLiteral("項番"), QStringLiteral("事業所番号"), QStringLiteral("事業所名称"),
                               QStringLiteral("総費用額"), QStringLiteral("利用者負担額"),
                               QStringLiteral("管理結果後") + kBr + QStringLiteral("利用者負担額")};
    // The titles use the same row table as the office and totals columns, which keeps the lines
    // level across the grid.
    for (int r = 0; r < 6; ++r)
        box(p, QString(), QRectF(0, kRowTop[r], kTitleColW, kRowH[r]), titles[r], 8.5);
    return p;
}

TLRSubPanel* TRepJougenKanri::buildOfficeColumn()
{
    auto* p = LightRep1.addSubPanel(QStringLiteral("SubPanelJougen"), kOfficeColW, kTallyH);
    office_.item = box(p, QStringLiteral("ItemJougenJigyousyoItem"), QRectF(0, kRowTop[0], kOfficeColW, kRowH[0]), QString(), 10);
    office_.no = box(p, QStringLiteral("ItemJougenJigyousyoNo"), QRectF(0, kRowTop[1], kOfficeColW, kRowH[1]), QString(), 10);
    office_.no->Font.name = kGothic;
    office_.name = box(p, QStringLiteral("ItemJougenJigyousyoName"), QRectF(0, kRowTop[2], kOfficeColW, kRowH[2]), QString(), 8,
                       HAlign::Left);
    // The three amount rows take their number of cells from amountRow's default, and so do the
    // totals, so the digits line up across the columns.
    office_.souhiyou = amountRow(p, QStringLiteral("ItemSouhiyou_"), 0, kRowTop[3], kOfficeColW, kRowH[3]);
    office_.futan = amountRow(p, QStringLiteral("ItemFutan_"), 0, kRowTop[4], kOfficeColW, kRowH[4]);
    office_.kekkaFutan = amountRow(p, QStringLiteral("ItemKekkaFutan_"), 0, kRowTop[5], kOfficeColW, kRowH[5]);
    p->OnBeforePrint = [this](TLRPanel&, PrintStatus&) { fillOfficeColumn(); };
    return p;
}

TLRSubPanel* TRepJougenKanri::buildTotalsColumn()
{
    auto* p = LightRep1.addSubPanel(QStringLiteral("SubPanelJougenSum"), kOfficeColW, kTallyH);
    // One box covers the rows for item number, office number and name, 92 high, because totals
    // have none of these.
    box(p, QString(), QRectF(0, 0, kOfficeColW, kRowTop[3]), QStringLiteral("合計"), 10);
    totalSouhiyou_ = amountRow(p, QStringLiteral("ItemGoukeiSouhiyou_"), 0, kRowTop[3], kOfficeColW, kRowH[3]);
    totalFutan_ = amountRow(p, QStringLiteral("ItemGoukeiFutan_"), 0, kRowTop[4], kOfficeColW, kRowH[4]);
    totalKekkaFutan_ = amountRow(p, QStringLiteral("ItemGoukeiKekkaFutan_"), 0, kRowTop[5], kOfficeColW, kRowH[5]);
    p->OnBeforePrint = [this](TLRPanel&, PrintStatus&) { fillTotals(); };
    return p;
}

// Collects the boxes that buildLayout created without keeping pointers to them. The cap row
// already has its pointers in gendo_, so they are just copied.
void TRepJougenKanri::BindItemArrays()
{
    const auto bind = [this](const QString& name, int n) {
        std::vector<TLRItem*> out;
        // Counts from 1, as cells() does when it names the boxes.
        for (int i = 1; i <= n; ++i)
            out.push_back(LightRep1.findItem(QStringLiteral("%1%2").arg(name).arg(i)));
        return out;
    };
    ItemSichoSonNo = bind(QStringLiteral("ItemSichoSonNo_"), 6);
    ItemJyukyusyaNo = bind(QStringLiteral("ItemJyukyusyaNo_"), 10);
    ItemJigyosya = bind(QStringLiteral("ItemJigyosya_"), 10);
    ItemJougen = gendo_.cells;
}

// Returns null when the dataset is at its end or the index lies outside the built pages; the fill
// methods then print blanks. The pointer leads into sheets_ and must not be kept across a call of
// SetSheets.
const TJougenSheetPage* TRepJougenKanri::page() const
{
    if (pages_.eof())
        return nullptr;
    const int i = pages_.asInteger(QStringLiteral("P"));
    return i >= 0 && i < int(sheets_.Pages.size()) ? &sheets_.Pages[i] : nullptr;
}

void TRepJougenKanri::fillHeader()
{
    const TJougenSheetPage* p = page();
    static const TJougenSheetPage blank;
    // A blank page stands in for a missing one, so the items are emptied and do not keep the
    // previous recipient's data.
    const TJougenSheetPage& s = p ? *p : blank;
    spread(ItemSichoSonNo, s.SichosonCells);
    spread(ItemJyukyusyaNo, s.JyukyusyaCells);
    spread(ItemJigyosya, s.JigyosyaCells);
    ItemName->Text = s.RiyousyaName;
    ItemJidouName->Text = s.JidouName;
    ItemJigyousyoName->Text = s.JigyosyaName;
    // The page holds the cap as separate texts. Wrapping them lets AmountRow::show apply the same
    // overflow rule as for the other amounts.
    TJougenCells cap;
    cap.cells = s.GendoCells;
    cap.whole = s.GendoWhole;
    gendo_.show(cap);
    ItemJougenKekka->Text = s.Kekka;
}

void TRepJougenKanri::fillOfficeColumn()
{
    const TJougenSheetPage* p = page();
    static const TJougenSheetColumn blank{};
    // The index is checked before Columns is accessed; a column outside the page is printed blank.
    const TJougenSheetColumn& c =
        p && column_ >= 0 && column_ < kJougenColumnsPerPage ? p->Columns[std::size_t(column_)] : blank;
    // An unused column shows no item number, though it keeps its frame.
    office_.item->Text = c.empty ? QString() : QString::number(c.ItemNo);
    office_.no->Text = c.JigyousyoNo;
    office_.name->Text = c.JigyousyoName;
    office_.souhiyou.show(c.Souhiyou);
    office_.futan.show(c.Futan);
    office_.kekkaFutan.show(c.KekkaFutan);
}

// The totals are taken ready-made from the page; nothing is added up while printing.
void TRepJougenKanri::fillTotals()
{
    const TJougenSheetPage* p = page();
    const TJougenSheetPage blank;
    const TJougenSheetPage& s = p ? *p : blank;
    totalSouhiyou_.show(s.TotalSouhiyou);
    totalFutan_.show(s.TotalFutan);
    totalKekkaFutan_.show(s.TotalKekkaFutan);
}

void TRepJougenKanri::SetSheets(int month, const std::vector<TJougenSheetInput>& inputs)
{
    sheets_ = BuildJougenSheets(inputs);
    std::vector<std::vector<QVariant>> rows;
    // Each row carries only its page index, so three pages give 0, 1 and 2. The contents stay in
    // sheets_, where page() looks them up.
    for (int i = 0; i < int(sheets_.Pages.size()); ++i)
        rows.push_back({i});
    // On a reused report the dataset may still be open from the previous month, so it is closed
    // before its rows are replaced.
    if (pages_.isOpen())
        pages_.close();
    pages_.setData({QStringLiteral("P")}, std::move(rows));
    TEraDateRec era;
    // The era is taken from the first day of the month: 202403 becomes 20240301. Era, year and
    // month are the same on all pages, so they are set once here and not in fillHeader.
    DateToEraRec(month * 100 + 1, era);
    ItemW->Text = era.EraName;
    // The text is split by position, one character to a box: "12" gives "1" and "2".
    ItemE1->Text = era.EraYear.left(1);
    ItemE2->Text = era.EraYear.mid(1, 1);
    ItemM1->Text = era.Month.left(1);
    ItemM2->Text = era.Month.mid(1, 1);
}

// An empty result means that every amount fits, and PrepareMonth then shows no warning.
QString TRepJougenKanri::OverflowMessage() const
{
    if (sheets_.Overflows.isEmpty())
        return {};
    return QStringLiteral("次の利用者の金額が欄の桁数を超えるため、小さい文字で印刷します。内容を確認してください。") + kBr +
           sheets_.Overflows.join(QStringLiteral("、"));
}

// Returns false only when the month has no data. Amounts that are too long cause a warning, but
// the sheets are still printed. Database errors are not caught here and reach the print button's
// handler.
bool TRepJougenKanri::PrepareMonth(int month)
{
    ReportMonth = month;
    std::vector<TJougenSheetInput> inputs;
    {
        // The block ends the unit of work before any message appears, so no transaction stays open
        // while the user reads it.
        TDM1::Work w(*DM1);
        inputs = ReadJougenSheetInputs(w.db(), w.tr(), month);
        w.commit();
    }
    // Called before the test for an empty month, so that the sheets of an earlier month do not
    // remain in the report.
    SetSheets(month, inputs);
    if (inputs.empty()) {
        nb::win::showInformation(UnitStatementShare::NoDataMessage(month));
        return false;
    }
    const QString warn = OverflowMessage();
    if (!warn.isEmpty())
        nb::win::showWarning(warn);
    return true;
}

void TRepJougenKanri::PreviewMonth(int month)
{
    if (PrepareMonth(month))
        ShowPreview();
}
