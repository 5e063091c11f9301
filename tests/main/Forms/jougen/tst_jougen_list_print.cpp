// The result list driven through its controls on a working database (rows inserted here):
// the month's rows with their marks and amounts, the managing-office warning, the month
// floor, printing a month without results; the result sheets of the month laid out (two
// pages for twelve lines with running totals, the cap and the era month in their cells, a
// seven-digit amount printed whole with its warning) and written to a PDF.
// With NB_SHOT_DIR set, the form and the first sheet are saved there as PNG files.

#include "Form_JougenListPrint.h"
#include "Rep_JougenKanri.h"
#include "DataModule1.h"
#include "UnitShare.h"
#include "platform/report/PageRenderer.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/MessageBox.h"
#include "tests/support/InsertRow.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WorkingDatabase.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using nb::win::MsgResult;
namespace drive = nb::test::drive;

class TestJougenListPrint : public QObject {
    Q_OBJECT
    std::unique_ptr<TDM1> dm;
    std::unique_ptr<nb::test::WorkingDatabase> wdb;
    std::unique_ptr<nb::win::MessageRecorder> rec;
    QPointer<TFormJougenListPrint> form;

    void recipient(int id, const QString& name, const char* kana, QVariant office, int gendo = 37200)
    {
        nb::test::insertRow(wdb->connection(), "M_RIYOUSYA",
                            {{"RIYOUSYA_ID", id}, {"HISTORY_NO", 1}, {"RIYOUSYA_NAME", name}, {"KANA", QString::fromUtf8(kana)},
                             {"JYUKYUSYA_NO", QStringLiteral("%1").arg(id, 10, 10, QLatin1Char('0'))}, {"HONNIN_GENDO_YEN", gendo},
                             {"SIKYU_SICHOSON_ID", 131016}, {"RIYOUSYA_FUTAN_JIGYOUSYO", office}});
    }
    void result(int id, int month, int sakusei, int kekka, int lines, long long amount = 10000)
    {
        nb::test::insertRow(wdb->connection(), "R_JOUGEN_KANRI_MONTH",
                            {{"RIYOUSYA_ID", id}, {"HISTORY_NO", 1}, {"JOUGEN_MONTH", month}, {"SAKUSEI", sakusei},
                             {"KANRI_KEKKA", kekka}, {"SOUHIYOU", amount * lines}, {"FUTAN", 37200}, {"KEKKA_FUTAN", 37200}});
        for (int l = 1; l <= lines; ++l)
            nb::test::insertRow(wdb->connection(), "R_JOUGEN_KANRI_MEISAI",
                                {{"RIYOUSYA_ID", id}, {"JOUGEN_MONTH", month}, {"LINE_NO", l},
                                 {"JIGYOUSYO_NO", QStringLiteral("13100000%1").arg(l, 2, 10, QLatin1Char('0'))},
                                 {"JIGYOUSYO_NAME", QStringLiteral("事業所%1").arg(l)}, {"SOUHIYOU", amount},
                                 {"FUTAN", 1000 * l}, {"KEKKA_FUTAN", 100 * l}});
    }

private slots:
    void init()
    {
        dm = std::make_unique<TDM1>();
        wdb = std::make_unique<nb::test::WorkingDatabase>();
        rec = std::make_unique<nb::win::MessageRecorder>();
        nb::win::setApplicationTitle(QStringLiteral("Nobelsaシステム"));
        wdb->attach(*dm);
        DM1 = dm.get();
        wdb->exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, JIGYO_SERVICE_ID, SIEN_KUBUN_ID, "
                                 "NOT_USE, TAJIGYOUSYO) VALUES (5, '1310000005', '本事業所', 1, 1, 0, 0)"));
        wdb->exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME) VALUES (131016, 'A市')"));
        recipient(1, QStringLiteral("甲野太郎"), "ｺｳﾉ", 5);
        recipient(2, QStringLiteral("乙川花子"), "ｵﾂｶﾜ", QVariant());  // no managing office
        recipient(3, QStringLiteral("丙田一郎"), "ﾍｲﾀ", 99);          // managing office missing
        result(1, 200710, 2, 3, 12);
        result(2, 200710, 1, 1, 1);
        result(3, 200710, 3, 2, 0);
        result(1, 200709, 1, 3, 1, 1234567);
        ServiceYMonth = 200710;
    }
    void cleanup()
    {
        if (form) delete form.data();
        drive::settle();
        delete RepJougenKanri;
        rec.reset();
        wdb.reset();
        DM1 = nullptr;
        dm.reset();
        ServiceYMonth = 0;
    }

    void listAnomalyAndMonthFloor()
    {
        form = new TFormJougenListPrint(nullptr);
        form->show();
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("上限管理事業所の異常が２名存在します。確認してください。")});
        QCOMPARE(form->windowTitle(), QStringLiteral("上限管理結果印刷"));
        QCOMPARE(form->GridList->filledRows(), 3);
        // By kana: 乙川, 甲野, 丙田.
        QCOMPARE(form->GridList->cell(1, 2), QStringLiteral("甲野太郎"));
        QCOMPARE(form->GridList->cell(1, 0), QStringLiteral("2"));
        QCOMPARE(form->GridList->cell(1, 3), QStringLiteral("A市"));
        QCOMPARE(form->GridList->cell(1, 4), QString());
        QCOMPARE(form->GridList->cell(1, 5), QStringLiteral("◎"));
        QCOMPARE(form->GridList->cell(1, 6), QString());
        QCOMPARE(form->GridList->cell(1, 7), QStringLiteral("3"));
        QCOMPARE(form->GridList->cell(1, 8), QStringLiteral("120,000"));
        QCOMPARE(form->GridList->cell(1, 9), QStringLiteral("37,200"));
        if (qEnvironmentVariableIsSet("NB_SHOT_DIR"))
            drive::grabPng(form, qEnvironmentVariable("NB_SHOT_DIR") + QStringLiteral("/jougen_list_print.png"));
        // Back to 2007-09, then the floor reloads the same month; no warning there.
        rec->clear();
        QVERIFY(drive::click(form->BitBtnDown));
        QCOMPARE(form->shownMonth(), 200709);
        QCOMPARE(form->GridList->filledRows(), 1);
        QVERIFY(drive::click(form->BitBtnDown));
        QCOMPARE(form->shownMonth(), 200709);
        QCOMPARE(form->SaNumEditMonth->text(), QStringLiteral("9"));
        QCOMPARE(rec->count(), 0);
        // Forward into a month without results: an empty list, no message; printing it tells so.
        QVERIFY(drive::click(form->BitBtnUp));
        QVERIFY(drive::click(form->BitBtnUp));
        QCOMPARE(form->shownMonth(), 200711);
        QCOMPARE(form->GridList->filledRows(), 0);
        // Passing 2007-10 warned again; the empty month said nothing.
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("上限管理事業所の異常が２名存在します。確認してください。")});
        rec->clear();
        QVERIFY(drive::click(form->BitBtnPrint));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("2007年11月分の印刷データは見つかりませんでした。")});
        QVERIFY(RepJougenKanri);
        QVERIFY(!RepJougenKanri->isVisible());
    }

    void sheetsOfTheMonth()
    {
        TRepJougenKanri rep;
        QVERIFY(rep.PrepareMonth(200710));
        QCOMPARE(rec->count(), 0);
        const std::vector<nb::report::Page> pages = rep.LayoutAllPages();
        // 乙川 one page, 甲野 two (12 lines), 丙田 one without lines.
        QCOMPARE(int(pages.size()), 4);
        const QStringList p2 = pages[1].allTexts();
        QVERIFY(p2.contains(QStringLiteral("利用者負担上限額管理結果票")));
        QVERIFY(p2.contains(QStringLiteral("甲野太郎")));
        QVERIFY(p2.contains(QStringLiteral("事業所9")));
        QVERIFY(!p2.contains(QStringLiteral("事業所10")));
        const QStringList p3 = pages[2].allTexts();
        QVERIFY(p3.contains(QStringLiteral("事業所12")));
        QVERIFY(p3.contains(QStringLiteral("10")));
        QVERIFY(!p3.contains(QStringLiteral("事業所1")));
        // Era year 19, month 10, cap 37200 one digit a cell: check the cells by name.
        QCOMPARE(rep.ItemE1->Text + rep.ItemE2->Text, QStringLiteral("19"));
        QCOMPARE(rep.ItemM1->Text + rep.ItemM2->Text, QStringLiteral("10"));
        // The page texts keep the cells in order; the totals of page 3 are those of all 12
        // lines (futan 78,000): "7","8","0","0","0" after a blank.
        QVERIFY(QStringList(p3).join(QLatin1Char('|')).contains(QStringLiteral("3|7|2|0|0")));
        QVERIFY(p3.join(QLatin1Char('|')).contains(QStringLiteral("7|8|0|0|0")));
        QVERIFY(!pages[1].allTexts().join(QLatin1Char('|')).contains(QStringLiteral("7|8|0|0|0")));
        if (qEnvironmentVariableIsSet("NB_SHOT_DIR"))
            nb::report::renderPageImage(pages[1], 1.5).save(qEnvironmentVariable("NB_SHOT_DIR") + QStringLiteral("/jougen_sheet.png"));

        // A PDF of the sheets: written, four pages.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("jougen.pdf"));
        QString error;
        QVERIFY2(nb::report::writePdf(pdf, pages, rep.LightRep1.Title, &error), qPrintable(error));
        QVERIFY(QFile(pdf).size() > 0);
        const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
        if (!pdfinfo.isEmpty()) {
            QProcess p;
            p.start(pdfinfo, {pdf});
            QVERIFY(p.waitForFinished());
            QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+4"))));
        }
    }

    void wideAmountPrintsWholeWithAWarning()
    {
        TRepJougenKanri rep;
        QVERIFY(rep.PrepareMonth(200709));
        QCOMPARE(rec->count(), 1);
        QVERIFY2(rec->last().text.contains(QStringLiteral("甲野太郎")), qPrintable(rec->last().text));
        const std::vector<nb::report::Page> pages = rep.LayoutAllPages();
        QCOMPARE(int(pages.size()), 1);
        const QStringList t = pages[0].allTexts();
        QVERIFY(t.contains(QStringLiteral("1234567")));
        QVERIFY(!t.join(QLatin1Char('|')).contains(QStringLiteral("1|2|3|4|5|6")));
        QCOMPARE(rep.ItemW->Text, QStringLiteral("平成"));
        QCOMPARE(rep.ItemE1->Text + rep.ItemE2->Text + rep.ItemM1->Text + rep.ItemM2->Text, QStringLiteral("1909"));
    }
};

QTEST_MAIN(TestJougenListPrint)
#include "tst_jougen_list_print.moc"
