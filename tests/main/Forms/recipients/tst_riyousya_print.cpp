// The recipient ledger: the selection form on a working database (the used history only,
// the class filter and its counts, marks, nothing marked refused) and the report's pages
// (seven recipients a page, blank columns after the last, the revision by provision month),
// against golden page-model dumps.

#include "Form_Mas_RiyousyaPrint.h"
#include "Rep_MasRiyousya.h"
#include "UnitShare.h"
#include "platform/report/PageRenderer.h"
#include "tests/support/PageDump.h"
#include "tests/main/masters/MasterFormFixture.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QtTest>

using masterstest::Fixture;
using nb::win::MsgResult;
namespace drive = nb::test::drive;

using nb::test::dumpPage;

// Runs the ledger print form through its controls, then turns the report it leaves behind into
// text and compares that with a stored dump. A test sets the global ServiceYMonth and inserts its
// recipients before it builds the form, so that both are in place when the form starts. Clicking
// the print button makes the report that lastReport() hands out. lastReportPages prints that
// report again into a recording output and returns the page count, or a text describing the first
// difference, so one comparison checks layout and length together.
class TestRiyousyaPrint : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> fx;
    // Becomes null by itself when the form is destroyed, so the delete in cleanup also holds for a
    // test that made no form.
    QPointer<TFormMasRiyousyaPrint> form;

    // Recipients 1..n of category `cat` (kana ordered by id), each with an older history.
    void recipients(int n, int cat, int firstId = 1)
    {
        for (int i = 0; i < n; ++i) {
            const int id = firstId + i;
            // History 1 is the unused row, named 旧n, and history 2 the used one, named 受給者n, so a
            // name in the grid tells which row was read. Recipient 20 gets kana ｱ020, number
            // 0000000020 and sex 1 + 20 % 2 = 1. The kana is padded to three digits so that text
            // order agrees with id order.
            for (int h : {1, 2})
                fx->exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, USED_FLAG, RIYOUSYA_NAME, KANA, "
                                        "HOU_KUBUN, JYUKYUSYA_NO, SEX, BIRTH_DAY, HONNIN_GENDO_YEN, KYOTAKU_SINTAI_MINUTE, "
                                        "SIKYU_SICHOSON_ID, KOUHU_DATE) VALUES (%1, %2, %3, '%4', 'ｱ%5', %6, '%7', %8, 19500101, "
                                        "37200, %9, 10, 20060401)")
                             .arg(id).arg(h).arg(h == 2 ? 1 : 0)
                             .arg(h == 2 ? QStringLiteral("受給者%1").arg(id) : QStringLiteral("旧%1").arg(id))
                             .arg(id, 3, 10, QLatin1Char('0')).arg(cat)
                             .arg(QStringLiteral("%1").arg(id, 10, 10, QLatin1Char('0'))).arg(1 + id % 2)
                             .arg(id == 1 ? 90 : 0));
        }
    }
    QVariant lastReportPages(const QString& golden)
    {
        TRepMasRiyousya* rep = form->lastReport();
        if (!rep) return QVariant();
        // The form has already used this dataset, so it is put back on its first row here, and
        // again after the prepare step, to let the job start with the first recipient.
        rep->sqlMast.first();
        nb::report::RecordingOutput out;
        rep->ActPrintPrepareExecute(nullptr);
        rep->sqlMast.first();
        const int pages = rep->LightRep1.runPrintJob(out, [&] { return rep->IsReportEnd(); });
        QString dump;
        for (const auto& p : out.pages()) dump += dumpPage(p);
        const QString shots = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        for (size_t i = 0; i < out.pages().size() && !shots.isEmpty(); ++i)
            nb::report::renderPageImage(out.pages()[i]).save(shots + QStringLiteral("/%1.%2.png").arg(golden).arg(i + 1));
        // The print date differs from day to day, so its whole line is dropped before the
        // comparison.
        dump.replace(QRegularExpression(QStringLiteral("text [0-9.,]+ 印刷日 [^\\n]*\\n")), QString());
        const QString path = QString::fromUtf8(NB_SOURCE_DIR) + QStringLiteral("/tests/main/Forms/recipients/golden/") + golden;
        // With the variable set, the file is overwritten and then read back below, so such a run
        // compares the dump with itself.
        if (qEnvironmentVariableIsSet("NB_UPDATE_GOLDEN")) {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly)) f.write(dump.toUtf8());
        }
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("no golden file ") + path;
        const QStringList want = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        const QStringList got = dump.split(QLatin1Char('\n'));
        // Running to the longer list catches missing as well as surplus lines; value(i) gives an
        // empty string past the end. The text puts the printed line first and the expected one
        // second.
        for (int i = 0; i < std::max(want.size(), got.size()); ++i)
            if (want.value(i) != got.value(i))
                return QStringLiteral("line %1: %2 != %3").arg(i + 1).arg(got.value(i), want.value(i));
        return pages;
    }
    QStringList texts(const nb::report::Page& p)
    {
        QStringList t;
        for (const auto& x : p.texts()) t << x.text;
        return t;
    }

