/*
 * Lays out and previews a worker-by-worker monthly activity list in three column profiles that
 * share one base class. PreviewMonth reads the workers, names and footer, hands them to PageSource
 * and starts the preview; PageSource then reads each worker's rows as the page loop arrives there.
 * The print handlers of the bands ask PageSource for the page it stands on and write its values
 * into items that build() made once, and the after-page action moves the source on. build(),
 * DataBeforePrint and GokeiBeforePrint all index the same Columns() table, so item order and
 * column order must stay equal.
 */
#include "Rep_HelperJisseki.h"

#include "HelperPayReports.h"
#include "Rep_HelperJisseki_H1804.h"
#include "Rep_HelperJisseki_H1810.h"
#include "platform/win/MessageBox.h"

using namespace nb::report;
using namespace UnitHelperPayPrint;

TRepHelperJisseki* RepHelperJisseki = nullptr;
TRepHelperJisseki_H1804* RepHelperJisseki_H1804 = nullptr;
TRepHelperJisseki_H1810* RepHelperJisseki_H1810 = nullptr;

namespace {
constexpr double kWidth = 722;
constexpr double kRowHeight = 23;
constexpr int kGridRows = JissekiRowsPerPage + 1;   // the heading row and 37 data rows
const FontSpec kFont{QStringLiteral("ＭＳ 明朝"), 9};
const FontSpec kHeadFont{QStringLiteral("ＭＳ ゴシック"), 9};
const FontSpec kNameFont{QStringLiteral("ＭＳ 明朝"), 14};

// The columns left to right: what each shows and its width.
enum class TCol { Kubun, Day, Name, Time, Hours, Amount, CarFare, Other };
// A Width of 0 marks a column that shares the space the fixed ones leave; MakeColumns replaces it
// and sets Left as well.
struct TColumn {
    TCol Kind;
    int Category = 0;   // the amount column's category 1..5
    double Left = 0;
    double Width = 0;
};

std::vector<TColumn> MakeColumns(TJissekiRevision revision)
{
    std::vector<TColumn> cols;
    if (revision == TJissekiRevision::First)
        cols.push_back({TCol::Kubun, 0, 0, 34});
    cols.push_back({TCol::Day, 0, 0, 38});
    cols.push_back({TCol::Name, 0, 0, 112});
    cols.push_back({TCol::Time, 0, 0, 96});
    cols.push_back({TCol::Hours, 0, 0, 42});
    const int categories = revision == TJissekiRevision::First ? 4 : 5;
    for (int c = 1; c <= categories; ++c)
        cols.push_back({TCol::Amount, c, 0, 0});
    cols.push_back({TCol::CarFare, 0, 0, 0});
    cols.push_back({TCol::Other, 0, 0, 0});
    double fixed = 0;
    int amounts = 0;
    for (const TColumn& c : cols) {
        fixed += c.Width;
        amounts += c.Width == 0 ? 1 : 0;
    }
    // The fixed widths are 322 in the first revision and 288 in the others, and 6 or 7 columns
    // have no width yet: (722 - 322) / 6 is about 66.7 and (722 - 288) / 7 is 62.
    const double amountWidth = (kWidth - fixed) / amounts;
    double x = 0;
    // Each Left is the running sum of the widths before it. In the later revisions the columns
    // start at 0, 38, 150, 246 and 288, then every 62.
    for (TColumn& c : cols) {
        if (c.Width == 0)
            c.Width = amountWidth;
        c.Left = x;
        x += c.Width;
    }
    return cols;
}

// The tables are built once, on the first call, and live until the program ends, so callers may
// keep the reference.
const std::vector<TColumn>& Columns(TJissekiRevision revision)
{
    static const std::vector<TColumn> first = MakeColumns(TJissekiRevision::First);
    static const std::vector<TColumn> h1804 = MakeColumns(TJissekiRevision::H1804);
    static const std::vector<TColumn> h1810 = MakeColumns(TJissekiRevision::H1810);
    switch (revision) {
    case TJissekiRevision::First: return first;
    case TJissekiRevision::H1804: return h1804;
    case TJissekiRevision::H1810: break;
    }
    return h1810;
}

QString ItemName(const char* prefix, std::size_t i) { return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i); }

} // namespace

