/*
 * Prints the list of municipality claims for a month, with running totals, and supplies the
 * heading and cell helpers it is built from. PreviewMonth stores the month and starts the preview;
 * load then reads the rows and divides them into pages, with source_ standing on one record per
 * page. While a page prints, the grid asks SubPanel1BeforePrint for one row after another, which
 * also adds up Totals, and L3BeforePrint prints the sums on a page marked for them. This works
 * only if the rows pass in order and once per layout run.
 */
#include "Rep_SichosonSeikyu2.h"

#include "DataModule1.h"
#include "UnitSichosonSeikyuRead.h"
#include "platform/report/DisplayMask.h"

using namespace nb::report;
using namespace nb::billing;

TRepSichosonSeikyu2* RepSichosonSeikyu2 = nullptr;

// The widths add up to 110 + 200 + 72 + 4 * 85 = 722, the width used for the title and the grid.
const double SichosonColumnWidths[7] = {110, 200, 72, 85, 85, 85, 85};

namespace {
const QStringList kHeadings = {QStringLiteral("市町村名"), QStringLiteral("サービス事業者"), QStringLiteral("利用人数"),
                               QStringLiteral("給付単位数"), QStringLiteral("総費用額"), QStringLiteral("請求金額"),
                               QStringLiteral("利用者負担額")};
QString yen(std::int64_t v) { return formatMask(QStringLiteral("#,##0"), v); }
} // namespace

// Usable only on a head returned by AddSichosonHead; in a default-constructed one the item
// pointers are null.
void TSichosonHead::setMonth(int serviceMonth)
{
    const TClaimMonthBoxes b = ClaimMonthBoxes(serviceMonth);
    ItemEra->Text = b.EraName;
    ItemY1->Text = b.EraYearTens;
    ItemY2->Text = b.EraYearUnits;
    ItemM1->Text = b.MonthTens;
    ItemM2->Text = b.MonthUnits;
}

// Adds three panels to rep and returns pointers to the five boxes that change with the month. The
// items belong to the report layout, so the head must not be used after rep is gone. gapAfterMonth
// enlarges the month panel below its 22 high items.
TSichosonHead AddSichosonHead(TLightRep& rep, const QString& title, double gapAfterMonth)
{
    TSichosonHead h;
    auto* t = rep.addLayoutPanel(QStringLiteral("LTitle"), 34);
    auto* ti = t->addItem(QStringLiteral("ItemTitleText"), QRectF(0, 0, 722, 30), title);
    ti->Alignment = HAlign::Center;
    ti->Font.pointSize = 16;
    ti->Font.bold = true;

    auto* m = rep.addLayoutPanel(QStringLiteral("LMonth"), 22 + gapAfterMonth);
    double x = 0;
    auto add = [&](const QString& name, double w, const QString& text, bool box) {
        auto* it = m->addItem(name, QRectF(x, 0, w, 22), text);
        it->Font.pointSize = 11;
        if (box) {
            it->setLines(lsSingle);
            it->Alignment = HAlign::Center;
        }
        x += w;
        return it;
    };
    add(QStringLiteral("ItemSeikyuYmd"), 80, QStringLiteral("請求年月日"), false);
    h.ItemEra = add(QStringLiteral("ItemGGG"), 40, QString(), false);
    h.ItemY1 = add(QStringLiteral("ItemE1"), 20, QString(), true);
    h.ItemY2 = add(QStringLiteral("ItemE2"), 20, QString(), true);
    add(QStringLiteral("ItemNen"), 20, QStringLiteral("年"), false)->Alignment = HAlign::Center;
    h.ItemM1 = add(QStringLiteral("ItemM1"), 20, QString(), true);
    h.ItemM2 = add(QStringLiteral("ItemM2"), 20, QString(), true);
    add(QStringLiteral("ItemTuki"), 20, QStringLiteral("月"), false)->Alignment = HAlign::Center;

    auto* heads = rep.addLayoutPanel(QStringLiteral("LHeadings"), 22);
    heads->SpaceBefore = 10;
    AddSichosonCells(*heads, QStringLiteral("ItemHead"), 0, 22, kHeadings);
    // Runs after AddSichosonCells because it overrides the left and right alignment set there.
    heads->forEachItem([](TLRItem& it) {
        it.Alignment = HAlign::Center;
        it.FillColor = QColor(0xE8, 0xE8, 0xE8);
    });
    return h;
}

void AddSichosonCells(TLRPanel& panel, const QString& prefix, double top, double height, const QStringList& texts)
{
    double x = 0;
    for (int i = 0; i < 7; ++i) {
        auto* it = panel.addItem(prefix + QString::number(i + 1), QRectF(x, top, SichosonColumnWidths[i], height),
                                 i < texts.size() ? texts[i] : QString());
        it->setLines(lsSingle);
        it->Font.pointSize = 10;
        it->Alignment = i >= 2 ? HAlign::Right : HAlign::Left;
        x += SichosonColumnWidths[i];
    }
}

