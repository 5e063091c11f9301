// The four pay documents on a real embedded database with rows written straight into it:
// each document's pages (laid out through the print path into a recording output) compared
// with golden page texts, captions and footer read again at the next entry, the pay-day
// error, the no-data message, one PDF per document read back with pdftotext.
// NB_PAGE_IMAGES=<folder> saves the pages as PNG files.
#include "DataModule1.h"
#include "PayReportsFixture.h"
#include "Rep_HelperJisseki.h"
#include "Rep_HelperJisseki_H1804.h"
#include "Rep_HelperJisseki_H1810.h"
#include "Rep_HelperSiharai.h"
#include "Rep_HelperSyukei.h"
#include "Rep_HelperTingin.h"
#include "platform/win/MessageBox.h"
#include "tests/support/ReportPages.h"
#include "tests/support/WorkingDatabase.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace nb::report;

namespace {

// Builds the golden folder from NB_SOURCE_DIR. The variable has to be set when the tests run: when
// it is unset, qEnvironmentVariable gives an empty text and the path starts at /tests.
QString goldenDir() { return qEnvironmentVariable("NB_SOURCE_DIR") + QStringLiteral("/tests/main/pay/golden"); }

// Prints the report once and uses that one set of pages both for the golden comparison and for the
// saved images, so an image shows exactly the pages that were compared.
void checkGolden(const QString& name, TBaseLRep& rep)
{
    const std::vector<Page> pages = nb::test::printAll(rep);
    nb::test::compareGolden(goldenDir(), name, nb::test::dumpPages(pages));
    nb::test::savePageImages(name, pages);
}

// Brings expected and extracted texts to one form, so that spacing and character width in the PDF
// text do not matter. "移動ⅠＡ" becomes "移動IA".
QString squeeze(const QString& s)
{
    // Normalising has to come before the removal: NFKC turns a full-width space into a plain one,
    // which \s then matches. Without Unicode properties switched on, \s would leave the full-width
    // space in place.
    QString n = s.normalized(QString::NormalizationForm_KC);
    n.remove(QRegularExpression(QStringLiteral("\\s")));
    return n;
}

// Creates the report named by kind and runs its preview entry. arg is a month as YYYYMM (201905),
// except for "tingin", where it is a year (2019). Helper 0 stands for every worker. The caller
// owns the report, so these tests do not go through the RepHelper globals that the print dialog
// uses.
std::unique_ptr<TBaseLRep> openReport(const QString& kind, int arg, int helper)
{
    if (kind == QLatin1String("jisseki_first")) {
        auto r = std::make_unique<TRepHelperJisseki>();
        r->PreviewMonth(arg, helper);
        return r;
    }
    if (kind == QLatin1String("jisseki_h1804")) {
        auto r = std::make_unique<TRepHelperJisseki_H1804>();
        r->PreviewMonth(arg, helper);
        return r;
    }
    if (kind == QLatin1String("jisseki_h1810")) {
        auto r = std::make_unique<TRepHelperJisseki_H1810>();
        r->PreviewMonth(arg, helper);
        return r;
    }
    if (kind == QLatin1String("siharai")) {
        auto r = std::make_unique<TRepHelperSiharai>();
        r->PreviewMonth(arg, helper);
        return r;
    }
    if (kind == QLatin1String("tingin")) {
        auto r = std::make_unique<TRepHelperTingin>();
        r->PreviewYear(arg, helper);
        return r;
    }
    // Reached by "syukei" and also by a kind that matches none of the names above, so a misspelt
    // kind in a data row opens the totals. The helper is not passed on, since PreviewMonth of this
    // report takes just the month.
    auto r = std::make_unique<TRepHelperSyukei>();
    r->PreviewMonth(arg);
    return r;
}

} // namespace

// The tests share one database, filled once in initTestCase, and Qt runs them in the order they
// are declared. A test that adds rows therefore has to take them out again before it ends, or the
// tests after it see other captions, footers or pay days.
class TestHelperPayReports : public QObject {
    Q_OBJECT
    std::unique_ptr<nb::test::WorkingDatabase> wdb;

private slots:
    // The three tables are emptied before the fixture fills the database, so rows that came with
    // the working database cannot mix with the test's own. T_SIKYU_MEISAI has to stay without rows
    // here, because the golden statements show the built-in captions.
    void initTestCase()
    {
        wdb = std::make_unique<nb::test::WorkingDatabase>();
        wdb->exec(QStringLiteral("DELETE FROM M_HELPER_TANKA"));
        wdb->exec(QStringLiteral("DELETE FROM P_HELPER_FOOTER"));
        wdb->exec(QStringLiteral("DELETE FROM T_SIKYU_MEISAI"));
        DM1 = new TDM1;
        wdb->attach(*DM1);
        pay_test::Fixture(wdb->connection()).fill();
    }
    // Releases the database before DM1, and sets DM1 to null so that the global does not point at
    // a deleted object.
    void cleanupTestCase()
    {
        wdb.reset();
        delete DM1;
        DM1 = nullptr;
    }

