/*
 * Lays finished invoice pages out on the report panels, one printed page at a time. PreviewSeikyu
 * stores month, office and mode, fills the texts that stay the same for the whole run and shows
 * the preview; MonthSource reads the recipients and builds the document of the one it stands on.
 * The BeforePrint handlers take their texts from that current document and page, and the
 * after-page action then moves to the next page or recipient. MonthSource reads month, office and
 * profile through its reference to the form, so they have to be set before it opens.
 */
#include "Rep_RiyousyaSeikyuBase.h"

#include "DataModule1.h"

using namespace nb::report;
using namespace nb::billing;

namespace {

constexpr double kWidth = 722;     // A4 portrait inside the margins
constexpr double kRowHeight = 23;
// The extra row is the totals row below the visit lines: 20 lines give 21 rows, and 21 * 23 = 483
// units of grid height.
constexpr int kGridRows = kSeikyuLinesPerPage + 1;

// The eight columns of the visit grid: date, time, content, hours, workers, co-payment, the
// untitled column, car fare.
constexpr double kColWidth[8] = {112, 120, 104, 70, 56, 92, 70, 98};

// Sums the widths left of column c: colLeft(3) is 112 + 120 + 104 = 336. All eight widths add up
// to 722, which is kWidth, so a changed width has to be balanced by another column.
double colLeft(int c)
{
    double x = 0;
    for (int i = 0; i < c; ++i)
        x += kColWidth[i];
    return x;
}

// These names are the keys by which Detail1BeforePrint and Gokei1BeforePrint find their cells; a
// rename has to be made there too.
const char* kColNames[8] = {"Date", "Time", "Naiyo", "Jikan", "Helper", "Hutan", "Blank", "CarFare"};

void framed(TLRItem* it, HAlign align = HAlign::Center)
{
    it->setLines(lsSingle);
    it->Alignment = align;
}

// A row of the visit grid (a visit line or the totals row).
void addGridCells(TLRPanel* row, double height)
{
    for (int c = 0; c < 8; ++c) {
        auto* it = row->addItem(QString::fromLatin1(kColNames[c]), QRectF(colLeft(c), 0, kColWidth[c], height));
        it->setLines(lsSingle);
        it->Font.pointSize = 9.5;
        // Hours and the columns after it are set right, the content is centred, and date and time
        // are set left.
        it->Alignment = c >= 3 ? HAlign::Right : (c == 2 ? HAlign::Center : HAlign::Left);
        it->Padding = 4;
    }
}

} // namespace

// The master data: the month's recipients, each with its document built when the page loop
// reaches it (the detail reads of that recipient run then), and the page of the document
// the loop stands on.
class TRepRiyousyaSeikyuBase::MonthSource : public RowSource {
public:
    // Only the reference is stored here, because the form is still being constructed at this
    // point; its members are first read in open().
    explicit MonthSource(TRepRiyousyaSeikyuBase& rep) : rep_(rep) {}

    bool isOpen() const override { return open_; }
    void open() override
    {
        // Each run reads the month again: what the database holds now is what prints.
        rows_ = ReadSeikyuMonthRows(DM1->db(), rep_.month_, rep_.office_);
        reader_ = std::make_unique<TSeikyuReader>(DM1->db(), rep_.month_, rep_.office_);
        open_ = true;
        // open_ is already true here, because eof() and document() answer as if at the end while
        // it is false, and arrive() calls scrolled(). A month without recipients leaves rows_
        // empty, so eof() holds at once.
        arrive(0);
    }
    void close() override
    {
        open_ = false;
        reader_.reset();
        rows_.clear();
        doc_.reset();
        pos_ = 0;
    }
    // Closes and reopens instead of setting pos_ back, so that a new run reads the month again and
    // does not reuse rows or a document of the run before.
    void first() override
    {
        if (!open_) {
            open();
            return;
        }
        close();
        open();
    }
    // Does nothing at the end, so pos_ stops at rows_.size(): with three recipients it goes 0, 1,
    // 2, 3 and stays there.
    void next() override
    {
        if (!eof())
            arrive(pos_ + 1);
    }
    bool eof() const override { return !open_ || pos_ >= rows_.size(); }
    // RIYOUSYA_ID is the one field offered; other names, and a source at its end, give an invalid
    // QVariant. The printed texts come from document() instead.
    QVariant fieldValue(const QString& name) const override
    {
        if (eof())
            return QVariant();
        if (name == QLatin1String("RIYOUSYA_ID"))
            return rows_[pos_].RiyousyaId;
        return QVariant();
    }

