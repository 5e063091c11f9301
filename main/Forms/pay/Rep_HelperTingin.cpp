/*
 * Prints a year's wage ledger with one landscape page per worker. PreviewYear reads the workers
 * and the item captions, gives source_ one row per worker and opens the preview. On a page, the
 * head handler takes the worker of the current source_ row and builds table_, and the grid handler
 * then fills the shared cells_ from table_ row by row, so the head has to print before the grid.
 * After the page, source_ moves to the next worker.
 */
#include "Rep_HelperTingin.h"

#include "HelperPayReports.h"
#include "UnitStrConv.h"

using namespace nb::report;
using namespace UnitHelperPayPrint;

TRepHelperTingin* RepHelperTingin = nullptr;

namespace {
constexpr double kWidth = 1051;   // A4 landscape inside the margins
constexpr double kRowHeight = 20;
constexpr int kGridRows = 32;
constexpr double kCaptionWidth = 151;
const FontSpec kFont{QStringLiteral("ＭＳ 明朝"), 9};
} // namespace

TRepHelperTingin::TRepHelperTingin(QWidget* parent) : TBaseLRep(QStringLiteral("ヘルパー賃金台帳印刷"), parent)
{
    LightRep1.setOrientation(Orientation::Landscape);
    build();
    dsMast.DataSet = &source_;
    // Moving on only after the page is out keeps source_ on the same worker for both head and
    // grid.
    ActPageAfterPrint.OnExecute = [this](QObject*) { source_.next(); };
}

TRepHelperTingin::~TRepHelperTingin()
{
    FormClose();
    // dsMast belongs to the base class and outlives source_, so its pointer is dropped before the
    // members are destroyed.
    dsMast.DataSet = nullptr;
    if (RepHelperTingin == this)
        RepHelperTingin = nullptr;
}

void TRepHelperTingin::PreviewYear(int year, int helperId)
{
    std::vector<TTinginWorker> workers;
    std::vector<TMeisaiRow> meisai;
    // Both reads fill locals, so a failed read leaves the members as they were and opens no
    // preview.
    if (!HelperPayReports::Read([&](nb::db::Connection& db) {
            workers = ReadTinginYear(db, year, helperId);
            meisai = ReadMeisaiRows(db);
        }))
        return;
    formats_ = FormatsOfCaptions(MeisaiCaptions(meisai));
    ItemTitle->Text = TinginTitle(year);
    workers_ = std::move(workers);
    // With one source row per worker, the current row number serves directly as an index into
    // workers_.
    HelperPayReports::SetPageCount(source_, int(workers_.size()));
    ShowPreview();
}

void TRepHelperTingin::build()
{
    TLRLayoutPanel* head = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanelHead"), 70);
    head->Width = kWidth;
    ItemTitle = head->addItem(QStringLiteral("ItemTitle"), QRectF(0, 0, kWidth, 36));
    ItemTitle->Font = FontSpec{QStringLiteral("ＭＳ 明朝"), 16, true};
    ItemTitle->Alignment = HAlign::Center;
    ItemHelperName = head->addItem(QStringLiteral("ItemHelperName"), QRectF(0, 40, 400, 26));
    ItemHelperName->Font = FontSpec{QStringLiteral("ＭＳ 明朝"), 12};
    ItemHelperName->LineBottom = lsSingle;
    head->OnBeforePrint = [this](TLRPanel&, PrintStatus&) {
        // At the end of source_ there is no worker to index, so this returns before workers_ is
        // touched.
        if (source_.eof()) {
            ItemHelperName->Text.clear();
            return;
        }
        const TTinginWorker& w = workers_[static_cast<std::size_t>(source_.currentRow())];
        ItemHelperName->Text = w.HelperName;
        table_ = TinginTable(w.Months);
    };

    LRSubPanel1 = LightRep1.addSubPanel(QStringLiteral("LRSubPanel1"), kWidth, kRowHeight);
    const double monthWidth = (kWidth - kCaptionWidth) / 12;
    for (int i = 0; i <= 12; ++i) {
        // The twelve months share 1051 - 151 = 900, that is 75 each: January starts at 151 and
        // December at 151 + 11 * 75 = 976, ending on the right edge at 1051.
        const double x = i == 0 ? 0 : kCaptionWidth + (i - 1) * monthWidth;
        TLRItem* c = LRSubPanel1->addItem(QStringLiteral("ItemCell%1").arg(i),
                                          QRectF(x, 0, i == 0 ? kCaptionWidth : monthWidth, kRowHeight));
        c->Font = kFont;
        c->LineLeft = lsSingle;
        c->LineTop = lsHalf;
        if (i == 12)
            c->LineRight = lsSingle;
        cells_.push_back(c);
    }
    LRGridPanel1 = LightRep1.addGridPanel(QStringLiteral("LRGridPanel1"), kGridRows * kRowHeight,
                                          QRectF(0, 0, kWidth, kGridRows * kRowHeight), 1, kGridRows);
    LRGridPanel1->Width = kWidth;
    LRGridPanel1->Grid->SubPanel = LRSubPanel1;
    // The same sub panel is refilled and handed back for each grid row, so whatever differs
    // between rows must be set again in RowBeforePrint.
    LRGridPanel1->Grid->OnPrintPanel = [this](TLRGrid&, int, int row) {
        RowBeforePrint(row);
        return LRSubPanel1;
    };
}

void TRepHelperTingin::RowBeforePrint(int row)
{
    static const std::array<QString, 12> days = TinginDayHeadings();
    // Pay item 15 and deduction item 15 close their block with a double line; the heading
    // rows have single lines.
    const LineStyle bottom = row == 16 || row == 31 ? lsDouble : row <= 1 ? lsSingle : lsNone;
    for (TLRItem* c : cells_) {
        c->LineBottom = bottom;
        c->LineTop = row == 0 ? lsSingle : lsHalf;
    }
    if (row == 0) {
        cells_[0]->Text.clear();
        for (int m = 1; m <= 12; ++m) {
            cells_[static_cast<std::size_t>(m)]->Text = StrConv(QString::number(m), SC_WIDE) + QStringLiteral("月");
            cells_[static_cast<std::size_t>(m)]->Alignment = HAlign::Center;
        }
        return;
    }
    if (row == 1) {
        cells_[0]->Text = QStringLiteral("支給／控除項目名");
        for (int m = 1; m <= 12; ++m) {
            cells_[static_cast<std::size_t>(m)]->Text = days[static_cast<std::size_t>(m - 1)];
            cells_[static_cast<std::size_t>(m)]->Alignment = HAlign::Center;
        }
        return;
    }
    // Row 2 is item 1 and row 16 item 15, both pay; row 17 is item 16, which is deduction 1. Sikyu
    // and Koujo count from 1, table_ from 0.
    const int item = row - 1;   // 1..30: pay 1..15, deduction 1..15
    const TMeisaiFormat& f = item <= 15 ? formats_.Sikyu[item] : formats_.Koujo[item - 15];
    cells_[0]->Text = f.Caption;
    for (int m = 1; m <= 12; ++m) {
        TLRItem* c = cells_[static_cast<std::size_t>(m)];
        c->Alignment = HAlign::Right;
        c->Text = FormatAmount(f.Mask, table_[static_cast<std::size_t>(item - 1)][static_cast<std::size_t>(m - 1)]);
    }
}
