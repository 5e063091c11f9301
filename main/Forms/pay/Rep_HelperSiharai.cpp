/*
 * Previews a monthly pay statement with one page for each pay row. PreviewMonth reads everything
 * in one pass, writes the parts that are the same on each page (pay date, period, captions,
 * footer) straight into the items, and keeps the rows in rows_. The page source only counts: its
 * current row number is the index into rows_, and StatementBeforePrint uses it to fill the name
 * and amounts before the page's blocks print.
 */
#include "Rep_HelperSiharai.h"

#include "HelperPayReports.h"
#include "platform/win/MessageBox.h"

using namespace nb::report;
using namespace UnitHelperPayPrint;

TRepHelperSiharai* RepHelperSiharai = nullptr;

namespace {
constexpr double kWidth = 722;
constexpr double kLine = 24;
const FontSpec kFont{QStringLiteral("ＭＳ 明朝"), 10.5};
} // namespace

TRepHelperSiharai::TRepHelperSiharai(QWidget* parent) : TBaseLRep(QStringLiteral("ヘルパー支払明細書"), parent)
{
    build();
    dsMast.DataSet = &source_;
    ActPageAfterPrint.OnExecute = [this](QObject*) { source_.next(); };
}

TRepHelperSiharai::~TRepHelperSiharai()
{
    FormClose();
    // source_ is a member and is destroyed before the base class with its dsMast, hence the order:
    // close, detach, then destroy.
    dsMast.DataSet = nullptr;
    if (RepHelperSiharai == this)
        RepHelperSiharai = nullptr;
}

void TRepHelperSiharai::PreviewMonth(int month, int helperId)
{
    ReportMonth = month;
    std::optional<int> payDay;
    std::vector<TSalaryPrintRow> rows;
    std::vector<TMeisaiRow> meisai;
    QString footer;
    if (!HelperPayReports::Read([&](nb::db::Connection& db) {
            payDay = ReadSikyuDay(db, month);
            // Returning here only leaves the callback; Read still commits and gives true, so the
            // pay day is tested again below.
            if (!payDay || *payDay <= 0)
                return;
            rows = ReadSalaryMonth(db, month, helperId);
            meisai = ReadMeisaiRows(db);
            footer = HelperPayReports::FooterText(db);
        }))
        return;
    // The message waits until Read has returned, so its unit of work is not held open while the
    // box is up. A database error was already shown by Read and does not come here.
    if (!payDay || *payDay <= 0) {
        nb::win::showError(QStringLiteral("支給日が正しく設定されていません。") + QStringLiteral("\n\r")
                           + QStringLiteral("｢ヘルパー実績｣－｢各種設定｣で設定してください。"));
        return;
    }
    ItemSikyuDate->Text = EraDayText(SikyuDate(month, *payDay));
    ItemPeriod->Text = PeriodText(month);
    formats_ = SiharaiFormats(meisai);
    for (int n = 1; n <= 15; ++n) {
        ItemST[n]->Text = formats_.Sikyu[n].Caption;
        ItemKT[n]->Text = formats_.Koujo[n].Caption;
    }
    ItemFooter->Text = footer;
    rows_ = std::move(rows);
    // One source row for each entry of rows_ keeps currentRow() a valid index, so both must change
    // together. With no rows the source is at its end at once.
    HelperPayReports::SetPageCount(source_, int(rows_.size()));
    ShowPreview();
}

