// The invoice, receipt and proxy-receipt reports on a real embedded database with rows
// written straight into it: each revision's pages (laid out through the print path into a
// recording output) compared with golden page texts, a repeated layout (zoom, then print)
// giving the first run's pages, the no-data message, one PDF per revision read back with
// pdftotext, and the notice's overflow warning.
#include "BillingFixture.h"
#include "ReportCapture.h"
#include "DataModule1.h"
#include "Rep_DairiJuryouA4_2.h"
#include "Rep_RiyousyaSeikyu.h"
#include "Rep_RiyousyaSeikyu_H1804.h"
#include "Rep_RiyousyaSeikyu_H1810.h"
#include "Rep_RiyousyaSeikyu_H2404.h"
#include "platform/report/PageRenderer.h"
#include "platform/win/MessageBox.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace nb::report;
using billing_test::dump;
using billing_test::printAll;
using billing_test::saveImages;

namespace {

// NB_SOURCE_DIR must hold the source root. When it is unset the variable reads as empty, the path
// starts at "/tests", and the open in compareGolden fails with that path as its message.
QString goldenPath(const QString& name)
{
    return qEnvironmentVariable("NB_SOURCE_DIR") + QStringLiteral("/tests/main/Forms/billing/golden/") + name
         + QStringLiteral(".page.txt");
}

// Compares with the golden file; NB_WRITE_GOLDEN=1 writes it instead (then read it through).
void compareGolden(const QString& name, const QString& actual)
{
    const QString path = goldenPath(name);
    // Only the presence of the variable counts, so NB_WRITE_GOLDEN=0 also overwrites the golden
    // file and compares nothing.
    if (qEnvironmentVariableIsSet("NB_WRITE_GOLDEN")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(actual.toUtf8());
        return;
    }
    QFile f(path);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
    const QStringList want = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    const QStringList got = actual.split(QLatin1Char('\n'));
    for (int i = 0; i < std::max(want.size(), got.size()); ++i) {
        const QString w = i < want.size() ? want[i] : QStringLiteral("<end>");
        const QString g = i < got.size() ? got[i] : QStringLiteral("<end>");
        // Both texts go into the message through one arg() call, so a "%1" inside a page line is
        // not taken for a placeholder.
        if (w != g)
            QFAIL(qPrintable(QStringLiteral("%1 line %2: expected \"%3\", got \"%4\"").arg(name).arg(i + 1).arg(w, g)));
    }
}

// The caller owns the report. The switch has no default, and the nullptr after it is reached only
// by a value outside the four revisions.
TRepRiyousyaSeikyuBase* newReport(int month)
{
    switch (nb::billing::SeikyuRevisionOf(month)) {
    case nb::billing::TSeikyuRevision::H2404: return new TRepRiyousyaSeikyu_H2404;
    case nb::billing::TSeikyuRevision::H1810: return new TRepRiyousyaSeikyu_H1810;
    case nb::billing::TSeikyuRevision::H1804: return new TRepRiyousyaSeikyu_H1804;
    case nb::billing::TSeikyuRevision::First: return new TRepRiyousyaSeikyu;
    }
    return nullptr;
}

// Waits at most 30 seconds and returns whatever reached standard output. A program that does not
// start gives an empty text, which the caller sees as its expected strings missing.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString squeeze(const QString& s)
{
    // Compatibility normalization comes first: it turns full-width forms into ASCII and the
    // ideographic space into a plain one, which the \s below then removes. "￥ ２，０３４．－" becomes
    // "¥2,034.-".
    QString n = s.normalized(QString::NormalizationForm_KC);
    n.remove(QRegularExpression(QStringLiteral("\\s")));
    return n;
}

} // namespace

// The tests share one database and one DM1, filled once. A test that adds rows has to use a month
// the others do not read, as 201907 in the overflow test; 201906 has to stay empty for the no-data
// test.
class TestBillingReports : public QObject {
    Q_OBJECT
    std::unique_ptr<nb::test::WorkingDatabase> wdb;

private slots:
    void initTestCase()
    {
        wdb = std::make_unique<nb::test::WorkingDatabase>();
        DM1 = new TDM1;
        wdb->attach(*DM1);
        billing_test::Fixture(wdb->connection()).fill();
    }
    void cleanupTestCase()
    {
        // The working database goes while the DM1 it was attached to still exists; the global is
        // cleared last so that it does not dangle.
        wdb.reset();
        delete DM1;
        DM1 = nullptr;
    }

