// The report base form: preview with its paced layout, pause and resume, zooms, the page
// counter and jump box, the no-data messages, and printing of exactly the chosen pages.
#include "BaseLRepU.h"
#include "PrintMsgU.h"

#include "platform/report/PageRenderer.h"
#include "platform/win/MessageBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace nb::report;

namespace {

// One sheet per record, as the statements are: the after-page hook moves to the next record.
class SheetReport : public TBaseLRep {
public:
    // Builds rows 利用者1 to 利用者N, so a page's text also tells which record it came from. With 0
    // records the data source is bound but empty.
    explicit SheetReport(int records) : TBaseLRep(QStringLiteral("テスト帳票"))
    {
        std::vector<std::vector<QVariant>> rows;
        for (int i = 1; i <= records; ++i)
            rows.push_back({QStringLiteral("利用者%1").arg(i)});
        data.setData({QStringLiteral("NAME")}, std::move(rows));
        auto* band = LightRep1.addLayoutPanel(QStringLiteral("L1"), 40);
        name = band->addItem(QStringLiteral("ItemName"), QRectF(0, 0, 300, 40));
        name->setLines(lsSingle);
        // The text is read from the current record at the moment the band prints. Only the
        // after-page hook moves that record, so a page and its name stay in step.
        band->OnBeforePrint = [this](TLRPanel&, PrintStatus&) {
            name->Text = data.asString(QStringLiteral("NAME"));
        };
        // Without the call to next() here, every sheet would print the first name. The sender and
        // the count are kept so tests can check who started a run and how many pages it laid out.
        ActPageAfterPrint.OnExecute = [this](QObject* sender) {
            lastSender = sender;
            ++afterCalls;
            data.next();
        };
        dsMast.DataSet = &data;
    }
    // The name printed on stored page n.
    QString pageName(int n) const
    {
        // A page that is not stored, or one without text, gives an empty string, so a comparison
        // fails cleanly instead of reading through a null pointer.
        const Page* p = LRPreviewControl1->storedPage(n);
        return p && !p->texts().empty() ? p->texts().front().text : QString();
    }

    MemoryRowSource data;
    TLRItem* name = nullptr;
    // Counts pages laid out by previews and print runs alike. A test that wants the figure for one
    // run sets it back to 0 first.
    int afterCalls = 0;
    QObject* lastSender = nullptr;
};

// A page without text still adds an empty entry, so the list keeps one entry per page and a blank
// page shows up in the comparison.
QStringList names(const std::vector<Page>& pages)
{
    QStringList out;
    for (const Page& p : pages)
        out << (p.texts().empty() ? QString() : p.texts().front().text);
    return out;
}

// Both ends are included: expectedNames(2, 3) gives 利用者2 and 利用者3.
QStringList expectedNames(int first, int last)
{
    QStringList out;
    for (int i = first; i <= last; ++i)
        out << QStringLiteral("利用者%1").arg(i);
    return out;
}

// Print runs go to a recording output (or a PDF) through the base's hooks.
struct PrintSeams {
    // The answer the dialog hook hands back. It holds no value until set() is called.
    std::optional<TBaseLRep::PrintChoice> choice;
    std::vector<Page> printed;
    // Goes up each time the base asks for an output, so 0 shows that a print request ended before
    // anything was opened.
    int jobs = 0;
    int dialogMax = 0;
    // Read when the output is created, so it must be set before printing starts. While empty,
    // pages go to the recorder.
    QString pdfPath;
    PrintSeams()
    {
        // The hooks belong to the report class, not to one report, and these lambdas hold this
        // object's address. Only one PrintSeams should be alive at a time, since a second would
        // replace the hooks of the first.
        TBaseLRep::PrintDialogHook = [this](TBaseLRep&, int, int maxPage) {
            dialogMax = maxPage;
            return choice;
        };
        TBaseLRep::PrintOutputHook = [this](TBaseLRep&) -> std::unique_ptr<PageOutput> {
            ++jobs;
            if (!pdfPath.isEmpty())
                return std::make_unique<PdfFileOutput>(pdfPath);
            auto rec = std::make_unique<Recorder>(this);
            return rec;
        };
    }
    // A failed QCOMPARE returns from the test at once. Clearing the hooks in the destructor covers
    // that path too, so no later test calls into a dead object.
    ~PrintSeams()
    {
        TBaseLRep::PrintDialogHook = nullptr;
        TBaseLRep::PrintOutputHook = nullptr;
    }
    // The output is handed over to the base, so the pages are copied into the PrintSeams, where
    // they can still be read after the recorder is gone.
    struct Recorder : PageOutput {
        explicit Recorder(PrintSeams* s) : seams(s) {}
        void printPage(const Page& p) override { seams->printed.push_back(p); }
        PrintSeams* seams;
    };
    void set(TBaseLRep::PrintChoice::Range r, int from = 0, int to = 0)
    {
        choice = TBaseLRep::PrintChoice{r, from, to};
    }
};

using Range = TBaseLRep::PrintChoice::Range;

} // namespace