// The master data: one row per page. It holds the month's workers and the pages of the worker
// it stands on, reading the next worker's rows when it moves past a worker's last page.
class TRepHelperJissekiBase::PageSource : public RowSource {
public:
    explicit PageSource(TJissekiRevision revision) : revision_(revision) {}

    // Takes the new worker list without reading rows. Closing here makes eof() true, so the old
    // worker_ and page_ are not used against the new list before open() sets them.
    void setMonth(int month, std::vector<TJissekiWorker> helpers, TRecipientNames names)
    {
        month_ = month;
        helpers_ = std::move(helpers);
        names_ = std::move(names);
        open_ = false;
    }
    bool isOpen() const override { return open_; }
    // Starts at the first worker whose rows give a page. first() comes here too, so each layout
    // run reads the rows again, while the worker list and names stay those of setMonth().
    void open() override
    {
        open_ = true;
        arrive(0);
        scrolled();
    }
    void close() override { open_ = false; }
    void first() override { open(); }
    // With three pages for a worker, page_ goes 0, 1, 2, and the third call reads the following
    // worker instead. At the end it does nothing, so the position cannot run further.
    void next() override
    {
        if (eof())
            return;
        if (++page_ >= pages_.size())
            arrive(worker_ + 1);
        scrolled();
    }
    // open_ is tested first. While this is false, arrive() has left pages_ non-empty with page_
    // inside it, which page() relies on.
    bool eof() const override { return !open_ || worker_ >= helpers_.size(); }
    QVariant fieldValue(const QString& name) const override
    {
        if (eof())
            return QVariant();
        if (name == QLatin1String("HELPER_ID"))
            return helpers_[worker_].HelperId;
        if (name == QLatin1String("HELPER_NAME"))
            return helpers_[worker_].HelperName;
        return QVariant();
    }
    const TJissekiPage* page() const { return eof() ? nullptr : &pages_[page_]; }
    QString helperName() const { return eof() ? QString() : helpers_[worker_].HelperName; }

private:
    // Stands on the first page of worker w (or at the end); a worker whose rows have gone
    // since the entry is passed over. A failed read is shown and ends the report here.
    void arrive(std::size_t w)
    {
        page_ = 0;
        pages_.clear();
        // The loop variable is the member itself, so worker_ is right at whichever point the loop
        // ends. If one worker has no pages, the next is read at once and no blank page comes out.
        for (worker_ = w; worker_ < helpers_.size(); ++worker_) {
            std::vector<TJissekiPrintRow> rows;
            if (!HelperPayReports::Read([&](nb::db::Connection& db) {
                    rows = ReadJissekiRows(db, month_, helpers_[worker_].HelperId, names_);
                })) {
                // This makes eof() true. pages_ is empty here, so leaving worker_ where it was
                // would let page() index an empty vector.
                worker_ = helpers_.size();
                return;
            }
            pages_ = JissekiPages(revision_, rows);
            if (!pages_.empty())
                return;
        }
    }

    TJissekiRevision revision_;
    int month_ = 0;
    std::vector<TJissekiWorker> helpers_;
    TRecipientNames names_;
    std::vector<TJissekiPage> pages_;
    std::size_t worker_ = 0;
    std::size_t page_ = 0;
    bool open_ = false;
};

TRepHelperJissekiBase::TRepHelperJissekiBase(TJissekiRevision revision, QWidget* parent)
    : TBaseLRep(QStringLiteral("ヘルパー活動内容明細書"), parent),
      revision_(revision),
      categories_(revision == TJissekiRevision::First ? 4 : 5),
      source_(std::make_unique<PageSource>(revision))
{
    build();
    dsMast.DataSet = source_.get();
    // One printed page uses one source row: the move comes after the page, because the head, data
    // and totals handlers must all see the same page.
    ActPageAfterPrint.OnExecute = [this](QObject*) { source_->next(); };
}

