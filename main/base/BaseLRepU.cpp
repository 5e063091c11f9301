/*
 * Implements a report window that lays out pages from a dataset, previews them and prints them. A
 * preview command rewinds the dataset, shows the first screen at once and leaves the rest to a
 * timer-driven pacer, which works on the GUI thread between events. Preview, pagination and
 * printing share one dataset and one report object, so each starts with ActPrintPrepareExecute,
 * which stops a running pacer and rewinds. IsReportEnd then tells all three when to stop, and the
 * page hooks run around each page they lay out. The page boxes and the print dialog set the first
 * and last page that the print job works with.
 */
#include "BaseLRepU.h"

#include "PrintMsgU.h"
#include "platform/report/Fonts.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/PrintDestination.h"
#include "platform/win/MessageBox.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using nb::report::PageOutput;
using nb::report::TLightRep;

TBaseLRep* BaseLRep = nullptr;

// When set, it replaces the print dialog. It receives the form and the page bounds, and an empty
// result cancels the printing.
std::function<std::optional<TBaseLRep::PrintChoice>(TBaseLRep&, int, int)> TBaseLRep::PrintDialogHook;
// When set, it supplies the output in place of a printer or a PDF file, and no PDF path is asked
// for.
std::function<std::unique_ptr<PageOutput>(TBaseLRep&)> TBaseLRep::PrintOutputHook;