// Qt Test runs each private slot below as a test of its own, with init() before each. Tests build
// their own reports, but the print hooks, the frame and the application title are shared state,
// which a test has to put back or init() sets anew.
class TestBaseLRep : public QObject {
    Q_OBJECT
private slots:
    void init() { nb::win::setApplicationTitle(QStringLiteral("Nobelsaシステム")); }

    void captionAndTitle()
    {
        auto* r = new SheetReport(1);
        QCOMPARE(r->windowTitle(), QStringLiteral("印刷プレビュー（テスト帳票）"));
        QCOMPARE(r->LightRep1.Title, QStringLiteral("印刷プレビュー（テスト帳票）"));
        QVERIFY(!r->PaginateFirst);
        QVERIFY(!r->Previewed);
        QCOMPARE(r->LRPreviewControl1->size(), QSize(794, 1123));
        delete r;
        // A title given as the third argument replaces the whole caption, while the name alone is
        // wrapped in 印刷プレビュー（…）.
        auto* t = new TBaseLRep(QStringLiteral("x"), nullptr, QStringLiteral("請求書"));
        QCOMPARE(t->windowTitle(), QStringLiteral("請求書"));
        delete t;
    }

    void pageImageCentredOrAtTheMargin()
    {
        // Centred (truncated) while the form is wider than the page, else 20 from the left.
        QCOMPARE(TBaseLRep::ImageLeft(1000, 794), 103);
        // 1001 - 794 = 207, and half of that is cut from 103.5 to 103. In the same way a form one
        // pixel wider than the page gives 0.
        QCOMPARE(TBaseLRep::ImageLeft(1001, 794), 103);
        QCOMPARE(TBaseLRep::ImageLeft(795, 794), 0);
        // Equal widths do not count as wider, so the position jumps from 0 at 795 to the margin of
        // 20 at 794.
        QCOMPARE(TBaseLRep::ImageLeft(794, 794), 20);
        QCOMPARE(TBaseLRep::ImageLeft(600, 794), 20);
        // In the frame, as the menu shows reports.
        QMdiArea frame;
        frame.resize(1100, 800);
        frame.show();
        TBaseLRep::setFrame(&frame);
        QPointer<SheetReport> r = new SheetReport(1);
        r->ShowPreview();
        // The frame sizes its windows through the event loop, so the test waits for the width.
        // Being over 994 puts the form clearly in the centred case before the position is
        // compared.
        QTRY_VERIFY(r->width() > 794 + 200);
        QTRY_COMPARE(r->LRPreviewControl1->x(), (r->width() - 794) / 2);
        // 600 is narrower than the 794 page, which moves the image from the centred position to
        // the fixed margin.
        frame.subWindowList().front()->resize(600, 700);
        QTRY_COMPARE(r->LRPreviewControl1->x(), 20);
        QVERIFY(r->ImageHolder->width() >= 20 + 794 + 20);   // the page scrolls whole into view
        // The frame is a local, but the setting belongs to the class. It is cleared before the
        // frame is destroyed, so that later reports do not open in a frame that is gone.
        TBaseLRep::setFrame(nullptr);
        delete r;
    }

