#pragma once
// The report base form every printed report derives from: the report page `LightRep1`, the
// master data source `dsMast`, the preview window with page navigation and thumbnail zooms,
// the printer choice and page-range printing, and the per-page hooks.
//
// A derived report builds its panels on `LightRep1` in its constructor, binds its master data
// to `dsMast.DataSet`, sets a handler on `ActPageAfterPrint` (as a rule it moves the data on
// to what the next page shows) and calls ShowPreview() from its entry method. Handlers a
// report may replace are virtual (FormClose, ActPrintPrepareExecute, ActPrintExecute); a
// replacement calls the base's where it wants its behaviour. The window frees itself when it
// is closed; a derived report's destructor empties its own form-instance global.
//
// The preview lays out the first page (or the first screenful of thumbnails) at once and the
// rest page by page on the user interface thread, paced by `TLRPreviewThread`, so the window
// stays usable and the user can pause and resume. Printing lays the report out again from the
// first record and sends only the chosen pages to the printer; "all pages" means every page
// of the report, also those the preview has not reached yet.
//
// The page hooks run around every page that is laid out (preview, thumbnails, the paced
// layout, printing and pagination), never when the preview only steps through stored pages.
//
// A report in outline:
//     class TRepExample : public TBaseLRep {
//     public:
//         TRepExample() : TBaseLRep(QStringLiteral("例")) {
//             auto* head = LightRep1.addLayoutPanel(QStringLiteral("L1"), 60);
//             itemName = head->addItem(QStringLiteral("ItemName"), QRectF(0, 0, 300, 20));
//             head->OnBeforePrint = [this](TLRPanel&, PrintStatus&) {
//                 itemName->Text = rows.asString(QStringLiteral("RIYOUSYA_NAME"));
//             };
//             ActPageAfterPrint.OnExecute = [this](QObject*) { rows.next(); };
//             dsMast.DataSet = &rows;           // QueryRowSource over the report's query
//         }
//         ~TRepExample() override { if (RepExample == this) RepExample = nullptr; }
//         void PreviewMonth(int month) { /* set the query's SQL and parameters */ ShowPreview(); }
//     };
#include "platform/report/LightRep.h"
#include "platform/report/PreviewControl.h"
#include "platform/report/RowSource.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QActionGroup;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class TBaseLRep;
class TPrintMsg;

// The master data source: the data set the page loop runs over.
struct TDataSource {
    nb::report::RowSource* DataSet = nullptr;
};

// A per-page hook. The base calls it only when a handler is set.
struct TLRHook {
    std::function<void(QObject* sender)> OnExecute;
    bool assigned() const { return bool(OnExecute); }
    void execute(QObject* sender) const
    {
        if (OnExecute)
            OnExecute(sender);
    }
};

// Paces the preview's layout: one step (a page, or a screen of thumbnails) at a time on the
// user interface thread, driven by a timer, until the report ends or it is told to stop.
// Pausing stops the timer between steps. It deletes itself (later) when it ends.
class TLRPreviewThread : public QObject {
    Q_OBJECT
public:
    TLRPreviewThread(TBaseLRep* report, int zoom);
    ~TLRPreviewThread() override;

    TBaseLRep* Report;
    int Zoom;
    bool ReportEnd = false; // the report's end test as last read
    bool Completed = false; // set when it ends: true when it reached the report's end
    std::function<void(TLRPreviewThread&)> OnTerminate;

    void Start();
    void Suspend();
    void Resume();
    // Tells it to stop: no further step runs; the end notification follows at once.
    void Terminate();
    bool Suspended() const { return suspended_; }
    bool Terminated() const { return terminated_; }
    bool Finished() const { return finished_; }

    // Longest stretch of steps run in one go before the window gets to handle its events.
    static constexpr int kSliceMs = 15;

private:
    void Tick();
    void CheckEnd();
    void PreviewStep();
    void Finish();

    QTimer timer_;
    bool suspended_ = false;
    bool terminated_ = false;
    bool finished_ = false;
};

class TBaseLRep : public QMainWindow {
    Q_OBJECT
public:
    // `designCaption` is the report's own caption ("介護給付費"); `title` the page's title
    // (the print job's name), empty to take the window caption.
    explicit TBaseLRep(const QString& designCaption = QString(), QWidget* parent = nullptr,
                       const QString& title = QString());
    ~TBaseLRep() override;

    // Shows the window and runs the preview.
    void ShowPreview();
    // Places a report's own control (a choice of lines per sheet, ...) in the tool bar, after
    // the page jump box.
    void addToolWidget(QWidget* w);

