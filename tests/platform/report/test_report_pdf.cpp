// The renderer writes the laid-out pages to PDF: page count and text read back with poppler,
// and the file is written whole or not at all.
#include "SampleReport.h"

#include "platform/report/PageRenderer.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace nb::report;
using sample::ListReport;

namespace {

QGuiApplication& app()
{
    static int argc = 1;
    static char name[] = "test_report_pdf";
    static char* argv[] = {name, nullptr};
    static QGuiApplication a(argc, argv);
    return a;
}

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// pdftotext output compared after NFKC (it maps some kanji to radicals) and without spaces.
QString squeeze(const QString& s)
{
    QString n = s.normalized(QString::NormalizationForm_KC);
    n.remove(QRegularExpression(QStringLiteral("\\s")));
    return n;
}

int pdfPages(const QString& path)
{
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// While it lives, files of this process cannot grow past `bytes`: a write beyond fails as on
// a full disk (EFBIG, the signal ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = old_;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

} // namespace

TEST(ReportPdf, PrintJobWritesThePagesWithTheirTexts)
{
    app();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    ListReport r(12); // three pages
    PdfFileOutput out(path);
    r.data.first();
    r.rep.runPrintJob(out, [&] { return r.atEnd(); });
    ASSERT_TRUE(out.ok()) << out.errorString().toStdString();
    EXPECT_EQ(pdfPages(path), 3);
    const QString page2 = squeeze(run(QStringLiteral("pdftotext"), {"-f", "2", "-l", "2", path, "-"}));
    for (const char* t : {"利用者一覧", "2頁", "利用者6", "利用者10", "15,000", "事業所控"})
        EXPECT_TRUE(page2.contains(squeeze(QString::fromUtf8(t)))) << t << " in " << page2.toStdString();
    EXPECT_FALSE(page2.contains(squeeze(QStringLiteral("利用者11"))));
    // Nothing but the PDF is left in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.pdf"});
}

TEST(ReportPdf, RangeAndFailures)
{
    app();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("range.pdf"));
    {
        ListReport r(25);
        r.rep.FirstPage = 2;
        r.rep.LastPage = 3;
        PdfFileOutput out(path);
        r.data.first();
        r.rep.runPrintJob(out, [&] { return r.atEnd(); });
        ASSERT_TRUE(out.ok());
        EXPECT_EQ(pdfPages(path), 2);
        const QString first = squeeze(run(QStringLiteral("pdftotext"), {"-f", "1", "-l", "1", path, "-"}));
        EXPECT_TRUE(first.contains(squeeze(QStringLiteral("2 頁"))));
    }
    {
        // An existing file is replaced only by a complete new one; a range holding no page
        // leaves it as it was.
        ListReport r(3);
        r.rep.FirstPage = 5;
        PdfFileOutput out(path);
        r.data.first();
        r.rep.runPrintJob(out, [&] { return r.atEnd(); });
        EXPECT_FALSE(out.ok());
        EXPECT_EQ(pdfPages(path), 2);
    }
    {
        ListReport r(3);
        PdfFileOutput out(dir.filePath(QStringLiteral("no/such/folder/x.pdf")));
        r.data.first();
        EXPECT_THROW(r.rep.runPrintJob(out, [&] { return r.atEnd(); }), ReportError);
        EXPECT_FALSE(out.ok());
        EXPECT_FALSE(out.errorString().isEmpty());
        EXPECT_EQ(r.rep.state(), TLightRep::State::Idle);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"range.pdf"});
}

TEST(ReportPdf, FullDiskLeavesTheOldFileAndSaysWhy)
{
    app();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.pdf"));
    ListReport small(3);
    QString error;
    ASSERT_TRUE(writePdf(path, small.layoutAll(), QStringLiteral("一覧"), &error)) << error.toStdString();
    const QByteArray before = readAll(path);
    ASSERT_GT(before.size(), 0);

    ListReport big(40);
    const auto pages = big.layoutAll();
    // Cut at several sizes: inside the first page, between pages, in the trailer.
    for (rlim_t limit : {rlim_t(512), rlim_t(before.size() / 2), rlim_t(before.size() + 2000)}) {
        SCOPED_TRACE(limit);
        bool written = true;
        error.clear();
        {
            FileSizeLimit full(limit);
            written = writePdf(path, pages, QStringLiteral("一覧"), &error);
        }
        EXPECT_FALSE(written);
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("ディスクの空き容量が足りません"))) << error.toStdString();
        EXPECT_EQ(readAll(path), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.pdf"});
    }

    // A print job stops at the page where the disk ran full; nothing is left but the old file.
    {
        PdfFileOutput out(path);
        big.data.first();
        FileSizeLimit full(before.size() / 2);
        EXPECT_THROW(big.rep.runPrintJob(out, [&] { return big.atEnd(); }), ReportError);
        EXPECT_FALSE(out.ok());
        // The reason of the file that was dropped on the way is still told whole.
        EXPECT_TRUE(out.errorString().contains(path)) << out.errorString().toStdString();
        EXPECT_TRUE(out.errorString().contains(QStringLiteral("ディスクの空き容量が足りません")))
            << out.errorString().toStdString();
    }
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.pdf"});

    // A folder that does not exist: false with the reason, no exception.
    EXPECT_FALSE(writePdf(dir.filePath(QStringLiteral("no/such/x.pdf")), pages, QStringLiteral("一覧"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("保存先のフォルダがありません"))) << error.toStdString();
}