    void goldenPages_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("office");
        QTest::addColumn<int>("mode");
        // The string literals below are stored as QString, matching this column's type and the
        // QFETCH in goldenPages.
        QTest::addColumn<QString>("golden");
        QTest::newRow("2012-04 revision, invoices") << 201905 << 1 << 1 << "seikyu_h2404";
        QTest::newRow("2012-04 revision, mobility office, receipts") << 201905 << 2 << 0 << "ryousyu_h2404_idou";
        QTest::newRow("2006-10 revision") << 200610 << 1 << 1 << "seikyu_h1810";
        QTest::newRow("2006-04 revision") << 200604 << 1 << 1 << "seikyu_h1804";
        QTest::newRow("first revision") << 200603 << 1 << 1 << "seikyu_first";
    }
    void goldenPages()
    {
        QFETCH(int, month);
        QFETCH(int, office);
        QFETCH(int, mode);
        QFETCH(QString, golden);
        // Declared before the report, so it records messages from the whole run and is destroyed
        // after the report.
        nb::win::MessageRecorder msgs;
        std::unique_ptr<TRepRiyousyaSeikyuBase> rep(newReport(month));
        rep->PreviewSeikyu(month, office, mode);
        const std::vector<Page> pages = printAll(*rep);
        QCOMPARE(msgs.count(), 0);
        // A mismatch returns only from compareGolden, so the page images are still written and can
        // be looked at.
        compareGolden(golden, dump(pages));
        saveImages(golden, pages);
    }

    void zoomAndPrintGiveTheFirstRunsPages()
    {
        std::unique_ptr<TRepRiyousyaSeikyuBase> rep(newReport(201905));
        rep->PreviewSeikyu(201905, 1, 1);
        const QString first = dump(printAll(*rep));
        rep->Act80Execute(rep->Act50);                  // a zoom lays the report out again
        // The new layout is waited for with the event loop running; the page count and the second
        // print are checked only once it is complete.
        while (!rep->previewComplete())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCOMPARE(rep->LRPreviewControl1->pagesLaidOut(), 5);
        QCOMPARE(dump(printAll(*rep)), first);
        // The preview's first page is the first recipient's first page, amount and all.
        rep->ActPreviewExecute(nullptr);
        // The amount looked for is the co-payment of 1,234 plus the two non-benefit lines of that
        // month: 1,234 + 300 + 500 = 2,034.
        const Page* p1 = rep->LRPreviewControl1->storedPage(1);
        QVERIFY(p1);
        QVERIFY(p1->findText(QStringLiteral("￥ ２，０３４．－")));
    }

    void noDataSaysSo()
    {
        nb::win::MessageRecorder msgs;
        std::unique_ptr<TRepRiyousyaSeikyuBase> rep(newReport(201906));
        rep->PreviewSeikyu(201906, 1, 1);
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("印刷対象データがありません．")});
        TRepDairiJuryouA4_2 dairi;
        dairi.PreviewDairiJuryou(201906, 1);
        // The recorder is still the one from the invoice report, so the second report adds exactly
        // one message.
        QCOMPARE(msgs.count(), 2);
    }

    void pdfOfEachRevision_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("2012-04") << 201905 << QStringList{"令和元年5月分", "居宅身体", "合計", "¥2,034.-", "サービス総費用12,345円"};
        // "1.5" is the visit from 9:00 to 10:30, stored as 3 half-hour units; 1,235 is a tenth of
        // 12,345 rounded up.
        QTest::newRow("2006-10") << 200610 << QStringList{"平成18年10月分", "1.5", "利用者1割負担額1,235円"};
        QTest::newRow("2006-04") << 200604 << QStringList{"平成18年4月分", "派遣人数欄の数字は人目を表します。"};
        // The month's total names history row 1, so the old address is expected although row 2 is
        // the one in use.
        QTest::newRow("first") << 200603 << QStringList{"平成18年3月分", "居宅移動", "東京都千代田区旧町1-1"};
    }
    void pdfOfEachRevision()
    {
        QFETCH(int, month);
        QFETCH(QStringList, texts);
        std::unique_ptr<TRepRiyousyaSeikyuBase> rep(newReport(month));
        rep->PreviewSeikyu(month, 1, 1);
        const std::vector<Page> pages = printAll(*rep);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("seikyu.pdf"));
        QVERIFY(writePdf(path, pages, rep->LightRep1.Title));
        // The "-" sends the text to standard output, where run() reads it. Page text and expected
        // strings are both squeezed, so character width and line breaks do not matter.
        const QString text = squeeze(run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}));
        for (const QString& t : texts)
            QVERIFY2(text.contains(squeeze(t)), qPrintable(t));
    }

    void dairiJuryouPages()
    {
        nb::win::MessageRecorder msgs;
        TRepDairiJuryouA4_2 rep;
        rep.PreviewDairiJuryou(201905, 1);
        const std::vector<Page> pages = printAll(rep);
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(pages.front().orientation(), Orientation::Landscape);
        compareGolden(QStringLiteral("dairi_juryou"), dump(pages));
        saveImages(QStringLiteral("dairi_juryou"), pages);
    }

    void dairiJuryouOverflowIsPrintedWholeAndNamed()
    {
        billing_test::insert(wdb->connection(), "R_SERVICE_TOTAL",
                             {{"JIGYOSYA_ID", 1}, {"JIGYO_SERVICE_ID", 1}, {"RIYOUSYA_ID", 3}, {"RIYOUSYA_HISTORY_NO", 1},
                              {"SERVICE_YMONTH", 201907}, {"JISSEKI_USED_SU", 0}, {"SIENHI_TOTAL_YEN", 12345678},
                              {"HONNIN_RIYOUSYA_HUTAN", 0}, {"JOSEI_JITITAI", 0}});
        DM1->IBTransaction1.commit(); // the data module's snapshot sees the new row
        nb::win::MessageRecorder msgs;
        TRepDairiJuryouA4_2 rep;
        rep.PreviewDairiJuryou(201907, 1);
        const std::vector<Page> pages = printAll(rep);
        // Checked before pages[0] is read, since QCOMPARE leaves the test on a mismatch.
        QCOMPARE(int(pages.size()), 1);
        QVERIFY(pages[0].findText(QStringLiteral("１２３４５６７８")));
        QCOMPARE(rep.OverflowNames(), QStringList{QStringLiteral("上田三郎")});
        // Keeps the event loop running until the warning arrives, as it may come after the preview
        // call returns; last() below needs at least one message.
        QTRY_VERIFY(msgs.count() >= 1);
        QVERIFY(msgs.last().text.contains(QStringLiteral("上田三郎")));
        QCOMPARE(msgs.last().kind, nb::win::MsgKind::Warning);
    }
};

// The test class is declared in this .cpp, so the moc output has to be included here for its slots
// to be found.
QTEST_MAIN(TestBillingReports)
#include "tst_billing_reports.moc"