    // The golden column names the expected page text and is the same as kind in these rows. A
    // second case of one kind would need a golden name of its own.
    void goldenPages_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("arg");
        QTest::addColumn<int>("helper");
        QTest::addColumn<QString>("golden");
        QTest::newRow("activity 2019-05, every worker: 38 rows on two pages, then worker 2")
            << "jisseki_h1810" << 201905 << 0 << "jisseki_h1810";
        QTest::newRow("activity 2006-04, five categories") << "jisseki_h1804" << 200604 << 0 << "jisseki_h1804";
        QTest::newRow("activity 2006-03, four categories and the empty 区分") << "jisseki_first" << 200603 << 1 << "jisseki_first";
        QTest::newRow("statements 2019-05, one a worker, built-in captions") << "siharai" << 201905 << 0 << "siharai";
        QTest::newRow("ledger 2019, by kana then id") << "tingin" << 2019 << 0 << "tingin";
        QTest::newRow("totals 2019-05, three workers") << "syukei" << 201905 << 0 << "syukei";
    }
    void goldenPages()
    {
        QFETCH(QString, kind);
        QFETCH(int, arg);
        QFETCH(int, helper);
        QFETCH(QString, golden);
        // Declared before the report is opened, so that messages raised during the preview are
        // recorded.
        nb::win::MessageRecorder msgs;
        std::unique_ptr<TBaseLRep> rep = openReport(kind, arg, helper);
        // Checked before the pages: QCOMPARE leaves the test on failure, so a pay-day or no-data
        // message shows up as its own text and not as a difference in the golden pages.
        QCOMPARE(msgs.texts(), QStringList());
        checkGolden(golden, *rep);
    }

    // Covers the worker filter and a statement whose worker has no master row. With helper 2 the
    // activity record shrinks to one page without worker 1's name. The 2019-07 statement is still
    // printed, with an empty name.
    void oneWorkerAndAWorkerMissingFromTheMaster()
    {
        nb::win::MessageRecorder msgs;
        TRepHelperJisseki_H1810 jisseki;
        jisseki.PreviewMonth(201905, 2);
        const auto pages = nb::test::printAll(jisseki);
        QCOMPARE(int(pages.size()), 1);
        QVERIFY(pages[0].findText(QStringLiteral("佐藤花子")));
        QVERIFY(!pages[0].findText(QStringLiteral("山田太郎")));

        TRepHelperSiharai siharai;
        siharai.PreviewMonth(201907, 0);
        const auto statements = nb::test::printAll(siharai);
        QCOMPARE(int(statements.size()), 1);
        QCOMPARE(siharai.ItemHelperName->Text, QString());   // the last statement laid out
        // The pay date lies in the month after the work month: 2019-07 is paid in August, just as
        // 2019-05 is paid on June 29 in the PDF test.
        QVERIFY(statements[0].findText(QStringLiteral("令和 1年 8月29日")));
        QCOMPARE(msgs.count(), 0);
    }

    // Item names and the footer changed in the settings show at the next entry of an open
    // report.
    void captionsAndFooterAreReadAtEveryEntry()
    {
        // One report object is used to the end of the test. Its captions can change between two
        // PreviewMonth calls only if each call reads the tables again.
        TRepHelperSiharai rep;
        rep.PreviewMonth(201905, 2);
        // The item table has no rows yet, so this is the built-in caption that the stored name has
        // to replace below.
        QCOMPARE(rep.ItemST[11]->Text, QStringLiteral("交通費"));   // the statement's own table
        auto& db = wdb->connection();
        // Fills both kinds, 1 and 2, for numbers 1 to 15, with a text just for pay item 11. Stored
        // empty names count as names: they blank the built-in captions instead of falling back to
        // them.
        for (int n = 1; n <= 15; ++n) {
            nb::test::insertRow(db, "T_SIKYU_MEISAI", {{"ITEM_NO", n}, {"SIKYU_KOUJO", 1}, {"ITEM_NAME", n == 11 ? pay_test::u("通勤費") : QVariant(QString())}});
            nb::test::insertRow(db, "T_SIKYU_MEISAI", {{"ITEM_NO", n}, {"SIKYU_KOUJO", 2}, {"ITEM_NAME", QString()}});
        }
        // Number 16 lies outside the fifteen items of a kind, so its name must not reach the page.
        nb::test::insertRow(db, "T_SIKYU_MEISAI", {{"ITEM_NO", 16}, {"SIKYU_KOUJO", 1}, {"ITEM_NAME", pay_test::u("範囲外")}});
        // An UPDATE needs a footer row to work on. The fixture's fill has to supply it, since
        // initTestCase emptied this table.
        wdb->exec(QStringLiteral("UPDATE P_HELPER_FOOTER SET FOOTER_NAME = 'NEW FOOTER'"));
        rep.PreviewMonth(201905, 2);
        const auto pages = nb::test::printAll(rep);
        QCOMPARE(int(pages.size()), 1);
        QVERIFY(pages[0].findText(QStringLiteral("通勤費")));
        QVERIFY(!pages[0].findText(QStringLiteral("交通費")));
        QVERIFY(!pages[0].findText(QStringLiteral("範囲外")));
        QVERIFY(pages[0].findText(QStringLiteral("NEW FOOTER")));
        // A zero under a caption prints 0; under an empty caption, blank: pay 1 now has none.
        QCOMPARE(rep.ItemSD[1]->Text, QString());
        QCOMPARE(rep.ItemSD[11]->Text, QStringLiteral("300"));
        TRepHelperSyukei totals;
        totals.PreviewMonth(201905);
        QVERIFY(nb::test::printAll(totals)[0].findText(QStringLiteral("通勤費")));
        // Takes the item names out again, so that the tests below find the table empty as before.
        // Deleting the footer row also sets up the check on an empty footer.
        wdb->exec(QStringLiteral("DELETE FROM T_SIKYU_MEISAI"));
        wdb->exec(QStringLiteral("DELETE FROM P_HELPER_FOOTER"));
        rep.PreviewMonth(201905, 2);
        QCOMPARE(rep.ItemFooter->Text, QString());   // no footer row: an empty footer
        // Puts a footer row back for the tests below. Its text is now 'x', so they cannot count on
        // the fixture's footer.
        wdb->exec(QStringLiteral("INSERT INTO P_HELPER_FOOTER (FOOTER_ID, FOOTER_NAME) VALUES (1, 'x')"));
    }

    // Goes through the refusals in order with one recorder, so the message counts add up: two
    // pay-day errors first, then four no-data messages.
    void noPayDayNoRowsAndNoMonth()
    {
        nb::win::MessageRecorder msgs;
        TRepHelperSiharai siharai;
        siharai.PreviewMonth(200603, 0);   // no price row before 2006-04
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(msgs.last().kind, nb::win::MsgKind::Error);
        QVERIFY(msgs.last().text.startsWith(QStringLiteral("支給日が正しく設定されていません。")));
        QVERIFY(msgs.last().text.contains(QStringLiteral("｢ヘルパー実績｣－｢各種設定｣で設定してください。")));
        QVERIFY(!siharai.isVisible());
        // This period covers 2020-03, so a price row is found and the refusal comes from its pay
        // day 0, not from a missing row as in the case above.
        wdb->exec(QStringLiteral("INSERT INTO M_HELPER_TANKA (START_DATE, END_DATE, SIKYU_DAY) VALUES (202001, 999999, 0)"));
        siharai.PreviewMonth(202003, 0);   // pay day 0
        QCOMPARE(msgs.count(), 2);
        wdb->exec(QStringLiteral("DELETE FROM M_HELPER_TANKA WHERE START_DATE = 202001"));

        const QString none = QStringLiteral("印刷対象データがありません．");
        // This month has a valid pay day but no rows. The statement gets past the pay-day check
        // and ends at the no-data message.
        siharai.PreviewMonth(201908, 0);
        TRepHelperJisseki_H1810 jisseki;
        jisseki.PreviewMonth(201801, 0);
        TRepHelperTingin tingin;
        tingin.PreviewYear(2018, 0);
        TRepHelperSyukei syukei;
        syukei.PreviewMonth(201801);
        // mid(2) skips the two pay-day errors. What remains is one no-data message for each of the
        // four reports, in the order they were opened.
        QCOMPARE(msgs.texts().mid(2), QStringList({none, none, none, none}));
    }

    // The texts are a sample of what has to be readable in the PDF. They may be written in
    // full-width or half-width form, since both sides go through squeeze before they are compared.
    void pdfOfEachDocument_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("arg");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("activity") << "jisseki_h1810" << 201905 << QStringList{"活動内容", "山田太郎", "移動ⅠＡ", "0.75"};
        QTest::newRow("statement") << "siharai" << 201905 << QStringList{"支払明細書", "令和1年6月29日", "41,200"};
        QTest::newRow("ledger") << "tingin" << 2019 << QStringList{"給与賃金台帳", "支給/控除項目名", "30,000"};
        QTest::newRow("totals") << "syukei" << 201905 << QStringList{"ヘルパー支給集計", "3人"};
    }
    void pdfOfEachDocument()
    {
        QFETCH(QString, kind);
        QFETCH(int, arg);
        QFETCH(QStringList, texts);
        std::unique_ptr<TBaseLRep> rep = openReport(kind, arg, 0);
        const std::vector<Page> pages = nb::test::printAll(*rep);
        // Removes its folder, and the PDF in it, when the test function ends, also after a failed
        // check.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pay.pdf"));
        QVERIFY(writePdf(path, pages, rep->LightRep1.Title));
        QProcess p;
        // Needs pdftotext on the PATH. The "-" sends the extracted text to standard output, which
        // is read below as UTF-8.
        p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        // False when the program could not be started as well as when it runs longer than 30
        // seconds, so a missing pdftotext fails the test here.
        QVERIFY(p.waitForFinished(30000));
        const QString text = squeeze(QString::fromUtf8(p.readAllStandardOutput()));
        for (const QString& t : texts)
            QVERIFY2(text.contains(squeeze(t)), qPrintable(t));
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file; without
// it the class's meta-object code would be missing at link time.
QTEST_MAIN(TestHelperPayReports)
#include "tst_helper_pay_reports.moc"