TEST(ReportPdf, RenderedPageShowsTextAndRules)
{
    app();
    ListReport r(3);
    const auto pages = r.layoutAll();
    ASSERT_EQ(pages.size(), 1u);
    const QImage img = renderPageImage(pages[0], 1.0);
    ASSERT_EQ(img.size(), QSize(794, 1123));
    // The frame of the first row is drawn: dark pixels along its top rule.
    const int ruleY = 36 + int(ListReport::kHeaderHeight + ListReport::kGap);
    int dark = 0;
    for (int x = 40; x < 750; ++x)
        if (qGray(img.pixel(x, ruleY)) < 128)
            ++dark;
    EXPECT_GT(dark, 600);
    // The title is inked in its band, the space between the bands is blank.
    auto inked = [&](QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    ++n;
        return n;
    };
    EXPECT_GT(inked(QRect(250, 36, 300, 30)), 50);
    EXPECT_EQ(inked(QRect(40, 36 + 62, 700, 4)), 0);
    if (qEnvironmentVariableIsSet("NB_REPORT_PNG"))
        img.save(qEnvironmentVariable("NB_REPORT_PNG"));
}

TEST(ReportPdf, ShapesVerticalTextAndRulesRender)
{
    app();
    TLightRep rep;
    auto* band = rep.addLayoutPanel(QStringLiteral("B"), 300);
    auto* multi = band->addItem(QStringLiteral("M"), QRectF(0, 0, 200, 60),
                                QStringLiteral("支給決定障害者等\n\r氏　　　　　名"));
    multi->setLines(lsSingle);
    multi->Alignment = HAlign::Center;
    auto* vert = band->addItem(QStringLiteral("V"), QRectF(220, 0, 30, 200), QStringLiteral("実費明細"));
    vert->Vertical = true;
    vert->Alignment = HAlign::Center;
    vert->setLines(lsDouble);
    band->addShape(QStringLiteral("E"), QRectF(300, 0, 80, 50), TLRShapeKind::Ellipse);
    band->addShape(QStringLiteral("S"), QRectF(400, 0, 20, 20), TLRShapeKind::FilledSquare);
    auto* half = band->addShape(QStringLiteral("H"), QRectF(0, 250, 700, 2), TLRShapeKind::HorizontalLine);
    half->Style = lsHalf;
    rep.beginPreview();
    const Page page = rep.layoutNextPage();
    const QImage img = renderPageImage(page, 1.0);
    auto inked = [&](QRect area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(img.pixel(x, y)) < 160)
                    ++n;
        return n;
    };
    // Both lines of the two-line head are inked, above and below the item's middle.
    EXPECT_GT(inked(QRect(60, 40, 120, 25)), 30);
    EXPECT_GT(inked(QRect(60, 68, 120, 25)), 30);
    // Vertical text runs down its narrow item, four characters deep.
    EXPECT_GT(inked(QRect(262, 102, 20, 14)), 10);
    EXPECT_GT(inked(QRect(262, 154, 20, 14)), 10);
    EXPECT_EQ(inked(QRect(262, 180, 20, 40)), 0);
    // The filled square is solid, the ellipse hollow.
    EXPECT_EQ(inked(QRect(440, 40, 12, 12)), 144);
    EXPECT_EQ(inked(QRect(366, 56, 10, 10)), 0);
    EXPECT_GT(inked(QRect(334, 56, 5, 10)), 0);
    if (qEnvironmentVariableIsSet("NB_REPORT_PNG"))
        img.save(qEnvironmentVariable("NB_REPORT_PNG"));
}