TRepHelperJissekiBase::~TRepHelperJissekiBase()
{
    // The preview worker stops before the pages it lays out go.
    FormClose();
    // dsMast belongs to the base class and outlives source_, so it must let go of the pointer
    // before the members are destroyed.
    dsMast.DataSet = nullptr;
}

void TRepHelperJissekiBase::PreviewMonth(int month, int helperId)
{
    ReportMonth = month;
    std::vector<TJissekiWorker> helpers;
    TRecipientNames names;
    QString footer;
    // The results are read into locals and moved in only after success, so a failed read leaves
    // the source and the footer text as they were.
    if (!HelperPayReports::Read([&](nb::db::Connection& db) {
            helpers = ReadJissekiHelpers(db, month, helperId);
            names = ReadRecipientNames(db, month, helperId);
            footer = HelperPayReports::FooterText(db);
        }))
        return;
    ItemFooter->Text = footer;
    source_->setMonth(month, std::move(helpers), std::move(names));
    ShowPreview();
}

const TJissekiPage* TRepHelperJissekiBase::current() const { return source_->page(); }

QString TRepHelperJissekiBase::currentHelperName() const { return source_->helperName(); }

void TRepHelperJissekiBase::build()
{
    const std::vector<TColumn>& cols = Columns(revision_);
    // Headings and columns are matched by index, so JissekiHeadings must give at least as many
    // entries as Columns for the same revision.
    const std::vector<QString> headings = JissekiHeadings(revision_);

    // Head band: "活動内容" and the worker's name in a box with rounded corners.
    LRLayoutPanelHead = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanelHead"), 56);
    LRLayoutPanelHead->Width = kWidth;
    TLRItem* label = LRLayoutPanelHead->addItem(QStringLiteral("ItemKatudou"), QRectF(0, 10, 110, 32), QStringLiteral("活動内容"));
    label->Font = FontSpec{QStringLiteral("ＭＳ ゴシック"), 14};
    TLRShape* box = LRLayoutPanelHead->addShape(QStringLiteral("ShapeName"), QRectF(120, 6, 280, 40), TLRShapeKind::Rectangle);
    box->PenWidth = 1.5;
    ItemHelperName = LRLayoutPanelHead->addItem(QStringLiteral("ItemHelperName"), QRectF(130, 6, 260, 40));
    ItemHelperName->Font = kNameFont;
    LRLayoutPanelHead->OnBeforePrint = [this](TLRPanel&, PrintStatus&) {
        ItemHelperName->Text = currentHelperName();
    };

    // The heading row and the data row.
    LRSubPanelHeading = LightRep1.addSubPanel(QStringLiteral("LRSubPanelHeading"), kWidth, kRowHeight);
    LRSubPanelData = LightRep1.addSubPanel(QStringLiteral("LRSubPanelData"), kWidth, kRowHeight);
    for (std::size_t i = 0; i < cols.size(); ++i) {
        const TColumn& c = cols[i];
        TLRItem* h = LRSubPanelHeading->addItem(ItemName("ItemHead", i), QRectF(c.Left, 0, c.Width, kRowHeight), headings[i]);
        h->Font = kHeadFont;
        h->Alignment = HAlign::Center;
        h->setLines(lsSingle);
        h->LineTop = lsDouble;
        TLRItem* d = LRSubPanelData->addItem(ItemName("ItemData", i), QRectF(c.Left, 0, c.Width, kRowHeight));
        dataItems_.push_back(d);
        d->Font = kFont;
        // Each cell draws its left line and only the last one a right line, so a rule between two
        // cells is drawn once.
        d->LineLeft = i == 0 ? lsSingle : lsHalf;
        if (i + 1 == cols.size())
            d->LineRight = lsSingle;
        d->LineBottom = lsHalf;
        d->Alignment = (c.Kind == TCol::Name || c.Kind == TCol::Time) ? HAlign::Left
                       : c.Kind == TCol::Day                          ? HAlign::Center
                                                                      : HAlign::Right;
    }
    LRSubPanelData->OnBeforePrint = [this](TLRPanel& p, PrintStatus& status) { DataBeforePrint(p, status); };

    LRGridPanel1 = LightRep1.addGridPanel(QStringLiteral("LRGridPanel1"), kGridRows * kRowHeight,
                                          QRectF(0, 0, kWidth, kGridRows * kRowHeight), 1, kGridRows);
    LRGridPanel1->Width = kWidth;
    // The same two sub panels serve all 38 rows. gridRow_ is kept because DataBeforePrint gets no
    // row number, and the bottom line is set for each data row since the items still hold the one
    // from the row before.
    LRGridPanel1->Grid->OnPrintPanel = [this](TLRGrid&, int, int row) -> TLRSubPanel* {
        gridRow_ = row;
        if (row == 0)
            return LRSubPanelHeading;
        // The grid's last row closes with a double line.
        const LineStyle bottom = row == kGridRows - 1 ? lsDouble : lsHalf;
        for (TLRItem* d : dataItems_)
            d->LineBottom = bottom;
        return LRSubPanelData;
    };

    // Totals band: "合　　計" with the amount line and the hours line under the columns.
    LRLayoutPanelGokei = LightRep1.addLayoutPanel(QStringLiteral("LRLayoutPanelGokei"), 2 * kRowHeight);
    LRLayoutPanelGokei->Width = kWidth;
    double nameRight = 0, hoursRight = 0;
    for (const TColumn& c : cols) {
        if (c.Kind == TCol::Name)
            nameRight = c.Left + c.Width;
        if (c.Kind == TCol::Hours)
            hoursRight = c.Left + c.Width;
    }
    TLRItem* gokei = LRLayoutPanelGokei->addItem(QStringLiteral("ItemGokei"), QRectF(0, 0, nameRight, 2 * kRowHeight), QStringLiteral("合　　計"));
    gokei->Font = kHeadFont;
    gokei->Alignment = HAlign::Center;
    gokei->LineLeft = gokei->LineRight = gokei->LineBottom = lsSingle;
    for (int line = 0; line < 2; ++line) {
        TLRItem* h = LRLayoutPanelGokei->addItem(QStringLiteral("ItemGokeiHead%1").arg(line),
                                                 QRectF(nameRight, line * kRowHeight, hoursRight - nameRight, kRowHeight),
                                                 line == 0 ? QStringLiteral("【金額】") : QStringLiteral("【稼働時間】"));
        h->Font = kHeadFont;
        h->Alignment = HAlign::Center;
        h->LineRight = lsHalf;
        h->LineBottom = line == 0 ? lsHalf : lsSingle;
        for (std::size_t i = 0; i < cols.size(); ++i) {
            const TColumn& c = cols[i];
            // The sums start right of the hours column. hoursRight is the same sum that
            // MakeColumns stored as the next Left, so the comparison is exact; in the later
            // revisions both are 288.
            if (c.Left < hoursRight)
                continue;
            // The names carry the line (0 amounts, 1 hours) and the column index, which is how
            // GokeiBeforePrint finds the items again.
            TLRItem* v = LRLayoutPanelGokei->addItem(QStringLiteral("ItemSum%1_%2").arg(line).arg(i),
                                                     QRectF(c.Left, line * kRowHeight, c.Width, kRowHeight));
            v->Font = kFont;
            v->Alignment = HAlign::Right;
            v->LineRight = i + 1 == cols.size() ? lsSingle : lsHalf;
            v->LineBottom = line == 0 ? lsHalf : lsSingle;
        }
    }
    LRLayoutPanelGokei->OnBeforePrint = [this](TLRPanel& p, PrintStatus&) { GokeiBeforePrint(p); };

    ItemFooter = HelperPayReports::AddFooterBand(LightRep1, kWidth);
}

