// The benefit statement report of every revision laid out from plain rows: one sheet per
// revision checked item by item (texts and where they stand), the sheet count of a long
// statement, the condensed print of a value wider than its cells, and a PDF read back.
// With NB_SCREENSHOT_DIR set, the first sheet of each revision is saved there as a PNG.
#include "Rep_KyotakuKyufuMeisai_H1810.h"
#include "Rep_KyotakuKyufuMeisai_H1904.h"
#include "Rep_KyotakuKyufuMeisai_H2110.h"
#include "Rep_KyotakuKyufuMeisai_H2404.h"
#include "Rep_KyotakuKyufuMeisai_R0304.h"
#include "Rep_KyotakuSienMeisai2.h"
#include "StatementRows.h"

#include "platform/report/PageRenderer.h"
#include "platform/win/MessageBox.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace nb::report;
using namespace UnitKyufuMeisai;

namespace {

// Maps a revision to its report class and gives the caller ownership. The switch has no default,
// so a value outside the five cases falls through to the null return; callers use the result
// unchecked, so a new data row needs its case here first.
std::unique_ptr<TRepKyotakuKyufuMeisai> makeReport(TMeisaiRevision r)
{
    switch (r) {
    case TMeisaiRevision::R0304: return std::make_unique<TRepKyotakuKyufuMeisai_R0304>();
    case TMeisaiRevision::H2404: return std::make_unique<TRepKyotakuKyufuMeisai_H2404>();
    case TMeisaiRevision::H2110: return std::make_unique<TRepKyotakuKyufuMeisai_H2110>();
    case TMeisaiRevision::H1904: return std::make_unique<TRepKyotakuKyufuMeisai_H1904>();
    case TMeisaiRevision::H1810: return std::make_unique<TRepKyotakuKyufuMeisai_H1810>();
    }
    return nullptr;
}

// The texts of the page inside a rectangle, in paint order.
QStringList textsIn(const Page& p, const QRectF& r)
{
    QStringList out;
    // A text belongs to the area when its centre lies in it, so a box that sticks out a little
    // over a cell border is still counted, and a neighbour that only touches the area is not.
    for (const TextElement& t : p.texts())
        if (r.contains(t.rect.center()))
            out << t.text;
    return out;
}

const TextElement* find(const Page& p, const QString& text)
{
    return p.findText(text);
}

} // namespace

