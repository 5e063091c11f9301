// The non-benefit item master, the invoice issuer and the inactive forms, driven through
// their controls on a working database.

#include "Form_Mas_SeikyuRyosyu.h"
#include "Form_Mas_ServiceGai.h"
#include "MasterFormFixture.h"

#include <QLineEdit>
#include <QPointer>
#include <QtTest>

using masterstest::Fixture;
using nb::win::MsgResult;
namespace drive = nb::test::drive;

// Runs the non-benefit item form, the receipt issuer form and three forms that merely close, each
// against a new database fixture. The tests compare what the boxes and grid show, what fx->rec
// recorded and what the table holds. There is no shared form here: each test creates its own and
// either deletes it or lets it close and free itself, which a QPointer then shows by turning null.
// settle() has to run between such a close and the check of the pointer.
class TestSmallMasters : public QObject {
    Q_OBJECT
    std::unique_ptr<Fixture> fx;

private slots:
    void init() { fx = std::make_unique<Fixture>(); }
    void cleanup() { fx.reset(); }

    void serviceGaiNeedsANameAndSavesExactly()
    {
        QPointer<TFormMasServicegai> f = new TFormMasServicegai;
        f->show();
        QVERIFY(drive::click(f->BitBtnNew));
        // The unit is typed and the name left out, so the first save has one reason to be refused.
        drive::enter(f->EditTani, QStringLiteral("回"));
        QVERIFY(drive::click(f->BitBtnSave));
        QCOMPARE(fx->rec.last().text, QStringLiteral("項目名が入力されていません。"));
        QCOMPARE(f->focusWidget(), f->EditName);
        QCOMPARE(fx->seen(QStringLiteral("SELECT COUNT(*) FROM M_SERVICE_GAI")).toInt(), 0);
        // The refused entry is still open, so the test goes on in it. The unit typed before the
        // refusal has to survive, and the reopened row at the end shows that it did.
        drive::enter(f->EditName, QStringLiteral("送迎"));
        drive::enter(f->EditTanka, QStringLiteral("300"));
        QVERIFY(drive::click(f->BitBtnSave));
        QCOMPARE(fx->seen(QStringLiteral("SELECT TANKA FROM M_SERVICE_GAI WHERE SERVICE_GAI_NAME = '送迎'")).toInt(), 300);
        // Column 2 holds the name and column 4 the price; the saved item appears without the form
        // being reopened.
        QCOMPARE(f->GridList->cell(0, 2), QStringLiteral("送迎"));
        QCOMPARE(f->GridList->cell(0, 4), QStringLiteral("300"));
        // An empty price is stored as 0.
        QVERIFY(drive::click(f->BitBtnNew));
        drive::enter(f->EditName, QStringLiteral("食事"));
        QVERIFY(drive::click(f->BitBtnSave));
        QCOMPARE(fx->seen(QStringLiteral("SELECT TANKA FROM M_SERVICE_GAI WHERE SERVICE_GAI_NAME = '食事'")).toInt(), 0);
        // Reopened, the row loads as saved.
        delete f.data();
        f = new TFormMasServicegai;
        // Row 0 is still the item saved first, although a second one was added after it.
        drive::selectRow(f->GridList, 0);
        QVERIFY(drive::click(f->BitBtnEdit));
        QCOMPARE(f->EditName->text(), QStringLiteral("送迎"));
        QCOMPARE(f->EditTani->text(), QStringLiteral("回"));
        QCOMPARE(f->EditTanka->text(), QStringLiteral("300"));
        fx->rec.setFallbackAnswer(MsgResult::No);
        Fixture::shot(f, QStringLiteral("servicegai"));
        delete f.data();
    }

