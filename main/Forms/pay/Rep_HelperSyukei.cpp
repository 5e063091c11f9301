/*
 * Previews one page of monthly totals: pay sums on the left, deduction sums on the right and the
 * number of workers below. PreviewMonth reads the sums and the item captions, fills the fixed
 * texts and gives the source one row, or none when there are no sums. The grid then asks for its
 * rows one by one, and RowBeforePrint rewrites a single sub panel for each of them from formats_
 * and sums_.
 */
#include "Rep_HelperSyukei.h"

#include "HelperPayReports.h"

using namespace nb::report;
using namespace UnitHelperPayPrint;

TRepHelperSyukei* RepHelperSyukei = nullptr;

namespace {
constexpr double kWidth = 722;
constexpr double kRowHeight = 30;
// The heading and items 1 to 15: RowBeforePrint uses the row number directly as the item index.
constexpr int kGridRows = 16;
const FontSpec kFont{QStringLiteral("ＭＳ 明朝"), 11};
} // namespace

TRepHelperSyukei::TRepHelperSyukei(QWidget* parent) : TBaseLRep(QStringLiteral("ヘルパー支給集計"), parent)
{
    build();
    dsMast.DataSet = &source_;
    ActPageAfterPrint.OnExecute = [this](QObject*) { source_.next(); };
}

TRepHelperSyukei::~TRepHelperSyukei()
{
    FormClose();
    dsMast.DataSet = nullptr;
    if (RepHelperSyukei == this)
        RepHelperSyukei = nullptr;
}

void TRepHelperSyukei::PreviewMonth(int month)
{
    ReportMonth = month;
    std::optional<TSyukeiSums> sums;
    std::vector<TMeisaiRow> meisai;
    if (!HelperPayReports::Read([&](nb::db::Connection& db) {
            sums = ReadSyukeiSums(db, month);
            meisai = ReadMeisaiRows(db);
        }))
        return;
    formats_ = FormatsOfCaptions(MeisaiCaptions(meisai));
    ItemTitle->Text = SyukeiTitle(month);
    ItemPeriod->Text = PeriodText(month);
    sums_ = sums;
    ItemNinzu->Text = sums ? QStringLiteral("%1 人").arg(sums->CountHelper) : QString();
    HelperPayReports::SetPageCount(source_, sums ? 1 : 0);
    ShowPreview();
}

void TRepHelperSyukei::build()
{
    TLRLayoutPanel* head = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanelHead"), 100);
    head->Width = kWidth;
    ItemTitle = head->addItem(QStringLiteral("ItemTitle"), QRectF(0, 0, kWidth, 40));
    ItemTitle->Font = FontSpec{QStringLiteral("ＭＳ 明朝"), 18, true};
    ItemTitle->Alignment = HAlign::Center;
    head->addItem(QStringLiteral("ItemPeriodLabel"), QRectF(60, 60, 130, 26), QStringLiteral("支給対象年月"))->Font = kFont;
    ItemPeriod = head->addItem(QStringLiteral("ItemPeriod"), QRectF(190, 60, 420, 26));
    ItemPeriod->Font = kFont;

    // pay caption, pay sum, a gap, deduction caption, deduction sum
    const double widths[] = {190, 150, 42, 190, 150};
    LRSubPanel1 = LightRep1.addSubPanel(QStringLiteral("LRSubPanel1"), kWidth, kRowHeight);
    // The widths add up to 722, the full panel, and put the cells at 0, 190, 340, 382 and 572.
    // RowBeforePrint counts on five cells with the gap at index 2.
    double x = 0;
    for (double w : widths) {
        TLRItem* c = LRSubPanel1->addItem(QStringLiteral("ItemCell%1").arg(cells_.size()), QRectF(x, 0, w, kRowHeight));
        c->Font = kFont;
        cells_.push_back(c);
        x += w;
    }
    LRGridPanel1 = LightRep1.addGridPanel(QStringLiteral("LRGridPanel1"), kGridRows * kRowHeight,
                                          QRectF(0, 0, kWidth, kGridRows * kRowHeight), 1, kGridRows);
    LRGridPanel1->Width = kWidth;
    LRGridPanel1->Grid->SubPanel = LRSubPanel1;
    // The texts are set before the panel is handed back, since the same panel stands for all 16
    // rows.
    LRGridPanel1->Grid->OnPrintPanel = [this](TLRGrid&, int, int row) {
        RowBeforePrint(row);
        return LRSubPanel1;
    };

    TLRLayoutPanel* ninzu = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanelNinzu"), 40);
    ninzu->Width = kWidth;
    ninzu->SpaceBefore = 10;
    ninzu->addItem(QStringLiteral("ItemNinzuLabel"), QRectF(0, 6, 190, kRowHeight), QStringLiteral("人　　数"))->Font = kFont;
    ItemNinzu = ninzu->addItem(QStringLiteral("ItemNinzu"), QRectF(190, 6, 150, kRowHeight));
    ItemNinzu->Font = kFont;
    ItemNinzu->Alignment = HAlign::Right;
    ItemNinzu->LineBottom = lsSingle;
}

void TRepHelperSyukei::RowBeforePrint(int row)
{
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        TLRItem* c = cells_[i];
        const bool gap = i == 2;
        // Each row draws its top line only, so a rule between rows is not drawn twice; the last
        // row adds the closing double line. Both are set anew each time because the cells keep the
        // state of the row before.
        c->LineTop = gap ? lsNone : row == 0 ? lsDouble : lsHalf;
        c->LineBottom = gap || row != kGridRows - 1 ? lsNone : lsDouble;
    }
    if (row == 0) {
        const char* heads[] = {"支給項目", "金　　額", "", "控除項目", "金　　額"};
        for (std::size_t i = 0; i < cells_.size(); ++i) {
            cells_[i]->Text = QString::fromUtf8(heads[i]);
            cells_[i]->Alignment = HAlign::Center;
        }
        return;
    }
    const TMeisaiFormat& s = formats_.Sikyu[row];
    const TMeisaiFormat& k = formats_.Koujo[row];
    cells_[0]->Text = s.Caption;
    // Needed on each item row, as the heading row leaves the cells centred.
    cells_[0]->Alignment = HAlign::Left;
    // Without sums the captions stand beside blank amounts.
    cells_[1]->Text = sums_ ? FormatAmount(s.Mask, sums_->Sikyu[row]) : QString();
    cells_[1]->Alignment = HAlign::Right;
    cells_[2]->Text.clear();
    cells_[3]->Text = k.Caption;
    cells_[3]->Alignment = HAlign::Left;
    cells_[4]->Text = sums_ ? FormatAmount(k.Mask, sums_->Koujo[row]) : QString();
    cells_[4]->Alignment = HAlign::Right;
}