// The tests share no fields: each builds its own report and input rows, so one can be run alone or
// moved without affecting the others.
class TestKyufuMeisaiReport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { nb::win::setApplicationTitle(QStringLiteral("Nobelsaシステム")); }

    void oneSheetPerRevision_data()
    {
        // The revision travels as an int and is cast back in the test. The month column holds the
        // four cells as printed, two for the era year and two for the month: 202104 is the third
        // year of 令和, hence " 304", and 200801 is the twentieth of 平成, hence "2001".
        QTest::addColumn<int>("rev");
        QTest::addColumn<int>("ym");
        QTest::addColumn<QString>("era");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("rateOrTenth");
        QTest::addColumn<bool>("grant");
        QTest::newRow("R0304") << int(TMeisaiRevision::R0304) << 202104 << "令和" << " 304" << "１割相当額" << false;
        QTest::newRow("H2404") << int(TMeisaiRevision::H2404) << 201504 << "平成" << "2704" << "１割相当額" << false;
        QTest::newRow("H2110") << int(TMeisaiRevision::H2110) << 202201 << "令和" << " 401" << "給付率" << true;
        QTest::newRow("H1904") << int(TMeisaiRevision::H1904) << 200801 << "平成" << "2001" << "給付率" << false;
        QTest::newRow("H1810") << int(TMeisaiRevision::H1810) << 200612 << "平成" << "1812" << "給付率" << false;
    }
    void oneSheetPerRevision()
    {
        QFETCH(int, rev);
        QFETCH(int, ym);
        QFETCH(QString, era);
        QFETCH(QString, month);
        QFETCH(QString, rateOrTenth);
        QFETCH(bool, grant);
        auto rep = makeReport(TMeisaiRevision(rev));
        const TMeisaiProfile& p = rep->Profile();
        // Five details fit on a single sheet in all five revisions, which is why exactly one page
        // is expected; thirteen already need two in the R0304 report below.
        rep->SetInputs({statementtest::recipient(ym, 1, 5)});
        const std::vector<Page> pages = rep->LayoutAllSheets();
        QCOMPARE(int(pages.size()), 1);
        const Page& page = pages.front();

        const TextElement* title = find(page, p.Title);
        QVERIFY(title);
        QCOMPARE(title->rect.top(), p.MarginTop);
        QVERIFY(find(page, QStringLiteral("利用者　1")));
        QVERIFY(find(page, QStringLiteral("ひまわり訪問介護事業所")));
        // The office block's caption, written down its left side from the office number's row.
        const TextElement* seikyu = find(page, QStringLiteral("請求事業所"));
        const TextElement* officeNo = find(page, QStringLiteral("指定事業所番号"));
        QVERIFY(seikyu && officeNo);
        QVERIFY(seikyu->vertical);
        // The 0.01 absorbs rounding in the added-up coordinates; the caption may touch the office
        // number's cell but not run into it. The height check further down makes sure it spans
        // several rows and not just its first one.
        QVERIFY(seikyu->rect.right() <= officeNo->rect.left() + 0.01);
        QCOMPARE(seikyu->rect.top(), officeNo->rect.top());
        QVERIFY(seikyu->rect.height() > 100);
        QVERIFY(find(page, rateOrTenth));
        // Checks both directions: the grant caption has to be on the H2110 sheet and has to be
        // missing from the other four.
        QCOMPARE(bool(find(page, QStringLiteral("助成金"))), grant);

        // The era name and the four month cells, left to right.
        const TextElement* eraText = find(page, era);
        QVERIFY(eraText);
        // A strip 140 units wide to the right of the era name covers the month cells together with
        // the printed 年, 月 and 分. Those captions and blanks are removed before comparing, so for
        // 202104 the cells leave "304", and the expected " 304" is trimmed to match its blank
        // first cell.
        const QRectF monthRow(eraText->rect.right(), eraText->rect.top(), 140, eraText->rect.height());
        QString cellsText = textsIn(page, monthRow).join(QString());
        cellsText.remove(QRegularExpression(QStringLiteral("[年月分 ]")));
        QCOMPARE(cellsText, month.trimmed());

        // The municipality number one digit per cell from the first cell after its label.
        const TextElement* label = find(page, QStringLiteral("市町村番号"));
        QVERIFY(label);
        const QStringList digits = textsIn(page, QRectF(label->rect.right(), label->rect.top(), 130, 20));
        QCOMPARE(digits, QStringList({"1", "3", "2", "0", "1", "2"}));
        QCOMPARE(int(digits.size()), 6);

        // The areas stack from the top margin with the revision's bands; nothing runs past
        // the bottom margin.
        for (const TextElement& t : page.texts())
            QVERIFY2(t.rect.bottom() <= page.size().height() - p.MarginBottom + 0.01, qPrintable(t.text));
        // The sheet count and number.
        const TextElement* of = find(page, QStringLiteral("枚中"));
        QVERIFY(of);
        // The number stands in the 40 units to the left of its caption, so it is found by
        // position; searching the page for "1" could hit any other cell with that digit.
        QCOMPARE(textsIn(page, QRectF(of->rect.left() - 40, of->rect.top(), 40, 20)).join(QString()).trimmed(),
                 QStringLiteral("1"));

        const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(renderPageImage(page, 1.6).save(dir + QStringLiteral("/statement_%1.png").arg(QTest::currentDataTag())));
    }

    // Thirteen details spill over to a second sheet, while the second recipient's two fit on one,
    // giving three pages. Count and number start again for each recipient, so the pages read 2/1,
    // 2/2 and 1/1 and not 3/1 to 3/3.
    void longStatementCountsItsSheets()
    {
        TRepKyotakuKyufuMeisai_R0304 rep;
        rep.SetInputs({statementtest::recipient(202104, 1, 13), statementtest::recipient(202104, 2, 2)});
        const std::vector<Page> pages = rep.LayoutAllSheets();
        QCOMPARE(int(pages.size()), 3);
        const auto countAndNumber = [](const Page& page) {
            const TextElement* of = page.findText(QStringLiteral("枚中"));
            const TextElement* no = page.findText(QStringLiteral("枚目"));
            return textsIn(page, QRectF(of->rect.left() - 40, of->rect.top(), 40, 20)).join(QString()).trimmed()
                   + QLatin1Char('/')
                   + textsIn(page, QRectF(no->rect.left() - 40, no->rect.top(), 40, 20)).join(QString()).trimmed();
        };
        QCOMPARE(countAndNumber(pages[0]), QStringLiteral("2/1"));
        QCOMPARE(countAndNumber(pages[1]), QStringLiteral("2/2"));
        QCOMPARE(countAndNumber(pages[2]), QStringLiteral("1/1"));
        // No detail row of the input carries this name: the report adds the line itself, after the
        // last detail. It therefore has to appear on the first recipient's second sheet and not on
        // the first.
        QVERIFY(pages[1].findText(QStringLiteral("居介特定事業所加算Ⅰ")));
        QVERIFY(!pages[0].findText(QStringLiteral("居介特定事業所加算Ⅰ")));
        QVERIFY(pages[2].findText(QStringLiteral("利用者　2")));
    }

    void wideValuePrintsWholeAndIsNamed()
    {
        TRepKyotakuKyufuMeisai_H2110 rep;
        TMeisaiInput in = statementtest::recipient(201001, 1, 1);
        // Three digits are too wide for the count's cells. The sum is raised along with it, 250 x
        // 120 = 30000, so the line stays consistent.
        in.Details[0].ServiceCount = 120;
        in.Details[0].ServiceSum = 30000;
        rep.SetInputs({in});
        QCOMPARE(rep.OverflowSheets(), QStringList({QStringLiteral("利用者　1（1000000001） 1枚目")}));
        const Page page = rep.LayoutAllSheets().front();
        const TextElement* whole = page.findText(QStringLiteral("120"));
        QVERIFY(whole);
        QVERIFY(whole->font.pointSize < 9);
        // Guards against a value cut to its cells. The check works because findText compares whole
        // texts; a substring search would find "12" inside "120".
        QVERIFY(!page.findText(QStringLiteral("12")));
    }

    void supportStatementSheets()
    {
        TRepKyotakuSienMeisai2 rep;
        UnitSienMeisai::TSienInput in;
        in.ServiceYM = 200603;
        in.JyukyusyaNo = QStringLiteral("1234567890");
        in.RiyousyaName = QStringLiteral("山田　太郎");
        in.HouKubun = 2;
        // Equals the ten lines added below, 10 x 4020 = 40200. Less the recipient's 1000 this
        // leaves the 39,200 yen expected on the sheet. Ten lines need two sheets, and the totals
        // are printed on the last one only.
        in.ServiceTotalYen = 40200;
        in.HonninHutan = 1000;
        in.SichosonFound = true;
        in.SichosonId = 132012;
        in.SichosonName = QStringLiteral("世田谷区");
        in.OfficeFound = true;
        in.JigyosyaNo1 = QStringLiteral("1310000123");
        in.JigyosyaNo2 = QStringLiteral("1");
        in.JigyosyaName = QStringLiteral("ひまわり");
        for (int i = 0; i < 10; ++i)
            in.Lines.push_back({110000 + i, QStringLiteral("身体介護%1").arg(i + 1), 4020, 1, 4020, 0, QString()});
        rep.SetInputs({in});
        const std::vector<Page> pages = rep.LayoutAllSheets();
        QCOMPARE(int(pages.size()), 2);
        QVERIFY(!pages[0].findText(QStringLiteral("40,200")));
        QVERIFY(pages[1].findText(QStringLiteral("40,200")));
        QVERIFY(pages[1].findText(QStringLiteral("39,200 円")));
        QVERIFY(pages[0].findText(QStringLiteral("（様式第２５号）")));
        QCOMPARE(int(pages[0].shapes().size()), 1);  // the circle around 知的障害者
        const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            QVERIFY(renderPageImage(pages[1], 1.6).save(dir + QStringLiteral("/sien_meisai.png")));
    }

    void pdfReadsBack()
    {
        // The check needs an external program, so the test is skipped where that is not installed
        // and does not count as a failure.
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty())
            QSKIP("pdftotext is not installed");
        TRepKyotakuKyufuMeisai_R0304 rep;
        rep.SetInputs({statementtest::recipient(202104, 1, 3)});
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("meisai.pdf"));
        QString error;
        QVERIFY2(writePdf(pdf, rep.LayoutAllSheets(), QStringLiteral("介護給付費"), &error), qPrintable(error));
        QProcess proc;
        proc.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
        QVERIFY(proc.waitForFinished(20000));
        // The order matters: the NFKC form turns full-width characters into plain ones and the
        // ideographic space into an ordinary blank, which the next step then removes with all
        // other white space. The expected strings go through the same folding, so gaps between
        // printed cells do not break the comparison.
        QString text = QString::fromUtf8(proc.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        for (const char* s : {"介護給付費・訓練等給付費等明細書", "利用者1", "ひまわり訪問介護事業所", "サービス種類コード"})
            QVERIFY2(text.contains(QString::fromUtf8(s).normalized(QString::NormalizationForm_KC).remove(QLatin1Char(' '))
                                       .remove(QChar(0x3000))),
                     s);
    }
};

QTEST_MAIN(TestKyufuMeisaiReport)
#include "tst_kyufu_meisai_report.moc"
