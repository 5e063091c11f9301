/*
 * Prints the notice of benefits received on a recipient's behalf, one landscape sheet per
 * recipient of a month with the notice twice side by side. PreviewDairiJuryou stores month and
 * office, and opening MonthSource reads the rows for them. On each sheet the grid hook hands out
 * one shared panel for both copies, the before-print hook fills it from the current row, and the
 * after-page action moves the source on. Recipients whose amount does not fit the digit boxes
 * gather in runOverflow_ during the run and are named in a warning at its end.
 */
#include "Rep_DairiJuryouA4_2.h"

#include "DataModule1.h"
#include "UnitDairiJuryou.h"
#include "platform/win/MessageBox.h"

#include <QTimer>

using namespace nb::report;
using namespace nb::billing;

TRepDairiJuryouA4_2* RepDairiJuryouA4_2 = nullptr;

namespace {
constexpr double kCopyWidth = 525.5; // half the landscape page inside the margins
constexpr double kCopyHeight = 690;
constexpr double kStrip = 14;
// Ordered from the millions to the ones. buildLayout places the boxes from left to right in this
// order and LRLayoutPanel3BeforePrint fills them by the same index, so a changed order would put
// digits under the wrong captions.
const char* kBoxNames[7] = {"Item_hyakuman", "Item_zyuman", "Item_man", "Item_sen", "Item_hyaku", "Item_zyu", "Item_iti"};
} // namespace

// The month's recipients, one sheet each.
class TRepDairiJuryouA4_2::MonthSource : public RowSource {
public:
    explicit MonthSource(TRepDairiJuryouA4_2& rep) : rep_(rep) {}
    bool isOpen() const override { return open_; }
    // Reads the rows afresh and empties the overflow list, so a repeated run neither shows old
    // data nor names a recipient twice. scrolled() comes last, when the position is valid.
    void open() override
    {
        rows_ = ReadDairiMonthRows(DM1->db(), rep_.month_, rep_.office_);
        rep_.runOverflow_.clear();
        open_ = true;
        pos_ = 0;
        scrolled();
    }
    void close() override
    {
        open_ = false;
        rows_.clear();
        pos_ = 0;
    }
    void first() override
    {
        close();
        open();
    }
    // After the last row the position equals the row count, which eof() reports; further calls
    // change nothing.
    void next() override
    {
        if (!eof()) {
            ++pos_;
            scrolled();
        }
    }
    bool eof() const override { return !open_ || pos_ >= rows_.size(); }
    // Only the recipient's ID is offered as a field. The print hooks take everything else from
    // row().
    QVariant fieldValue(const QString& name) const override
    {
        if (eof())
            return QVariant();
        if (name == QLatin1String("RIYOUSYA_ID"))
            return rows_[pos_].RiyousyaId;
        return QVariant();
    }
    // Null before opening and after the last row. The pointer leads into rows_ and is valid only
    // until the source is closed or opened again.
    const TDairiMonthRow* row() const { return eof() ? nullptr : &rows_[pos_]; }

private:
    TRepDairiJuryouA4_2& rep_;
    bool open_ = false;
    std::vector<TDairiMonthRow> rows_;
    std::size_t pos_ = 0;
};

// MonthSource gets a reference to a report still under construction. That works because its
// constructor only stores the reference; month and office are first read in open().
TRepDairiJuryouA4_2::TRepDairiJuryouA4_2(QWidget* parent)
    : TBaseLRep(QString(), parent, QStringLiteral("代理受領印刷")), source_(std::make_unique<MonthSource>(*this))
{
    LightRep1.setOrientation(Orientation::Landscape);
    buildLayout();
    dsMast.DataSet = source_.get();
    ActPageAfterPrint.OnExecute = [this](QObject*) { ActPageAfterPrintExecute(); };
}

TRepDairiJuryouA4_2::~TRepDairiJuryouA4_2()
{
    FormClose();
    // source_ is destroyed once this body has ended, so the data source must let go of it first.
    dsMast.DataSet = nullptr;
    if (RepDairiJuryouA4_2 == this)
        RepDairiJuryouA4_2 = nullptr;
}