namespace {

// The QPointer turns null when the area is destroyed, and ShowPreview then falls back to a
// maximized window of its own.
QPointer<QMdiArea> g_frame;

// Restores the cursor however the scope is left.
struct WaitCursor {
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

// ---- the pacer ------------------------------------------------------------------------------

TLRPreviewThread::TLRPreviewThread(TBaseLRep* report, int zoom) : QObject(report), Report(report), Zoom(zoom)
{
    // A zero interval fires as soon as the pending events are worked off, so the layout goes on
    // between input and painting without a second thread.
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

TLRPreviewThread::~TLRPreviewThread() = default;

// OnTerminate must be set before this call: a report that already ended with its first screen
// finishes right here, without the timer ever starting.
void TLRPreviewThread::Start()
{
    CheckEnd();
    if (ReportEnd) {
        Finish();
        return;
    }
    timer_.start();
}

void TLRPreviewThread::Suspend()
{
    if (finished_)
        return;
    // The flag is needed besides the stopped timer, because the loop in Tick tests it between two
    // steps and would otherwise run on to the end of its slice.
    suspended_ = true;
    timer_.stop();
}

void TLRPreviewThread::Resume()
{
    if (finished_ || !suspended_)
        return;
    suspended_ = false;
    timer_.start();
}

void TLRPreviewThread::Terminate()
{
    if (finished_)
        return;
    // Set before Finish, which derives Completed from it; a cancelled layout must not count as a
    // complete preview.
    terminated_ = true;
    suspended_ = false;
    Finish();
}

void TLRPreviewThread::Tick()
{
    if (finished_ || suspended_)
        return;
    QElapsedTimer slice;
    slice.start();
    try {
        // At least one step is done per tick, however slow it is, and further ones follow until
        // kSliceMs is used up. The time is checked only between steps, so a single slow screen can
        // exceed the slice.
        do {
            PreviewStep();
        } while (!ReportEnd && !terminated_ && !suspended_ && slice.elapsed() < kSliceMs);
    } catch (...) {
        // A report handler failed: the layout stops here and the error is shown.
        const QString text = nb::win::currentExceptionText();
        // The pacer is ended before the message appears, so the timer is already stopped and the
        // form's state is settled while the error is on screen.
        terminated_ = true;
        Finish();
        nb::win::showGeneralError(text);
        return;
    }
    // A report handler may have stopped the preview during the step, in which case Finish has
    // already run.
    if (ReportEnd && !finished_)
        Finish();
}

void TLRPreviewThread::CheckEnd()
{
    ReportEnd = Report->IsReportEnd();
}

void TLRPreviewThread::PreviewStep()
{
    // Laid out without being shown: the user keeps the page in view while the page count beside it
    // grows.
    Report->LayoutThumbnailScreen(Zoom, false);
    Report->ShowPageNumber();
    CheckEnd();
}

// Reached from Start, Tick and Terminate, but takes effect once. Completed must be set before
// OnTerminate, whose handler reads it. The object is deleted through the event loop because the
// caller is usually one of its own methods, still running.
void TLRPreviewThread::Finish()
{
    if (finished_)
        return;
    finished_ = true;
    timer_.stop();
    Completed = !terminated_;
    if (OnTerminate)
        OnTerminate(*this);
    deleteLater();
}

// ---- the form ------------------------------------------------------------------------------

TBaseLRep::TBaseLRep(const QString& designCaption, QWidget* parent, const QString& title)
    : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    FormCreate(designCaption, title);
}

TBaseLRep::~TBaseLRep()
{
    // Stopped first, while the members the pacer works on still exist; as a child object it would
    // otherwise outlive them until the QObject base is destroyed.
    stopPreviewThread();
    closePrintMsg();
    FormDestroy();
}

void TBaseLRep::setFrame(QMdiArea* frame)
{
    g_frame = frame;
}

QMdiArea* TBaseLRep::frame()
{
    return g_frame.data();
}

void TBaseLRep::buildUi()
{
    QFont f(nb::report::mapFontFamily(QStringLiteral("ＭＳ 明朝")));
    f.setPixelSize(12);
    setFont(f);

    auto act = [this](const QString& name, const QString& caption, const QKeySequence& key = QKeySequence()) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        if (!key.isEmpty())
            a->setShortcut(key);
        // Added to the window itself as well, so that the shortcut belongs to the window and not
        // just to a menu entry.
        addAction(a);
        return a;
    };
    ActExit = act(QStringLiteral("ActExit"), QStringLiteral("終了(&X)"));
    ActPreview = act(QStringLiteral("ActPreview"), QStringLiteral("画面表示(&V)"), QKeySequence(Qt::CTRL | Qt::Key_V));
    Act80 = act(QStringLiteral("Act80"), QStringLiteral("80%(&8)"));
    Act50 = act(QStringLiteral("Act50"), QStringLiteral("50%(&5)"));
    Act25 = act(QStringLiteral("Act25"), QStringLiteral("25%(&2)"));
    // The tag carries the zoom percentage, which lets Act80Execute serve all three actions.
    Act80->setProperty("Tag", 80);
    Act50->setProperty("Tag", 50);
    Act25->setProperty("Tag", 25);
    ActPrint = act(QStringLiteral("ActPrint"), QStringLiteral("印刷(&P)"), QKeySequence(Qt::CTRL | Qt::Key_P));
    ActNextPage = act(QStringLiteral("ActNextPage"), QStringLiteral("次ページ(&N)"), QKeySequence(Qt::CTRL | Qt::Key_N));
    ActPriorPage = act(QStringLiteral("ActPriorPage"), QStringLiteral("前ページ(&R)"), QKeySequence(Qt::CTRL | Qt::Key_R));
    ActFirstPage = act(QStringLiteral("ActFirstPage"), QStringLiteral("先頭ページ(&F)"), QKeySequence(Qt::CTRL | Qt::Key_F));
    ActLastPage = act(QStringLiteral("ActLastPage"), QStringLiteral("最終ページ(&L)"), QKeySequence(Qt::CTRL | Qt::Key_L));
    ActSuspend = act(QStringLiteral("ActSuspend"), QStringLiteral("一時停止(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S));
    ActSuspend->setCheckable(true);
    ActSuspend->setEnabled(false);
    ActNextPage->setToolTip(QStringLiteral("次ページ"));
    ActPriorPage->setToolTip(QStringLiteral("前ページ"));
    ActFirstPage->setToolTip(QStringLiteral("先頭ページ"));
    ActLastPage->setToolTip(QStringLiteral("最終ページ"));
    ActSuspend->setToolTip(QStringLiteral("一時停止"));

    auto guarded = [](std::function<void()> fn) {
        return [fn = std::move(fn)] { nb::win::runGuarded(fn); };
    };
    connect(ActExit, &QAction::triggered, this, guarded([this] { ActExitExecute(); }));
    connect(ActPreview, &QAction::triggered, this, guarded([this] { ActPreviewExecute(ActPreview); }));
    connect(Act80, &QAction::triggered, this, guarded([this] { Act80Execute(Act80); }));
    connect(Act50, &QAction::triggered, this, guarded([this] { Act80Execute(Act50); }));
    connect(Act25, &QAction::triggered, this, guarded([this] { Act80Execute(Act25); }));
    connect(ActPrint, &QAction::triggered, this, guarded([this] { ActPrintExecute(ActPrint); }));
    connect(ActNextPage, &QAction::triggered, this, guarded([this] { ActNextPageExecute(); }));
    connect(ActPriorPage, &QAction::triggered, this, guarded([this] { ActPriorPageExecute(); }));
    connect(ActFirstPage, &QAction::triggered, this, guarded([this] { ActFirstPageExecute(); }));
    connect(ActLastPage, &QAction::triggered, this, guarded([this] { ActLastPageExecute(); }));
    connect(ActSuspend, &QAction::triggered, this, [this] {
        // A checkable action has already flipped its mark when triggered arrives, so the mark is
        // first put back to the state ActSuspendExecute starts from.
        ActSuspend->setChecked(suspendMark_); // the mark follows the handler, not the click
        ActSuspendExecute();
    });

    // Menu.
    QMenu* file = menuBar()->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    file->addAction(ActPreview);
    QMenu* zoom = file->addMenu(QStringLiteral("縮小表示(&S)"));
    zoom->addAction(Act80);
    zoom->addAction(Act50);
    zoom->addAction(Act25);
    file->addAction(ActPrint);
    file->addSeparator();
    MenuChangePrinter = file->addMenu(QStringLiteral("プリンタの変更(&C)"));
    MenuChangePrinter->setObjectName(QStringLiteral("MenuChangePrinter"));
    file->addSeparator();
    file->addAction(ActExit);
    QMenu* move = menuBar()->addMenu(QStringLiteral("移動(&M)"));
    move->addAction(ActFirstPage);
    move->addAction(ActNextPage);
    move->addAction(ActPriorPage);
    move->addAction(ActLastPage);
    move->addAction(ActSuspend);

    // Tool bar.
    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(31);
    auto* h = new QHBoxLayout(Panel1);
    h->setContentsMargins(4, 2, 4, 2);
    btnPrint = new QPushButton(QStringLiteral("印刷"), Panel1);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    connect(btnPrint, &QPushButton::clicked, ActPrint, &QAction::trigger);
    h->addWidget(btnPrint);
    auto tool = [this, h](QAction* a, QStyle::StandardPixmap icon, const char* name) {
        auto* b = new QToolButton(Panel1);
        b->setObjectName(QString::fromLatin1(name));
        a->setIcon(style()->standardIcon(icon));
        b->setDefaultAction(a);
        h->addWidget(b);
        return b;
    };
    btnFirst = tool(ActFirstPage, QStyle::SP_MediaSkipBackward, "btnFirst");
    btnPrior = tool(ActPriorPage, QStyle::SP_MediaSeekBackward, "btnPrior");
    btnNext = tool(ActNextPage, QStyle::SP_MediaSeekForward, "btnNext");
    btnLast = tool(ActLastPage, QStyle::SP_MediaSkipForward, "btnLast");
    btnSuspend = tool(ActSuspend, QStyle::SP_MediaPause, "btnSuspend");
    Memo1 = new QLineEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setAlignment(Qt::AlignRight);
    Memo1->setFixedWidth(90);
    Memo1->setFocusPolicy(Qt::NoFocus);
    h->addWidget(Memo1);
    btnClose = new QPushButton(QStringLiteral("閉じる"), Panel1);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, ActExit, &QAction::trigger);
    h->addWidget(btnClose);
    LabelJump = new QLabel(QStringLiteral("ジャンプ"), Panel1);
    h->addWidget(LabelJump);
    Edit1 = new QLineEdit(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setFixedWidth(60);
    Edit1->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The filter gives both page boxes their Enter and focus handling in eventFilter.
    Edit1->installEventFilter(this);
    h->addWidget(Edit1);
    LabelTilde = new QLabel(QStringLiteral("～"), Panel1);
    LabelTilde->hide();
    h->addWidget(LabelTilde);
    Edit2 = new QLineEdit(Panel1);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setFixedWidth(60);
    Edit2->setAttribute(Qt::WA_InputMethodEnabled, false);
    Edit2->installEventFilter(this);
    Edit2->hide();
    h->addWidget(Edit2);
    // The stretch must stay the last item of the layout, since addToolWidget inserts just before
    // it.
    h->addStretch(1);
    v->addWidget(Panel1);

    ScrollBox1 = new QScrollArea(central);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    // The page image sits on a holder that FormResize sizes and places it on.
    ImageHolder = new QWidget;
    ImageHolder->setObjectName(QStringLiteral("ImageHolder"));
    LRPreviewControl1 = new nb::report::TLRPreviewControl(ImageHolder);
    LRPreviewControl1->setObjectName(QStringLiteral("Image1"));
    LRPreviewControl1->setReport(&LightRep1);
    ScrollBox1->setWidget(ImageHolder);
    // The viewport can change size without the window doing so, for instance when a scroll bar
    // appears, and the page has to be placed anew then too.
    ScrollBox1->viewport()->installEventFilter(this);
    v->addWidget(ScrollBox1, 1);
    setCentralWidget(central);
}

void TBaseLRep::FormCreate(const QString& designCaption, const QString& title)
{
    QString caption = QStringLiteral("印刷プレビュー");
    if (!designCaption.isEmpty())
        caption += QStringLiteral("（") + designCaption + QStringLiteral("）");
    setWindowTitle(caption);
    Previewed = false;
    PrinterName = QPrinterInfo::defaultPrinterName();
    PrintToPdf = nb::report::NoPrinterInstalled();
    Paginating = false;
    LightRep1.Title = title;
    // A given title replaces the caption; without one the report takes over the caption. Either
    // way the title is filled, which the printer's document name and the PDF file dialog rely on.
    if (!LightRep1.Title.isEmpty())
        setWindowTitle(LightRep1.Title);
    else
        LightRep1.Title = windowTitle();
    move(0, 0);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        const int formWidth = LRPreviewControl1->width() + 60;
        // The width is the page image plus 60, so an image of 794 gives 854. The height leaves 32
        // of the screen free but never falls below 200: a screen of 1080 gives 1048.
        resize(formWidth, std::max(200, g.height() - 32));
        if (g.width() < formWidth)
            setWindowState(windowState() | Qt::WindowMaximized);
    }
    LRPreviewControl1->reset();
    BuildPrinterMenu();
    Memo1->clear();
    Edit1->clear();
    Edit2->clear();
    PaginateFirst = false;
    UpdateActions();
}

int TBaseLRep::ImageLeft(int formWidth, int imageWidth)
{
    // Centres the image if the window is wider: 1000 and 800 give 100. If the image is as wide or
    // wider, it starts at the fixed margin, as a negative offset would put its left edge out of
    // reach of the scroll bar.
    return formWidth > imageWidth ? (formWidth - imageWidth) / 2 : kImageMargin;
}

void TBaseLRep::FormResize()
{
    // A resize event can arrive before buildUi has created the holder.
    if (!ImageHolder)
        return;
    const QSize image = LRPreviewControl1->size();
    const int left = ImageLeft(width(), image.width());
    LRPreviewControl1->move(left, 0);
    const QSize view = ScrollBox1->viewport()->size();
    // When the page is wider than the window it keeps the same margin on its right.
    const int right = left == kImageMargin ? kImageMargin : 0;
    // The holder is never smaller than the viewport, so a small page has room to be centred, while
    // a larger page makes the holder outgrow the viewport and brings up the scroll bars.
    ImageHolder->resize(std::max(view.width(), left + image.width() + right),
                        std::max(view.height(), image.height()));
}

void TBaseLRep::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    FormResize();
}

void TBaseLRep::FormDestroy()
{
    // Another report may have taken the global pointer over since, and its entry must stay.
    if (BaseLRep == this)
        BaseLRep = nullptr;
}

void TBaseLRep::FormClose()
{
    stopPreviewThread();
}

void TBaseLRep::closeEvent(QCloseEvent* e)
{
    FormClose();
    e->accept();
}

// Lays out the whole report in one go and returns the pages, without the preview control or the
// pacer. An assigned ActPageAfterPrint has to move the dataset forward itself, since the loop ends
// only at eof; without one, each page takes one row. The dataset is left on its first row.
std::vector<nb::report::Page> TBaseLRep::LayoutAllPages()
{
    std::vector<nb::report::Page> pages;
    nb::report::RowSource* src = dsMast.DataSet;
    if (!src)
        return pages;
    if (!src->isOpen())
        src->open();
    src->first();
    LightRep1.beginPreview();
    while (!src->eof()) {
        pages.push_back(LightRep1.layoutNextPage());
        if (ActPageAfterPrint.assigned())
            ActPageAfterPrint.execute(this);
        else
            src->next();
    }
    LightRep1.endPreview();
    src->first();
    return pages;
}

void TBaseLRep::addToolWidget(QWidget* w)
{
    auto* h = static_cast<QHBoxLayout*>(Panel1->layout());
    w->setParent(Panel1);
    h->insertWidget(h->count() - 1, w); // before the closing stretch
}

void TBaseLRep::ShowPreview()
{
    if (QMdiArea* f = frame()) {
        QMdiSubWindow* sub = nullptr;
        for (QMdiSubWindow* w : f->subWindowList())
            if (w->widget() == this)
                sub = w;
        // A second call reuses the frame window found above, so the form is not wrapped twice and
        // the connection is made once.
        if (!sub) {
            sub = f->addSubWindow(this);
            sub->setAttribute(Qt::WA_DeleteOnClose);
            // The report closes itself (閉じる, 終了): its frame window goes with it.
            connect(this, &QObject::destroyed, sub, &QObject::deleteLater);
        }
        const QSize area = f->viewport()->size();
        sub->setGeometry(0, 0, area.width() - 4, area.height() - 4);
        sub->show();
        show();
    } else {
        showMaximized();
    }
    // Comes after the window is shown, because the repaint of the first page has an effect only on
    // a visible window.
    ActPreviewExecute(nullptr);
}

// ---- messages and the print box -------------------------------------------------------------

void TBaseLRep::noteMessage(const QString& text)
{
    // The print box goes first, so that it does not stay up beside the message.
    closePrintMsg();
    QApplication::beep();
    nb::win::showInformation(text);
}

void TBaseLRep::closePrintMsg()
{
    if (PrintMsg) {
        PrintMsg->close();
        delete PrintMsg;
        PrintMsg = nullptr;
    }
}

// ---- preview ------------------------------------------------------------------------------

bool TBaseLRep::IsReportEnd() const
{
    const nb::report::RowSource* ds = dsMast.DataSet;
    // The page limit applies only while printing, and 0 means no limit. With LastPage 5 the run
    // ends once five pages are laid out, even if rows remain or MorePages is set.
    if (LightRep1.state() == TLightRep::State::Printing && LightRep1.LastPage > 0
        && LightRep1.pagesLaidOut() >= LightRep1.LastPage)
        return true;
    if (!ds)
        return true;
    // Set while the current data still needs further pages, so the report goes on even if the
    // dataset already stands at eof.
    if (MorePages)
        return false;
    return !ds->isOpen() || ds->eof();
}

// Both links are cut before Terminate, so PreviewThreadTerminate is not called for a preview
// stopped on purpose; this matters in the destructor, where it would update the actions of a dying
// form. The pacer deletes itself later.
void TBaseLRep::stopPreviewThread()
{
    if (PreviewThread) {
        TLRPreviewThread* t = PreviewThread;
        PreviewThread = nullptr;
        t->OnTerminate = nullptr;
        t->Terminate();
    }
    PreviewRunning = false;
}

void TBaseLRep::resetPreview()
{
    LRPreviewControl1->reset();
    // Until the new layout reaches its end, ActPrintExecute must again allow page numbers beyond
    // those laid out.
    previewComplete_ = false;
    Memo1->clear();
}

// Returns false only when no dataset is assigned. An empty report gives a message but still
// returns true, so callers must test IsReportEnd themselves before laying out a page.
bool TBaseLRep::ActPrintPrepareExecute(QObject* sender)
{
    if (PreviewRunning || PreviewThread)
        stopPreviewThread();
    if (!dsMast.DataSet) {
        noteMessage(QStringLiteral("dsMast.DataSet にデータセットを指定してください．"));
        return false;
    }
    MorePages = false;
    if (!dsMast.DataSet->isOpen())
        dsMast.DataSet->open();
    else
        dsMast.DataSet->first();
    // Silent while paginating: the preview or print that follows prepares again and would show the
    // same message a second time.
    if (IsReportEnd() && !Paginating)
        noteMessage(QStringLiteral("印刷対象データがありません．"));
    return true;
}

void TBaseLRep::LayoutOnePage(QObject* sender, const std::function<void()>& layout)
{
    // The hooks run around every page laid out, so a report that moves its data in them
    // lays out every view (full size, thumbnails, a repeated preview) from the right rows.
    ActPageBeforePrint.execute(sender);
    layout();
    // Runs before the caller tests IsReportEnd again, so a dataset moved on here, or a change to
    // MorePages, decides whether another page follows.
    ActPageAfterPrint.execute(sender);
}

// Lays out one screen: a single page at zoom 0, otherwise as many reduced pages as fit, row by
// row. On an image of 800 by 1000 at 50 percent a page takes 400 by 500, so pages go to x 0 and
// 400, then y moves to 500 for two more; at y 1000 the next row no longer fits and the loop ends
// after four.
void TBaseLRep::LayoutThumbnailScreen(int zoom, bool show)
{
    if (IsReportEnd())
        return;
    if (zoom <= 0) {
        LayoutOnePage(nullptr, [&] { LRPreviewControl1->layoutPage(show); });
        return;
    }
    const QSize image = LRPreviewControl1->imageSize();
    const int w = image.width() * zoom / 100;
    const int h = image.height() * zoom / 100;
    int x = 0, y = 0;
    while (!IsReportEnd()) {
        LayoutOnePage(nullptr, [&] { LRPreviewControl1->layoutThumbnail(QPointF(x, y), zoom, show); });
        x += w;
        if (x + w > image.width()) {
            y += h;
            x = 0;
            if (y + h > image.height())
                break;
        }
    }
    // Reached both when the screen is full and when the report ends partway through it, so a
    // partly filled screen is closed too.
    LRPreviewControl1->closeThumbnailScreen(show);
}

void TBaseLRep::ShowPage(int zoom)
{
    WaitCursor cursor;
    // An image that is already laid out is used first; new pages are taken from the dataset only
    // when there is none to step to.
    if (LRPreviewControl1->canStepNext())
        LRPreviewControl1->stepNext();
    else
        LayoutThumbnailScreen(zoom, true);
    ShowPageNumber();
}

void TBaseLRep::ShowPageNumber()
{
    Memo1->setText(QStringLiteral("%1/%2").arg(LRPreviewControl1->currentImageNumber())
                       .arg(LRPreviewControl1->imageCount()));
    UpdateActions();
}

void TBaseLRep::StartPreviewThread()
{
    auto* t = new TLRPreviewThread(this, ZoomPercent);
    t->OnTerminate = [this](TLRPreviewThread& th) { PreviewThreadTerminate(th); };
    // The pointer and the running flag are set before Start, because a short report finishes
    // inside that call and PreviewThreadTerminate clears them again. Set afterwards, they would
    // point to a pacer about to be deleted and show a preview that never ends.
    PreviewThread = t;
    PreviewRunning = true;
    suspendMark_ = false;
    ActSuspend->setChecked(false);
    t->Start();
    UpdateActions();
}

void TBaseLRep::PreviewThreadTerminate(TLRPreviewThread& thread)
{
    // Only a layout that reached the report's end marks the preview complete; one broken off by an
    // error just stops running.
    if (thread.Completed) {
        PreviewRunning = false;
        previewComplete_ = true;
    }
    // The comparison keeps a pacer that ends late from clearing the pointer to its successor.
    if (PreviewThread == &thread)
        PreviewThread = nullptr;
    if (!thread.Completed)
        PreviewRunning = false;
    UpdateActions();
}

void TBaseLRep::ActPreviewExecute(QObject* sender)
{
    // Pagination runs through the data once by itself; the preparation below then rewinds it for
    // the preview.
    if (PaginateFirst)
        ActPaginateExecute(sender);
    ZoomPercent = 0;
    if (!ActPrintPrepareExecute(sender))
        return;
    resetPreview();
    if (!IsReportEnd()) {
        ShowPage(ZoomPercent);
        // Painted at once, so the first page is visible before the pacer takes up the rest.
        repaint();
        StartPreviewThread();
    }
    // From now on UpdateActions ties the next-page action to the images on hand, no longer to the
    // rows left in the dataset.
    Previewed = true;
    UpdateActions();
}

void TBaseLRep::Act80Execute(QObject* sender)
{
    if (PaginateFirst)
        ActPaginateExecute(sender);
    // Without a sender the zoom is 0, which LayoutThumbnailScreen treats as one page at full size.
    const int zoom = sender ? sender->property("Tag").toInt() : 0;
    ZoomPercent = zoom;
    if (!ActPrintPrepareExecute(sender))
        return;
    resetPreview();
    if (IsReportEnd()) {
        UpdateActions();
        return;
    }
    ShowPage(ZoomPercent);
    repaint();
    StartPreviewThread();
}

void TBaseLRep::ActPaginateExecute(QObject* sender)
{
    WaitCursor cursor;
    const bool saved = Paginating;
    Paginating = true;
    // Puts the flag back on every way out, including the early returns and an exception from a
    // report hook; left set, it would silence the message about missing data for good.
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{Paginating, saved};
    if (!ActPrintPrepareExecute(sender))
        return;
    if (IsReportEnd())
        return;
    LightRep1.beginPaginate();
    try {
        while (!IsReportEnd())
            LayoutOnePage(sender, [&] { LightRep1.paginateNextPage(); });
    } catch (...) {
        // The report must leave its pagination state on failure as well, before the error goes on
        // to the caller.
        LightRep1.endPaginate();
        throw;
    }
    LightRep1.endPaginate();
}

void TBaseLRep::ActExitExecute()
{
    close();
}

void TBaseLRep::ActNextPageExecute()
{
    // May lay out a page itself while the pacer is active. The two cannot overlap, since both run
    // on the GUI thread and continue from the same dataset position.
    ShowPage(ZoomPercent);
    repaint();
}

void TBaseLRep::ActPriorPageExecute()
{
    LRPreviewControl1->priorImage();
    ShowPageNumber();
    repaint();
}

void TBaseLRep::ActFirstPageExecute()
{
    LRPreviewControl1->firstImage();
    ShowPageNumber();
    repaint();
}

void TBaseLRep::ActLastPageExecute()
{
    LRPreviewControl1->lastImage();
    ShowPageNumber();
    repaint();
}

void TBaseLRep::ActSuspendExecute()
{
    if (!PreviewThread)
        return;
    // The mark holds the state before this click: if set, the pacer is paused and goes on now,
    // otherwise it pauses. It is flipped only afterwards.
    if (suspendMark_)
        PreviewThread->Resume();
    else
        PreviewThread->Suspend();
    suspendMark_ = !suspendMark_;
    ActSuspend->setChecked(suspendMark_);
}

void TBaseLRep::UpdateActions()
{
    const nb::report::TLRPreviewControl* c = LRPreviewControl1;
    const bool dataOpen = dsMast.DataSet && dsMast.DataSet->isOpen();
    const bool more = dataOpen && !IsReportEnd();
    // Before the first preview, rows still waiting are enough to enable the next page. Afterwards
    // an image must exist behind the current one, and the action becomes available as the pacer
    // delivers it.
    ActNextPage->setEnabled(Previewed ? !c->isLast() : (more || !c->isLast()));
    ActLastPage->setEnabled(more || !c->isLast());
    ActPriorPage->setEnabled(!c->isFirst());
    ActFirstPage->setEnabled(!c->isFirst());
    ActSuspend->setEnabled(PreviewRunning);
}

// ---- page jump box ------------------------------------------------------------------------

void TBaseLRep::CommitActiveControl()
{
    QWidget* w = QApplication::focusWidget();
    if (w == Edit1 || w == Edit2)
        Edit1Exit(static_cast<QLineEdit*>(w));
}

bool TBaseLRep::eventFilter(QObject* watched, QEvent* e)
{
    if (ScrollBox1 && watched == ScrollBox1->viewport() && e->type() == QEvent::Resize)
        FormResize();
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && (box == Edit1 || box == Edit2)) {
        switch (e->type()) {
        case QEvent::FocusIn:
            // Starts each visit unmodified, so that merely passing through the box neither changes
            // the page range nor jumps.
            box->setModified(false);
            break;
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                box->selectAll();
                Edit1Exit(box);
                return true; // the Enter character itself is swallowed
            }
            break;
        }
        case QEvent::FocusOut:
            // The error message in Edit1Exit takes the focus away itself, and the flag keeps that
            // from starting a second check. The way back into the box is queued because the focus
            // change is still under way here; with the box as context, the call lapses if the box
            // is destroyed.
            if (!inEditExit_ && !Edit1Exit(box))
                QTimer::singleShot(0, box, [box] {
                    box->setFocus();
                    box->selectAll();
                });
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

// Takes over a typed page number and returns false only if it is not an integer. The text " 12 "
// gives 12: it becomes the first or last page, depending on the box, and the preview jumps there.
// An empty box counts as 0, is shown empty again and causes no jump.
bool TBaseLRep::Edit1Exit(QLineEdit* box)
{
    if (!box->isModified())
        return true;
    QString text = box->text();
    if (text.isEmpty())
        text = QStringLiteral("0");
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok) {
        inEditExit_ = true;
        box->setFocus();
        box->selectAll();
        QApplication::beep();
        nb::win::showError(QStringLiteral("'%1' は整数ではありません。").arg(box->text()));
        inEditExit_ = false;
        return false;
    }
    box->setText(n == 0 ? QString() : QString::number(n));
    box->setModified(false);
    if (box == Edit2)
        LightRep1.LastPage = n;
    else
        LightRep1.FirstPage = n;
    if (n > 0)
        LRPreviewControl1->showPageImage(n);
    ShowPageNumber();
    return true;
}