void TRepHelperSiharai::build()
{
    TLRLayoutPanel* head = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanelTitle"), 60);
    head->Width = kWidth;
    ItemTitle = head->addItem(QStringLiteral("ItemTitle"), QRectF(0, 8, kWidth, 40), QStringLiteral("支払明細書　　（支援費分）"));
    ItemTitle->Font = FontSpec{QStringLiteral("ＭＳ 明朝"), 18, true};
    ItemTitle->Alignment = HAlign::Center;

    // The name in a box with double lines; beside it the pay date and the period.
    TLRLayoutPanel* name = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanelName"), 96);
    name->Width = kWidth;
    name->SpaceBefore = 10;
    TLRItem* box = name->addItem(QStringLiteral("ItemNameBox"), QRectF(0, 10, 330, 48));
    box->setLines(lsDouble);
    name->addItem(QStringLiteral("ItemShimei"), QRectF(8, 10, 50, 48), QStringLiteral("氏名"))->Font = kFont;
    ItemHelperName = name->addItem(QStringLiteral("ItemHelperName"), QRectF(60, 10, 230, 48));
    ItemHelperName->Font = FontSpec{QStringLiteral("ＭＳ 明朝"), 14};
    name->addItem(QStringLiteral("ItemSama"), QRectF(292, 10, 34, 48), QStringLiteral("様"))->Font = kFont;
    name->addItem(QStringLiteral("ItemSikyuDateLabel"), QRectF(350, 0, 130, kLine), QStringLiteral("支給日："))->Font = kFont;
    ItemSikyuDate = name->addItem(QStringLiteral("ItemSikyuDate"), QRectF(480, 0, 242, kLine));
    ItemSikyuDate->Font = kFont;
    name->addItem(QStringLiteral("ItemPeriodLabel"), QRectF(350, 30, 180, kLine), QStringLiteral("支給対象年月日："))->Font = kFont;
    ItemPeriod = name->addItem(QStringLiteral("ItemPeriod"), QRectF(350, 56, 372, kLine));
    ItemPeriod->Font = kFont;
    ItemPeriod->Alignment = HAlign::Right;
    // The name band is added before the two blocks, so this handler also fills their amounts in
    // time.
    name->OnBeforePrint = [this](TLRPanel&, PrintStatus&) { StatementBeforePrint(); };

    // The pay block and the deduction block: three lines of five (caption, amount) pairs.
    const double headWidth = 30;
    // (722 - 30) / 5 gives pairs 138.4 wide.
    const double pairWidth = (kWidth - headWidth) / 5;
    const auto block = [&](const QString& panelName, const QString& heading, const char* captionName,
                           const char* amountName, OneBasedArray<TLRItem*, 15>& captions,
                           OneBasedArray<TLRItem*, 15>& amounts) {
        TLRLayoutPanel* b = LightRep1.addLayoutPanel(panelName, 6 * kLine);
        b->Width = kWidth;
        b->SpaceBefore = 16;
        TLRItem* h = b->addItem(panelName + QStringLiteral("Head"), QRectF(0, 0, headWidth, 6 * kLine), heading);
        h->Vertical = true;
        h->Alignment = HAlign::Center;
        h->Font = kFont;
        h->setLines(lsSingle);
        for (int n = 1; n <= 15; ++n) {
            const int line = (n - 1) / 5;
            const double x = headWidth + ((n - 1) % 5) * pairWidth;
            TLRItem* c = b->addItem(QStringLiteral("%1%2").arg(QLatin1String(captionName)).arg(n),
                                    QRectF(x, line * 2 * kLine, pairWidth, kLine));
            c->Font = kFont;
            c->Alignment = HAlign::Center;
            c->setLines(lsHalf);
            c->LineTop = line == 0 ? lsSingle : lsHalf;
            TLRItem* a = b->addItem(QStringLiteral("%1%2").arg(QLatin1String(amountName)).arg(n),
                                    QRectF(x, (line * 2 + 1) * kLine, pairWidth, kLine));
            a->Font = kFont;
            a->Alignment = HAlign::Right;
            a->setLines(lsHalf);
            if (line == 2)
                a->LineBottom = lsSingle;
            if (n % 5 == 0)
                c->LineRight = a->LineRight = lsSingle;
            captions[n] = c;
            amounts[n] = a;
        }
    };
    block(QStringLiteral("LRLayoutPanelSikyu"), QStringLiteral("支給項目"), "ItemST", "ItemSD", ItemST, ItemSD);
    block(QStringLiteral("LRLayoutPanelKoujo"), QStringLiteral("控除項目"), "ItemKT", "ItemKD", ItemKT, ItemKD);

    ItemFooter = HelperPayReports::AddFooterBand(LightRep1, kWidth);
}

void TRepHelperSiharai::StatementBeforePrint()
{
    // The items keep the last statement's text, so a layout without a row has to clear them.
    if (source_.eof()) {
        ItemHelperName->Text.clear();
        for (int n = 1; n <= 15; ++n)
            ItemSD[n]->Text.clear(), ItemKD[n]->Text.clear();
        return;
    }
    const TSalaryPrintRow& r = rows_[static_cast<std::size_t>(source_.currentRow())];
    ItemHelperName->Text = r.HelperName;
    for (int n = 1; n <= 15; ++n) {
        // Each item has its own mask, taken from the same formats_ entry as its caption.
        ItemSD[n]->Text = FormatAmount(formats_.Sikyu[n].Mask, r.Sikyu[n]);
        ItemKD[n]->Text = FormatAmount(formats_.Koujo[n].Mask, r.Koujo[n]);
    }
}
