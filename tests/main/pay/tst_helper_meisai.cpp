// The item-names dialog driven offscreen through its controls on a working database: the
// built-in names of an empty table, cancel writing nothing, 登録 storing all thirty rows and a
// second 登録 updating them, rows of other numbers neither shown nor written, the byte limit,
// Enter skipping the disabled deduction items, a save refused while another connection holds
// the rows. NB_SCREENSHOT_DIR set: the dialog is saved there as a PNG.
#include "DataModule1.h"
#include "Form_HelperMeisai.h"
#include "platform/widgets/StyledControls.h"
#include "platform/win/MessageBox.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WorkingDatabase.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QtTest>

using namespace nb::test::drive;

class TestHelperMeisai : public QObject {
    Q_OBJECT
    std::unique_ptr<nb::test::WorkingDatabase> wdb;

    TFormHelperMeisai* open()
    {
        FormHelperMeisai = new TFormHelperMeisai(nullptr);
        FormHelperMeisai->show();
        return FormHelperMeisai;
    }
    int rows() { return wdb->scalar(QStringLiteral("SELECT COUNT(*) FROM T_SIKYU_MEISAI")).toInt(); }

private slots:
    void init()
    {
        wdb = std::make_unique<nb::test::WorkingDatabase>();
        wdb->exec(QStringLiteral("DELETE FROM T_SIKYU_MEISAI"));
        DM1 = new TDM1;
        wdb->attach(*DM1);
    }
    void cleanup()
    {
        delete FormHelperMeisai;
        settle();
        wdb.reset();
        delete DM1;
        DM1 = nullptr;
    }

    void defaultsCancelAndSaveTwice()
    {
        TFormHelperMeisai* f = open();
        QCOMPARE(f->EditSikyu[4]->text(), QStringLiteral("移動介護"));
        QCOMPARE(f->EditKoujo[3]->text(), QStringLiteral("社会保険"));
        QCOMPARE(f->EditSikyu[5]->text(), QString());
        for (int n = 11; n <= 14; ++n)
            QVERIFY(!f->EditKoujo[n]->isEnabled());
        const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            grabPng(f, dir + QStringLiteral("/helper_meisai.png"));
        QVERIFY(click(f->btnCancel));
        settle();
        QCOMPARE(rows(), 0);

        f = open();
        enter(f->EditSikyu[11], QStringLiteral("通勤費"));
        QVERIFY(click(f->btnOk));
        settle();
        QVERIFY(!FormHelperMeisai);
        QCOMPARE(rows(), 30);
        QCOMPARE(wdb->scalar(QStringLiteral("SELECT COUNT(*) FROM T_SIKYU_MEISAI WHERE SIKYU_KOUJO = 2 AND ITEM_NO BETWEEN 11 AND 14")).toInt(), 4);

        wdb->exec(QStringLiteral("INSERT INTO T_SIKYU_MEISAI (ITEM_NO, SIKYU_KOUJO, ITEM_NAME) VALUES (16, 1, 'X16')"));
        f = open();
        QCOMPARE(f->EditSikyu[11]->text(), QStringLiteral("通勤費"));
        enter(f->EditSikyu[11], QStringLiteral("交通費"));
        QVERIFY(click(f->btnOk));
        settle();
        QCOMPARE(rows(), 31);   // updated, none added; the row 16 left alone
        QCOMPARE(wdb->scalar(QStringLiteral("SELECT COUNT(*) FROM T_SIKYU_MEISAI WHERE ITEM_NO = 11 AND SIKYU_KOUJO = 1")).toInt(), 1);
        QCOMPARE(wdb->scalar(QStringLiteral("SELECT ITEM_NAME FROM T_SIKYU_MEISAI WHERE ITEM_NO = 16")).toString(), QStringLiteral("X16"));
    }

    void byteLimitAndEnter()
    {
        TFormHelperMeisai* f = open();
        type(f->EditSikyu[1], QStringLiteral("あいうえおかきく"));   // 16 bytes
        QCOMPARE(f->EditSikyu[1]->text(), QStringLiteral("あいうえおか"));   // 12
        type(f->EditKoujo[1], QStringLiteral("abcあいうえ"));        // 11 bytes
        QCOMPARE(f->EditKoujo[1]->text(), QStringLiteral("abcあいう"));     // 9: never half a character
        QApplication::setActiveWindow(f);
        f->EditKoujo[10]->setFocus();
        QTRY_VERIFY(f->EditKoujo[10]->hasFocus());
        pressEnter(f->EditKoujo[10]);
        QTRY_VERIFY(f->EditKoujo[15]->hasFocus());   // past the disabled 11 to 14
        pressEnter(f->EditKoujo[15]);
        QTRY_VERIFY(f->btnOk->hasFocus());
        QCOMPARE(rows(), 0);   // Enter does not save
        f->EditSikyu[15]->setFocus();
        QTRY_VERIFY(f->EditSikyu[15]->hasFocus());
        pressEnter(f->EditSikyu[15]);
        QTRY_VERIFY(f->EditKoujo[1]->hasFocus());
    }