void TRepHelperJissekiBase::DataBeforePrint(TLRPanel&, PrintStatus& status)
{
    const std::vector<TColumn>& cols = Columns(revision_);
    const TJissekiPage* page = current();
    // Row 0 is the heading, so grid row 1 shows Rows[0]. A gridRow_ of 0 would wrap to a huge
    // index and end in the empty branch.
    const std::size_t index = static_cast<std::size_t>(gridRow_ - 1);
    if (!page || index >= page->Rows.size()) {
        // Below the worker's last row: empty ruled rows.
        for (TLRItem* d : dataItems_)
            d->Text.clear();
        status = psLineOnly;
        return;
    }
    const TJissekiPrintRow& r = page->Rows[index];
    for (std::size_t i = 0; i < cols.size(); ++i) {
        QString text;
        switch (cols[i].Kind) {
        case TCol::Kubun: break;   // printed empty in the first revision
        case TCol::Day: text = QString::number(r.Dd); break;
        case TCol::Name: text = r.RiyousyaName; break;
        case TCol::Time: text = r.StartJikan + QStringLiteral("～") + r.EndJikan; break;
        case TCol::Hours: text = HoursText(r.ServiceJikan); break;
        // Kingaku holds the categories at 1 to 5, then car fare at 6 and the other amount at 7;
        // the first revision has no column for category 5.
        case TCol::Amount: text = FormatAmount(QStringLiteral("#,###"), r.Kingaku[cols[i].Category]); break;
        case TCol::CarFare: text = FormatAmount(QStringLiteral("#,###"), r.Kingaku[6]); break;
        case TCol::Other: text = FormatAmount(QStringLiteral("#,###"), r.Kingaku[7]); break;
        }
        dataItems_[i]->Text = std::move(text);
    }
}

