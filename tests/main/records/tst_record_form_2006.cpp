// The 2006-10 and 2007-04 mobility record forms, opened from the record list on a working
// database: the two mobility contents, the reduction panel of 2006-10 only, the cap-reached
// day set and released with the stored lines' burdens rewritten, the month row on closing.
#include "Form_ServiceJissekiGendo_H1810.h"
#include "Form_ServiceJissekiGendo_H1904.h"
#include "Form_ServiceJissekiList.h"
#include "Form_ServiceJisseki_H1810.h"
#include "Form_ServiceJisseki_H1904.h"
#include "Form_ServiceJisseki_H2404.h"
#include "RecordsFixture.h"
#include "platform/widgets/HyperGrid.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "tests/main/units/records/JissekiRows.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace recordstest;
using namespace nb::test;
using nb::win::MsgResult;

class TestRecordForm2006 : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> fx;
    std::unique_ptr<jissekirows::Rows> rows;
    QPointer<TFormServiceJissekiList> list;

    void openMobility(int month)
    {
        ServiceYMonth = month;
        list = new TFormServiceJissekiList;
        list->show();
        const int row = list->GridList->findRow(0, QString::number(kRiyousya));
        QVERIFY(row >= 0);
        drive::selectRow(list->GridList, row);
        drive::click(list->BitBtnEdit);
        drive::click(list->BitBtnGaisyutu);
    }
    void money(int id, int yen, int burden, int transfer)
    {
        fx->wdb.exec(QStringLiteral("UPDATE R_SERVICE_MEISAI SET SERVICE_YEN = %2, HONNIN_HUTAN = %3, KYUFU_IKOUGAKU = %4 "
                                    "WHERE SERVICE_MEISAI_ID = %1")
                         .arg(id)
                         .arg(yen)
                         .arg(burden)
                         .arg(transfer));
    }
    std::pair<int, int> stored(int id)
    {
        return {fx->scalar(QStringLiteral("SELECT HONNIN_HUTAN FROM R_SERVICE_MEISAI WHERE SERVICE_MEISAI_ID = %1").arg(id)).toInt(),
                fx->scalar(QStringLiteral("SELECT KYUFU_IKOUGAKU FROM R_SERVICE_MEISAI WHERE SERVICE_MEISAI_ID = %1").arg(id)).toInt()};
    }