// Stacks a strip, the grid and a strip: 14 + 690 + 14 = 718 high. The notice itself is laid out
// once, in LRLayoutPanel3, with positions counted from that panel's own corner.
void TRepDairiJuryouA4_2::buildLayout()
{
    const double pageWidth = 2 * kCopyWidth;
    // The strips above and below carry a short line at the middle of the sheet (the fold).
    auto strip = [&](const QString& name) {
        auto* p = LightRep1.addLayoutPanel(name, kStrip);
        p->addShape(name + QStringLiteral("Line"), QRectF(pageWidth / 2, 0, 0.1, kStrip), TLRShapeKind::VerticalLine);
        return p;
    };
    LRLayoutPanel1 = strip(QStringLiteral("LRLayoutPanel1"));
    // Two columns and one row: 1051 wide in all, so each cell is 525.5, exactly the width of the
    // panel placed in it.
    LRGridPanel1 = LightRep1.addGridPanel(QStringLiteral("LRGridPanel1"), kCopyHeight,
                                          QRectF(0, 0, pageWidth, kCopyHeight), 2, 1);
    LRLayoutPanel5 = strip(QStringLiteral("LRLayoutPanel5"));

    auto* c = LRLayoutPanel3 = LightRep1.addSubPanel(QStringLiteral("LRLayoutPanel3"), kCopyWidth, kCopyHeight);
    const double x0 = 22, w = kCopyWidth - 2 * x0;
    auto add = [c](const char* name, QRectF r, const QString& text = QString(), double pt = 10.5) {
        auto* it = c->addItem(QString::fromLatin1(name), r, text);
        it->Font.pointSize = pt;
        return it;
    };
    auto boxed = [](TLRItem* it, HAlign a = HAlign::Center) {
        it->setLines(lsSingle);
        it->Alignment = a;
        return it;
    };
    add("LRItem16", QRectF(x0, 6, 120, 20), QString(), 11);
    add("Item_printdate", QRectF(x0 + w - 240, 6, 240, 20), QString(), 10.5)->Alignment = HAlign::Right;
    auto* name = add("Item_name", QRectF(x0, 36, 320, 28), QString(), 14);
    name->LineBottom = lsSingle;

    auto* label = add("LRItemJigyosya", QRectF(x0, 76, 60, 72), QString(), 8.5);
    label->Layout = VAlign::Top;
    add("Item_post", QRectF(x0 + 66, 76, w - 66, 17), QString(), 9.5);
    add("Item_address1", QRectF(x0 + 66, 93, w - 66, 17), QString(), 9.5);
    add("Item_address2", QRectF(x0 + 66, 110, w - 66, 17), QString(), 9.5);
    add("Item_zigyoname", QRectF(x0 + 66, 128, w - 66, 20), QString(), 11);

    auto* title = add("LRItemTitle", QRectF(x0, 162, w, 30), QStringLiteral("介護給付費代理受領のお知らせ"), 15);
    title->Alignment = HAlign::Center;
    title->Font.bold = true;
    auto* msg = add("LRItemMessage", QRectF(x0 + 6, 198, w - 12, 86), QString(), 10);
    msg->WordWrap = true;
    msg->Layout = VAlign::Top;
    add("LRItemKi", QRectF(x0, 288, w, 20), QStringLiteral("記"), 11)->Alignment = HAlign::Center;

    // The amount received in seven one-digit boxes, millions to ones.
    const double bx = x0 + 150, bw = 40;
    const char* captions[7] = {"百万", "", "", "千", "", "", "円"};
    // The boxes start at 172 and are 40 wide, so the ones box (i = 6) covers 412 to 452. Captions
    // stand over the first, fourth and seventh box.
    for (int i = 0; i < 7; ++i) {
        // The byte array behind constData() lives until the end of this statement, which is enough
        // because add makes its own string from the name.
        add(QStringLiteral("LRItemCaption%1").arg(i).toLatin1().constData(), QRectF(bx + i * bw, 314, bw, 14),
            QString::fromUtf8(captions[i]), 7.5)->Alignment = HAlign::Left;
        boxed(add(kBoxNames[i], QRectF(bx + i * bw, 328, bw, 38), QString(), 16));
    }
    // An amount of eight digits or more prints whole over the boxes, condensed.
    auto* whole = add("Item_kingaku_all", QRectF(bx, 328, 7 * bw, 38), QString(), 12);
    whole->Alignment = HAlign::Center;
    boxed(add("LRItemKingakuTitle", QRectF(x0, 328, 150, 38), QStringLiteral("受領金額"), 11));

    const struct { const char* title; const char* item; double y; } rows[] = {
        {"サービス提供年月", "Item_serivce_date", 376},
        {"受領した市町村", "Item_zyuryo_address", 404},
        {"受領した日付", "Item_zyuryo_date", 432},
    };
    // The y values step by 28, the height of a row, so the frames touch. The caption item is named
    // after the value item with "Title" added.
    for (const auto& r : rows) {
        boxed(add((QByteArray(r.item) + "Title").constData(), QRectF(x0, r.y, 150, 28), QString::fromUtf8(r.title), 10));
        boxed(add(r.item, QRectF(bx, r.y, 7 * bw, 28), QString(), 10.5), HAlign::Left)->Padding = 8;
    }

    // The breakdown: a label, the column titles and two rows.
    const double tx = x0 + 96, tw = w - 96;
    boxed(add("LRItemUchiwake", QRectF(x0, 476, 96, 84), QString(), 9));
    // The first column takes what the three columns of 96 leave: 385.5 - 288 = 97.5. Headings and
    // cells share these widths, so their vertical lines meet.
    const double cw[4] = {tw - 3 * 96, 96, 96, 96};
    const char* heads[4] = {"介護給付名", "費用全体の額", "利用者負担額", "自治会助成分"};
    double x = tx;
    for (int i = 0; i < 4; ++i) {
        boxed(add(QStringLiteral("LRItemHead%1").arg(i).toLatin1().constData(), QRectF(x, 476, cw[i], 28),
                  QString::fromUtf8(heads[i]), 9));
        x += cw[i];
    }
    // Two rows of 28 fill the height of 56 and end at 560, level with the label on the left (476 +
    // 84).
    LRLayoutPanelKyotaku = c->addGrid(QStringLiteral("LRLayoutPanelKyotaku"), QRectF(tx, 504, tw, 56), 1, 2);
    LRSubPanelKyotaku = LightRep1.addSubPanel(QStringLiteral("LRSubPanelKyotaku"), tw, 28);
    const char* cells[4] = {"Item_kaigo", "Item_money", "Item_hutan", "Item_keigen"};
    x = 0;
    for (int i = 0; i < 4; ++i) {
        auto* it = LRSubPanelKyotaku->addItem(QString::fromLatin1(cells[i]), QRectF(x, 0, cw[i], 28));
        // Only the side lines are fixed here. The bottom line depends on the row and is set in
        // LRLayoutPanelKyotakuPrintPanel.
        it->LineLeft = it->LineRight = lsSingle;
        it->Alignment = i == 0 ? HAlign::Left : HAlign::Right;
        it->Padding = 6;
        it->Font.pointSize = 10;
        x += cw[i];
    }
    boxed(add("LRItemEmpty", QRectF(x0, 566, w, 100)));

    // FormCreate: the multi-line labels and the message.
    c->item(QStringLiteral("LRItemJigyosya"))->Text = QStringLiteral("事業者\n\r及びその\n\r事業所\n\rの名称");
    c->item(QStringLiteral("LRItemUchiwake"))->Text = QStringLiteral("介護給付費を\n\r請求した内訳");
    msg->Text = QStringLiteral("　あなたに提供した下記のサービスに要した費用について、市町村から下記のとおり支払いを受けましたので、お知らせします。\n"
                               "　このお知らせの内容に疑義がある場合は、当事業所もしくは受給者証に記載された市町村にお問い合わせください");

    LRGridPanel1->Grid->OnPrintPanel = [this](TLRGrid&, int col, int) { return LRGridPanel1PrintPanel(col); };
    LRLayoutPanel3->OnBeforePrint = [this](TLRPanel&, PrintStatus&) { LRLayoutPanel3BeforePrint(); };
    LRLayoutPanelKyotaku->OnPrintPanel = [this](TLRGrid&, int, int row) { return LRLayoutPanelKyotakuPrintPanel(row); };
}