    // Names stored longer than their box's byte limit (by an earlier version, or at the
    // column's full width of twenty characters) are shown whole and a 登録 for another change
    // writes them back unchanged; typing into such a box cannot lengthen it.
    void storedNamesLongerThanTheirBoxesAreKeptWhole()
    {
        struct Stored {
            int kind, no;
            QString name;
        };
        const QString full = QStringLiteral("一二三四五六七八九十一二三四五六七八九十");   // 20 characters, 40 bytes
        const std::vector<Stored> stored = {
            {1, 1, QStringLiteral("居宅身体介護分")},   // 14 bytes in a box of 12
            {1, 7, QStringLiteral("事前訪問費用")},     // 12 bytes in a box of 10
            {2, 3, QStringLiteral("社会保険料控除")},   // 14 bytes in a box of 10
            {2, 15, full},
            {1, 12, QStringLiteral("abcdefghijklmnopqrst")},
        };
        for (int kind = 1; kind <= 2; ++kind)
            for (int n = 1; n <= 15; ++n) {
                QString name = QStringLiteral("項目%1").arg(n);
                for (const Stored& s : stored)
                    if (s.kind == kind && s.no == n) name = s.name;
                wdb->exec(QStringLiteral("INSERT INTO T_SIKYU_MEISAI (ITEM_NO, SIKYU_KOUJO, ITEM_NAME) VALUES (%1, %2, '%3')")
                              .arg(n)
                              .arg(kind)
                              .arg(name));
            }
        TFormHelperMeisai* f = open();
        for (const Stored& s : stored)
            QCOMPARE((s.kind == 1 ? f->EditSikyu[s.no] : f->EditKoujo[s.no])->text(), s.name);
        // Typed at the end of a long stored name: nothing is added.
        QLineEdit* longOne = f->EditSikyu[1];
        longOne->setFocus();
        longOne->end(false);
        const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (!dir.isEmpty())
            grabPng(f, dir + QStringLiteral("/helper_meisai_stored_long.png"));
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("あ"));
        QCoreApplication::sendEvent(longOne, &typed);
        QCOMPARE(longOne->text(), QStringLiteral("居宅身体介護分"));
        enter(f->EditSikyu[2], QStringLiteral("家事援助"));
        QVERIFY(click(f->btnOk));
        settle();
        QVERIFY(!FormHelperMeisai);
        for (const Stored& s : stored)
            QCOMPARE(wdb->scalar(QStringLiteral("SELECT ITEM_NAME FROM T_SIKYU_MEISAI WHERE ITEM_NO = %1 AND SIKYU_KOUJO = %2")
                                     .arg(s.no)
                                     .arg(s.kind))
                         .toString(),
                     s.name);
        QCOMPARE(wdb->scalar(QStringLiteral("SELECT ITEM_NAME FROM T_SIKYU_MEISAI WHERE ITEM_NO = 2 AND SIKYU_KOUJO = 1")).toString(),
                 QStringLiteral("家事援助"));
    }

    // The server refuses a row: the save shows its text, writes nothing (the names saved before
    // the refused one are rolled back too) and the dialog stays with the names typed.
    void failedSaveKeepsTheDialog()
    {
        TFormHelperMeisai* f = open();
        QVERIFY(click(f->btnOk));
        settle();
        wdb->exec(QStringLiteral("CREATE EXCEPTION E_MEISAI_TEST 'refused by the test'"));
        wdb->exec(QStringLiteral("CREATE TRIGGER T_MEISAI_TEST FOR T_SIKYU_MEISAI BEFORE UPDATE AS "
                                 "BEGIN IF (NEW.ITEM_NO = 2) THEN EXCEPTION E_MEISAI_TEST; END"));
        nb::win::MessageRecorder msgs;
        f = open();
        enter(f->EditSikyu[1], QStringLiteral("身体介護"));
        enter(f->EditSikyu[2], QStringLiteral("家事援助"));
        QVERIFY(click(f->btnOk));
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(msgs.last().kind, nb::win::MsgKind::Error);
        QVERIFY(msgs.last().text.contains(QStringLiteral("refused by the test")));
        QVERIFY(FormHelperMeisai);
        QCOMPARE(f->EditSikyu[2]->text(), QStringLiteral("家事援助"));
        QCOMPARE(wdb->scalar(QStringLiteral("SELECT ITEM_NAME FROM T_SIKYU_MEISAI WHERE ITEM_NO = 1 AND SIKYU_KOUJO = 1")).toString(),
                 QStringLiteral("居宅身体"));
    }
};

QTEST_MAIN(TestHelperMeisai)
#include "tst_helper_meisai.moc"