    // The pointer leads into doc_ and holds only until the source moves or closes, so the handlers
    // fetch it anew on each call.
    const TSeikyuDocument* document() const { return eof() || !doc_ ? nullptr : &*doc_; }
    // Index into the current document's Pages, counted up by nextPage() and set back to 0 by
    // arrive().
    std::size_t page = 0;

    // Moves to the next page of the document, or to the next recipient after its last page.
    void nextPage()
    {
        if (eof() || !doc_)
            return;
        // Written as page + 1 < size because size() - 1 would wrap round for an empty page list.
        // Three pages go 0, 1, 2 and then to the next recipient; a document without pages moves on
        // at once.
        if (page + 1 < doc_->Pages.size())
            ++page;
        else
            next();
    }

private:
    // Every change of recipient goes through here. The old document is dropped before the new one
    // is read, so a failed read cannot leave the previous recipient's data under the new position,
    // and scrolled() comes last, when position, page and document agree.
    void arrive(std::size_t pos)
    {
        pos_ = pos;
        page = 0;
        doc_.reset();
        if (pos_ < rows_.size())
            doc_ = BuildSeikyuDocument(*rep_.profile_, reader_->Read(rows_[pos_]));
        scrolled();
    }

    TRepRiyousyaSeikyuBase& rep_;
    bool open_ = false;
    std::vector<TSeikyuMonthRow> rows_;
    std::unique_ptr<TSeikyuReader> reader_;
    std::optional<TSeikyuDocument> doc_;
    std::size_t pos_ = 0;
};

// profile_ keeps the address of the object SeikyuProfile returns, not a copy. month_ and office_
// are still 0 here; PreviewSeikyu supplies them before the source is needed.
TRepRiyousyaSeikyuBase::TRepRiyousyaSeikyuBase(TSeikyuRevision revision, QWidget* parent)
    : TBaseLRep(QStringLiteral("利用者請求書"), parent), profile_(&SeikyuProfile(revision)),
      source_(std::make_unique<MonthSource>(*this))
{
    buildLayout();
    dsMast.DataSet = source_.get();
    ActPageAfterPrint.OnExecute = [this](QObject*) { ActPageAfterPrintExecute(); };
}

TRepRiyousyaSeikyuBase::~TRepRiyousyaSeikyuBase()
{
    // The preview worker and the layout stop before the data they read goes.
    FormClose();
    // source_ is destroyed before the base part that holds dsMast, so the link is cut while both
    // still exist.
    dsMast.DataSet = nullptr;
}

const TSeikyuDocument* TRepRiyousyaSeikyuBase::CurrentDocument() const { return source_->document(); }

// Gives null at the end of the data and also when the page index lies outside the document; the
// handlers turn null into empty texts or leave the row or box out.
const TSeikyuPage* TRepRiyousyaSeikyuBase::CurrentPage() const
{
    const TSeikyuDocument* d = source_->document();
    if (!d || source_->page >= d->Pages.size())
        return nullptr;
    return &d->Pages[source_->page];
}