void TRepHelperJissekiBase::GokeiBeforePrint(TLRPanel& p)
{
    const std::vector<TColumn>& cols = Columns(revision_);
    const TJissekiPage* page = current();
    // The sums print on the worker's last page only.
    const TJissekiSums* sums = page && page->LastOfWorker ? &page->Sums : nullptr;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        TLRItem* amount = p.findItem(QStringLiteral("ItemSum0_%1").arg(i));
        TLRItem* hours = p.findItem(QStringLiteral("ItemSum1_%1").arg(i));
        // Columns up to the hours have no sum items. Both lines are created together, so testing
        // the amount item covers the hours item as well.
        if (!amount)
            continue;
        amount->Text.clear();
        hours->Text.clear();
        if (!sums)
            continue;
        const TColumn& c = cols[i];
        if (c.Kind == TCol::Amount) {
            amount->Text = FormatAmount(QStringLiteral("#,###"), sums->Kingaku[c.Category]);
            hours->Text = HoursText(sums->HalfHours[c.Category]);
        } else if (c.Kind == TCol::CarFare) {
            amount->Text = FormatAmount(QStringLiteral("#,###"), sums->Kingaku[6]);
        } else if (c.Kind == TCol::Other) {
            amount->Text = FormatAmount(QStringLiteral("#,###"), sums->Kingaku[7]);
        }
    }
}

// ---- the revision classes -------------------------------------------------------------------

TRepHelperJisseki::TRepHelperJisseki(QWidget* parent) : TRepHelperJissekiBase(TJissekiRevision::First, parent) {}
// Clears the global only when it is this object, so deleting a second instance leaves the open one
// registered. The derived destructor runs first, before the base closes the form and detaches the
// source.
TRepHelperJisseki::~TRepHelperJisseki()
{
    if (RepHelperJisseki == this)
        RepHelperJisseki = nullptr;
}

TRepHelperJisseki_H1804::TRepHelperJisseki_H1804(QWidget* parent) : TRepHelperJissekiBase(TJissekiRevision::H1804, parent) {}
TRepHelperJisseki_H1804::~TRepHelperJisseki_H1804()
{
    if (RepHelperJisseki_H1804 == this)
        RepHelperJisseki_H1804 = nullptr;
}

TRepHelperJisseki_H1810::TRepHelperJisseki_H1810(QWidget* parent) : TRepHelperJissekiBase(TJissekiRevision::H1810, parent) {}
TRepHelperJisseki_H1810::~TRepHelperJisseki_H1810()
{
    if (RepHelperJisseki_H1810 == this)
        RepHelperJisseki_H1810 = nullptr;
}
