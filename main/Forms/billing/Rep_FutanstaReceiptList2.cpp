/*
 * Prints one numbered line per matching month total, under a heading row that opens each grid
 * page. The constructor builds the panels and binds the row source, PreviewMonth sets the month
 * texts and the query and shows the preview, and LRSubPanelDataBeforePrint fills a line and moves
 * the source on. The running number and the source position advance together there, so both have
 * to start again for each layout run.
 */
#include "Rep_FutanstaReceiptList2.h"

#include "DataModule1.h"
#include "UnitStrConv.h"
#include "my_year.h"
#include "platform/win/DateFormat.h"

using namespace nb::report;

TRepFutanstaReceiptList2* RepFutanstaReceiptList2 = nullptr;

namespace {
constexpr double kW = 722;
constexpr int kRows = 40; // the heading row and 39 recipients
constexpr double kRowH = 24;
// The widths add up to kW: 40 + 170 + 110 + 4 * 100.5 = 722. Widening one column means narrowing
// another.
const double kCols[7] = {40, 170, 110, 100.5, 100.5, 100.5, 100.5};
} // namespace

// source_ holds on to *IBQueryMonth, so the query has to be declared, and thereby built, before
// it.
TRepFutanstaReceiptList2::TRepFutanstaReceiptList2(QWidget* parent)
    : TBaseLRep(QString(), parent), IBQueryMonth(std::make_unique<nb::db::Query>(DM1->db())),
      source_(std::make_unique<QueryRowSource>(*IBQueryMonth))
{
    auto* head = LightRep1.addLayoutPanel(QStringLiteral("LHead"), 64);
    auto* title = head->addItem(QStringLiteral("ItemTitle"), QRectF(0, 0, kW, 34), QStringLiteral("請　求　一　覧　表"));
    title->Alignment = HAlign::Center;
    title->Font.pointSize = 18;
    title->Font.bold = true;
    head->addItem(QStringLiteral("ItemMonth"), QRectF(0, 38, 300, 22))->Font.pointSize = 11;
    auto* date = head->addItem(QStringLiteral("ItemPrintDate"), QRectF(kW - 300, 38, 300, 22));
    date->Alignment = HAlign::Right;
    date->Font.pointSize = 10;

    auto* grid = LightRep1.addGridPanel(QStringLiteral("LRGridPanel1"), kRows * kRowH, QRectF(0, 0, kW, kRows * kRowH), 1, kRows);
    GridMeisai = grid->Grid;
    GridMeisai->Name = QStringLiteral("GridMeisai");
    LRSubPanelHead = LightRep1.addSubPanel(QStringLiteral("LRSubPanelHead"), kW, kRowH);
    LRSubPanelData = LightRep1.addSubPanel(QStringLiteral("LRSubPanelData"), kW, kRowH);
    const QStringList heads = {QString(), QStringLiteral("氏　　名"), QStringLiteral("受給者番号"), QStringLiteral("前回請求額"),
                               QStringLiteral("今回入金額"), QStringLiteral("今回利用額"), QStringLiteral("今回請求額")};
    const char* cells[7] = {"ItemNo", "ItemName", "ItemJyukyusyaNo", "ItemZenkai", "ItemNyukin", "ItemRiyou", "ItemSeikyu"};
    double x = 0;
    for (int i = 0; i < 7; ++i) {
        auto* h = LRSubPanelHead->addItem(QStringLiteral("ItemHead%1").arg(i), QRectF(x, 0, kCols[i], kRowH), heads[i]);
        h->Alignment = HAlign::Center;
        h->Font.pointSize = 10;
        if (i > 0)
            h->LineTop = h->LineBottom = lsDouble;
        auto* d = LRSubPanelData->addItem(QString::fromLatin1(cells[i]), QRectF(x, 0, kCols[i], kRowH));
        d->Font.pointSize = 10;
        d->Alignment = i == 0 || i >= 3 ? HAlign::Right : HAlign::Left;
        if (i > 0)
            d->LineBottom = lsSingle;
        x += kCols[i];
    }
    GridMeisai->OnPrintPanel = [this](TLRGrid&, int, int row) { return row == 0 ? LRSubPanelHead : LRSubPanelData; };
    LRSubPanelData->OnBeforePrint = [this](TLRPanel&, PrintStatus& s) { LRSubPanelDataBeforePrint(s); };
    dsMast.DataSet = source_.get();
}