private slots:
    void init()
    {
        fx = std::make_unique<Fixture>();
        fx->exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME) VALUES (10, '東区')"));
    }
    void cleanup()
    {
        // The form goes before the fixture, whose database it works on.
        delete form.data();
        fx.reset();
    }

    // Ten marked recipients with two histories each: one column each (their used history),
    // 7 on the first page, 3 and four blank columns on the second.
    void tenRecipientsTwoPagesFirstRevision()
    {
        ServiceYMonth = 200603;
        recipients(10, 1);
        recipients(2, 3, 20);
        form = new TFormMasRiyousyaPrint(nullptr);
        form->show();
        // Twelve recipients are stored, but the grid opens on category 1; the two of category 3
        // show up only in their count label.
        QCOMPARE(form->GridList->filledRows(), 10);
        QCOMPARE(form->GridList->cell(0, 4), QStringLiteral("受給者1"));
        QCOMPARE(form->CountLabels[0]->text(), QStringLiteral("１０ 人"));
        QCOMPARE(form->CountLabels[2]->text(), QStringLiteral("２ 人"));
        Fixture::shot(form, QStringLiteral("riyousya_print"));
        QVERIFY(drive::click(form->BitBtnPrint));
        QCOMPARE(fx->rec.count(), 0);
        QCOMPARE(fx->seen(QStringLiteral("SELECT COUNT(*) FROM P_RIYOUSYA")).toInt(), 10);  // committed
        QVERIFY(form->lastReport());
        QCOMPARE(form->lastReport()->Revision, nb::recipients::LedgerRevision::First);
        // Ten recipients at seven a page make two pages.
        QCOMPARE(lastReportPages(QStringLiteral("ledger_first_10.page.txt")), QVariant(2));
    }

    void revisionH1804AndFourClassesFrom200610()
    {
        ServiceYMonth = 200610;
        recipients(3, 4);
        recipients(1, 3, 9);
        form = new TFormMasRiyousyaPrint(nullptr);
        QCOMPARE(form->cmbHoukubun->count(), 4);
        QCOMPARE(form->CountLabels[3]->text(), QStringLiteral("３ 人"));
        QCOMPARE(form->CountLabels[2]->text(), QStringLiteral("１ 人"));
        // The index counts from 0, so 3 picks category 4. The three recipients left all fit on one
        // page.
        drive::choose(form->cmbHoukubun, 3);
        QCOMPARE(form->GridList->filledRows(), 3);
        QCOMPARE(form->GridList->cell(0, 2), QStringLiteral("1"));
        QVERIFY(drive::click(form->BitBtnPrint));
        QCOMPARE(form->lastReport()->Revision, nb::recipients::LedgerRevision::H1804);
        QCOMPARE(form->lastReport()->ItemHoukubun->Text, QStringLiteral("法別【障害児】"));
        QCOMPARE(lastReportPages(QStringLiteral("ledger_h1804_3.page.txt")), QVariant(1));
    }

    void nothingMarkedIsRefused()
    {
        // One refusal message and no report are expected; marking all again then shows that the
        // form is still usable.
        ServiceYMonth = 200604;
        recipients(2, 1);
        form = new TFormMasRiyousyaPrint(nullptr);
        QVERIFY(drive::click(form->btnAllDeselect));
        QCOMPARE(form->GridList->cell(1, 2), QStringLiteral("0"));
        QVERIFY(drive::click(form->BitBtnPrint));
        QCOMPARE(fx->rec.count(), 1);
        QCOMPARE(fx->rec.last().text, QStringLiteral("印刷する受給者を一人以上選択してください。"));
        QVERIFY(!form->lastReport());
        QVERIFY(drive::click(form->btnAllSelect));
        QCOMPARE(form->GridList->cell(1, 2), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestRiyousyaPrint)
#include "tst_riyousya_print.moc"