    void emptyDataTellsOnceAndPrintsNothing()
    {
        nb::win::MessageRecorder msgs;
        PrintSeams seams;
        auto* r = new SheetReport(0);
        r->ShowPreview();
        // Comparing the whole list, not just the last text, also proves that the message came a
        // single time.
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("印刷対象データがありません．")});
        QCOMPARE(r->LRPreviewControl1->imageCount(), 0);
        QCOMPARE(r->Memo1->text(), QString());
        // An empty report still counts as previewed, unlike the unbound one in the next test,
        // where the action is abandoned.
        QVERIFY(r->Previewed);
        QVERIFY(!r->PreviewRunning);
        // The dialog hook has a valid answer ready, so the job count of 0 below comes from the
        // empty data and not from a cancelled dialog.
        seams.set(Range::All);
        r->ActPrintExecute(r->ActPrint);
        QCOMPARE(msgs.count(), 2);
        QCOMPARE(msgs.last().text, QStringLiteral("印刷対象データがありません．"));
        QCOMPARE(seams.jobs, 0);
        QVERIFY(r->isEnabled());
        QVERIFY(!r->PrintMsg);
        delete r;
    }

    void unboundDataSourceIsRefused()
    {
        nb::win::MessageRecorder msgs;
        auto* r = new SheetReport(3);
        // Undoes the binding made in the constructor. The three records still exist, so the
        // refusal depends on the missing data set and not on a lack of rows.
        r->dsMast.DataSet = nullptr;
        r->ShowPreview();
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("dsMast.DataSet にデータセットを指定してください．")});
        QCOMPARE(r->LRPreviewControl1->imageCount(), 0);
        QVERIFY(!r->Previewed); // the action was abandoned
        delete r;
    }

    void onePageReportEndsWithoutAStep()
    {
        nb::win::MessageRecorder msgs;
        auto* r = new SheetReport(1);
        // The first page is laid out inside ShowPreview itself. With a single record that already
        // completes the report, so the checks below need no wait.
        r->ShowPreview();
        QCOMPARE(r->Memo1->text(), QStringLiteral("1/1"));
        QVERIFY(!r->PreviewRunning);
        QVERIFY(r->previewComplete());
        QCOMPARE(r->afterCalls, 1);
        QVERIFY(!r->ActNextPage->isEnabled());
        QCOMPARE(msgs.count(), 0);
        delete r;
    }

    void pacedLayoutPausesAndResumes()
    {
        auto* r = new SheetReport(20);
        r->ShowPreview();
        // The total counts what is laid out so far, so it reads 1/1 although 20 records are
        // waiting. The other pages follow as the event loop runs.
        QCOMPARE(r->Memo1->text(), QStringLiteral("1/1"));
        QVERIFY(r->PreviewRunning);
        QVERIFY(r->ActSuspend->isEnabled());
        // The action is a toggle: the first trigger checks it and pauses, the second unchecks it
        // and resumes.
        r->ActSuspend->trigger();
        QVERIFY(r->ActSuspend->isChecked());
        // Waiting runs the event loop, which gives any pending layout step the chance to happen.
        // PreviewRunning stays true, because paused is not the same as finished.
        QTest::qWait(50);
        QCOMPARE(r->LRPreviewControl1->imageCount(), 1); // nothing laid out while paused
        QVERIFY(r->PreviewRunning);
        r->ActSuspend->trigger();
        QVERIFY(!r->ActSuspend->isChecked());
        QTRY_VERIFY(r->previewComplete());
        QCOMPARE(r->Memo1->text(), QStringLiteral("1/20"));
        QVERIFY(!r->PreviewRunning);
        // Checking each name shows that the pause neither skipped a record nor printed one twice.
        for (int n = 1; n <= 20; ++n)
            QCOMPARE(r->pageName(n), QStringLiteral("利用者%1").arg(n));
        QVERIFY(r->ActNextPage->isEnabled());
        QVERIFY(!r->ActPriorPage->isEnabled());
        r->ActLastPage->trigger();
        QCOMPARE(r->Memo1->text(), QStringLiteral("20/20"));
        QVERIFY(!r->ActNextPage->isEnabled());
        r->ActPriorPage->trigger();
        QCOMPARE(r->Memo1->text(), QStringLiteral("19/20"));
        r->ActFirstPage->trigger();
        QCOMPARE(r->Memo1->text(), QStringLiteral("1/20"));
        delete r;
    }

    void repeatedPreviewLaysOutTheSamePages()
    {
        auto* r = new SheetReport(4);
        r->ShowPreview();
        QTRY_VERIFY(r->previewComplete());
        // The first run left the data past its last record. The names below match only if the
        // second run goes back to the first record, and the count of 4 only if the old images are
        // replaced.
        r->ActPreview->trigger();
        QTRY_VERIFY(r->previewComplete());
        QCOMPARE(r->LRPreviewControl1->imageCount(), 4);
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(r->pageName(n), QStringLiteral("利用者%1").arg(n));
        delete r;
    }

    void thumbnailScreens()
    {
        struct Case {
            // The table is built before any report exists, so each case holds a function that
            // picks its action from the report made later in the loop.
            QAction* (*act)(SheetReport&);
            int pages;
            // Pages divided by pages per screen, rounded up: 20 pages at 16 a screen need 2, and 9
            // pages at 4 a screen need 3.
            int screens;
            // The number of the last page on the first screen.
            int firstScreen;
        };
        const Case cases[] = {
            {[](SheetReport& r) { return r.Act25; }, 20, 2, 16},
            {[](SheetReport& r) { return r.Act50; }, 9, 3, 4},
            {[](SheetReport& r) { return r.Act80; }, 3, 3, 1},
        };
        for (const Case& c : cases) {
            auto* r = new SheetReport(c.pages);
            r->show();
            // The zoom action starts the layout by itself; ShowPreview is not called here.
            c.act(*r)->trigger();
            // Checked before any wait, so the first screen must be filled whole during the
            // trigger: pages 1 to 16 for Act25, not just page 1.
            QCOMPARE(r->LRPreviewControl1->pagesOfImage(1), std::make_pair(1, c.firstScreen));
            QTRY_VERIFY(r->previewComplete());
            QCOMPARE(r->LRPreviewControl1->imageCount(), c.screens);
            // The counter runs in screens while pagesLaidOut() runs in pages, so 20 pages at Act25
            // read 1/2.
            QCOMPARE(r->Memo1->text(), QStringLiteral("1/%1").arg(c.screens));
            QCOMPARE(r->LRPreviewControl1->pagesLaidOut(), c.pages);
            // Thumbnails run the page hooks too, so each shows its own record.
            for (int n = 1; n <= c.pages; ++n)
                QCOMPARE(r->pageName(n), QStringLiteral("利用者%1").arg(n));
            // A run started from a zoom action leaves Previewed false even when it completes.
            QVERIFY(!r->Previewed);
            delete r;
        }
    }

    void jumpBox()
    {
        nb::win::MessageRecorder msgs;
        auto* r = new SheetReport(5);
        r->show();
        r->ShowPreview();
        QTRY_VERIFY(r->previewComplete());
        QLineEdit* box = r->Edit1;
        auto enter = [&](const QString& text) {
            box->setFocus();
            box->setText(text);
            // QLineEdit clears its modified flag in setText, so the flag is set by hand to make
            // the entry look typed.
            box->setModified(true);
            QTest::keyClick(box, Qt::Key_Return);
        };
        enter(QStringLiteral("3"));
        QCOMPARE(r->Memo1->text(), QStringLiteral("3/5"));
        // The jump moves the report's own FirstPage along with the counter.
        QCOMPARE(r->LightRep1.FirstPage, 3);
        enter(QStringLiteral("9")); // not laid out: a beep, the view stays
        QCOMPARE(r->Memo1->text(), QStringLiteral("3/5"));
        // Zero is not a page: the box is emptied without a message and the view stays on page 3.
        enter(QStringLiteral("0"));
        QCOMPARE(box->text(), QString());
        QCOMPARE(r->Memo1->text(), QStringLiteral("3/5"));
        enter(QString());
        QCOMPARE(box->text(), QString());
        // Covers all four entries so far: a good page, one past the end, zero and an empty box all
        // pass without a message.
        QCOMPARE(msgs.count(), 0);
        // Text that is not a number does bring up a message, which quotes the entry. The box keeps
        // the text, whereas zero clears it.
        enter(QStringLiteral("abc"));
        QCOMPARE(msgs.count(), 1);
        QVERIFY(msgs.last().text.contains(QStringLiteral("abc")));
        QCOMPARE(box->text(), QStringLiteral("abc"));
        QCOMPARE(r->Memo1->text(), QStringLiteral("3/5"));
        delete r;
    }

    void printRanges()
    {
        struct Case {
            Range range;
            int from, to;
            int showImage; // image shown when printing
            QStringList expected;
            int afterCalls;  // pages laid out by the print run
        };
        // A print run lays out pages again from the first, since the records advance page by page,
        // and stops after the last one wanted. Pages 2 to 3 therefore lay out 3 pages and print 2,
        // and a selection of page 4 lays out 4 and prints 1.
        const Case cases[] = {
            {Range::All, 0, 0, 1, expectedNames(1, 5), 5},
            {Range::Pages, 2, 3, 1, expectedNames(2, 3), 3},
            {Range::Selection, 0, 0, 4, expectedNames(4, 4), 4},
        };
        for (const Case& c : cases) {
            PrintSeams seams;
            auto* r = new SheetReport(5);
            r->ShowPreview();
            QTRY_VERIFY(r->previewComplete());
            // The selection prints the image on view, so this choice decides the third case.
            r->LRPreviewControl1->showImage(c.showImage);
            seams.set(c.range, c.from, c.to);
            // The preview has already counted its 5 pages; from here the figure covers the print
            // run alone.
            r->afterCalls = 0;
            r->ActPrintExecute(r->ActPrint);
            QCOMPARE(seams.jobs, 1);
            // With the preview complete the page total is known, and the dialog is offered exactly
            // that as its upper limit.
            QCOMPARE(seams.dialogMax, 5);
            QCOMPARE(names(seams.printed), c.expected);
            QCOMPARE(r->afterCalls, c.afterCalls);
            QCOMPARE(r->lastSender, static_cast<QObject*>(r->ActPrint));
            QVERIFY(r->isEnabled());
            delete r;
        }
    }

    void printAllPrintsPagesThePreviewHasNotReached()
    {
        PrintSeams seams;
        auto* r = new SheetReport(30);
        r->ShowPreview();
        // Pausing before the event loop has run again keeps the layout at exactly one page.
        r->ActSuspend->trigger(); // paused after the first page
        QCOMPARE(r->LRPreviewControl1->pagesLaidOut(), 1);
        seams.set(Range::All);
        r->ActPrintExecute(r->ActPrint);
        QCOMPARE(names(seams.printed), expectedNames(1, 30));
        QVERIFY(!r->PreviewRunning); // printing stopped the preview's layout
        // The total is not known yet, so the dialog gets a limit above the real 30 pages instead
        // of the single page laid out so far.
        QVERIFY(seams.dialogMax > 30);
        delete r;
    }

    void selectionAtThumbnailZoomPrintsTheScreen()
    {
        PrintSeams seams;
        auto* r = new SheetReport(20);
        r->Act25->trigger();
        QTRY_VERIFY(r->previewComplete());
        r->ActLastPage->trigger(); // the second screen holds pages 17 to 20
        // Selection means the image on view, which at this zoom is a screen of several pages, so
        // four pages are printed and not one.
        seams.set(Range::Selection);
        r->ActPrintExecute(r->ActPrint);
        QCOMPARE(names(seams.printed), expectedNames(17, 20));
        delete r;
    }

    void printBoxWhilePrintingAndAfterFailure()
    {
        PrintSeams seams;
        seams.set(Range::All);
        for (bool noBox : {false, true}) {
            auto* r = new SheetReport(3);
            r->NoPrintMessage = noBox;
            r->ShowPreview();
            QTRY_VERIFY(r->previewComplete());
            bool boxSeen = false, disabledSeen = false;
            QString caption, text;
            // Set after the preview is complete, so only the print run reaches it. It writes to
            // locals of this loop pass and is replaced before the failing run.
            r->ActPageBeforePrint.OnExecute = [&](QObject*) {
                boxSeen = r->PrintMsg && r->PrintMsg->isVisible();
                disabledSeen = !r->isEnabled();
                if (r->PrintMsg) {
                    caption = r->PrintMsg->windowTitle();
                    text = r->PrintMsg->Label1->text();
                    const QString shots = qEnvironmentVariable("NB_REPORT_SHOT_DIR");
                    if (!shots.isEmpty()) {   // a run under a real display: the screen as shown
                        QTest::qWait(300);
                        QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QStringLiteral("/printing.png"));
                    }
                }
            };
            r->ActPrintExecute(r->ActPrint);
            QCOMPARE(boxSeen, !noBox);
            if (!noBox) {
                QCOMPARE(caption, QStringLiteral("Now Printing..."));
                QCOMPARE(text, QStringLiteral("ただいま印刷中です。\nしばらくお待ち下さい．．．"));
            }
            // The form is disabled during printing with or without the box, so this check stands
            // outside the condition.
            QVERIFY(disabledSeen);
            QVERIFY(!r->PrintMsg);
            QVERIFY(r->isEnabled());
            // A report handler that fails: the error goes on to the caller, the box is gone
            // and the window usable again.
            r->ActPageBeforePrint.OnExecute = [](QObject*) { throw std::runtime_error("印刷失敗"); };
            // Prints again on the same form, which also shows that the first run left it ready for
            // another.
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, r->ActPrintExecute(r->ActPrint));
            QVERIFY(!r->PrintMsg);
            QVERIFY(r->isEnabled());
            // The report engine must be back at Idle as well, not left in the middle of a run by
            // the exception.
            QCOMPARE(r->LightRep1.state(), TLightRep::State::Idle);
            delete r;
        }
    }

    void printToPdf()
    {
        QTemporaryDir dir;
        PrintSeams seams;
        seams.pdfPath = dir.filePath(QStringLiteral("out.pdf"));
        seams.set(Range::Pages, 2, 4);
        auto* r = new SheetReport(6);
        r->ShowPreview();
        QTRY_VERIFY(r->previewComplete());
        r->ActPrintExecute(r->ActPrint);
        QProcess info;
        // Needs pdfinfo, and pdftotext further down, to be installed. If a program cannot be
        // started, waitForFinished returns false and the test fails.
        info.start(QStringLiteral("pdfinfo"), {seams.pdfPath});
        QVERIFY(info.waitForFinished(30000));
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        // Pages 2 to 4 make 3. The word boundary keeps a count such as 30 from matching.
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\b"))), qPrintable(out));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {seams.pdfPath, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        // Text taken from a PDF can come back in compatibility forms of the same characters, so
        // both sides are normalized before they are compared.
        QString t = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        // Each name is on a page of its own, so breaks separate them in the output. With all white
        // space removed they must join up in page order with nothing between.
        t.remove(QRegularExpression(QStringLiteral("\\s")));
        const QString want = QStringLiteral("利用者2利用者3利用者4").normalized(QString::NormalizationForm_KC);
        QVERIFY2(t.contains(want), qPrintable(t));
        delete r;
    }

    void closingWhileLayingOutFreesTheForm()
    {
        // 500 records keep the layout busy when the form closes. The test never deletes the form;
        // the QPointer turning null shows that closing freed it.
        QPointer<SheetReport> r = new SheetReport(500);
        r->ShowPreview();
        QVERIFY(r->PreviewRunning);
        r->close();
        QTRY_VERIFY(r.isNull());
        QTest::qWait(20); // no step may run against the freed form
    }

    void opensInTheFrameAndLeavesItWhenClosed()
    {
        QMdiArea frame;
        frame.resize(1000, 800);
        frame.show();
        TBaseLRep::setFrame(&frame);
        QPointer<SheetReport> r = new SheetReport(30);
        r->ShowPreview();
        QCOMPARE(frame.subWindowList().size(), 1);
        QCOMPARE(frame.subWindowList().front()->widget(), static_cast<QWidget*>(r.data()));
        QVERIFY(r->PreviewRunning);
        // Leaving through the report's own action must free the form and also take its window out
        // of the frame.
        r->ActExit->trigger();
        QTRY_VERIFY(r.isNull());
        QTRY_COMPARE(frame.subWindowList().size(), 0);
        // Closing the frame's window itself stops the layout and frees the report too.
        QPointer<SheetReport> r2 = new SheetReport(30);
        r2->ShowPreview();
        frame.subWindowList().front()->close();
        QTRY_VERIFY(r2.isNull());
        TBaseLRep::setFrame(nullptr);
    }

    void previewImageLooksLikeThePage()
    {
        auto* r = new SheetReport(2);
        r->ShowPreview();
        const QImage img = r->LRPreviewControl1->currentImage();
        QCOMPARE(img.size(), QSize(794, 1123));
        // The item is 300 wide and its corner falls at 36, 36 on the page, so x = 186 is halfway
        // along its top edge. A grey value under 128 means the rule was drawn there.
        QVERIFY(qGray(img.pixel(36 + 150, 36)) < 128); // the item's top rule
        // Saves a picture of the form when the variable is set; no check depends on it.
        if (qEnvironmentVariableIsSet("NB_REPORT_PNG"))
            r->grab().save(qEnvironmentVariable("NB_REPORT_PNG"));
        delete r;
    }
};

// Supplies main() with a GUI application. The moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestBaseLRep)
#include "test_baselrep.moc"