// Builds the panels once per form. The item names given here are looked up again by PreviewSeikyu
// and the BeforePrint handlers, so a name has to change in both places.
void TRepRiyousyaSeikyuBase::buildLayout()
{
    // ---- header L1 ----
    L1 = LightRep1.addLayoutPanel(QStringLiteral("L1"), 318);
    ItemTitle = L1->addItem(QStringLiteral("ItemTitle"), QRectF(0, 0, kWidth, 40));
    ItemTitle->Alignment = HAlign::Center;
    ItemTitle->Font.pointSize = 20;
    ItemTitle->Font.bold = true;
    ItemTitle->LineBottom = lsDouble;

    ItemsYYYYMM = L1->addItem(QStringLiteral("ItemsYYYYMM"), QRectF(0, 50, 300, 22));
    ItemsYYYYMM->Font.pointSize = 12;

    // The issuer block, right.
    const double ix = 430, iw = kWidth - ix;
    // The issuer block starts at 430 and is 722 - 430 = 292 wide; the addressee lines end at 10 +
    // 380 = 390, which keeps the two blocks apart.
    L1->addItem(QStringLiteral("ItemJigyousyaPost"), QRectF(ix, 50, iw, 16))->Font.pointSize = 9;
    L1->addItem(QStringLiteral("ItemJigyousyaAddr1"), QRectF(ix, 66, iw, 17))->Font.pointSize = 10;
    L1->addItem(QStringLiteral("ItemJigyousyaAddr2"), QRectF(ix, 83, iw, 17))->Font.pointSize = 10;
    L1->addItem(QStringLiteral("ItemJigyousyaName"), QRectF(ix, 102, iw, 20))->Font.pointSize = 10;
    L1->addItem(QStringLiteral("ItemJigyousyaTel"), QRectF(ix, 124, iw, 16))->Font.pointSize = 9;
    L1->addItem(QStringLiteral("ItemJigyousyaFax"), QRectF(ix, 140, iw, 16))->Font.pointSize = 9;

    // The addressee block, left.
    L1->addItem(QStringLiteral("ItemPost"), QRectF(10, 84, 300, 16))->Font.pointSize = 9;
    L1->addItem(QStringLiteral("ItemAddress1"), QRectF(10, 100, 380, 18))->Font.pointSize = 10;
    L1->addItem(QStringLiteral("ItemAddress2"), QRectF(10, 118, 380, 18))->Font.pointSize = 10;
    auto* name = L1->addItem(QStringLiteral("ItemName"), QRectF(10, 142, 340, 26));
    name->Font.pointSize = 14;
    name->LineBottom = lsSingle;
    // Starts at 350, where the name box ends (10 + 340), so that the two underlines form one line.
    auto* sama = L1->addItem(QStringLiteral("ItemNameSama"), QRectF(350, 142, 40, 26), QStringLiteral("様"));
    sama->Font.pointSize = 14;
    sama->LineBottom = lsSingle;

    L1->addItem(QStringLiteral("LabelRiyousya"), QRectF(10, 182, 90, 20), QStringLiteral("ご利用者名"))->Font.pointSize = 10;
    ItemRiyousya = L1->addItem(QStringLiteral("ItemRiyousya"), QRectF(100, 182, 220, 20));
    ItemRiyousya->Font.pointSize = 11;
    ItemRiyousya->LineBottom = lsSingle;
    L1->addItem(QStringLiteral("LabelSamaBun"), QRectF(320, 182, 50, 20), QStringLiteral("様分"))->Font.pointSize = 10;

    ItemMessage1 = L1->addItem(QStringLiteral("ItemMessage1"), QRectF(10, 214, 420, 20));
    ItemMessage1->Font.pointSize = 10.5;

    itmKingakuTitle = L1->addItem(QStringLiteral("itmKingakuTitle"), QRectF(10, 240, 120, 36));
    framed(itmKingakuTitle);
    itmKingakuTitle->Font.pointSize = 12;
    ItemSeikyuKingaku = L1->addItem(QStringLiteral("ItemSeikyuKingaku"), QRectF(130, 240, 270, 36));
    framed(ItemSeikyuKingaku);
    ItemSeikyuKingaku->Font.pointSize = 16;
    ItemSeikyuKingaku->Font.bold = true;

    itemDate = L1->addItem(QStringLiteral("itemDate"), QRectF(ix, 250, iw, 20));
    itemDate->Alignment = HAlign::Right;
    itemDate->Font.pointSize = 10.5;

    auto* sec1 = L1->addItem(QStringLiteral("ItemSection1"), QRectF(0, 286, kWidth, 20), QStringLiteral("【１】　介護明細"));
    sec1->Font.pointSize = 11;
    sec1->Font.bold = true;
    L1->OnBeforePrint = [this](TLRPanel&, PrintStatus&) { L1BeforePrint(); };

    // ---- column titles ----
    Heading1 = LightRep1.addLayoutPanel(QStringLiteral("Heading1"), 34);
    // The four empty titles are columns 3 to 6. Columns 3 to 5 get their two-line texts at the end
    // of this method; column 6 stays untitled.
    const char* titles[8] = {"日付", "サービス提供時間", "サービス内容", "", "", "", "", "交通費"};
    for (int c = 0; c < 8; ++c) {
        auto* it = Heading1->addItem(QStringLiteral("Title%1").arg(c), QRectF(colLeft(c), 0, kColWidth[c], 34),
                                     QString::fromUtf8(titles[c]));
        framed(it);
        it->Font.pointSize = 9;
        it->FillColor = QColor(235, 235, 235);
    }

    // ---- the visit grid ----
    LRGridPanel = LightRep1.addGridPanel(QStringLiteral("LRGridPanel"), kGridRows * kRowHeight,
                                         QRectF(0, 0, kWidth, kGridRows * kRowHeight), 1, kGridRows);
    LRGrid = LRGridPanel->Grid;
    LRGrid->Name = QStringLiteral("LRGrid");
    // One panel serves all visit rows, so its texts last from row to row until Detail1BeforePrint
    // replaces them.
    Detail1 = LightRep1.addSubPanel(QStringLiteral("Detail1"), kWidth, kRowHeight);
    addGridCells(Detail1, kRowHeight);
    Gokei1 = LightRep1.addSubPanel(QStringLiteral("Gokei1"), kWidth, kRowHeight);
    addGridCells(Gokei1, kRowHeight);
    Gokei1->item(QStringLiteral("Date"))->Alignment = HAlign::Center;
    // Has to follow addGridCells, whose setLines would otherwise put the single line back on top.
    Gokei1->forEachItem([](TLRItem& it) { it.LineTop = lsDouble; });
    LRGrid->OnPrintPanel = [this](TLRGrid& g, int, int row) { return LRGridPrintPanel(row); };
    Detail1->OnBeforePrint = [this](TLRPanel&, PrintStatus& st) { Detail1BeforePrint(st); };
    Gokei1->OnBeforePrint = [this](TLRPanel&, PrintStatus&) { Gokei1BeforePrint(); };

    // ---- footer L2 ----
    L2 = LightRep1.addLayoutPanel(QStringLiteral("L2"), 196);
    L2->AlignBottom = true;
    auto* sec2 = L2->addItem(QStringLiteral("ItemSection2"), QRectF(0, 0, kWidth, 20), QStringLiteral("【２】　実費"));
    sec2->Font.pointSize = 11;
    sec2->Font.bold = true;
    auto* jippiTitle = L2->addItem(QStringLiteral("ItemJippiTitle"), QRectF(0, 22, 26, 96), QStringLiteral("実費明細"));
    framed(jippiTitle);
    jippiTitle->Vertical = true;
    jippiTitle->Font.pointSize = 9;
    ItemJippi = L2->addItem(QStringLiteral("ItemJippi"), QRectF(26, 22, 344, 96));
    ItemJippi->setLines(lsSingle);

    LRLayoutPanelGokei = L2->addPanel(QStringLiteral("LRLayoutPanelGokei"), QRectF(390, 22, kWidth - 390, 96));
    const char* costTitles[3] = {"サービス総費用", "利用者１割負担額", "調整後利用者負担額"};
    const char* costItems[4] = {"ItemSouhiyou", "ItemHutan1wari", "ItemChouseigo", "ItemJosei"};
    // Four rows of 24 fill the box height of 96, and the title of 170 and the value of 162 fill
    // its width of 332. The fourth title starts empty because its wording comes with each page's
    // cost data.
    for (int i = 0; i < 4; ++i) {
        auto* t = LRLayoutPanelGokei->addItem(i < 3 ? QStringLiteral("ItemCostTitle%1").arg(i) : QStringLiteral("ItemJoseiTitle"),
                                              QRectF(0, i * 24, 170, 24), i < 3 ? QString::fromUtf8(costTitles[i]) : QString());
        framed(t, HAlign::Left);
        t->Font.pointSize = 9.5;
        t->Padding = 6;
        auto* v = LRLayoutPanelGokei->addItem(QString::fromLatin1(costItems[i]), QRectF(170, i * 24, kWidth - 390 - 170, 24));
        framed(v, HAlign::Right);
        v->Font.pointSize = 10;
        v->Padding = 6;
    }
    ItemJoseiTitle = LRLayoutPanelGokei->item(QStringLiteral("ItemJoseiTitle"));
    LRLayoutPanelGokei->OnBeforePrint = [this](TLRPanel&, PrintStatus& st) { LRLayoutPanelGokeiBeforePrint(st); };

    auto* sec3 = L2->addItem(QStringLiteral("ItemSection3"), QRectF(0, 126, kWidth, 20), QStringLiteral("【３】　摘要欄"));
    sec3->Font.pointSize = 11;
    sec3->Font.bold = true;
    ItemTekiyo = L2->addItem(QStringLiteral("ItemTekiyo"), QRectF(0, 148, kWidth, 46));
    ItemTekiyo->setLines(lsSingle);
    ItemTekiyo->Layout = VAlign::Top;
    ItemTekiyo->Font.pointSize = 10;
    L2->OnBeforePrint = [this](TLRPanel&, PrintStatus&) { L2BeforePrint(); };

    // FormCreate: the 実費 area and the remarks empty, the three two-line column titles.
    ItemJippi->Text.clear();
    ItemTekiyo->Text.clear();
    Heading1->item(QStringLiteral("Title3"))->Text = QStringLiteral("算定\n\r時間数");
    Heading1->item(QStringLiteral("Title4"))->Text = QStringLiteral("派遣\n\r人数");
    Heading1->item(QStringLiteral("Title5"))->Text = QStringLiteral("利用者\n\r負担額");
}

