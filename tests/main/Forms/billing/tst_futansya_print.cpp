// The co-payment list dialog driven through its controls on a working database: 39 recipients
// a page with the 40th on page 2 under a new heading row, month totals without delivered
// visits left out, a recipient with two month totals numbered twice, the month label, the
// numbering starting again at every layout run, the month steps with buttons and "+"/"-",
// the bad-month message, and the dialog closing as its preview opens.
#include "BillingFixture.h"
#include "DataModule1.h"
#include "Form_Seikyu_FutansyaPrint.h"
#include "ReportCapture.h"
#include "Rep_FutanstaReceiptList2.h"
#include "UnitShare.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/MessageBox.h"
#include "tests/support/WidgetDriver.h"

#include <QtTest>

using billing_test::insert;
using namespace nb::test::drive;

// The database and DM1 are made once and shared, while init() and cleanup() give each test its own
// dialog. The report lives in the global RepFutanstaReceiptList2 and outlasts the dialog, so the
// two are tracked and deleted separately.
class TestFutansyaPrint : public QObject {
    Q_OBJECT
    std::unique_ptr<nb::test::WorkingDatabase> wdb;
    // A QPointer, because a successful print closes the dialog: it turns null when the dialog is
    // destroyed, which pagesAndNumbering() waits for and which makes the delete in cleanup() do
    // nothing.
    QPointer<TFormSeikyuFutansyaPrint> dlg;

    QString month() const { return dlg->SaNumEditYear->text() + QLatin1Char('/') + dlg->SaNumEditMonth->text(); }
    void setMonth(const QString& y, const QString& m)
    {
        enter(dlg->SaNumEditYear, y);
        enter(dlg->SaNumEditMonth, m);
    }

private slots:
    void initTestCase()
    {
        wdb = std::make_unique<nb::test::WorkingDatabase>();
        DM1 = new TDM1;
        wdb->attach(*DM1);
        auto& db = wdb->connection();
        // Recipients 1 to 40 have a visit count of 1 and must be listed, 41 and 42 must not. With
        // the second total for recipient 2 below, the list comes to 41 numbered rows.
        for (int i = 1; i <= 42; ++i) {
            // Two-digit padding keeps names distinct in a text search: unpadded, 利用者4 would also
            // be found in 利用者40. Recipient 39 gets the number 9900000039.
            insert(db, "M_RIYOUSYA", {{"RIYOUSYA_ID", i}, {"HISTORY_NO", 1}, {"USED_FLAG", 1},
                                      {"RIYOUSYA_NAME", QStringLiteral("利用者%1").arg(i, 2, 10, QLatin1Char('0'))},
                                      {"KANA", QStringLiteral("ﾘﾖｳｼｬ%1").arg(i, 2, 10, QLatin1Char('0'))},
                                      {"JYUKYUSYA_NO", QStringLiteral("99000000%1").arg(i, 2, 10, QLatin1Char('0'))}});
            // 41 has no delivered visit (0), 42 none recorded (NULL).
            const QVariant used = i == 41 ? QVariant(0) : i == 42 ? QVariant() : QVariant(1);
            insert(db, "R_SERVICE_TOTAL", {{"JIGYOSYA_ID", 1}, {"JIGYO_SERVICE_ID", 1}, {"RIYOUSYA_ID", i},
                                           {"RIYOUSYA_HISTORY_NO", 1}, {"SERVICE_YMONTH", 201904}, {"JISSEKI_USED_SU", used},
                                           {"JOSEI_JITITAI", 0}});
        }
        // Recipient 2 also at a second office: listed twice.
        insert(db, "R_SERVICE_TOTAL", {{"JIGYOSYA_ID", 2}, {"JIGYO_SERVICE_ID", 1}, {"RIYOUSYA_ID", 2},
                                       {"RIYOUSYA_HISTORY_NO", 1}, {"SERVICE_YMONTH", 201904}, {"JISSEKI_USED_SU", 2},
                                       {"JOSEI_JITITAI", 0}});
    }
    void cleanupTestCase()
    {
        wdb.reset();
        delete DM1;
        DM1 = nullptr;
    }
    void init()
    {
        // Must be set before the dialog is built, which opens on this month:
        // stepsWithButtonsAndKeys() reads 2019/4 without entering anything.
        ServiceYMonth = 201904;
        dlg = FormSeikyuFutansyaPrint = new TFormSeikyuFutansyaPrint;
        dlg->show();
    }
    void cleanup()
    {
        delete dlg;
        delete RepFutanstaReceiptList2;
        // Both globals have to be null again, or the next test's checks that no report was made
        // would see a leftover.
        QVERIFY(!FormSeikyuFutansyaPrint);
        QVERIFY(!RepFutanstaReceiptList2);
    }

    void monthLabels()
    {
        // The era year is padded to two full-width digits, the month is not: 2003 - 1988 = 15, and
        // 1995 - 1988 = 7 gives ０７. April 2019 is the last month of 平成, so December 2019 is year 1
        // of 令和.
        QCOMPARE(TRepFutanstaReceiptList2::MonthLabel(200304), QStringLiteral("平成１５年４月分"));
        QCOMPARE(TRepFutanstaReceiptList2::MonthLabel(201904), QStringLiteral("平成３１年４月分"));
        QCOMPARE(TRepFutanstaReceiptList2::MonthLabel(199501), QStringLiteral("平成０７年１月分"));
        QCOMPARE(TRepFutanstaReceiptList2::MonthLabel(201912), QStringLiteral("令和０１年１２月分"));
    }