namespace {

// The decompressed content streams of the pages of a PDF written by the renderer, in order.
QList<QByteArray> pageContents(const QByteArray& pdf)
{
    QList<QByteArray> out;
    qsizetype at = 0;
    for (;;) {
        const qsizetype s = pdf.indexOf("stream\n", at);
        if (s < 0)
            break;
        const qsizetype begin = s + 7;
        const qsizetype end = pdf.indexOf("endstream", begin);
        if (end < 0)
            break;
        at = end + 9;
        if (s >= 3 && pdf.mid(s - 3, 3) == "end")
            continue;
        QByteArray packed = pdf.mid(begin, end - begin);
        // qUncompress wants the size ahead of the zlib stream; a generous one is enough.
        QByteArray sized(4, '\0');
        const quint32 room = 64u << 20;
        sized[0] = char(room >> 24);
        sized[1] = char(room >> 16);
        sized[2] = char(room >> 8);
        sized[3] = char(room);
        const QByteArray plain = qUncompress(sized + packed);
        if (plain.contains(" cm\n"))
            out << plain;
    }
    return out;
}

int countOf(const QByteArray& content, const QRegularExpression& re)
{
    int n = 0;
    for (auto it = re.globalMatch(QString::fromLatin1(content)); it.hasNext(); it.next())
        ++n;
    return n;
}

} // namespace

TEST(ReportPdf, AGridIsOnePathOfWholeRulesAndFittingTextsShareTheirTextObjects)
{
    app();
    // A 20 x 20 grid whose cells each draw their four sides, a digit in every cell, and one
    // text too long for its cell.
    Page page(a4Size(Orientation::Portrait), Orientation::Portrait);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c) {
            const QRectF cell(100 + c * 25, 100 + r * 25, 25, 25);
            for (const QLineF& side : {QLineF(cell.topLeft(), cell.topRight()), QLineF(cell.bottomLeft(), cell.bottomRight()),
                                       QLineF(cell.topLeft(), cell.bottomLeft()), QLineF(cell.topRight(), cell.bottomRight())})
                page.addLine(LineElement{side});
            TextElement t;
            t.rect = cell;
            t.text = QString::number((r * 20 + c) % 10);
            t.hAlign = HAlign::Center;
            t.vAlign = VAlign::Center;
            page.addText(t);
        }
    TextElement marker;
    marker.rect = QRectF(100, 800, 400, 20);
    marker.text = QStringLiteral("格子の下の見出し");
    page.addText(marker);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.pdf"));
    QString error;
    // A second page: a text too long for its rectangle, still clipped to it.
    Page second(a4Size(Orientation::Portrait), Orientation::Portrait);
    TextElement wide;
    wide.rect = QRectF(100, 700, 40, 20);
    wide.text = QStringLiteral("はみ出す長い見出しの文字列");
    second.addText(wide);
    ASSERT_TRUE(writePdf(path, {page, second}, QStringLiteral("格子"), &error)) << error.toStdString();
    EXPECT_EQ(pdfPages(path), 2);
    const QList<QByteArray> contents = pageContents(readAll(path));
    ASSERT_EQ(contents.size(), 2);
    // 21 horizontal and 21 vertical rules, not 1,600 sides.
    EXPECT_EQ(countOf(contents[0], QRegularExpression(QStringLiteral(" m\\n"))), 42);
    // The 400 digits and the heading go out in one text object, unclipped.
    EXPECT_EQ(countOf(contents[0], QRegularExpression(QStringLiteral("BT\\n"))), 1);
    EXPECT_EQ(countOf(contents[0], QRegularExpression(QStringLiteral("W\\* n\\n"))), 0);
    EXPECT_GT(countOf(contents[1], QRegularExpression(QStringLiteral("W\\* n\\n"))), 0);
    // Every digit and both texts read back, the digits row by row.
    const QString text = run(QStringLiteral("pdftotext"), {"-layout", "-f", "1", "-l", "1", path, "-"});
    QString firstRow;
    for (int c = 0; c < 20; ++c)
        firstRow += QString::number(c % 10);
    EXPECT_TRUE(squeeze(text).contains(firstRow)) << text.toStdString();
    EXPECT_TRUE(squeeze(text).contains(squeeze(QStringLiteral("格子の下の見出し")))) << text.toStdString();
    EXPECT_EQ(squeeze(text).count(QRegularExpression(QStringLiteral("[0-9]"))), 400);
    // The raster page shows the whole grid: ink all along the middle rule.
    const QImage img = renderPageImage(page, 1.0);
    int dark = 0;
    for (int x = 100; x < 600; ++x)
        if (qGray(img.pixel(x, 100 + 10 * 25)) < 128)
            ++dark;
    EXPECT_GE(dark, 499);
}