void TRepRiyousyaSeikyuBase::PreviewSeikyu(int month, int office, int mode)
{
    month_ = month;
    office_ = office;
    mode_ = mode;
    titles_ = SeikyuTitles(*profile_, month, mode);
    setWindowTitle(QStringLiteral("印刷プレビュー（") + titles_.Caption + QStringLiteral("）"));
    LightRep1.Title = windowTitle();
    ItemTitle->Text = titles_.Title;
    itmKingakuTitle->Text = titles_.AmountTitle;
    ItemMessage1->Text = titles_.Message;
    ItemsYYYYMM->Text = titles_.MonthTitle;
    itemDate->Text = titles_.Date;
    // The issuer block; it stays empty without issuer row 1.
    issuer_ = ReadSeikyuIssuer(DM1->db());
    auto set = [this](const char* item, const QString& text) { L1->item(QString::fromLatin1(item))->Text = text; };
    set("ItemJigyousyaPost", issuer_.Found ? QStringLiteral("〒") + issuer_.PostNo : QString());
    set("ItemJigyousyaAddr1", issuer_.Address1);
    set("ItemJigyousyaAddr2", issuer_.Address2);
    set("ItemJigyousyaName", issuer_.Name);
    set("ItemJigyousyaTel", issuer_.Found ? QStringLiteral("TEL ") + issuer_.TelNo : QString());
    set("ItemJigyousyaFax", issuer_.Found ? QStringLiteral("FAX ") + issuer_.FaxNo : QString());
    // Drops the rows of an earlier preview, so that the next opening reads with the month and
    // office just stored.
    source_->close();
    ShowPreview();
}