    // ---- components ----
    nb::report::TLightRep LightRep1;
    nb::report::TLRPreviewControl* LRPreviewControl1 = nullptr; // shows the current image
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* ImageHolder = nullptr; // the scroll box's content; Image1 is placed on it
    TDataSource dsMast;
    QWidget* Panel1 = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnClose = nullptr;
    QToolButton* btnFirst = nullptr;
    QToolButton* btnPrior = nullptr;
    QToolButton* btnNext = nullptr;
    QToolButton* btnLast = nullptr;
    QToolButton* btnSuspend = nullptr;
    QLineEdit* Memo1 = nullptr; // page counter
    QLabel* LabelJump = nullptr;
    QLineEdit* Edit1 = nullptr; // page jump box
    QLabel* LabelTilde = nullptr;
    QLineEdit* Edit2 = nullptr; // hidden second page box
    QMenu* MenuChangePrinter = nullptr;
    QActionGroup* PrinterGroup = nullptr;

    QAction* ActExit = nullptr;
    QAction* ActPreview = nullptr;
    QAction* Act80 = nullptr;
    QAction* Act50 = nullptr;
    QAction* Act25 = nullptr;
    QAction* ActPrint = nullptr;
    QAction* ActNextPage = nullptr;
    QAction* ActPriorPage = nullptr;
    QAction* ActFirstPage = nullptr;
    QAction* ActLastPage = nullptr;
    QAction* ActSuspend = nullptr;
    TLRHook ActPageBeforePrint;
    TLRHook ActPageAfterPrint;

    // ---- fields ----
    int ZoomPercent = 0;
    bool NoPrintMessage = false;
    bool Paginating = false;
    bool PaginateFirst = false;
    bool PreviewRunning = false;
    QPointer<TLRPreviewThread> PreviewThread;
    bool Previewed = false;
    bool MorePages = false; // a report keeps the page loop going while it is set
    QString PrinterName;    // the printer this report prints on
    // Print runs write a PDF file instead of printing (chosen in the printer menu; the only
    // destination on a PC without a printer).
    bool PrintToPdf = false;
    int ReportMonth = 0;    // YYYYMM the report is of, for the proposed PDF name (0: none)
    TPrintMsg* PrintMsg = nullptr;

    // ---- handlers ----
    virtual void FormClose();
    // Runs before every preview, zoom, pagination and print. False when the action must be
    // abandoned (no master data set bound).
    virtual bool ActPrintPrepareExecute(QObject* sender);
    virtual void ActPrintExecute(QObject* sender);
    void ActPreviewExecute(QObject* sender);
    void Act80Execute(QObject* sender); // for Act80, Act50 and Act25 (their "Tag")
    void ActPaginateExecute(QObject* sender);
    void ActExitExecute();
    void ActNextPageExecute();
    void ActPriorPageExecute();
    void ActFirstPageExecute();
    void ActLastPageExecute();
    void ActSuspendExecute();
    bool Edit1Exit(QLineEdit* box);

    // Centres the page image horizontally in the form, or puts it at kImageMargin from the
    // left when the form is not wider than the image.
    void FormResize();
    static constexpr int kImageMargin = 20;
    static int ImageLeft(int formWidth, int imageWidth);

    void ShowPage(int zoom);
    void ShowPageNumber();
    void StartPreviewThread();
    void PreviewThreadTerminate(TLRPreviewThread& thread);
    bool IsReportEnd() const;
    void CommitActiveControl();
    void BuildPrinterMenu();
    void PrinterMenuClick(QAction* item);
    // The actions' enabled states (the update events), evaluated after every change.
    void UpdateActions();

    // One thumbnail screen (or, at zoom 0, one page) laid out into the store.
    void LayoutThumbnailScreen(int zoom, bool show);
    // Runs the hooks around one page laid out by `layout`.
    void LayoutOnePage(QObject* sender, const std::function<void()>& layout);

    // ---- seams for tests and for callers without a printer dialog ----
    struct PrintChoice {
        enum class Range { All, Selection, Pages } range = Range::All;
        int from = 0, to = 0;
    };
    // Replaces the print dialog: receives the bounds, returns the choice or nothing (cancel).
    static std::function<std::optional<PrintChoice>(TBaseLRep&, int minPage, int maxPage)> PrintDialogHook;
    // Replaces the printer as the output of print runs.
    static std::function<std::unique_ptr<nb::report::PageOutput>(TBaseLRep&)> PrintOutputHook;
    // The multiple-document frame reports open in (none: a window of their own, maximised).
    static void setFrame(QMdiArea* frame);
    static QMdiArea* frame();

    // True once the preview's layout has reached the end of the report.
    bool previewComplete() const { return previewComplete_; }
    // Lays out every page from the first record of the master data set, moving it on after
    // each page as the page hook does, and leaves it on its first record again (pages for
    // checks and PDF output; nothing is shown or printed).
    std::vector<nb::report::Page> LayoutAllPages();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void FormCreate(const QString& designCaption, const QString& title);
    void FormDestroy();
    void buildUi();
    void noteMessage(const QString& text);
    void closePrintMsg();
    void stopPreviewThread();
    void resetPreview();
    bool suspendMark_ = false;
    bool previewComplete_ = false;
    bool inEditExit_ = false;
};

// The base's own form variable.
extern TBaseLRep* BaseLRep;
