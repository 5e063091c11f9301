// A stored upper-limit result entered before the month changed, driven through the claim data
// form and the results entry on a working database: the result's line for the own office 901
// holds 32,492 yen while the office's month now totals 38,738 yen. The claim run of office 901
// and its result run (901 manages the recipient) ask before the file is chosen, naming the
// recipient and both figures: No writes nothing, Yes writes the file the run writes without the
// question; with the figures agreeing nothing is asked. The results entry opened on the result
// names both figures and offers the month's; only "登録" stores it. The older claim data form's
// claim run asks as well.
// NB_SCREENSHOT_DIR (with a real screen, e.g. under Xvfb) saves the question, the offer and the
// entry.
#include "DataModule1.h"
#include "Form_JougenList.h"
#include "Form_Seikyu_SichosonFD.h"
#include "Form_Seikyu_SichosonFD_H1910.h"
#include "ShellGlobals.h"
#include "claims/UnitSeikyuList.h"
#include "claims/UnitSeikyuReader.h"
#include "records/UnitJissekiMonth.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/win/MessageBox.h"
#include "platform/win/SaveDialog.h"
#include "tests/support/WidgetDriver.h"
#include "tests/support/WorkingDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <QtTest>

using namespace nb::test::drive;
using nb::win::MsgResult;