TRepFutanstaReceiptList2::~TRepFutanstaReceiptList2()
{
    FormClose();
    // The members are destroyed before the base part that holds dsMast, so the source is unhooked
    // here first.
    dsMast.DataSet = nullptr;
    if (RepFutanstaReceiptList2 == this)
        RepFutanstaReceiptList2 = nullptr;
}

QString TRepFutanstaReceiptList2::MonthLabel(int month)
{
    // 200304 becomes 20030401, the first of the month, so a month in which the era changes carries
    // the era of its first day. Dividing EraDate by 10000 leaves the era year, which is padded to
    // two digits; the month is not padded.
    const TEraDate e = DateToEra(month * 100 + 1);
    const QString text = EraTable[e.Row].EraNameText()
                         + QStringLiteral("%1").arg(e.EraDate / 10000, 2, 10, QLatin1Char('0')) + QStringLiteral("年")
                         + QString::number(month % 100) + QStringLiteral("月分");
    return StrConv(text, SC_WIDE);
}

void TRepFutanstaReceiptList2::PreviewMonth(int month)
{
    month_ = month;
    LightRep1.findItem(QStringLiteral("ItemMonth"))->Text = MonthLabel(month);
    LightRep1.findItem(QStringLiteral("ItemPrintDate"))->Text =
        QStringLiteral("印刷日：") + nb::win::DateToStr(QDate::currentDate());
    number_ = 1;
    IBQueryMonth->close();
    // The join on the history number picks the version of the recipient's record that the total
    // refers to. A recipient with several totals in the month gets a line and a number for each.
    IBQueryMonth->setSql(QStringLiteral(
        "SELECT * FROM M_RIYOUSYA INNER JOIN R_SERVICE_TOTAL ON M_RIYOUSYA.RIYOUSYA_ID = R_SERVICE_TOTAL.RIYOUSYA_ID "
        "AND M_RIYOUSYA.HISTORY_NO = R_SERVICE_TOTAL.RIYOUSYA_HISTORY_NO "
        "WHERE R_SERVICE_TOTAL.SERVICE_YMONTH = :SERVICE_MONTH AND R_SERVICE_TOTAL.JISSEKI_USED_SU > 0 "
        "ORDER BY M_RIYOUSYA.KANA, R_SERVICE_TOTAL.JIGYOSYA_ID, R_SERVICE_TOTAL.JIGYO_SERVICE_ID"));
    IBQueryMonth->paramByName(QStringLiteral("SERVICE_MONTH")).setInteger(month);
    ShowPreview();
}

bool TRepFutanstaReceiptList2::ActPrintPrepareExecute(QObject* sender)
{
    number_ = 1; // every layout run numbers from the first recipient
    return TBaseLRep::ActPrintPrepareExecute(sender);
}

void TRepFutanstaReceiptList2::LRSubPanelDataBeforePrint(PrintStatus& status)
{
    // Tested before any field is read. With 45 records the first page takes 39 and the second 6,
    // and the next call finds the end and stops the list.
    if (source_->eof()) {
        status = psEndNow;
        return;
    }
    LRSubPanelData->item(QStringLiteral("ItemNo"))->Text = QString::number(number_++);
    LRSubPanelData->item(QStringLiteral("ItemName"))->Text = source_->asString(QStringLiteral("RIYOUSYA_NAME"));
    LRSubPanelData->item(QStringLiteral("ItemJyukyusyaNo"))->Text = source_->asString(QStringLiteral("JYUKYUSYA_NO"));
    // Moves on only after the texts are taken; moved earlier, the list would lose its first
    // record.
    source_->next();
}