// Closing the source drops the rows of an earlier month, so the preview has to open it again with
// the new month and office.
void TRepDairiJuryouA4_2::PreviewDairiJuryou(int month, int office)
{
    month_ = month;
    office_ = office;
    serviceMonth_ = DairiServiceMonth(month);
    source_->close();
    ShowPreview();
}

// Both columns return the same panel, so the mark must be cleared for the left copy as well as set
// for the right one; otherwise it would carry over to the next sheet.
TLRSubPanel* TRepDairiJuryouA4_2::LRGridPanel1PrintPanel(int col)
{
    LRLayoutPanel3->item(QStringLiteral("LRItem16"))->Text = col == 1 ? QStringLiteral("（控）") : QString();
    return LRLayoutPanel3;
}

// Runs once for each copy, so twice per sheet. Without a current row the recipient and office
// texts are blank and the amount is 0. The print and receipt dates hold only blanks between the
// date characters, to be filled in on paper.
void TRepDairiJuryouA4_2::LRLayoutPanel3BeforePrint()
{
    const TDairiMonthRow* r = source_->row();
    TLRPanel* c = LRLayoutPanel3;
    auto set = [c](const char* item, const QString& text) { c->item(QString::fromLatin1(item))->Text = text; };
    set("Item_printdate", QStringLiteral("令和　　年　　月　　日"));
    set("Item_name", r ? r->RiyousyaName + QStringLiteral("　様") : QString());
    set("Item_post", r ? r->OfficePost : QString());
    set("Item_address1", r ? r->OfficeAddress1 : QString());
    set("Item_address2", r ? r->OfficeAddress2 : QString());
    set("Item_zigyoname", r ? r->OfficeName : QString());
    const TDairiAmountBoxes boxes = DairiAmountBoxes(r ? DairiJuryouAmount(r->Totals) : 0);
    for (int i = 0; i < 7; ++i)
        set(kBoxNames[i], boxes.Boxes[std::size_t(i)]);
    set("Item_kingaku_all", boxes.Whole);
    // Counts the left copy only, since the right one would add the same name again.
    if (r && boxes.Overflow && LRGridPanel1->Grid->currentCol() == 0)
        runOverflow_ << r->RiyousyaName;
    set("Item_serivce_date", serviceMonth_);
    set("Item_zyuryo_address", r ? r->SichosonName : QString());
    set("Item_zyuryo_date", QStringLiteral("　　　　年　　月　　日"));
}