    void serviceGaiDeleteRefusedWhileAVisitLineUsesIt()
    {
        fx->exec(QStringLiteral("INSERT INTO M_SERVICE_GAI (SERVICE_GAI_NAME, TANI, TANKA) VALUES ('送迎', '回', 300)"));
        fx->exec(QStringLiteral("INSERT INTO M_SERVICE_GAI (SERVICE_GAI_NAME, TANI, TANKA) VALUES ('食事', '食', 500)"));
        // The id is given by the database on insert, so it is read back rather than assumed.
        const int used = fx->seen(QStringLiteral("SELECT SERVICE_GAI_ID FROM M_SERVICE_GAI WHERE SERVICE_GAI_NAME = '送迎'")).toInt();
        // One visit line that names the first item is enough to block its delete; the second item
        // has none.
        fx->exec(QStringLiteral("INSERT INTO R_SERVICE_GAI_MEISAI (SERVICE_GAI_MEISAI_ID, RIYOUSYA_ID, SERVICE_GAI_ID) VALUES (1, 1, %1)").arg(used));
        QPointer<TFormMasServicegai> f = new TFormMasServicegai;
        drive::selectRow(f->GridList, 0);
        QVERIFY(drive::click(f->BitBtnEdit));
        // Answers the question whether to delete; the refusal comes after it, so it is the last
        // message.
        fx->rec.answer(MsgResult::Ok);
        QVERIFY(drive::click(f->BitBtnDelete));
        QCOMPARE(fx->rec.messages()[0].text, QStringLiteral("給付外サービス：[送迎]を削除しますか？"));
        QCOMPARE(fx->rec.last().text, QStringLiteral("使用中です。　削除できません\n（サービス実績（給付外）で使われています）"));
        QCOMPARE(fx->seen(QStringLiteral("SELECT COUNT(*) FROM M_SERVICE_GAI")).toInt(), 2);
        // The unused item goes through the same steps, which shows that the refusal depends on the
        // item and not on the table having visit lines at all.
        drive::selectRow(f->GridList, 1);
        QVERIFY(drive::click(f->BitBtnEdit));
        fx->rec.answer(MsgResult::Ok);
        QVERIFY(drive::click(f->BitBtnDelete));
        QCOMPARE(fx->seen(QStringLiteral("SELECT COUNT(*) FROM M_SERVICE_GAI")).toInt(), 1);
        QCOMPARE(f->GridList->filledRows(), 1);  // the list is read again
        QCOMPARE(f->EditMode, 2);
        delete f.data();
    }

    void issuerInsertsThenUpdatesRowOneOnly()
    {
        // The table is not empty, but row 1 is missing. The form must not take row 2 for its own:
        // its name box opens blank, and the first save has to insert row 1.
        fx->exec(QStringLiteral("INSERT INTO M_JIGYOUSYA_SEIKYU (JIGYOUSYA_ID, JIGYOUSYA_NAME) VALUES (2, '別行')"));
        QPointer<TFormMasSeikyuRyosyu> f = new TFormMasSeikyuRyosyu;
        f->show();
        QCOMPARE(f->EditName->text(), QString());
        drive::enter(f->EditName, QStringLiteral("株式会社ノベルサ"));
        drive::enter(f->EditPostNo, QStringLiteral("100-0001"));
        QVERIFY(drive::click(f->btnSave));
        // The form frees itself after saving, and this lets that happen before the pointer is
        // checked.
        drive::settle();
        QVERIFY(!f);  // saved and closed
        QCOMPARE(fx->seen(QStringLiteral("SELECT JIGYOUSYA_NAME FROM M_JIGYOUSYA_SEIKYU WHERE JIGYOUSYA_ID = 1")).toString(),
                 QStringLiteral("株式会社ノベルサ"));
        // Row 1 now exists, so the form loads it, and the second save has to update it instead of
        // inserting again.
        f = new TFormMasSeikyuRyosyu;
        QCOMPARE(f->EditName->text(), QStringLiteral("株式会社ノベルサ"));
        QCOMPARE(f->EditPostNo->text(), QStringLiteral("100-0001"));
        Fixture::shot(f, QStringLiteral("seikyuryosyu"));
        drive::enter(f->EditTel, QStringLiteral("03-1234-5678"));
        QVERIFY(drive::click(f->btnSave));
        drive::settle();
        QCOMPARE(fx->seen(QStringLiteral("SELECT JIGYOUSYA_TEL_NO FROM M_JIGYOUSYA_SEIKYU WHERE JIGYOUSYA_ID = 1")).toString(),
                 QStringLiteral("03-1234-5678"));
        // Row 2 keeps its name through both the insert and the update, so neither wrote beyond row
        // 1.
        QCOMPARE(fx->seen(QStringLiteral("SELECT JIGYOUSYA_NAME FROM M_JIGYOUSYA_SEIKYU WHERE JIGYOUSYA_ID = 2")).toString(),
                 QStringLiteral("別行"));
        // キャンセル discards without a question.
        f = new TFormMasSeikyuRyosyu;
        drive::enter(f->EditTel, QStringLiteral("999"));
        QVERIFY(drive::click(f->BitBtnClose));
        drive::settle();
        QVERIFY(!f);
        // Counts for the whole test: neither the two saves nor the cancel with 999 typed showed a
        // message.
        QCOMPARE(fx->rec.count(), 0);
        QCOMPARE(fx->seen(QStringLiteral("SELECT JIGYOUSYA_TEL_NO FROM M_JIGYOUSYA_SEIKYU WHERE JIGYOUSYA_ID = 1")).toString(),
                 QStringLiteral("03-1234-5678"));
    }

