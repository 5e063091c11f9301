/*
 * Lays out and feeds a landscape table in which each recipient is a column beside the captions.
 * build creates the panels once; SetRows copies the rows and gives the data source one position
 * per recipient; PreviewLedger rewinds it and opens the preview. While printing, the grid asks for
 * a panel per column, and the data panel's handler fills in the current recipient and steps to the
 * next. SetRows therefore has to precede PreviewLedger.
 */
#include "Rep_MasRiyousya.h"

#include "platform/win/DateFormat.h"

#include <QDate>

using namespace nb::report;
using namespace nb::recipients;

TRepMasRiyousya* RepMasRiyousya = nullptr;

namespace {
const FontSpec kGothic{QStringLiteral("ＭＳ ゴシック"), 9};
const FontSpec kTitle{QStringLiteral("ＭＳ ゴシック"), 16};
constexpr double kPageWidth = 1051;    // landscape A4 inside the margins
constexpr double kCaptionWidth = 170;
constexpr double kRowHeight = 30;
// Has to stay above the number of captions times kRowHeight, or the filler item gets no height: 21
// captions would use 630 of the 640.
constexpr double kBodyHeight = 640;
} // namespace

TRepMasRiyousya::TRepMasRiyousya(QWidget* owner, LedgerRevision rev)
    : TBaseLRep(QStringLiteral("受給者台帳印刷"), owner), Revision(rev)
{
    // Creates ItemDate, so it must run before the date is written. It reads Revision, which the
    // initializer list has already set.
    build();
    // The print date is set when the report is created.
    ItemDate->Text = QStringLiteral("印刷日 ") + nb::win::DateToStr(QDate::currentDate());
    dsMast.DataSet = &sqlMast;
}

TRepMasRiyousya::~TRepMasRiyousya()
{
    if (RepMasRiyousya == this) RepMasRiyousya = nullptr;
}

void TRepMasRiyousya::SetHeading(const QString& heading)
{
    ItemHoukubun->Text = heading;
}

void TRepMasRiyousya::SetRows(const std::vector<TRiyousyaRow>& rows)
{
    // Kept as a copy, since the print handler reads it later and the selection form's vector is
    // local to its click method.
    rows_ = rows;
    // The data source only walks the recipients; the texts come from rows_ by position.
    std::vector<std::vector<QVariant>> data;
    data.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        data.push_back({qlonglong(i)});
    sqlMast.setData({QStringLiteral("ROW")}, std::move(data));
    sqlMast.open();
}

void TRepMasRiyousya::PreviewLedger(const QString& heading)
{
    SetHeading(heading);
    // The print handler moves the cursor forward, so it is put back on the first recipient here.
    sqlMast.first();
    ShowPreview();
}

void TRepMasRiyousya::build()
{
    LightRep1.setOrientation(Orientation::Landscape);
    const std::vector<QString>& captions = LedgerCaptions(Revision);
    const int n = int(captions.size());

    TLRLayoutPanel* head = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanel1"), 60);
    head->Width = kPageWidth;
    TLRItem* title = head->addItem(QStringLiteral("ItemTitle"), QRectF(0, 6, kPageWidth, 30),
                                   QStringLiteral("受　　給　　者　　一　　覧　　表"));
    title->Font = kTitle;
    title->Alignment = HAlign::Center;
    ItemHoukubun = head->addItem(QStringLiteral("ItemHoukubun"), QRectF(0, 36, 300, 20));
    ItemHoukubun->Font = FontSpec{QStringLiteral("ＭＳ ゴシック"), 11};
    ItemDate = head->addItem(QStringLiteral("ItemDate"), QRectF(kPageWidth - 250, 36, 250, 20));
    ItemDate->Font = kGothic;
    ItemDate->Alignment = HAlign::Right;

    // Seven equal columns share what the captions leave: (1051 - 170) / 7, about 125.9 each.
    const double dataWidth = (kPageWidth - kCaptionWidth) / kColumns;
    const auto column = [&](const QString& name, double width, bool captionsColumn) {
        TLRSubPanel* p = LightRep1.addSubPanel(name, width, kBodyHeight);
        // Makes n + 1 items: Item0 to Item(n-1) are the rows, and the last one is an empty filler
        // that carries the frame down to the bottom.
        for (int i = 0; i <= n; ++i) {
            const bool filler = i == n;
            const double top = i * kRowHeight;
            TLRItem* it = p->addItem(QStringLiteral("Item%1").arg(i), QRectF(0, top, width, filler ? kBodyHeight - top : kRowHeight),
                                     captionsColumn && !filler ? captions[i] : QString());
            it->Font = kGothic;
            // In the data column the last five rows before the filler are right-aligned: with 20
            // captions, Item15 to Item19.
            it->Alignment = captionsColumn ? HAlign::Left : (i >= n - 5 && !filler ? HAlign::Right : HAlign::Left);
            // Each item draws its top line and only the filler a bottom one, so neighbouring rows
            // do not draw the same line twice.
            it->LineTop = i == 0 ? lsDouble : lsSingle;
            it->LineBottom = filler ? lsDouble : lsNone;
            it->LineLeft = captionsColumn ? lsDouble : lsNone;
            it->LineRight = captionsColumn ? lsDouble : lsHalf;
        }
        return p;
    };
    LRSubPanel1 = column(QStringLiteral("LRSubPanel1"), kCaptionWidth, true);
    LRSubPanel2 = column(QStringLiteral("LRSubPanel2"), dataWidth, false);
    // Each call uses up one recipient. Past the end the texts are cleared, because the panel still
    // holds the previous recipient's. With nine recipients the second page has two filled columns
    // and five blank ones. LedgerValues must give at least n values, in the order of
    // LedgerCaptions.
    LRSubPanel2->OnBeforePrint = [this, n](TLRPanel& p, PrintStatus& status) {
        if (sqlMast.eof()) {
            for (int i = 0; i < n; ++i) p.item(QStringLiteral("Item%1").arg(i))->Text.clear();
            status = psLineOnly;
            return;
        }
        const std::vector<QString> v = LedgerValues(Revision, rows_.at(size_t(sqlMast.asInteger(QStringLiteral("ROW")))));
        for (int i = 0; i < n; ++i) p.item(QStringLiteral("Item%1").arg(i))->Text = v[size_t(i)];
        sqlMast.next();
    };

    LRGridPanel1 = LightRep1.addGridPanel(QStringLiteral("LRGridPanel1"), kBodyHeight,
                                          QRectF(0, 0, kPageWidth, kBodyHeight), kColumns + 1, 1);
    LRGridPanel1->Width = kPageWidth;
    LRGridPanel1->Grid->ColWidths.push_back(kCaptionWidth);
    for (int c = 0; c < kColumns; ++c) LRGridPanel1->Grid->ColWidths.push_back(dataWidth);
    // One panel serves all seven data columns, so its right line is set again for each; otherwise
    // the double line of column 7 would carry over to the next page.
    LRGridPanel1->Grid->OnPrintPanel = [this, n](TLRGrid&, int col, int) -> TLRSubPanel* {
        if (col == 0) return LRSubPanel1;
        // The last column closes the table with a double line.
        for (int i = 0; i <= n; ++i)
            LRSubPanel2->item(QStringLiteral("Item%1").arg(i))->LineRight = col == kColumns ? lsDouble : lsHalf;
        return LRSubPanel2;
    };
}