// Runs for each page, so a document of several pages repeats the addressee on each one, while the
// amount is the one held by that page. The postal mark is left out when there is no postal code.
void TRepRiyousyaSeikyuBase::L1BeforePrint()
{
    const TSeikyuDocument* d = CurrentDocument();
    const TSeikyuPage* p = CurrentPage();
    auto set = [this](const char* item, const QString& text) { L1->item(QString::fromLatin1(item))->Text = text; };
    set("ItemPost", d && !d->AddresseePost.isEmpty() ? QStringLiteral("〒") + d->AddresseePost : QString());
    set("ItemAddress1", d ? d->AddresseeAddress1 : QString());
    set("ItemAddress2", d ? d->AddresseeAddress2 : QString());
    set("ItemName", d ? d->AddresseeName : QString());
    ItemRiyousya->Text = d ? d->RiyousyaName : QString();
    ItemSeikyuKingaku->Text = p ? p->Amount : QString();
}

// Rows 0 to 19 are visit lines and row 20 is the totals row, which therefore stays at the bottom
// of the grid however few visits the page has.
TLRSubPanel* TRepRiyousyaSeikyuBase::LRGridPrintPanel(int row)
{
    return row < kSeikyuLinesPerPage ? Detail1 : Gokei1;
}

void TRepRiyousyaSeikyuBase::Detail1BeforePrint(PrintStatus& status)
{
    const TSeikyuPage* p = CurrentPage();
    const int row = LRGrid->currentRow();
    // With 5 lines, rows 0 to 4 are filled and rows 5 to 19 get psLineOnly. Those rows return with
    // the previous row's texts still in the cells, so their empty look depends on this status.
    // Ending the grid here instead would lose the totals row.
    if (!p || row >= int(p->Lines.size())) {
        status = psLineOnly;
        return;
    }
    const TSeikyuLine& l = p->Lines[std::size_t(row)];
    Detail1->item(QStringLiteral("Date"))->Text = l.Date;
    Detail1->item(QStringLiteral("Time"))->Text = l.Time;
    Detail1->item(QStringLiteral("Naiyo"))->Text = l.Content;
    Detail1->item(QStringLiteral("Jikan"))->Text = l.Hours;
    Detail1->item(QStringLiteral("Helper"))->Text = l.Helper;
    Detail1->item(QStringLiteral("Hutan"))->Text = l.Hutan;
    Detail1->item(QStringLiteral("Blank"))->Text.clear();
    Detail1->item(QStringLiteral("CarFare"))->Text = l.CarFare;
}

