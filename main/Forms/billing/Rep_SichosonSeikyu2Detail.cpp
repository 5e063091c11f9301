/*
 * Builds the breakdown's layout once and fills it at print time. When opened, source_ runs load(),
 * which reads the groups and their lines for month_ and cuts them into pages_. While printing,
 * source_->page() picks the pages_ entry, whose Group indexes both groups_ and lines_, and the
 * before-print handlers copy the texts into the reused panels. After a page, ActPageAfterPrint
 * moves the source on, so the group row and the lines always follow the same page.
 */
#include "Rep_SichosonSeikyu2Detail.h"

#include "DataModule1.h"
#include "platform/report/DisplayMask.h"

using namespace nb::report;
using namespace nb::billing;

TRepSichosonSeikyu2Detail* RepSichosonSeikyu2Detail = nullptr;

namespace {
QString yen(std::int64_t v) { return formatMask(QStringLiteral("#,##0"), v); }
// Shared by the detail grid, its sub panel and the cells, which have to agree: 32 lines of 24 make
// the grid 768 high.
constexpr double kRowH = 24;
} // namespace

TRepSichosonSeikyu2Detail::TRepSichosonSeikyu2Detail(QWidget* parent)
    : TBaseLRep(QStringLiteral("市町村請求内訳"), parent),
      source_(std::make_unique<TPlanRowSource>([this] { return load(); }))
{
    setWindowTitle(QStringLiteral("市町村請求内訳"));
    head_ = AddSichosonHead(LightRep1, QStringLiteral("市町村請求書内訳"), 4);

    LRGridPanelGroup = LightRep1.addGridPanel(QStringLiteral("LRGridPanelGroup"), 20, QRectF(0, 0, 722, 20), 1, 1);
    SubPanel1 = LightRep1.addSubPanel(QStringLiteral("SubPanel1"), 722, 20);
    AddSichosonCells(*SubPanel1, QStringLiteral("ItemGroup"), 0, 20);
    LRGridPanelGroup->Grid->SubPanel = SubPanel1;
    SubPanel1->OnBeforePrint = [this](TLRPanel&, PrintStatus& s) { SubPanel1BeforePrint(s); };

    auto* cap = LightRep1.addLayoutPanel(QStringLiteral("LCaption"), 26);
    cap->SpaceBefore = 8;
    cap->addItem(QStringLiteral("ItemUchiwake"), QRectF(0, 0, 200, 24), QStringLiteral("【 内　訳 】"))->Font.pointSize = 11;
    auto* heads = LightRep1.addLayoutPanel(QStringLiteral("LDetailHeadings"), 22);
    AddSichosonCells(*heads, QStringLiteral("ItemDetailHead"), 0, 22,
                     {QStringLiteral("受給者番号"), QStringLiteral("支給決定者"), QStringLiteral("障害児"),
                      QStringLiteral("給付単位数"), QStringLiteral("総費用額"), QStringLiteral("請求金額"),
                      QStringLiteral("利用者負担額")});
    heads->forEachItem([](TLRItem& it) {
        it.Alignment = HAlign::Center;
        it.FillColor = QColor(0xE8, 0xE8, 0xE8);
    });

    LRGridPanelDetail = LightRep1.addGridPanel(QStringLiteral("LRGridPanelDetail"), kRowH * SichosonDetailLinesPerPage,
                                               QRectF(0, 0, 722, kRowH * SichosonDetailLinesPerPage), 1,
                                               SichosonDetailLinesPerPage);
    LRSubPanelDetail = LightRep1.addSubPanel(QStringLiteral("LRSubPanelDetail"), 722, kRowH);
    AddSichosonCells(*LRSubPanelDetail, QStringLiteral("ItemLine"), 0, kRowH);
    // The third cell holds a count in the group row but a name here, so its alignment is set apart
    // from the shared cell helper's.
    LRSubPanelDetail->item(QStringLiteral("ItemLine3"))->Alignment = HAlign::Left;
    LRGridPanelDetail->Grid->SubPanel = LRSubPanelDetail;
    // Restarts the count with the grid. Without it a second page would begin at n = 32 and find no
    // line to print.
    LRGridPanelDetail->Grid->OnBeforePrint = [this](TLRGrid&, PrintStatus&) { lineCount_ = 0; };
    LRSubPanelDetail->OnBeforePrint = [this](TLRPanel&, PrintStatus& s) { LRSubPanelDetailBeforePrint(s); };

    dsMast.DataSet = source_.get();
    ActPageAfterPrint.OnExecute = [this](QObject*) { source_->next(); };
}

