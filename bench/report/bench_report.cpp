// A 500-page report of a simple grid layout (a header band, a grid of 30 ruled rows with five
// cells each, a footer): pages laid out per second by the engine alone, by the preview's paced
// layout, and by a print run into a PDF; and the time from ShowPreview to the first page shown.
#include "BaseLRepU.h"

#include "platform/report/PageRenderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace nb::report;

namespace {

constexpr int kPages = 500;
constexpr int kRows = 30;

class GridReport : public TBaseLRep {
public:
    GridReport() : TBaseLRep(QStringLiteral("一覧"))
    {
        std::vector<std::vector<QVariant>> rows;
        rows.reserve(kPages * kRows);
        for (int i = 1; i <= kPages * kRows; ++i)
            rows.push_back({i, QStringLiteral("利用者　%1").arg(i), qint64(i) * 1234, QStringLiteral("居宅介護")});
        data.setData({"NO", "NAME", "KINGAKU", "SERVICE"}, std::move(rows));
        dsMast.DataSet = &data;

        auto* head = LightRep1.addLayoutPanel(QStringLiteral("Head"), 50);
        head->addItem(QStringLiteral("Title"), QRectF(0, 0, 722, 30), QStringLiteral("利用者別請求一覧"))->Alignment = HAlign::Center;
        auto* pageNo = head->addItem(QStringLiteral("PageNo"), QRectF(600, 30, 122, 20));
        head->OnBeforePrint = [this, pageNo](TLRPanel&, PrintStatus&) {
            pageNo->Text = QStringLiteral("%1 頁").arg(LightRep1.pagesLaidOut());
        };
        auto* body = LightRep1.addGridPanel(QStringLiteral("Body"), kRows * 30, QRectF(0, 0, 722, kRows * 30), 1, kRows);
        auto* row = LightRep1.addSubPanel(QStringLiteral("Row"), 722, 30);
        const double widths[] = {60, 260, 160, 142, 100};
        const char* names[] = {"No", "Name", "Service", "Kingaku", "Mark"};
        double x = 0;
        for (int c = 0; c < 5; ++c) {
            auto* it = row->addItem(QString::fromLatin1(names[c]), QRectF(x, 0, widths[c], 30));
            it->setLines(lsSingle);
            x += widths[c];
        }
        row->item(QStringLiteral("Kingaku"))->Mask = QStringLiteral("#,##0");
        row->item(QStringLiteral("Kingaku"))->Alignment = HAlign::Right;
        body->Grid->SubPanel = row;
        row->OnBeforePrint = [this, row](TLRPanel&, PrintStatus& st) {
            if (data.eof()) {
                st = psLineOnly;
                return;
            }
            row->item(QStringLiteral("No"))->Text = data.asString(QStringLiteral("NO"));
            row->item(QStringLiteral("Name"))->Text = data.asString(QStringLiteral("NAME"));
            row->item(QStringLiteral("Service"))->Text = data.asString(QStringLiteral("SERVICE"));
            row->item(QStringLiteral("Kingaku"))->setValue(data.asInt64(QStringLiteral("KINGAKU")));
            row->item(QStringLiteral("Mark"))->Text = QStringLiteral("○");
        };
        row->OnAfterPrint = [this](TLRPanel&) { data.next(); };
        auto* foot = LightRep1.addLayoutPanel(QStringLiteral("Foot"), 20);
        foot->AlignBottom = true;
        foot->addItem(QStringLiteral("F"), QRectF(0, 0, 722, 20), QStringLiteral("事業所控"));
    }
    MemoryRowSource data;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);

    // The engine alone.
    {
        GridReport r;
        QElapsedTimer t;
        t.start();
        r.data.first();
        r.LightRep1.beginPreview();
        int pages = 0;
        while (!r.IsReportEnd()) {
            (void)r.LightRep1.layoutNextPage();
            ++pages;
        }
        const double s = t.nsecsElapsed() / 1e9;
        std::printf("engine layout: %d pages in %.3f s = %.0f pages/s\n", pages, s, pages / s);
    }

    // The preview: first page shown, then the paced layout to the end.
    {
        auto* r = new GridReport;
        r->show();
        QElapsedTimer t;
        t.start();
        r->ShowPreview();
        // The first page painted: the window's own paint plus the page at full size.
        app.processEvents();
        (void)r->LRPreviewControl1->currentImage();
        const double first = t.nsecsElapsed() / 1e9;
        while (!r->previewComplete())
            app.processEvents(QEventLoop::AllEvents, 50);
        const double all = t.nsecsElapsed() / 1e9;
        const int pages = r->LRPreviewControl1->pagesLaidOut();
        std::printf("preview: first page shown after %.3f s; %d pages laid out in %.3f s = %.0f pages/s\n",
                    first, pages, all, pages / all);
        // Stepping through the stored pages (each painted when shown).
        QElapsedTimer step;
        step.start();
        for (int i = 0; i < 50; ++i) {
            r->ActNextPageExecute();
            r->LRPreviewControl1->repaint();
        }
        std::printf("preview: next page shown in %.2f ms on average\n", step.nsecsElapsed() / 1e6 / 50);
        delete r;
    }

    // A print run of every page into a PDF.
    {
        QTemporaryDir dir;
        GridReport r;
        PdfFileOutput out(dir.filePath(QStringLiteral("bench.pdf")));
        QElapsedTimer t;
        t.start();
        r.data.first();
        const int pages = r.LightRep1.runPrintJob(out, [&] { return r.IsReportEnd(); });
        const double s = t.nsecsElapsed() / 1e9;
        std::printf("print to PDF: %d pages in %.3f s = %.0f pages/s (%s)\n", pages, s, pages / s,
                    out.ok() ? "ok" : qPrintable(out.errorString()));
    }
    return 0;
}