TRepSichosonSeikyu2::TRepSichosonSeikyu2(QWidget* parent)
    : TBaseLRep(QStringLiteral("市町村請求一覧"), parent),
      source_(std::make_unique<TPlanRowSource>([this] { return load(); }))
{
    setWindowTitle(QStringLiteral("市町村請求一覧"));
    head_ = AddSichosonHead(LightRep1, QStringLiteral("市町村請求書一覧"), 0);
    constexpr double rowH = 22;
    LRGridPanel1 = LightRep1.addGridPanel(QStringLiteral("LRGridPanel1"), rowH * SichosonListRowsPerPage,
                                          QRectF(0, 0, 722, rowH * SichosonListRowsPerPage), 1,
                                          SichosonListRowsPerPage);
    SubPanel1 = LightRep1.addSubPanel(QStringLiteral("SubPanel1"), 722, rowH);
    AddSichosonCells(*SubPanel1, QStringLiteral("ItemRow"), 0, rowH);
    SubPanel1->forEachItem([](TLRItem& it) { it.LineBottom = lsHalf; });
    LRGridPanel1->Grid->SubPanel = SubPanel1;
    // Filling is tied to the template itself: the handler runs before each grid line and can turn
    // that line into an empty frame through the status.
    SubPanel1->OnBeforePrint = [this](TLRPanel&, PrintStatus& s) { SubPanel1BeforePrint(s); };

    L3 = LightRep1.addLayoutPanel(QStringLiteral("L3"), 20);
    AddSichosonCells(*L3, QStringLiteral("ItemTotal"), 0, 20);
    L3->forEachItem([](TLRItem& it) { it.Alignment = HAlign::Center; });
    L3->OnBeforePrint = [this](TLRPanel&, PrintStatus& s) { L3BeforePrint(s); };

    dsMast.DataSet = source_.get();
    // The row counter restarts with each page, while the page changes only after printing, so the
    // totals line still sees the page whose rows were just printed.
    ActPageBeforePrint.OnExecute = [this](QObject*) { rowOnPage_ = 0; };
    ActPageAfterPrint.OnExecute = [this](QObject*) { source_->next(); };
}

TRepSichosonSeikyu2::~TRepSichosonSeikyu2()
{
    FormClose();
    // Detached before source_ is destroyed, since dsMast is not a member of this class.
    dsMast.DataSet = nullptr;
    if (RepSichosonSeikyu2 == this)
        RepSichosonSeikyu2 = nullptr;
}

// Called back by source_ to learn the number of pages. It reads the rows for month_, so month_
// must be set beforehand.
int TRepSichosonSeikyu2::load()
{
    rows_ = ReadSichosonRows(DM1->db(), month_);
    pages_ = SichosonListPages(int(rows_.size()));
    return int(pages_.size());
}

void TRepSichosonSeikyu2::PreviewMonth(int serviceMonth)
{
    month_ = serviceMonth;
    head_.setMonth(serviceMonth);
    // Closing the source drops the position and pages of an earlier month before the new preview
    // starts.
    source_->close();
    ShowPreview();
}

// Zeroes the sums whatever the base class returns. Without this a second layout run, such as
// printing after a preview, would add its rows to the previous totals.
bool TRepSichosonSeikyu2::ActPrintPrepareExecute(QObject* sender)
{
    const bool ok = TBaseLRep::ActPrintPrepareExecute(sender);
    Totals = {};
    rowOnPage_ = 0;
    return ok;
}

void TRepSichosonSeikyu2::SubPanel1BeforePrint(PrintStatus& status)
{
    const int pageNo = source_->page();
    // Grid lines after the last row of the page print as frames only. With RowCount 5 the counter
    // values 0 to 4 carry data and the line at 5 is the first empty one. The status is needed
    // because the template still holds the previous row's texts.
    if (source_->eof() || rowOnPage_ >= pages_[std::size_t(pageNo)].RowCount) {
        status = psLineOnly;
        ++rowOnPage_;
        return;
    }
    // rowOnPage_ is relative to the page: with FirstRow 35 and a counter of 2 this is rows_[37].
    const TSichosonRow& r = rows_[std::size_t(pages_[std::size_t(pageNo)].FirstRow + rowOnPage_)];
    ++rowOnPage_;
    Totals.RiyouSu += r.RiyouSu;
    Totals.ServiceTotalYen += r.ServiceTotalYen;
    Totals.SienhiTotalYen += r.SienhiTotalYen;
    Totals.SienhiSeikyuYen += r.SienhiSeikyuYen;
    Totals.HonninHutan += r.HonninHutan;
    const QStringList t = {r.SiName, r.JiName, QString::number(r.RiyouSu), yen(r.ServiceTotalYen),
                           yen(r.SienhiTotalYen), yen(r.SienhiSeikyuYen), yen(r.HonninHutan)};
    for (int i = 0; i < 7; ++i)
        SubPanel1->item(QStringLiteral("ItemRow%1").arg(i + 1))->Text = t[i];
}

void TRepSichosonSeikyu2::L3BeforePrint(PrintStatus& status)
{
    // Pages not marked for totals, and a source that has run out, get the empty frame. On a marked
    // page Totals covers the rows printed so far in this run, from earlier pages too.
    if (source_->eof() || !pages_[std::size_t(source_->page())].Totals) {
        status = psLineOnly;
        return;
    }
    const QStringList t = {QString(), QString(), QString::number(Totals.RiyouSu), yen(Totals.ServiceTotalYen),
                           yen(Totals.SienhiTotalYen), yen(Totals.SienhiSeikyuYen), yen(Totals.HonninHutan)};
    for (int i = 0; i < 7; ++i)
        L3->item(QStringLiteral("ItemTotal%1").arg(i + 1))->Text = t[i];
}