private slots:
    void init()
    {
        fx = std::make_unique<Fixture>();
        rows = std::make_unique<jissekirows::Rows>(jissekirows::Rows{fx->wdb});
        RegisterRecordForms();
        rows->office(kOffice, QStringLiteral("1310000003"), QStringLiteral("さくら介護"), 1000, 0, 0, 2);
        rows->sichoson(131016, QStringLiteral("千代田区"));
        rows->riyousya(kRiyousya, 1, QStringLiteral("佐藤　一郎"), QStringLiteral("ｻﾄｳ"), 1, 20060401, 20261231, 20060401,
                       20261231, 9300, 0, 9300);
        rows->keiyaku(kRiyousya, 1, 2, 1, kOffice, 600, 20060401);
        rows->keiyaku(kRiyousya, 1, 2, 2, kOffice, 600, 20060401);
    }
    void cleanup()
    {
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        if (FormServiceJisseki_H1810)
            FormServiceJisseki_H1810->close();
        if (FormServiceJisseki_H1904)
            FormServiceJisseki_H1904->close();
        delete list.data();
        drive::settle();
        rows.reset();
        fx.reset();
    }

    void capDaySetAndReleasedRewriteTheLinesAndCloseSaves()
    {
        rows->line(1, kOffice, 2, kRiyousya, 20061005, 1, QStringLiteral(" 9:00"), QStringLiteral("11:00"), 1, 121111, 600);
        rows->line(2, kOffice, 2, kRiyousya, 20061023, 2, QStringLiteral(" 9:30"), QStringLiteral("10:30"), 1, 121211, 300);
        money(1, 6000, 6000, 0);
        money(2, 3000, 3000, 0);
        openMobility(200610);
        TFormServiceJisseki_H1810* f = FormServiceJisseki_H1810;
        QVERIFY(f);
        QVERIFY(!FormServiceJisseki_H2404);
        QVERIFY(f->amountPanel(QStringLiteral("PanelIdou1AZan")));
        QVERIFY(f->amountPanel(QStringLiteral("PanelIdou1CZan")));
        QVERIFY(!f->amountPanel(QStringLiteral("PanelIdou1BZan")));
        QVERIFY(f->PanelSyafukuGen);
        QCOMPARE(f->PanelServiceTotal->text(), QStringLiteral("900"));
        QCOMPARE(f->PanelSienTotal->text(), QStringLiteral("9,000"));
        QCOMPARE(f->PanelIdouHutan->text(), QStringLiteral("9,000"));
        shot(f, QStringLiteral("record_form_2006_mobility"));

        // The 23rd at 9:30: that visit's burden is 0 in the database.
        f->GridList->setCurrentDataRow(1);
        whenModal([](QWidget* w) {
            auto* d = qobject_cast<TFormServiceJissekiGendo_H1810*>(w);
            QVERIFY(d);
            drive::click(d->BitBtnSet);
        });
        fx->rec.setFallbackAnswer(MsgResult::Yes);
        drive::click(f->BitBtnHonninJogen);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT HONNIN_HUTAN_OVER_YOBI FROM R_SERVICE_OVER")).toInt(), 930);
        QCOMPARE(stored(2), std::make_pair(0, 3000));
        QCOMPARE(stored(1), std::make_pair(6000, 0));
        QCOMPARE(f->PanelIdouHutan->text(), QStringLiteral("6,000"));

        // Released: split again against the ceiling of 9,300 (6,000 before it).
        whenModal([](QWidget* w) {
            auto* d = qobject_cast<TFormServiceJissekiGendo_H1810*>(w);
            QVERIFY(d && d->BitBtnRelease->isEnabled());
            drive::click(d->BitBtnRelease);
        });
        drive::click(f->BitBtnHonninJogen);
        QCOMPARE(f->HonninHutanOver(), 0);
        QCOMPARE(stored(2), std::make_pair(3000, 0));

        // Closing saves the month row with an empty adjusted amount as 0.
        f->close();
        drive::settle();
        QVERIFY(!FormServiceJisseki_H1810);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT SERVICE_TOTAL_YEN FROM R_SERVICE_TOTAL WHERE JIGYO_SERVICE_ID = 2")).toInt(), 900);
        QCOMPARE(fx->scalar(QStringLiteral("SELECT JOGEN_KANRI_GAKU FROM R_SERVICE_TOTAL WHERE JIGYO_SERVICE_ID = 2")).toInt(), 0);
        QVERIFY(!fx->scalar(QStringLiteral("SELECT JOGEN_KANRI_GAKU FROM R_SERVICE_TOTAL WHERE JIGYO_SERVICE_ID = 2")).isNull());
    }

    void april2007OpensItsOwnFormWithoutTheReduction()
    {
        rows->line(1, kOffice, 2, kRiyousya, 20070405, 1, QStringLiteral(" 9:00"), QStringLiteral("11:00"), 1, 121111, 1234);
        openMobility(200704);
        TFormServiceJisseki_H1904* f = FormServiceJisseki_H1904;
        QVERIFY(f);
        QVERIFY(!f->PanelSyafukuGen);
        QCOMPARE(f->PanelSienTotal->text(), QStringLiteral("12,340"));
        QCOMPARE(f->PanelSienSeikyu->text(), QStringLiteral("11,106"));
        shot(f, QStringLiteral("record_form_2007_mobility"));
    }
};

QTEST_MAIN(TestRecordForm2006)
#include "tst_record_form_2006.moc"