// ---- printers -------------------------------------------------------------------------------

void TBaseLRep::BuildPrinterMenu()
{
    MenuChangePrinter->clear();
    // The old group goes before a new one is made, so rebuilding the menu does not pile up groups
    // on the form.
    delete PrinterGroup;
    PrinterGroup = new QActionGroup(this);
    PrinterGroup->setExclusive(true);
    const QStringList names = QPrinterInfo::availablePrinterNames();
    for (int i = 0; i < names.size(); ++i) {
        QAction* a = MenuChangePrinter->addAction(names.at(i));
        a->setCheckable(true);
        a->setProperty("Tag", i);
        a->setChecked(names.at(i) == PrinterName);
        PrinterGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { PrinterMenuClick(a); });
    }
    // A PDF file is always offered, after the printers.
    QAction* pdf = MenuChangePrinter->addAction(nb::report::PdfDestinationName());
    pdf->setObjectName(QStringLiteral("MenuPrintToPdf"));
    pdf->setCheckable(true);
    // Printers carry their list index from 0 upwards, so a negative tag marks the PDF entry;
    // PrinterMenuClick tells them apart by that.
    pdf->setProperty("Tag", -1);
    PrinterGroup->addAction(pdf);
    connect(pdf, &QAction::triggered, this, [this, pdf] { PrinterMenuClick(pdf); });
    // Set once more when all entries are in the group. The PDF entry is recognised by its pointer
    // and not by its text, so a printer of the same name cannot be mistaken for it.
    for (QAction* a : PrinterGroup->actions())
        a->setChecked(PrintToPdf ? a == pdf : a != pdf && a->text() == PrinterName);
}