    // Stored texts longer than their boxes are shown whole and saved back as stored: the issuer
    // of receipts (saved for another change), a non-benefit item (saved as it was).
    void storedTextsLongerThanTheirBoxesAreKeptWhole()
    {
        // Forty copies of one character. Text made of a single character still shows a cut,
        // because its length changes.
        const QString addr1 = QString(40, QChar(0x5927));
        const QString name = QString(40, QChar(0x540D));
        // arg(name, addr1) fills both places in one pass, so text put in for %1 is not searched
        // for %2.
        fx->exec(QStringLiteral("INSERT INTO M_JIGYOUSYA_SEIKYU (JIGYOUSYA_ID, JIGYOUSYA_NAME, JIGYOUSYA_POST_NO, JIGYOUSYA_ADDR1, "
                                "JIGYOUSYA_FAX_NO) VALUES (1, '%1', '100-000101', '%2', '03-1234-56789')").arg(name, addr1));
        QPointer<TFormMasSeikyuRyosyu> f = new TFormMasSeikyuRyosyu;
        f->show();
        QCOMPARE(f->EditName->text(), name);
        QCOMPARE(f->EditPostNo->text(), QStringLiteral("100-000101"));
        QCOMPARE(f->EditAddr1->text(), addr1);
        QCOMPARE(f->EditFax->text(), QStringLiteral("03-1234-56789"));
        // Only the phone number is typed. The long values are not touched, yet the save must not
        // shorten them on the way back.
        drive::enter(f->EditTel, QStringLiteral("03-1234-5678"));
        QVERIFY(drive::click(f->btnSave));
        drive::settle();
        QVERIFY(!f);
        // A pattern for reading one column of row 1; each check below fills in its column name.
        const QString row = QStringLiteral("SELECT %1 FROM M_JIGYOUSYA_SEIKYU WHERE JIGYOUSYA_ID = 1");
        QCOMPARE(fx->seen(row.arg(QStringLiteral("JIGYOUSYA_NAME"))).toString(), name);
        QCOMPARE(fx->seen(row.arg(QStringLiteral("JIGYOUSYA_POST_NO"))).toString(), QStringLiteral("100-000101"));
        QCOMPARE(fx->seen(row.arg(QStringLiteral("JIGYOUSYA_ADDR1"))).toString(), addr1);
        QCOMPARE(fx->seen(row.arg(QStringLiteral("JIGYOUSYA_FAX_NO"))).toString(), QStringLiteral("03-1234-56789"));

        const QString item = QString(45, QChar(0x9001));
        fx->exec(QStringLiteral("INSERT INTO M_SERVICE_GAI (SERVICE_GAI_NAME, TANI, TANKA) VALUES ('%1', '回', 300)").arg(item));
        QPointer<TFormMasServicegai> g = new TFormMasServicegai;
        g->show();
        drive::selectRow(g->GridList, 0);
        QVERIFY(drive::click(g->BitBtnEdit));
        QCOMPARE(g->EditName->text(), item);
        // Saved without a change: even then the 45 characters go through the boxes, and no message
        // may object to the length.
        QVERIFY(drive::click(g->BitBtnSave));
        QCOMPARE(fx->rec.count(), 0);
        // No WHERE is needed, since this is the one item in the table.
        QCOMPARE(fx->seen(QStringLiteral("SELECT SERVICE_GAI_NAME FROM M_SERVICE_GAI")).toString(), item);
        delete g.data();
    }

    void inactiveFormsOnlyClose()
    {
        // The three forms have different types, so they are held as QWidget pointers. All three
        // are created before the first pass; each is then shown and closed in turn.
        for (QWidget* w : std::initializer_list<QWidget*>{new TFormMentItakusya, new TFormSeikyuSichosonReceiptMoney,
                                                          new TFormSeikyuFutansyaReceiptMoney}) {
            QPointer<QWidget> p = w;
            w->show();
            // Found by object name, because a plain QWidget pointer does not give access to the
            // form's own members.
            auto* close = w->findChild<QPushButton*>(QStringLiteral("BitBtnClose"));
            QVERIFY(drive::click(close));
            drive::settle();
            // The close button must also free the form, not just hide it.
            QVERIFY(!p);
        }
        QCOMPARE(fx->rec.count(), 0);
    }
};

QTEST_MAIN(TestSmallMasters)
#include "tst_small_masters.moc"