TRepSichosonSeikyu2Detail::~TRepSichosonSeikyu2Detail()
{
    FormClose();
    // source_ is destroyed before the base class part, so the data source must let go of it first.
    dsMast.DataSet = nullptr;
    if (RepSichosonSeikyu2Detail == this)
        RepSichosonSeikyu2Detail = nullptr;
}

int TRepSichosonSeikyu2Detail::load()
{
    groups_ = ReadSichosonRows(DM1->db(), month_);
    lines_.clear();
    std::vector<int> counts;
    for (const TSichosonRow& g : groups_) {
        // Pushed for each group, even one without lines, so that lines_ and counts keep the index
        // of groups_.
        lines_.push_back(ReadSichosonLines(DM1->db(), month_, g));
        counts.push_back(int(lines_.back().size()));
    }
    pages_ = SichosonDetailPages(counts);
    return int(pages_.size());
}

void TRepSichosonSeikyu2Detail::PreviewMonth(int serviceMonth)
{
    month_ = serviceMonth;
    head_.setMonth(serviceMonth);
    // month_ is already set here, because load() reads it once the source is opened again.
    source_->close();
    ShowPreview();
}

void TRepSichosonSeikyu2Detail::SubPanel1BeforePrint(PrintStatus& status)
{
    // A month without groups has no pages_ entry to look up, so this must come before the
    // indexing.
    if (source_->eof()) {
        status = psLineOnly;
        return;
    }
    const TSichosonRow& g = groups_[std::size_t(pages_[std::size_t(source_->page())].Group)];
    const QStringList t = {g.SiName, g.JiName, QString::number(g.RiyouSu), yen(g.ServiceTotalYen),
                           yen(g.SienhiTotalYen), yen(g.SienhiSeikyuYen), yen(g.HonninHutan)};
    for (int i = 0; i < 7; ++i)
        SubPanel1->item(QStringLiteral("ItemGroup%1").arg(i + 1))->Text = t[i];
}

void TRepSichosonSeikyu2Detail::LRSubPanelDetailBeforePrint(PrintStatus& status)
{
    // Counted before the early returns, so blank rows advance it too and the row with n = 31
    // (lineCount_ 32) gets the closing line.
    const int n = lineCount_++;
    // The table closes with a full line at the foot of the page.
    const LineStyle bottom = lineCount_ < SichosonDetailLinesPerPage ? lsHalf : lsSingle;
    LRSubPanelDetail->forEachItem([bottom](TLRItem& it) { it.LineBottom = bottom; });
    if (source_->eof()) {
        status = psLineOnly;
        return;
    }
    const TDetailPage& p = pages_[std::size_t(source_->page())];
    // With LineCount 8, rows 0 to 7 carry text and rows 8 to 31 print their rules only.
    if (n >= p.LineCount) {
        status = psLineOnly;
        return;
    }
    const TSichosonLine& l = lines_[std::size_t(p.Group)][std::size_t(p.FirstLine + n)];
    const QStringList t = {l.JyukyusyaNo, l.RiyousyaName, l.JidouName, yen(l.ServiceTotalYen),
                           yen(l.SienhiTotalYen), yen(l.SienhiSeikyuYen), yen(l.HonninHutan)};
    for (int i = 0; i < 7; ++i)
        LRSubPanelDetail->item(QStringLiteral("ItemLine%1").arg(i + 1))->Text = t[i];
}