namespace {

const QString kQuestion = QStringLiteral(
    "甲野　太郎 さんの上限管理結果は、事業所『ひまわり居宅介護』の総費用額が 32,492 円ですが、実績の総費用額は 38,738 円です。\n\r"
    "上限管理結果と請求の総費用額が一致しません。このまま作成しますか？");
const QString kOffer = QStringLiteral(
    "上限管理結果の事業所『ひまわり居宅介護』の総費用額が 32,492 円ですが、実績の総費用額は 38,738 円です。\n\r"
    "実績の総費用額を上限管理結果の行に入れますか？\n\r（上限管理結果は『登録』で保存されます。）");
const QString kSaveTo = QStringLiteral("保存先を設定してください");

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestJougenSouhiyouForms : public QObject {
    Q_OBJECT
    std::unique_ptr<nb::test::WorkingDatabase> wdb;
    QTemporaryDir out;

    void exec(const QString& sql) { wdb->exec(sql); }
    int scalar(const QString& sql) { return wdb->scalar(sql).toInt(); }
    // The result's line for office 901 holds `souhiyou` and the co-payments `futan` before and
    // `kekka` after management (the head their sums with office 950's line); nothing of the
    // month is claimed yet.
    void setLine(int souhiyou, int futan = 3873, int kekka = 3873)
    {
        exec(QStringLiteral("UPDATE R_JOUGEN_KANRI_MEISAI SET SOUHIYOU = %1, FUTAN = %2, KEKKA_FUTAN = %3 "
                            "WHERE RIYOUSYA_ID = 70 AND LINE_NO = 1").arg(souhiyou).arg(futan).arg(kekka));
        exec(QStringLiteral("UPDATE R_JOUGEN_KANRI_MONTH SET SOUHIYOU = %1 + 50000, FUTAN = %2 + 5000, KEKKA_FUTAN = %3 + 5000 "
                            "WHERE RIYOUSYA_ID = 70").arg(souhiyou).arg(futan).arg(kekka));
        exec(QStringLiteral("UPDATE R_SERVICE_TOTAL SET OUTPUT_FLAG = 0"));
        { TDM1::Work w(*DM1); w.commit(); }  // the program's reads see the change
    }
    // Office 901's month row of February as the fixture holds it, then `assignments` over it.
    void setMonth(const QString& assignments = QString())
    {
        exec(QStringLiteral("UPDATE R_SERVICE_TOTAL SET SIENHI_TOTAL_YEN = 38738, HONNIN_RIYOUSYA_HUTAN = 3873, "
                            "RIYOUSYA_HUTAN_DEFAULT = 3873, RIYOUSYA_JOUGEN_GAKU = 9300, JOGEN_KANRI_KEKKA = 2, "
                            "JOGEN_KANRI_GAKU = 3873 WHERE R_SERVICE_TOTAL_ID = 7001"));
        if (!assignments.isEmpty())
            exec(QStringLiteral("UPDATE R_SERVICE_TOTAL SET %1 WHERE R_SERVICE_TOTAL_ID = 7001").arg(assignments));
        exec(QStringLiteral("UPDATE R_JOUGEN_KANRI_MEISAI SET SOUHIYOU = 50000, FUTAN = 5000, KEKKA_FUTAN = 5000 "
                            "WHERE RIYOUSYA_ID = 70 AND LINE_NO = 2"));
        { TDM1::Work w(*DM1); w.commit(); }
    }
    // The question a run of kind 1 (claim) or 3 (result) of office 901 asks, answered `answer`;
    // whether it wrote its file.
    // What the claim list tells before a run where a checked recipient's remark is not empty.
    const QString kRemarkWarning = QStringLiteral("上限管理または自治体助成の異常を検出しています。実績を確認を行ってください。");
    // What the result run tells where it leaves out every recipient of the month.
    const QString kNoResultData = QStringLiteral("２０２５年２月分の作成する上限管理データは見つかりませんでした。");
    QStringList runAsks(int kind, const QString& path, MsgResult answer = MsgResult::No)
    {
        auto* form = new TFormSeikyuSichosonFD_H1910;
        form->SetSeikyuCondition(202502, 20250301, static_cast<unsigned char>(kind), 901);
        click(form->btnSelectAll);
        QFile::remove(path);
        auto previous = nb::win::setSaveDialogHook([&](const nb::win::SaveDialogRequest&) { return path; });
        nb::win::MessageRecorder rec;
        rec.answer(answer);
        click(form->BitBtnDataCreate);
        nb::win::setSaveDialogHook(previous);
        delete form;
        return rec.texts();
    }
    QString shotPath(const char* name) const
    {
        const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(out.isValid());
        wdb = std::make_unique<nb::test::WorkingDatabase>();
        DM1 = new TDM1;
        wdb->attach(*DM1);
        nb::win::setApplicationTitle(QStringLiteral("Nobelsaシステム"));
        exec(QStringLiteral("INSERT INTO M_SICHOSON (SICHOSON_ID, SICHOSON_NAME) VALUES (131016, '千代田区')"));
        exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID, "
                            "JIGYO_SERVICE_ID, TIIKI_KUBUN_ID, TIIKI_KUBUN_WARIAI_5, NOT_USE, TAJIGYOUSYO) "
                            "VALUES (901, '1310000901', 'ひまわり居宅介護', 1, 1, 3, 1072, 0, 0)"));
        exec(QStringLiteral("INSERT INTO M_JIGYOSYA (JIGYOSYA_ID, JIGYOSYA_NO1, JIGYOSYA_NAME, SIEN_KUBUN_ID, "
                            "JIGYO_SERVICE_ID, NOT_USE, TAJIGYOUSYO) VALUES (950, '1320000950', 'あおば居宅介護', 1, 1, 0, 1)"));
        exec(QStringLiteral("INSERT INTO M_KYOTAKU_SERVICE_CODE (SERVICE_ID, SUPPLY_DATE, SERVICE_CODE, SERVICE_SIKAKU, "
                            "CHAR_SERVICE_CODE) VALUES (111111, 20210401, 111111, 1, '111111')"));
        exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, JYUKYUSYA_NO, KANA, "
                            "SIKYU_SICHOSON_ID, SYOUGAI_TEIDO_KUBUN, KYOTAKU_SUPPLY_START_DATE, KYOTAKU_SUPPLY_END_DATE, "
                            "RIYOUSYA_FUTAN_JIGYOUSYO, RIYOUSYA_FUTAN_START_DATE, RIYOUSYA_FUTAN_END_DATE, HONNIN_GENDO_YEN) "
                            "VALUES (70, 1, '甲野　太郎', '1000000070', 'ｺｳﾉ', 131016, 3, 20240401, 20260331, 901, "
                            "20240401, 20260331, 9300)"));
        // February as it stands: a visit added after the result was saved raised the month
        // from 32,492 / 3,249 to 38,738 / 3,873.
        exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                            "RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU, SERVICE_TOTAL_YEN, SIENHI_TOTAL_YEN, "
                            "SIENHI_SEIKYU_YEN, HONNIN_RIYOUSYA_HUTAN, HUYO_RIYOUSYA_HUTAN, RIYOUSYA_HUTAN_DEFAULT, "
                            "RIYOUSYA_JOUGEN_GAKU, JOGEN_KANRI_KEKKA, JOGEN_KANRI_GAKU, OUTPUT_FLAG) "
                            "VALUES (7001, 901, 1, 70, 1, 202502, 3, 3614, 38738, 34865, 3873, 0, 3873, 9300, 2, 3873, 0)"));
        for (int d = 1; d <= 3; ++d)
            exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, "
                                "RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, "
                                "SERVICE_NAME, SERVICE_POINT) VALUES (%1, 901, 1, 70, 1, %2, 1, 111111, 'X', %3)")
                     .arg(70000 + d).arg(20250200 + d * 7).arg(d == 3 ? 582 : 1516));
        exec(QStringLiteral("INSERT INTO M_KEIYAKU (RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYO_SERVICE_NAIYOU_ID, "
                            "KEIYAKU_SERVICE_ID, HISTORY_NO, JIGYOSYA_ID, KEIYAKU_SERVICE_SU, START_DATE, END_DATE, "
                            "USED_SERVICE_SU, HENKOU_RIYUU_ID, KISAI_NO, OUTPUT_FLAG) "
                            "VALUES (70, 1, 1, 1, 1, 901, 600, 20240401, 0, 0, 1, 1, 0)"));
        // The result as it was saved: office 901's line with the month's co-payments and the
        // total cost of that day, and office 950's line.
        exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MONTH (RIYOUSYA_ID, HISTORY_NO, JOUGEN_MONTH, SAKUSEI, KANRI_KEKKA, "
                            "SOUHIYOU, FUTAN, KEKKA_FUTAN) VALUES (70, 1, 202502, 1, 2, 82492, 8873, 8873)"));
        exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MEISAI (RIYOUSYA_ID, JOUGEN_MONTH, LINE_NO, JIGYOUSYO_NO, "
                            "JIGYOUSYO_NAME, SOUHIYOU, FUTAN, KEKKA_FUTAN) "
                            "VALUES (70, 202502, 1, '1310000901', 'ひまわり居宅介護', 32492, 3873, 3873)"));
        exec(QStringLiteral("INSERT INTO R_JOUGEN_KANRI_MEISAI (RIYOUSYA_ID, JOUGEN_MONTH, LINE_NO, JIGYOUSYO_NO, "
                            "JIGYOUSYO_NAME, SOUHIYOU, FUTAN, KEKKA_FUTAN) "
                            "VALUES (70, 202502, 2, '1320000950', 'あおば居宅介護', 50000, 5000, 5000)"));
        { TDM1::Work w(*DM1); w.commit(); }
    }
    void cleanupTestCase()
    {
        wdb.reset();
        delete DM1;
        DM1 = nullptr;
        ServiceYMonth = 0;
    }

    // Kind 1 is the claim run of office 901, kind 3 its result run.
    void bothRunsAskBeforeTheFileIsChosen_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("yes");
        QTest::newRow("claim, No") << 1 << 32492 << false;
        QTest::newRow("claim, Yes") << 1 << 32492 << true;
        QTest::newRow("claim, agreeing") << 1 << 38738 << true;
        QTest::newRow("result, No") << 3 << 32492 << false;
        QTest::newRow("result, Yes") << 3 << 32492 << true;
        QTest::newRow("result, agreeing") << 3 << 38738 << true;
    }
    void bothRunsAskBeforeTheFileIsChosen()
    {
        QFETCH(int, kind);
        QFETCH(int, line);
        QFETCH(bool, yes);
        setLine(line);
        const bool asks = line != 38738;
        auto* form = new TFormSeikyuSichosonFD_H1910;
        form->SetSeikyuCondition(202502, 20250301, static_cast<unsigned char>(kind), 901);
        QCOMPARE(form->GridList->cell(0, 0), QStringLiteral("1000000070"));
        click(form->btnSelectAll);

        const QString path = out.filePath(QStringLiteral("%1.CSV").arg(QString::fromLatin1(QTest::currentDataTag())));
        int dialogs = 0;
        auto previous = nb::win::setSaveDialogHook([&](const nb::win::SaveDialogRequest&) {
            ++dialogs;
            return path;
        });
        nb::win::MessageRecorder rec;
        if (asks) rec.answer(yes ? MsgResult::Yes : MsgResult::No);
        click(form->BitBtnDataCreate);
        nb::win::setSaveDialogHook(previous);
        delete form;

        QStringList want;
        if (asks) want << kQuestion;
        if (yes) want << kSaveTo;
        QCOMPARE(rec.texts(), want);
        if (asks) {
            QCOMPARE(rec.messages().front().kind, nb::win::MsgKind::Question);
            QCOMPARE(rec.messages().front().buttons, nb::win::MsgButtons::YesNo);
            QCOMPARE(rec.messages().front().defaultButton, MsgResult::No);
        }
        QCOMPARE(dialogs, yes ? 1 : 0);
        QCOMPARE(scalar(QStringLiteral("SELECT OUTPUT_FLAG FROM R_SERVICE_TOTAL WHERE R_SERVICE_TOTAL_ID = 7001")),
                 kind == 1 && yes ? 1 : 0);
        if (!yes) {
            QVERIFY(!QFile::exists(path));
            return;
        }
        // The file the run writes without the question, byte for byte.
        const QString plain = path + QStringLiteral(".plain");
        const QStringList checked{QStringLiteral("1000000070")};
        const auto choose = [&] { return plain; };
        const auto o = kind == 1 ? nb::claims::WriteSeikyuFile(DM1->db(), 202502, 20250301, 901, checked, choose)
                                 : nb::claims::WriteJougenFile(DM1->db(), 202502, 20250301, 901, checked, choose);
        QCOMPARE(int(o.Kind), int(nb::claims::TSeikyuWriteOutcome::Written));
        QVERIFY(!fileBytes(path).isEmpty());
        QCOMPARE(fileBytes(path), fileBytes(plain));
        // The result file still carries the line as it was stored.
        if (kind == 3)
            QVERIFY(fileBytes(path).contains(QStringLiteral(",1,1310000901,%1,3873,3873\r\n").arg(line).toLatin1()));
    }

    // The older claim data form's claim run of office 901 asks the same, after its question
    // for a month it is not meant for.
    void olderFormAsksToo()
    {
        setLine(32492);
        ServiceYMonth = 202502;
        auto* form = new TFormSeikyuSichosonFD;
        form->show();
        QCOMPARE(form->GridList->cell(0, 0), QStringLiteral("1000000070"));
        const QString later = nb::claims::OldFormLaterMonthQuestion(202502);
        const QString path = out.filePath(QStringLiteral("OLDER.CSV"));
        auto previous = nb::win::setSaveDialogHook([&](const nb::win::SaveDialogRequest&) { return path; });
        nb::win::MessageRecorder rec;
        for (const bool yes : {false, true}) {
            rec.clear();
            click(form->btnSelectAll);
            rec.answer(MsgResult::Yes);
            rec.answer(yes ? MsgResult::Yes : MsgResult::No);
            click(form->BitBtnDataCreate);
            QStringList want{later, kQuestion};
            if (yes) want << kSaveTo;
            QCOMPARE(rec.texts(), want);
            QCOMPARE(QFile::exists(path), yes);
            QCOMPARE(scalar(QStringLiteral("SELECT OUTPUT_FLAG FROM R_SERVICE_TOTAL WHERE R_SERVICE_TOTAL_ID = 7001")), yes ? 1 : 0);
        }
        nb::win::setSaveDialogHook(previous);
        delete form;
        ServiceYMonth = 0;
    }

    void resultEntryOffersTheMonthFigure()
    {
        setLine(32492);
        ServiceYMonth = 202502;
        QPointer<TFormJougenList> form = new TFormJougenList(nullptr);
        form->resize(1366, 740);
        form->show();
        QCOMPARE(form->GridList->cell(0, 3), QStringLiteral("甲野　太郎"));
        nb::win::MessageRecorder rec;

        // No: the stored figures stay in the form, and nothing changed asks nothing on cancel.
        selectRow(form->GridList, 0);
        rec.answer(MsgResult::No);
        QVERIFY(click(form->BitBtnEdit));
        QCOMPARE(rec.texts(), QStringList{kOffer});
        QCOMPARE(rec.last().kind, nb::win::MsgKind::Question);
        QCOMPARE(form->GridJisseki->cell(0, 3), QStringLiteral("32,492"));
        QCOMPARE(form->PanelGoukeiSouhiyou->text(), QStringLiteral("82,492 円"));
        QVERIFY(click(form->BitBtnCancel));
        QCOMPARE(rec.count(), 1);

        // Yes: the month's total cost goes into office 901's line of the form only.
        selectRow(form->GridList, 0);
        rec.answer(MsgResult::Yes);
        QVERIFY(click(form->BitBtnEdit));
        QCOMPARE(rec.count(), 2);
        QCOMPARE(rec.last().text, kOffer);
        const QStringList want[] = {{"1", "1310000901", "ひまわり居宅介護", "38,738", "3,873", "3,873"},
                                    {"2", "1320000950", "あおば居宅介護", "50,000", "5,000", "5,000"}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 6; ++c) QCOMPARE(form->GridJisseki->cell(r, c), want[r][c]);
        QCOMPARE(form->PanelGoukeiSouhiyou->text(), QStringLiteral("88,738 円"));
        QCOMPARE(form->PanelGoukeiFutan->text(), QStringLiteral("8,873 円"));
        QCOMPARE(scalar(QStringLiteral("SELECT SOUHIYOU FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 70 AND LINE_NO = 1")), 32492);
        if (const QString p = shotPath("jougen_souhiyou_entry"); !p.isEmpty()) grabPng(form, p);

        // "登録" stores it with its checks; opened again, nothing is offered.
        QVERIFY(click(form->BitBtnSave));
        QCOMPARE(rec.count(), 2);
        QVERIFY(!form->Editing);
        QCOMPARE(scalar(QStringLiteral("SELECT SOUHIYOU FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 70 AND LINE_NO = 1")), 38738);
        QCOMPARE(scalar(QStringLiteral("SELECT FUTAN FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 70 AND LINE_NO = 1")), 3873);
        QCOMPARE(scalar(QStringLiteral("SELECT SOUHIYOU FROM R_JOUGEN_KANRI_MONTH WHERE RIYOUSYA_ID = 70")), 88738);
        selectRow(form->GridList, 0);
        QVERIFY(click(form->BitBtnEdit));
        QCOMPARE(rec.count(), 2);
        QVERIFY(click(form->BitBtnCancel));
        delete form.data();
        ServiceYMonth = 0;
    }

    // The line saved before the visit holds one or more of the three figures office 901's
    // claim carries (38,738 total cost; 3,873 co-payment; 3,873 after management, result 2):
    // the claim run and the result run ask with a sentence for each differing figure, the entry
    // offers them all, and after Yes and "登録" the line holds the month's figures, no run asks
    // and the result file carries them.
    void eachFigureOfTheClaimIsHeldAgainstTheMonth_data()
    {
        QTest::addColumn<int>("souhiyou");
        QTest::addColumn<int>("futan");
        QTest::addColumn<int>("kekka");
        QTest::addColumn<QStringList>("sentences");  // what follows the office in each sentence
        QTest::addColumn<QString>("figures");        // the closing's names
        const QString cost = QStringLiteral("の総費用額が 32,492 円ですが、実績の総費用額は 38,738 円です。");
        const QString copay = QStringLiteral("の利用者負担額が 3,249 円ですが、実績の利用者負担額は 3,873 円です。");
        const QString after =
            QStringLiteral("の管理結果後利用者負担額が 3,249 円ですが、実績の管理結果後利用者負担額は 3,873 円です。");
        QTest::newRow("co-payment") << 38738 << 3249 << 3873 << QStringList{copay} << QStringLiteral("利用者負担額");
        QTest::newRow("after management") << 38738 << 3873 << 3249 << QStringList{after}
                                          << QStringLiteral("管理結果後利用者負担額");
        QTest::newRow("all three") << 32492 << 3249 << 3249 << QStringList{cost, copay, after}
                                   << QStringLiteral("総費用額・利用者負担額・管理結果後利用者負担額");
    }
    void eachFigureOfTheClaimIsHeldAgainstTheMonth()
    {
        QFETCH(int, souhiyou);
        QFETCH(int, futan);
        QFETCH(int, kekka);
        QFETCH(QStringList, sentences);
        QFETCH(QString, figures);
        setLine(souhiyou, futan, kekka);
        QStringList question, offer;
        for (const QString& s : sentences) {
            question << QStringLiteral("甲野　太郎 さんの上限管理結果は、事業所『ひまわり居宅介護』") + s;
            offer << QStringLiteral("上限管理結果の事業所『ひまわり居宅介護』") + s;
        }
        question << QStringLiteral("上限管理結果と請求の%1が一致しません。このまま作成しますか？").arg(figures);
        offer << QStringLiteral("実績の%1を上限管理結果の行に入れますか？").arg(figures)
              << QStringLiteral("（上限管理結果は『登録』で保存されます。）");
        const QString sep = QStringLiteral("\n\r");
        const QString path = out.filePath(QStringLiteral("FIGURES_%1.CSV").arg(QString::fromLatin1(QTest::currentDataTag())));
        const auto run = [&](int kind, const QString& want) {
            auto* form = new TFormSeikyuSichosonFD_H1910;
            form->SetSeikyuCondition(202502, 20250301, static_cast<unsigned char>(kind), 901);
            click(form->btnSelectAll);
            QFile::remove(path);
            auto previous = nb::win::setSaveDialogHook([&](const nb::win::SaveDialogRequest&) { return path; });
            nb::win::MessageRecorder rec;
            if (!want.isEmpty()) rec.answer(MsgResult::No);
            click(form->BitBtnDataCreate);
            nb::win::setSaveDialogHook(previous);
            delete form;
            QCOMPARE(rec.texts(), want.isEmpty() ? QStringList{kSaveTo} : QStringList{want});
            QCOMPARE(QFile::exists(path), want.isEmpty());
        };
        // The claim run and the result run of office 901 ask; No writes nothing.
        run(1, question.join(sep));
        run(3, question.join(sep));

        ServiceYMonth = 202502;
        QPointer<TFormJougenList> entry = new TFormJougenList(nullptr);
        entry->show();
        nb::win::MessageRecorder rec;
        selectRow(entry->GridList, 0);
        rec.answer(MsgResult::Yes);
        QVERIFY(click(entry->BitBtnEdit));
        QCOMPARE(rec.texts(), QStringList{offer.join(sep)});
        for (int c = 3; c < 6; ++c)
            QCOMPARE(entry->GridJisseki->cell(0, c), (QStringList{"38,738", "3,873", "3,873"}[c - 3]));
        QCOMPARE(entry->PanelGoukeiFutan->text(), QStringLiteral("8,873 円"));
        QCOMPARE(entry->PanelKanrigoFutan->text(), QStringLiteral("8,873 円"));
        QVERIFY(click(entry->BitBtnSave));
        QCOMPARE(rec.count(), 1);
        QVERIFY(!entry->Editing);
        delete entry.data();
        ServiceYMonth = 0;
        QCOMPARE(scalar(QStringLiteral("SELECT FUTAN FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 70 AND LINE_NO = 1")), 3873);
        QCOMPARE(scalar(QStringLiteral("SELECT KEKKA_FUTAN FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 70 AND LINE_NO = 1")), 3873);
        QCOMPARE(scalar(QStringLiteral("SELECT KEKKA_FUTAN FROM R_JOUGEN_KANRI_MONTH WHERE RIYOUSYA_ID = 70")), 8873);

        // Nothing is asked any more, and the result file carries the month's figures.
        run(3, QString());
        QVERIFY(fileBytes(path).contains(",1,1310000901,38738,3873,3873\r\n"));
        run(1, QString());
    }

    // A month figure the claim refuses (an empty or negative total cost, an empty co-payment,
    // an empty amount after management under result 3) is no figure: both claim data forms'
    // claim runs and the result run name the recipient and office with the claim's reason and
    // state no figure, the entry tells the same and leaves the line as stored, and "登録"
    // stores it as it was. A line of 0 beside an empty total cost is named as well.
    void refusedMonthFigureIsNamedAndNeverTaken_data()
    {
        QTest::addColumn<QString>("month");
        QTest::addColumn<int>("souhiyou");
        QTest::addColumn<QString>("reason");
        QTest::newRow("total cost empty") << "SIENHI_TOTAL_YEN = NULL" << 38738 << "総費用額が空です。";
        QTest::newRow("total cost -1") << "SIENHI_TOTAL_YEN = -1" << 38738 << "総費用額が 0 円未満です。";
        QTest::newRow("co-payment empty") << "RIYOUSYA_HUTAN_DEFAULT = NULL" << 38738 << "利用者負担額が空です。";
        QTest::newRow("after management empty, result 3")
            << "JOGEN_KANRI_KEKKA = 3, JOGEN_KANRI_GAKU = NULL" << 38738 << "上限管理後調整額が空です。";
        QTest::newRow("a line of 0 beside an empty total cost") << "SIENHI_TOTAL_YEN = NULL" << 0 << "総費用額が空です。";
    }
    void refusedMonthFigureIsNamedAndNeverTaken()
    {
        QFETCH(QString, month);
        QFETCH(int, souhiyou);
        QFETCH(QString, reason);
        setLine(souhiyou);
        setMonth(month);
        // Another recipient claimed in the same run, so that the claim runs, which leave a month
        // they refuse out, still have a file to write.
        for (const char* table : {"M_KEIYAKU", "R_SERVICE_MEISAI", "R_SERVICE_TOTAL", "M_RIYOUSYA"})
            exec(QStringLiteral("DELETE FROM %1 WHERE RIYOUSYA_ID = 71").arg(QString::fromLatin1(table)));
        exec(QStringLiteral("INSERT INTO M_RIYOUSYA (RIYOUSYA_ID, HISTORY_NO, RIYOUSYA_NAME, JYUKYUSYA_NO, KANA, "
                            "SIKYU_SICHOSON_ID, SYOUGAI_TEIDO_KUBUN, KYOTAKU_SUPPLY_START_DATE, KYOTAKU_SUPPLY_END_DATE, "
                            "HONNIN_GENDO_YEN) VALUES (71, 1, '和田　花子', '1000000071', 'ﾜﾀﾞ', 131016, 3, 20240401, "
                            "20260331, 9300)"));
        exec(QStringLiteral("INSERT INTO R_SERVICE_TOTAL (R_SERVICE_TOTAL_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                            "RIYOUSYA_HISTORY_NO, SERVICE_YMONTH, JISSEKI_USED_SU, SERVICE_TOTAL_YEN, SIENHI_TOTAL_YEN, "
                            "SIENHI_SEIKYU_YEN, HONNIN_RIYOUSYA_HUTAN, HUYO_RIYOUSYA_HUTAN, RIYOUSYA_HUTAN_DEFAULT, "
                            "RIYOUSYA_JOUGEN_GAKU, OUTPUT_FLAG) "
                            "VALUES (7101, 901, 1, 71, 1, 202502, 1, 1516, 16250, 14625, 1625, 0, 1625, 9300, 0)"));
        exec(QStringLiteral("INSERT INTO R_SERVICE_MEISAI (SERVICE_MEISAI_ID, JIGYOSYA_ID, JIGYO_SERVICE_ID, RIYOUSYA_ID, "
                            "RIYOUSYA_HISTORY_NO, SERVICE_DATE, SERVICE_NAIYO_ID, SERVICE_CODE, SERVICE_NAME, SERVICE_POINT) "
                            "VALUES (71001, 901, 1, 71, 1, 20250210, 1, 111111, 'X', 1516)"));
        exec(QStringLiteral("INSERT INTO M_KEIYAKU (RIYOUSYA_ID, RIYOUSYA_HISTORY_NO, JIGYO_SERVICE_NAIYOU_ID, "
                            "KEIYAKU_SERVICE_ID, HISTORY_NO, JIGYOSYA_ID, KEIYAKU_SERVICE_SU, START_DATE, END_DATE, "
                            "USED_SERVICE_SU, HENKOU_RIYUU_ID, KISAI_NO, OUTPUT_FLAG) "
                            "VALUES (71, 1, 1, 1, 1, 901, 600, 20240401, 0, 0, 1, 1, 0)"));
        { TDM1::Work w(*DM1); w.commit(); }
        const QString named =
            QStringLiteral("甲野　太郎 さんの事業所『ひまわり居宅介護』の実績のデータに異常があります。") + reason;
        const QString question = named + QStringLiteral("\n\rこのまま作成しますか？");
        const QString path = out.filePath(QStringLiteral("REFUSED.CSV"));
        // After No the claim run tells the months it leaves out, the refused one among them.
        const QString leftOut = QStringLiteral("甲野　太郎さんのデータに異常があります。確認してください。\n\r") + reason;
        // A month row holding no amount after management under its result is marked in the
        // claim list's remark column, which stops the claim run before it begins; the result
        // run leaves the recipient out, naming him with that reason.
        const bool amountRow = reason == nb::records::JogenKanriGakuEmptyText();
        const auto asksThenTells = [&](const QStringList& texts, int at) {
            QCOMPARE(texts.value(at), question);
            for (const QString& t : texts.mid(at + 1)) QCOMPARE(t, leftOut);
        };
        if (amountRow) {
            QCOMPARE(runAsks(1, path), QStringList{kRemarkWarning});
            QVERIFY(!QFile::exists(path));
            QCOMPARE(runAsks(3, path), (QStringList{leftOut, kNoResultData}));
        } else {
            asksThenTells(runAsks(1, path), 0);
            QVERIFY(!QFile::exists(path));
            QCOMPARE(runAsks(3, path), QStringList{question});
        }
        QVERIFY(!QFile::exists(path));

        // The older claim data form's claim run, after its question for a later month.
        ServiceYMonth = 202502;
        {
            auto* older = new TFormSeikyuSichosonFD;
            older->show();
            auto previous = nb::win::setSaveDialogHook([&](const nb::win::SaveDialogRequest&) { return path; });
            nb::win::MessageRecorder rec;
            click(older->btnSelectAll);
            rec.answer(MsgResult::Yes);
            rec.answer(MsgResult::No);
            click(older->BitBtnDataCreate);
            nb::win::setSaveDialogHook(previous);
            delete older;
            QCOMPARE(rec.texts().value(0), nb::claims::OldFormLaterMonthQuestion(202502));
            asksThenTells(rec.texts(), 1);
            QVERIFY(!QFile::exists(path));
        }

        // The entry tells, asks nothing and leaves the line; "登録" stores it as it was.
        QPointer<TFormJougenList> entry = new TFormJougenList(nullptr);
        entry->resize(1366, 740);
        entry->show();
        nb::win::MessageRecorder rec;
        selectRow(entry->GridList, 0);
        QVERIFY(click(entry->BitBtnEdit));
        QCOMPARE(rec.texts(), QStringList{named + QStringLiteral("\n\r（上限管理結果の行は保存されている金額のままです。）")});
        QCOMPARE(rec.last().kind, nb::win::MsgKind::Warning);
        QCOMPARE(rec.last().buttons, nb::win::MsgButtons::Ok);
        QCOMPARE(entry->GridJisseki->cell(0, 3), QLocale(QLocale::English).toString(souhiyou));
        QCOMPARE(entry->GridJisseki->cell(0, 4), QStringLiteral("3,873"));
        QCOMPARE(entry->GridJisseki->cell(0, 5), QStringLiteral("3,873"));
        QVERIFY(click(entry->BitBtnSave));
        QCOMPARE(rec.count(), 1);
        QVERIFY(!entry->Editing);
        delete entry.data();
        ServiceYMonth = 0;
        QCOMPARE(scalar(QStringLiteral("SELECT SOUHIYOU FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 70 AND LINE_NO = 1")), souhiyou);
        QCOMPARE(scalar(QStringLiteral("SELECT KEKKA_FUTAN FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 70 AND LINE_NO = 1")), 3873);
        QCOMPARE(scalar(QStringLiteral("SELECT SOUHIYOU FROM R_JOUGEN_KANRI_MONTH WHERE RIYOUSYA_ID = 70")), souhiyou + 50000);
        for (const char* table : {"M_KEIYAKU", "R_SERVICE_MEISAI", "R_SERVICE_TOTAL", "M_RIYOUSYA"})
            exec(QStringLiteral("DELETE FROM %1 WHERE RIYOUSYA_ID = 71").arg(QString::fromLatin1(table)));
        setMonth();
    }

    // Under result 2 nothing is adjusted: each line's amount after management is its
    // co-payment. A month row whose amount after management is not the month's co-payment
    // (closed before the close refused it) is named with the close's sentence and its line left
    // as stored; with the month row as the close now writes it, the offer brings the amount
    // after management with the co-payment and, opened again, offers nothing. "登録" asks about a
    // line whose two figures differ, and the result run about another office's such line.
    void resultTwoLineHoldsItsCoPaymentAfterManagement()
    {
        const QString path = out.filePath(QStringLiteral("RESULT2.CSV"));
        setLine(32492, 3249, 3249);
        setMonth(QStringLiteral("JOGEN_KANRI_GAKU = 3249"));
        const QString named = QStringLiteral(
            "甲野　太郎 さんの事業所『ひまわり居宅介護』の実績のデータに異常があります。"
            "上限管理結果が「2」のときは、上限管理後調整額を今月の利用者負担額（3,873円）と同じにしてください。");
        ServiceYMonth = 202502;
        QPointer<TFormJougenList> entry = new TFormJougenList(nullptr);
        entry->resize(1366, 740);
        entry->show();
        nb::win::MessageRecorder rec;
        selectRow(entry->GridList, 0);
        QVERIFY(click(entry->BitBtnEdit));
        QCOMPARE(rec.texts(), QStringList{named + QStringLiteral("\n\r（上限管理結果の行は保存されている金額のままです。）")});
        for (int c = 3; c < 6; ++c)
            QCOMPARE(entry->GridJisseki->cell(0, c), (QStringList{"32,492", "3,249", "3,249"}[c - 3]));
        QVERIFY(click(entry->BitBtnCancel));
        // The result run leaves out a month row whose amount after management the close refuses.
        QCOMPARE(runAsks(3, path),
                 (QStringList{QStringLiteral("甲野　太郎さんのデータに異常があります。確認してください。\n\r"
                                             "上限管理結果が「2」のときは、上限管理後調整額を今月の利用者負担額（3,873円）と同じにしてください。"),
                              kNoResultData}));

        // The month row as the close writes it now: its amount after management is 3,873.
        setMonth();
        rec.clear();
        selectRow(entry->GridList, 0);
        rec.answer(MsgResult::Yes);
        QVERIFY(click(entry->BitBtnEdit));
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.last().text.contains(QStringLiteral("実績の総費用額・利用者負担額・管理結果後利用者負担額を上限管理結果の行に入れますか？")));
        for (int c = 3; c < 6; ++c)
            QCOMPARE(entry->GridJisseki->cell(0, c), (QStringList{"38,738", "3,873", "3,873"}[c - 3]));
        // The clerk types another amount after management: "登録" asks, No stores nothing.
        doubleClickRow(entry->GridJisseki, 0);
        enter(entry->EditKekkaFutan, QStringLiteral("3249"));
        QVERIFY(click(entry->btnEdit));
        selectRow(entry->GridJisseki, 1);
        rec.clear();
        rec.answer(MsgResult::No);
        QVERIFY(click(entry->BitBtnSave));
        const QString save = QStringLiteral(
            "事業所『ひまわり居宅介護』の行の管理結果後利用者負担額が 3,249 円ですが、利用者負担額は 3,873 円です"
            "（上限管理結果が「2」のときは同じ金額です）。\n\rこのまま登録しますか？");
        QCOMPARE(rec.texts(), QStringList{save});
        QCOMPARE(rec.last().defaultButton, MsgResult::No);
        QVERIFY(entry->Editing);
        QCOMPARE(entry->GridJisseki->currentDataRow(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT SOUHIYOU FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 70 AND LINE_NO = 1")), 32492);
        if (const QString p = shotPath("jougen_result2_save_refused"); !p.isEmpty()) grabPng(entry, p);
        doubleClickRow(entry->GridJisseki, 0);
        enter(entry->EditKekkaFutan, QStringLiteral("3873"));
        QVERIFY(click(entry->btnEdit));
        rec.clear();
        QVERIFY(click(entry->BitBtnSave));
        QCOMPARE(rec.count(), 0);
        QVERIFY(!entry->Editing);
        QCOMPARE(scalar(QStringLiteral("SELECT KEKKA_FUTAN FROM R_JOUGEN_KANRI_MEISAI WHERE RIYOUSYA_ID = 70 AND LINE_NO = 1")), 3873);
        // Opened again: nothing is offered.
        selectRow(entry->GridList, 0);
        QVERIFY(click(entry->BitBtnEdit));
        QCOMPARE(rec.count(), 0);
        QVERIFY(click(entry->BitBtnCancel));
        delete entry.data();
        ServiceYMonth = 0;
        QCOMPARE(runAsks(3, path, MsgResult::Yes), QStringList{kSaveTo});
        QVERIFY(fileBytes(path).contains(",1,1310000901,38738,3873,3873\r\n"));

        // Another office's line of the result 2 whose amount after management is not its
        // co-payment: the result run asks, naming it; Yes writes it as stored. The claim run of
        // office 901 claims none of it and asks nothing.
        exec(QStringLiteral("UPDATE R_JOUGEN_KANRI_MEISAI SET KEKKA_FUTAN = 4000 WHERE RIYOUSYA_ID = 70 AND LINE_NO = 2"));
        { TDM1::Work w(*DM1); w.commit(); }
        const QString other = QStringLiteral(
            "甲野　太郎 さんの上限管理結果は、事業所番号『1320000950』の行の管理結果後利用者負担額が 4,000 円ですが、"
            "利用者負担額は 5,000 円です（上限管理結果が「2」のときは同じ金額です）。\n\rこのまま作成しますか？");
        QCOMPARE(runAsks(3, path), QStringList{other});
        QVERIFY(!QFile::exists(path));
        QCOMPARE(runAsks(3, path, MsgResult::Yes), (QStringList{other, kSaveTo}));
        QVERIFY(fileBytes(path).contains(",2,1320000950,50000,5000,4000\r\n"));
        QCOMPARE(runAsks(1, path, MsgResult::Yes), QStringList{kSaveTo});
        setMonth();
    }

    // With a real screen and NB_SCREENSHOT_DIR: the claim run's question and the results
    // entry's offer as the clerk sees them, each saved to a PNG and answered No.
    void questionAndOfferAsShown()
    {
        const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (dir.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("needs NB_SCREENSHOT_DIR and a screen");
        setLine(32492);
        const QStringList grabbed = grabQuestions(dir, {{QStringLiteral("jougen_souhiyou_question"), [] { claimRun(); }},
                                                        {QStringLiteral("jougen_souhiyou_offer"), [] { openEntry(); }}});
        QCOMPARE(grabbed, (QStringList{QStringLiteral("jougen_souhiyou_question"), QStringLiteral("jougen_souhiyou_offer")}));
    }
    // The same for a month whose total cost is below 0, and for another office's result-2 line
    // in the result run.
    void refusedMonthQuestionAsShown()
    {
        const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (dir.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("needs NB_SCREENSHOT_DIR and a screen");
        setLine(38738);
        setMonth(QStringLiteral("SIENHI_TOTAL_YEN = -1"));
        QStringList grabbed = grabQuestions(dir, {{QStringLiteral("jougen_refused_question"), [] { claimRun(); }},
                                                  {QStringLiteral("jougen_refused_offer"), [] { openEntry(); }}});
        QCOMPARE(grabbed, (QStringList{QStringLiteral("jougen_refused_question"), QStringLiteral("jougen_refused_offer")}));
        setMonth();
        exec(QStringLiteral("UPDATE R_JOUGEN_KANRI_MEISAI SET KEKKA_FUTAN = 4000 WHERE RIYOUSYA_ID = 70 AND LINE_NO = 2"));
        { TDM1::Work w(*DM1); w.commit(); }
        grabbed = grabQuestions(dir, {{QStringLiteral("jougen_result2_question"), [] { resultRun(); }}});
        QCOMPARE(grabbed, QStringList{QStringLiteral("jougen_result2_question")});
        setMonth();
        // "登録"'s question on a result-2 line whose amount after management is not its
        // co-payment (the offer before it answered No).
        setLine(38738, 3873, 3249);
        ServiceYMonth = 202502;
        static QPointer<TFormJougenList> entry;
        entry = new TFormJougenList(nullptr);
        entry->resize(1366, 740);
        entry->show();
        grabbed = grabQuestions(dir, {{QStringLiteral("jougen_result2_offer"),
                                       [] {
                                           selectRow(entry->GridList, 0);
                                           click(entry->BitBtnEdit);
                                       }},
                                      {QStringLiteral("jougen_result2_save_question"), [] { click(entry->BitBtnSave); }}});
        QCOMPARE(grabbed, (QStringList{QStringLiteral("jougen_result2_offer"), QStringLiteral("jougen_result2_save_question")}));
        delete entry.data();
        ServiceYMonth = 0;
    }
    // The same for a line whose three figures all differ from the month.
    void figuresQuestionAsShown()
    {
        const QString dir = qEnvironmentVariable("NB_SCREENSHOT_DIR");
        if (dir.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("needs NB_SCREENSHOT_DIR and a screen");
        setLine(32492, 3249, 3249);
        const QStringList grabbed = grabQuestions(dir, {{QStringLiteral("jougen_figures_question"), [] { claimRun(); }},
                                                        {QStringLiteral("jougen_figures_offer"), [] { openEntry(); }}});
        QCOMPARE(grabbed, (QStringList{QStringLiteral("jougen_figures_question"), QStringLiteral("jougen_figures_offer")}));
    }

private:
    static void claimRun()
    {
        auto* form = new TFormSeikyuSichosonFD_H1910;
        form->SetSeikyuCondition(202502, 20250301, 1, 901);
        click(form->btnSelectAll);
        click(form->BitBtnDataCreate);
        delete form;
    }
    static void resultRun()
    {
        auto* form = new TFormSeikyuSichosonFD_H1910;
        form->SetSeikyuCondition(202502, 20250301, 3, 901);
        click(form->btnSelectAll);
        click(form->BitBtnDataCreate);
        delete form;
    }
    static void openEntry()
    {
        ServiceYMonth = 202502;
        auto* entry = new TFormJougenList(nullptr);
        entry->resize(1366, 740);
        entry->show();
        selectRow(entry->GridList, 0);
        click(entry->BitBtnEdit);
        delete entry;
        ServiceYMonth = 0;
    }
    // Runs each step while the message box it shows is saved as <dir>/<name>.png and answered
    // No; the names of the boxes saved.
    QStringList grabQuestions(const QString& dir, const std::vector<std::pair<QString, std::function<void()>>>& steps)
    {
        QString name;
        QStringList grabbed;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (!grabbed.contains(name) && grabPng(box, dir + QLatin1Char('/') + name + QStringLiteral(".png"))) grabbed << name;
            // No where the box asks, else its only button.
            QAbstractButton* answer = box->buttons().size() == 1 ? box->buttons().front() : nullptr;
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QMessageBox::NoRole) answer = b;
            if (answer) answer->click();
        });
        poll.start(300);
        for (const auto& [n, step] : steps) {
            name = n;
            step();
        }
        poll.stop();
        return grabbed;
    }
};

QTEST_MAIN(TestJougenSouhiyouForms)
#include "tst_jougen_souhiyou_forms.moc"