// Time, Naiyo and Helper are not set here and keep the empty text they were created with; a new
// total in one of them needs a line here.
void TRepRiyousyaSeikyuBase::Gokei1BeforePrint()
{
    const TSeikyuPage* p = CurrentPage();
    Gokei1->item(QStringLiteral("Date"))->Text = p ? p->TotalsTitle : QString();
    Gokei1->item(QStringLiteral("Jikan"))->Text = p ? p->TotalsHours : QString();
    Gokei1->item(QStringLiteral("Hutan"))->Text = p ? p->TotalsHutan : QString();
    Gokei1->item(QStringLiteral("Blank"))->Text = p ? p->TotalsUntitled : QString();
    Gokei1->item(QStringLiteral("CarFare"))->Text = p ? p->TotalsCarFare : QString();
}

void TRepRiyousyaSeikyuBase::L2BeforePrint()
{
    const TSeikyuPage* p = CurrentPage();
    ItemTekiyo->Text = p ? p->Remarks : QString();
}

// CostBox belongs to the document, so a recipient has the box on all pages or on none, while the
// figures come from the current page.
void TRepRiyousyaSeikyuBase::LRLayoutPanelGokeiBeforePrint(PrintStatus& status)
{
    const TSeikyuDocument* d = CurrentDocument();
    const TSeikyuPage* p = CurrentPage();
    if (!d || !p || !d->CostBox) {
        // The revisions before 2006-10 and mobility-support offices print no box.
        status = psEndNow;
        return;
    }
    LRLayoutPanelGokei->item(QStringLiteral("ItemSouhiyou"))->Text = p->Cost.Total;
    LRLayoutPanelGokei->item(QStringLiteral("ItemHutan1wari"))->Text = p->Cost.Tenth;
    LRLayoutPanelGokei->item(QStringLiteral("ItemChouseigo"))->Text = p->Cost.Adjusted;
    ItemJoseiTitle->Text = p->Cost.JoseiTitle;
    LRLayoutPanelGokei->item(QStringLiteral("ItemJosei"))->Text = p->Cost.Josei;
}

// Moves on only after the page is finished; moved earlier, the footer would show the remarks and
// costs of the following page.
void TRepRiyousyaSeikyuBase::ActPageAfterPrintExecute()
{
    source_->nextPage();
}

void TRepRiyousyaSeikyuBase::ActPrintExecute(QObject* sender)
{
    // The print run lays the report out again from the first recipient (the base's
    // preparation moves the master data to its first row).
    TBaseLRep::ActPrintExecute(sender);
}