void TBaseLRep::PrinterMenuClick(QAction* item)
{
    PrintToPdf = item->property("Tag").toInt() < 0;
    // Choosing the PDF entry leaves PrinterName alone, so the printer chosen before is still
    // known.
    if (!PrintToPdf && item->text() != PrinterName)
        PrinterName = item->text();
    item->setChecked(true);
}

// ---- printing -------------------------------------------------------------------------------

void TBaseLRep::ActPrintExecute(QObject* sender)
{
    using Range = PrintChoice::Range;
    const int laidOut = LRPreviewControl1->pagesLaidOut();
    // The bounds: the whole report once the preview has reached its end; until then pages
    // beyond those laid out can be chosen too, the print run lays them out.
    const int maxPage = previewComplete_ ? std::max(1, laidOut) : 9999;
    const int toPage = std::max(1, laidOut);

    std::unique_ptr<QPrinter> printer;
    std::optional<PrintChoice> choice;
    QString pdfPath;
    // An output hook takes precedence over the PDF entry, so no file name is asked for when the
    // pages go elsewhere.
    const bool toPdf = PrintToPdf && !PrintOutputHook;
    if (PrintDialogHook || toPdf) {
        // A PDF file takes the whole report unless a caller chooses the pages.
        choice = PrintDialogHook ? PrintDialogHook(*this, 1, maxPage) : std::optional<PrintChoice>(PrintChoice{});
        if (choice && toPdf) {
            pdfPath = nb::report::ChoosePdfFile(this, LightRep1.Title, ReportMonth);
            // An empty path means that no file was chosen; nothing has been changed yet, so
            // leaving here needs no cleanup.
            if (pdfPath.isEmpty())
                return;
        }
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        if (!PrinterName.isEmpty())
            printer->setPrinterName(PrinterName);
        printer->setDocName(LightRep1.Title);
        printer->setFullPage(true);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setPageOrientation(LightRep1.orientation() == nb::report::Orientation::Landscape
                                        ? QPageLayout::Landscape : QPageLayout::Portrait);
        QPrintDialog dlg(printer.get(), this);
        dlg.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage
                       | QAbstractPrintDialog::PrintSelection);
        dlg.setMinMax(1, maxPage);
        dlg.setFromTo(1, toPage);
        if (dlg.exec() != QDialog::Accepted)
            return;
        PrintChoice c;
        switch (dlg.printRange()) {
        case QAbstractPrintDialog::AllPages: c.range = Range::All; break;
        // Both dialog choices stand for what is on screen, which is turned into page numbers
        // below.
        case QAbstractPrintDialog::Selection:
        case QAbstractPrintDialog::CurrentPage: c.range = Range::Selection; break;
        case QAbstractPrintDialog::PageRange:
            c.range = Range::Pages;
            c.from = dlg.fromPage();
            c.to = dlg.toPage();
            break;
        }
        choice = c;
    }
    if (!choice)
        return;

    switch (choice->range) {
    case Range::All:
        LightRep1.FirstPage = 1;
        LightRep1.LastPage = 0; // every page of the report
        break;
    case Range::Selection: {
        // The page shown; at a thumbnail zoom the pages of the screen shown.
        const auto [first, last] = LRPreviewControl1->pagesOfImage(LRPreviewControl1->currentImageNumber());
        LightRep1.FirstPage = first > 0 ? first : 1;
        LightRep1.LastPage = last > 0 ? last : 1;
        break;
    }
    case Range::Pages:
        LightRep1.FirstPage = choice->from;
        LightRep1.LastPage = choice->to;
        break;
    }

    // Disabling the form takes the focus out of it. It goes back to the same control when the
    // run ends, and the preview stays the frame's front window: otherwise, when the program is
    // activated again after the print box, the focus goes to another form of the frame, which
    // then covers the preview as if the preview had closed.
    const QPointer<QWidget> focused = focusWidget();
    setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Undoes the steps above on the normal, the PDF error and the exception path. The form must be
    // enabled before the focus is set, since a disabled window does not accept it.
    auto cleanup = [this, focused] {
        if (!NoPrintMessage)
            closePrintMsg();
        QGuiApplication::restoreOverrideCursor();
        setEnabled(true);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            if (QMdiArea* area = sub->mdiArea())
                area->setActiveSubWindow(sub);
        // The earlier control may have been destroyed, hidden or disabled during the run; the
        // print button takes the focus then.
        QWidget* back = focused && focused->isVisible() && focused->isEnabled() ? focused.data() : btnPrint;
        back->setFocus(Qt::OtherFocusReason);
    };
    try {
        CommitActiveControl();
        if (!NoPrintMessage && !PrintMsg) {
            PrintMsg = new TPrintMsg(this);
            PrintMsg->show();
            // Painted directly, as a queued paint would wait until control returns to the event
            // loop.
            PrintMsg->repaint();
        }
        if (PaginateFirst)
            ActPaginateExecute(sender);
        // Rewinds after the pagination, which leaves the dataset at its end. An empty report has
        // already been announced in the call, so no output is created for it.
        if (ActPrintPrepareExecute(sender) && !IsReportEnd()) {
            std::unique_ptr<PageOutput> out;
            nb::report::PdfFileOutput* pdf = nullptr;
            if (PrintOutputHook)
                out = PrintOutputHook(*this);
            else if (toPdf) {
                auto file = std::make_unique<nb::report::PdfFileOutput>(pdfPath, LightRep1.orientation());
                // A borrowed pointer to the object that out owns, kept to ask for the PDF error;
                // it is valid only inside this block.
                pdf = file.get();
                out = std::move(file);
            } else {
                // No printer exists yet if PrintDialogHook chose the pages, because the dialog
                // branch that creates one was skipped.
                if (!printer) {
                    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
                    if (!PrinterName.isEmpty())
                        printer->setPrinterName(PrinterName);
                    printer->setDocName(LightRep1.Title);
                    printer->setFullPage(true);
                }
                out = std::make_unique<nb::report::PaintDeviceOutput>(*printer);
            }
            try {
                // The job asks IsReportEnd for its end, which is where LastPage cuts the run
                // short. The hooks are passed in separately because the pages do not go through
                // LayoutOnePage here.
                LightRep1.runPrintJob(*out, [this] { return IsReportEnd(); },
                                      [&] { ActPageBeforePrint.execute(sender); },
                                      [&] { ActPageAfterPrint.execute(sender); });
            } catch (const nb::report::ReportError&) {
                // A failed PDF file is reported by the message below instead of an exception; any
                // other report error goes on to the caller.
                if (!pdf || pdf->errorString().isEmpty())
                    throw;
            }
            if (pdf && !pdf->ok()) {
                // Cursor, form and print box are put right before the message appears, and the
                // return skips the cleanup at the end.
                cleanup();
                nb::win::showError(QStringLiteral("PDFファイルを保存できませんでした。\n") + pdf->errorString());
                return;
            }
        }
    } catch (...) {
        cleanup();
        throw;
    }
    cleanup();
}