    void stepsWithButtonsAndKeys()
    {
        QCOMPARE(month(), QStringLiteral("2019/4"));
        click(dlg->BitBtnDown);
        QCOMPARE(month(), QStringLiteral("2019/3"));
        // The keys go to a button, not to a month field, so the dialog as a whole has to react to
        // them. From 2019/3, two "+" give 2019/5 and one "-" gives 2019/4.
        dlg->BitBtnClose->setFocus();
        QTest::keyClick(dlg->BitBtnClose, Qt::Key_Plus, Qt::NoModifier);
        QTest::keyClick(dlg->BitBtnClose, Qt::Key_Plus, Qt::NoModifier);
        QCOMPARE(month(), QStringLiteral("2019/5"));
        QTest::keyClick(dlg->BitBtnClose, Qt::Key_Minus, Qt::NoModifier);
        QCOMPARE(month(), QStringLiteral("2019/4"));
        // April 2003 is the earliest month; a step down from it leaves the month as it is.
        setMonth(QStringLiteral("2003"), QStringLiteral("4"));
        click(dlg->BitBtnDown);
        QCOMPARE(month(), QStringLiteral("2003/4"));
    }

    void badMonthIsRefused()
    {
        const struct { const char* y; const char* m; } cases[] = {{"2019", "13"}, {"", "4"}, {"2019", "0"}};
        for (const auto& c : cases) {
            setMonth(QString::fromLatin1(c.y), QString::fromLatin1(c.m));
            // Focus starts on another control, so finding it on the year field afterwards shows
            // that the refusal moved it there.
            dlg->BitBtnClose->setFocus();
            // A new recorder for each case, so that texts() holds the messages of this click
            // alone.
            nb::win::MessageRecorder msgs;
            click(dlg->BitBtnPrint);
            QCOMPARE(msgs.texts(), QStringList{QStringLiteral("印刷可能な日付ではありません。")});
            QCOMPARE(dlg->focusWidget(), static_cast<QWidget*>(dlg->SaNumEditYear));
            QVERIFY(!RepFutanstaReceiptList2);
        }
    }

    // Recipient 2 takes numbers 2 and 3, so from 4 on, number n belongs to recipient n - 1: 40 is
    // 利用者39 and 41 is 利用者40. Page 1 ends at 39, which leaves two rows for page 2.
    void pagesAndNumbering()
    {
        nb::win::MessageRecorder msgs;
        click(dlg->BitBtnPrint);
        QVERIFY(RepFutanstaReceiptList2);
        QTRY_VERIFY(!dlg);                                   // the dialog closes as the preview opens
        const auto pages = billing_test::printAll(*RepFutanstaReceiptList2);
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(int(pages.size()), 2);
        const QString p1 = billing_test::dump({pages[0]}), p2 = billing_test::dump({pages[1]});
        QVERIFY(p1.contains(QStringLiteral("平成３１年４月分")));
        QVERIFY(p1.contains(QStringLiteral("印刷日：")));
        // The line breaks on both sides make this match the row number alone, not the 39 inside a
        // name or a recipient number.
        QVERIFY(p1.contains(QStringLiteral("\n39\n")));
        QVERIFY(!p1.contains(QStringLiteral("\n40\n")));
        QVERIFY(p2.contains(QStringLiteral("\n40\n利用者39\n9900000039\n")));
        QVERIFY(p2.contains(QStringLiteral("受給者番号")));          // a new heading row
        QVERIFY(p2.contains(QStringLiteral("\n41\n利用者40\n")));
        QVERIFY(!p2.contains(QStringLiteral("\n42\n")));
        QVERIFY(!(p1 + p2).contains(QStringLiteral("利用者41")));
        QVERIFY(!(p1 + p2).contains(QStringLiteral("利用者42")));
        QCOMPARE((p1 + p2).count(QStringLiteral("利用者02")), 2);
        // A second run numbers from 1 again.
        QCOMPARE(billing_test::dump(billing_test::printAll(*RepFutanstaReceiptList2)), p1 + p2);
        billing_test::saveImages(QStringLiteral("futansya"), pages);
        // The test's dialog is already gone here, so the picture needs a new one, deleted at once
        // because dlg does not point to it.
        if (!qEnvironmentVariable("NB_SCREENSHOT_DIR").isEmpty()) {
            auto* d = new TFormSeikyuFutansyaPrint;
            d->show();
            QTest::qWait(100);
            d->grab().save(qEnvironmentVariable("NB_SCREENSHOT_DIR") + QStringLiteral("/futansya_dialog.png"));
            delete d;
        }
    }

    // May 2019 is a valid month without any totals, so it gets past the month check and ends in
    // the other message.
    void emptyMonthSaysSo()
    {
        setMonth(QStringLiteral("2019"), QStringLiteral("5"));
        nb::win::MessageRecorder msgs;
        click(dlg->BitBtnPrint);
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("印刷対象データがありません．")});
    }
};

QTEST_MAIN(TestFutansyaPrint)
#include "tst_futansya_print.moc"