TLRSubPanel* TRepDairiJuryouA4_2::LRLayoutPanelKyotakuPrintPanel(int row)
{
    // Each copy reads the breakdown from the first total again.
    const TDairiMonthRow* r = source_->row();
    // Worked out anew for each row of each copy, from the same totals. Both rows[0] and rows[1]
    // are read, so DairiBreakdown has to return at least two entries, even for empty totals.
    const auto rows = DairiBreakdown(r ? r->Totals : std::vector<TDairiTotal>{});
    const TDairiBreakdownRow& b = rows[std::size_t(std::min(row, 1))];
    TLRPanel* p = LRSubPanelKyotaku;
    p->item(QStringLiteral("Item_kaigo"))->Text = b.Name;
    p->item(QStringLiteral("Item_money"))->Text = b.Money;
    p->item(QStringLiteral("Item_hutan"))->Text = b.Hutan;
    p->item(QStringLiteral("Item_keigen"))->Text = b.Keigen;
    // One panel serves both rows, so the line is set each time: none below the first row, one
    // below the second to close the table.
    p->forEachItem([row](TLRItem& it) { it.LineBottom = row == 0 ? lsNone : lsSingle; });
    return LRSubPanelKyotaku;
}

// Called after each sheet. While rows remain it only moves on; past the last one it ends the run.
// overflowNames_ is replaced even by an empty list, so no names of an earlier run remain.
void TRepDairiJuryouA4_2::ActPageAfterPrintExecute()
{
    source_->next();
    if (!source_->eof())
        return;
    // The run has laid out its last sheet: name the recipients whose amount overflowed.
    overflowNames_ = runOverflow_;
    runOverflow_.clear();
    if (overflowNames_.isEmpty())
        return;
    const QString text = QStringLiteral("次の利用者の受領金額は７桁を超えるため、受領金額の枠をまたいで印刷しました。\n")
                       + overflowNames_.join(QLatin1Char('\n'));
    // The message waits until control is back in the event loop, so it does not hold up the layout
    // run. With this as context, the timer is dropped if the report is deleted first.
    QTimer::singleShot(0, this, [text] { nb::win::showWarning(text); });
}
