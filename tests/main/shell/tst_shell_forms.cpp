// The shell's forms driven offscreen through their controls: login (seed copy, upgrader,
// service-code import), the revision status form, the provision month, the menu, backup and
// restore, and the single-instance start. Boxes are answered through the message hook.

#include "DataModule1.h"
#include "Form_Backup.h"
#include "Form_Login.h"
#include "Form_Mas_Update.h"
#include "Form_Menu.h"
#include "Form_Mas_Jigyosya_202404.h"
#include "Form_Restore.h"
#include "Form_SeikyuMonth.h"
#include "ServiceCodeFixture.h"
#include "ShellGlobals.h"
#include "ShellBackup.h"
#include "ShellLogin.h"
#include "UnitMaster.h"
#include "UnitShellRules.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/IniFile.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Registry.h"
#include "platform/win/SingleInstance.h"
#include "platform/win/Translations.h"
#include "tests/support/TempDatabase.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QMdiArea>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

using nb::win::MessageRecorder;
using nb::win::MsgResult;

// Walks one temporary installation through its life, from the first login on a bare seed to a
// restored database and a second start. Qt Test runs the slots in the order they are declared, and
// they share the program folder, the stored settings, the upgrader's run log, DM1 and FormMenu, so
// a slot starts from what the ones before it left. A login goes through the real dialog, mostly by
// login(), and the helpers beside it read back what it did to the files, settings and service-code
// rows. Slots that disturb revision 13 or the Version folder end by putting back a one-line
// revision 13, which the backup slot counts on. The menu slot creates FormMenu, and the slots
// after it that use the menu need it to have run.
class TestShellForms : public QObject {
    Q_OBJECT
private:
    // Parent of the program, settings, runtime and data folders that the environment variables
    // point to. QTemporaryDir deletes the tree when this object goes, so nothing of a run stays
    // behind.
    QTemporaryDir root_;
    QString program_;
    // The day of the run as a yyyymmdd number: 1 April 2024 gives 2024 * 10000 + 4 * 100 + 1 =
    // 20240401. The revision form's import date is compared with it.
    int today_ = 0;

    QString path(const QString& rel) const { return program_ + QLatin1Char('/') + rel; }
    // Counts the lines the wrapper script appends to its log, one for each start of the upgrader.
    // The log comes into being with the first start, so a missing file means 0. The count grows
    // over the whole run and is not reset between slots, so a slot compares it with the count it
    // expects or has read before.
    int upgraderRuns() const
    {
        QFile f(path(QStringLiteral("upgrader-runs.log")));
        if (!f.open(QIODevice::ReadOnly)) return 0;
        return f.readAll().count('\n');
    }
    // Opens the login dialog, picks item `item`, presses ログイン; true when it closed with OK.
    bool login(int item, QString* status = nullptr, QString* counter = nullptr)
    {
        nb::shell::ReadDataFiles();
        FormLogin = new TFormLogin(nullptr);
        // The dialog may be deleted once it has closed, and FormLogin itself would not show that.
        // The QPointer turns null then, which lets the test below ask for the result without
        // touching a dead object.
        QPointer<TFormLogin> dlg = FormLogin;
        dlg->show();
        dlg->cmbData->setCurrentIndex(item);
        QTest::mouseClick(dlg->btnLogin, Qt::LeftButton);
        // A dialog that no longer exists counts as accepted. Pending events are handled before
        // returning, so the next login does not start among leftovers of this one.
        if (!dlg || dlg->result() == QDialog::Accepted) {
            QCoreApplication::processEvents();
            return true;
        }
        // The texts are copied while the dialog still exists, as it is deleted further down. Both
        // pointers are optional, and they are left untouched after a successful login, so a caller
        // must not read a result from them then.
        if (status) *status = dlg->Label2->text();
        if (status && !status->isEmpty()) shot(QStringLiteral("login-failed"));
        if (counter) {
            *counter = dlg->LabelUpdate->text();
            // The whole counter is shown, up to the largest file's.
            const QFontMetrics fm = dlg->LabelUpdate->fontMetrics();
            // A label too narrow puts "(clipped) " in front of the text, so a caller that compares
            // the counter, such as the one expecting "   2/   2", fails and shows the reason in
            // its message.
            if (dlg->LabelUpdate->width() < fm.horizontalAdvance(QStringLiteral("40000/40000")))
                *counter = QStringLiteral("(clipped) ") + *counter;
        }
        // Read before the delete, after which the pointer is null. From here a dialog still on the
        // screen is what makes the login count as failed.
        const bool stillOpen = dlg->isVisible();
        delete dlg.data();
        return !stillOpen;
    }
    // With NB_SHELL_SCREENSHOT_DIR set (a run under a real X display) saves the screen as
    // <name>.png there, to look at placement and rendering.
    static void shot(const QString& name)
    {
        // An ordinary run has the variable unset and returns here, so it pays neither for the wait
        // nor for the picture.
        const QString dir = qEnvironmentVariable("NB_SHELL_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        // Gives the window system time to map and paint the window. The picture is taken of the
        // whole screen and not of a widget, so it shows what is really there at that moment.
        QTest::qWait(300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    // Goes through DM1's own database, so the answer is about the file the program is working on
    // now. Callers take 0 as "not imported" or "deleted". Asking also opens the database when it
    // is closed, so a check that DM1 is not connected has to come before this call.
    int revisionRows(int n)
    {
        const int rows = shelltest::countRows(DM1->db(), n);
        return rows;
    }
    // Opens the settings key anew at each call, so a check made after a login or a dialog does not
    // depend on an object opened before it.
    nb::win::TRegistry settings()
    {
        nb::win::TRegistry reg;
        reg.OpenKey(QString::fromLatin1(nb::win::kSettingsKey), true);
        return reg;
    }

private slots:
    // Lays out the installation before any form or the data module exists. The order matters:
    // folders first, then the environment that names them, then the files inside them, and DM1
    // last.
    void initTestCase()
    {
        QVERIFY(root_.isValid());
        program_ = root_.path() + QStringLiteral("/program");
        for (const char* d : {"program/Version", "program/Data/A", "program/Data/B", "settings", "runtime", "data"})
            QVERIFY(QDir().mkpath(root_.path() + QLatin1Char('/') + QLatin1String(d)));
        // Set for this process before the first code that looks up a folder. Programs started
        // later through QProcess inherit the same values, so the main program started in
        // secondStartEndsSilently sees the same folders as the test.
        qputenv("NOBELSA_PROGRAM_DIR", program_.toLocal8Bit());
        qputenv("NOBELSA_SETTINGS_DIR", (root_.path() + QStringLiteral("/settings")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", (root_.path() + QStringLiteral("/runtime")).toLocal8Bit());
        // The XDG base directory rules ask that the runtime folder be accessible to its owner
        // alone, which mkpath does not see to.
        QFile::setPermissions(root_.path() + QStringLiteral("/runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The desktop trash lies under XDG_DATA_HOME. Pointing it into root_ keeps the user's real
        // trash out of the test and lets the restore slot count the files in data/Trash/files.
        qputenv("XDG_DATA_HOME", (root_.path() + QStringLiteral("/data")).toLocal8Bit());
        nb::test::TempDatabase::usePrivateLockFolder();
        nb::win::setApplicationTitle(QStringLiteral("Nobelsaシステム"));

        // Data list with entries at 0 and 3 only, and a broken one at 5.
        nb::win::TIniFile ini(path(QStringLiteral("nobelsa.ini")));
        // The combo box lists entries by position, not by their number in the file: item 0 is
        // entry 0, item 1 is entry 3 and item 2 is entry 5. That is why login(1) leaves DataIndex
        // at 3.
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("Name0"), QStringLiteral("本社"));
        // Entry 0 gives its path relative to the program folder and entry 3 gives an absolute one,
        // so the logins into both cover the two ways of writing it.
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("DatabaseName0"), QStringLiteral("Data/A/DB_NOBELSA2012.FDB"));
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("Name3"), QStringLiteral("支店"));
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("DatabaseName3"), path(QStringLiteral("Data/B/DB_NOBELSA2012.FDB")));
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("Name5"), QStringLiteral("不明"));
        // The folder "none" is never created, so connecting to this entry must fail. The slots
        // that need a failed login pick it.
        ini.WriteString(QStringLiteral("Database"), QStringLiteral("DatabaseName5"), root_.path() + QStringLiteral("/none/DB_NOBELSA2012.FDB"));
        // Each data folder gets the seed under its 2006 name and no 2012 file. The first login
        // into an entry therefore has to make the working file itself.
        for (const char* d : {"Data/A", "Data/B"})
            QVERIFY(QFile::copy(QStringLiteral(NB_SEED_DB), path(QLatin1String(d) + QStringLiteral("/DB_NOBELSA2006.FDB"))));

        // The real upgrader behind a wrapper that counts its runs.
        QVERIFY(QFile::copy(QStringLiteral(NB_TESSAROLL), path(QStringLiteral("Tessaroll.real"))));
        QFile w(path(QStringLiteral("Tessaroll")));
        QVERIFY(w.open(QIODevice::WriteOnly));
        // The script writes its line before it hands over, so a start is counted even if the
        // upgrader fails. With exec the real upgrader takes the place of the shell, and its exit
        // state reaches the program unchanged.
        w.write("#!/bin/sh\nd=$(dirname \"$0\")\necho run >> \"$d/upgrader-runs.log\"\nexec \"$d/Tessaroll.real\"\n");
        w.close();
        w.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(path(QStringLiteral("Tessaroll.real")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // Two revisions lie side by side so that the first login has a choice: it must load the
        // three lines of 13 and leave 12 out. The row counts 3 and 0 in the first login slot rest
        // on these files.
        shelltest::writeRevision(path(QStringLiteral("Version")), 12, shelltest::cp932Lines(
            {shelltest::csvLine(QStringLiteral("11"), QStringLiteral("1111"), QStringLiteral("旧"))}));
        shelltest::writeRevision(path(QStringLiteral("Version")), 13, shelltest::cp932Lines({
            shelltest::csvLine(QStringLiteral("11"), QStringLiteral("1111"), QStringLiteral("身体日０．５")),
            shelltest::csvLine(QStringLiteral("11"), QStringLiteral("A001"), QStringLiteral("身体介護１")),
            shelltest::csvLine(QStringLiteral("12"), QStringLiteral("DT61"), QStringLiteral("家事援助")),
        }));

        // These are static members, so one assignment here covers each dialog made later in the
        // run, including those the menu opens itself.
        TFormLogin::ConnectPauseMs = 0;
        TFormBackup::NoticePauseMs = 0;
        TFormRestore::NoticePauseMs = 0;
        const QDate d = QDate::currentDate();
        today_ = d.year() * 10000 + d.month() * 100 + d.day();
        DM1 = new TDM1;
    }

    // The menu goes first, and the windows it owns go with it as its children, while the data
    // module they work on still exists.
    void cleanupTestCase()
    {
        delete FormMenu;
        delete DM1;
        DM1 = nullptr;
    }

    // The very first login of the run, and the one time entry 3 has no working file. It must copy
    // the seed, run the upgrader once, stamp that run, import revision 13 and leave the connection
    // open with no transaction going.
    void loginCopiesSeedUpgradesAndImports()
    {
        MessageRecorder rec;
        // Shows that no provision month is stored yet. The login then has to fall back on the
        // current month and store it, which the checks on ServiceYMonth and "Month" below confirm;
        // June 2024 would give 202406.
        QVERIFY(!settings().ValueExists(QStringLiteral("Month")));
        QVERIFY(login(1));   // the second name: entry 3
        QCOMPARE(DataIndex, 3);
        QVERIFY(QFileInfo::exists(path(QStringLiteral("Data/B/DB_NOBELSA2012.FDB"))));
        // Only the chosen entry may be copied. Entry 0 must stay a bare seed, as
        // firstLoginLeadsToTheOfficeMaster needs it in that state.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("Data/A/DB_NOBELSA2012.FDB"))));
        QCOMPARE(upgraderRuns(), 1);
        // The record of the upgrader's run is kept for each data entry, with the entry number at
        // the end of the value's name: entry 3 gives DataBaseUp3.
        QVERIFY(settings().ValueExists(QStringLiteral("DataBaseUp3")));
        // The comparison with a one-element list also proves that no other box appeared. The later
        // logins into the same file expect none at all.
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("事業者マスタの地域区分を設定してください。")});
        QCOMPARE(DM1->DatabaseName, path(QStringLiteral("Data/B/DB_NOBELSA2012.FDB")));
        QVERIFY(DM1->Connected());
        QCOMPARE(revisionRows(13), 3);
        QCOMPARE(revisionRows(12), 0);
        const QDate d = QDate::currentDate();
        QCOMPARE(ServiceYMonth, d.year() * 100 + d.month());
        QCOMPARE(settings().ReadInteger(QStringLiteral("Month")), ServiceYMonth);
        // A transaction left active by the login would still be going when the forms start their
        // own work on the same data module.
        QVERIFY(!DM1->IBTransaction1.active());
    }

    // While the upgrader runs, the status says so (not the copy that went before).
    void statusNamesTheUpgradeWhileItRuns()
    {
        QStringList statuses;
        QString duringRun;
        nb::shell::LoginHooks hooks;
        hooks.status = [&](const QString& t) { statuses << t; };
        // Takes the place of starting the upgrader and notes the last status text at that very
        // moment. The wrapper script is not started, so its log does not grow and the next slot
        // still finds a count of 1.
        hooks.runUpgrader = [&](const QString&) {
            duringRun = statuses.isEmpty() ? QString() : statuses.last();
            return nb::shell::ProgramRun{true, true, {}, {}};
        };
        QVERIFY(nb::shell::CheckUpgrader(true, 7, hooks));
        QCOMPARE(duringRun, QStringLiteral("データベースを更新しています・・・"));
    }

    // Whether the upgrader runs hangs on its file time. The same file is not run again, a newer
    // one is run once, and after that run the new time counts as known.
    void laterLoginsRunTheUpgraderOnlyForANewerFile()
    {
        MessageRecorder rec;
        QVERIFY(login(1));
        QCOMPARE(upgraderRuns(), 1);
        QCOMPARE(rec.count(), 0);
        QFile::setPermissions(path(QStringLiteral("Tessaroll")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile f(path(QStringLiteral("Tessaroll")));
        // ReadWrite keeps the script as it is, where WriteOnly alone would empty it. The file has
        // to be open for setFileTime to work.
        QVERIFY(f.open(QIODevice::ReadWrite));
        // A time in the future is newer than what the first login recorded, however close together
        // the steps run. The next slot goes on to 120 and 180 seconds for the same reason: each
        // time has to lie beyond the one before.
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        f.close();
        QVERIFY(login(1));
        QCOMPARE(upgraderRuns(), 2);
        QVERIFY(login(1));
        QCOMPARE(upgraderRuns(), 2);
        QCOMPARE(revisionRows(13), 3);
    }

    // An upgrader that is killed (or fails) is not recorded as run: the login says so, goes
    // on, and the next login runs it again.
    void killedUpgraderIsRunAgainAtTheNextLogin()
    {
        MessageRecorder rec;
        const QString wrapper = path(QStringLiteral("Tessaroll"));
        QFile w(wrapper);
        QVERIFY(w.open(QIODevice::ReadOnly));
        // The working script is kept so that the slot can write it back, since the later logins
        // and the restore need a real upgrader.
        const QByteArray good = w.readAll();
        w.close();
        const auto writeWrapper = [&](const QByteArray& text, int secondsAhead) {
            QFile f(wrapper);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
            // The text must reach the file before its time is set. Data still in the buffer would
            // be written at close and would move the time back to now.
            f.flush();
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(secondsAhead), QFileDevice::FileModificationTime));
        };
        // The script logs its start and then kills its own shell, so the run is counted but ends
        // by a signal instead of an exit code.
        writeWrapper("#!/bin/sh\nd=$(dirname \"$0\")\necho run >> \"$d/upgrader-runs.log\"\nkill -9 $$\n", 120);
        const int runs = upgraderRuns();
        QVERIFY(login(1));
        QCOMPARE(upgraderRuns(), runs + 1);
        // The first login had set this value, so a failed run must also take away the record of an
        // earlier good one. Otherwise the next login could take the upgrade for done.
        QVERIFY(!settings().ValueExists(QStringLiteral("DataBaseUp3")));
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.last().text.startsWith(QStringLiteral("データベースの更新が正常に終了しませんでした。\n")));

        // With the good script back, the next login runs it and records it, and the one after that
        // does not run it again: the count goes from runs + 1 to runs + 2 and stays there.
        writeWrapper(good, 180);
        rec.clear();
        QVERIFY(login(1));
        QCOMPARE(upgraderRuns(), runs + 2);
        QVERIFY(settings().ValueExists(QStringLiteral("DataBaseUp3")));
        QCOMPARE(rec.count(), 0);
        QVERIFY(login(1));
        QCOMPARE(upgraderRuns(), runs + 2);
    }

    void wrongPathKeepsTheDialogOpen()
    {
        MessageRecorder rec;
        nb::shell::ReadDataFiles();
        FormLogin = new TFormLogin(nullptr);
        QPointer<TFormLogin> dlg = FormLogin;
        dlg->show();
        // The gaps in the numbering give no empty items: entries 0, 3 and 5 make three.
        QCOMPARE(dlg->cmbData->count(), 3);
        dlg->cmbData->setCurrentIndex(2);
        QTest::mouseClick(dlg->btnLogin, Qt::LeftButton);
        QVERIFY(dlg);
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->Label2->text(), QStringLiteral("データベースへ接続できませんでした・・・"));
        // The index already names the entry that was tried, although the connection failed. The
        // Enter check below uses this.
        QCOMPARE(DataIndex, 5);
        // Enter moves the focus and never logs in.
        dlg->cmbData->setCurrentIndex(1);
        dlg->btnLogin->setFocus();
        // The combo box now shows entry 3 while DataIndex is still 5 from the failed attempt. If
        // Enter had started a login, the index would have changed to 3.
        QTest::keyClick(dlg->btnLogin, Qt::Key_Return);
        QVERIFY(dlg && dlg->isVisible());
        QCOMPARE(DataIndex, 5);
        // The same dialog must still be usable after a failure: a click now logs in to entry 3
        // without opening a new dialog.
        QTest::mouseClick(dlg->btnLogin, Qt::LeftButton);
        QVERIFY(!dlg || !dlg->isVisible());
        QCOMPARE(DataIndex, 3);
        QCOMPARE(rec.count(), 0);
        QCoreApplication::processEvents();
    }

    void revisionStatusListsAndDeletes()
    {
        MessageRecorder rec;
        FormMasUpdate = new TFormMasUpdate(nullptr);
        QPointer<TFormMasUpdate> form = FormMasUpdate;
        form->show();
        QTableWidget* grid = form->StringGridEx1;
        // One row for each imported revision. Revision 12 was never loaded, so 13 stands alone.
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("13"));
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("令和06年04月01日"));
        QCOMPARE(grid->item(0, 2)->text(), nb::shell::EraDayText(today_));

        // Answers are queued and used up in the order the boxes appear. Deleting asks twice, so
        // two answers are needed here and again below.
        rec.answer(MsgResult::Yes);
        rec.answer(MsgResult::No);    // the second question declined: nothing deleted
        QTest::mouseClick(form->plButton1, Qt::LeftButton);
        QCOMPARE(rec.count(), 2);
        QCOMPARE(rec.messages()[0].text, QStringLiteral("改定年月日『令和06年04月01日』を削除します。\n\rよろしいですか？"));
        // The first question offers No as its default, so pressing Enter without reading does not
        // delete anything.
        QCOMPARE(rec.messages()[0].defaultButton, MsgResult::No);
        QCOMPARE(revisionRows(13), 3);

        rec.answer(MsgResult::Yes);
        rec.answer(MsgResult::Yes);
        QTest::mouseClick(form->plButton1, Qt::LeftButton);
        QCOMPARE(revisionRows(13), 0);
        // With no revision left the grid keeps one blank row instead of none, so the row count
        // alone does not tell an empty list; the cell text does.
        QCOMPARE(grid->rowCount(), 1);
        QVERIFY(grid->item(0, 0)->text().isEmpty());
        rec.clear();
        QTest::mouseClick(form->plButton1, Qt::LeftButton);   // empty list: nothing happens
        QCOMPARE(rec.count(), 0);
        form->close();
        QCoreApplication::processEvents();
    }

    void importFailureAndUnknownRevision()
    {
        // The deleted revision comes again at the next login; a bad line stops it whole.
        shelltest::writeRevision(path(QStringLiteral("Version")), 13, shelltest::cp932Lines({
            shelltest::csvLine(QStringLiteral("11"), QStringLiteral("1111"), QStringLiteral("a")),
            QStringLiteral("11,1112,b,1,2,3"),
        }));
        {
            // A recorder of its own for each block, so the counts start from 0 and do not include
            // the boxes of the step before.
            MessageRecorder rec;
            QString status, counter;
            QVERIFY(!login(1, &status, &counter));
            QCOMPARE(counter, QStringLiteral("   2/   2"));   // where the import stopped
            QCOMPARE(rec.count(), 1);
            QVERIFY(rec.last().text.startsWith(QStringLiteral("マスターデータは正常に取り込めませんでした。\n\r2行目")));
            QCOMPARE(rec.last().kind, nb::win::MsgKind::Error);
            QCOMPARE(status, QStringLiteral("マスター更新に失敗しました。"));
            // The first line was good, yet it must not stay either: a revision goes in whole or
            // not at all. A partial one would look loaded at the next login.
            QCOMPARE(revisionRows(13), 0);
        }
        shelltest::writeRevision(path(QStringLiteral("Version")), 13, shelltest::cp932Lines({
            shelltest::csvLine(QStringLiteral("11"), QStringLiteral("1111"), QStringLiteral("a"))}));
        {
            MessageRecorder rec;
            QVERIFY(login(1));
            QCOMPARE(rec.count(), 0);
            QCOMPARE(revisionRows(13), 1);
        }
        // A revision newer than the program knows: told, and let in.
        shelltest::writeRevision(path(QStringLiteral("Version")), 14, shelltest::cp932Lines({
            shelltest::csvLine(QStringLiteral("11"), QStringLiteral("1111"), QStringLiteral("a"))}));
        {
            MessageRecorder rec;
            QVERIFY(login(1));
            QCOMPARE(rec.count(), 1);
            QVERIFY(rec.last().text.contains(QStringLiteral("改定番号14")));
            // The unknown revision is announced but not imported, and the login still succeeds.
            QCOMPARE(revisionRows(14), 0);
        }
        // Without this each later login would find revision 14 again and show its message, and the
        // slots that expect no box would fail.
        QDir(path(QStringLiteral("Version/14"))).removeRecursively();
    }

    // The login's import tells on its status line what runs after its last line (the counter
    // stands still then): the commit, then the index statistics.
    void importStepsAfterTheLastLineAreOnTheStatus()
    {
        // A revision whose rows are in the table is not read from its file again, so the rows have
        // to go before a changed file can be imported. The work is committed here, so the login
        // that follows sees the rows gone.
        auto dropRevision13 = [] {
            TDM1::Work work(*DM1);
            nb::db::Query q(work.db(), &work.tr());
            q.setSql(QStringLiteral("DELETE FROM M_KYOTAKU_SERVICE_CODE WHERE HISTORY_NO = :H"));
            q.paramByName(QStringLiteral("H")).setInteger(13);
            q.execute();
            work.commit();
        };
        dropRevision13();
        QStringList lines;
        // Codes 1000 to 1399, each different, so that 400 lines make 400 rows. The count fills
        // three of the counter's four places, giving " 400/ 400".
        for (int i = 0; i < 400; ++i)
            lines << shelltest::csvLine(QStringLiteral("11"), QString::number(1000 + i), QStringLiteral("行%1").arg(i));
        const QString file = path(QStringLiteral("Version/13/m_service_code.csv"));
        QFile::remove(file);
        shelltest::writeRevision(path(QStringLiteral("Version")), 13, shelltest::cp932Lines(lines));

        // What the status line showed, with the counter beside it, each time it was painted.
        struct Watch : QObject {
            // One entry for each change of the pair, as status, a bar and the counter.
            QStringList shown;
            bool eventFilter(QObject* o, QEvent* e) override
            {
                // Listening for paint events records what really reached the screen. A text that
                // is set and replaced before the label is repainted would not appear here, and
                // that is just what this slot is meant to notice.
                if (e->type() == QEvent::Paint && FormLogin && o == FormLogin->Label2) {
                    const QString t = FormLogin->Label2->text() + QLatin1Char('|') + FormLogin->LabelUpdate->text();
                    // Several paints of the same pair make one entry, and an empty status line is
                    // passed over.
                    if (!FormLogin->Label2->text().isEmpty() && (shown.isEmpty() || shown.last() != t))
                        shown << t;
                }
                return false;
            }
        } watch;
        struct Installer : QObject {
            Watch* watch;
            bool eventFilter(QObject*, QEvent* e) override
            {
                // login() creates the dialog itself, so its label cannot be watched beforehand.
                // This filter sits on the application and attaches the watcher at the first show
                // event after FormLogin is set. Later show events repeat the call without harm,
                // since Qt moves a filter already installed instead of adding it twice.
                if (e->type() == QEvent::Show && FormLogin)
                    FormLogin->Label2->installEventFilter(watch);
                return false;
            }
        } installer;
        installer.watch = &watch;
        qApp->installEventFilter(&installer);
        {
            MessageRecorder rec;
            QVERIFY(login(1));
            QCOMPARE(rec.count(), 0);
        }
        // Taken off before the clean-up login at the end of the slot, so the record holds just the
        // login above.
        qApp->removeEventFilter(&installer);
        QCOMPARE(revisionRows(13), 400);
        // The last two entries must be the commit and the index statistics, in that order. Both
        // carry the full counter, because the last line has been counted by then.
        const QStringList tail = watch.shown.mid(watch.shown.size() - 2);
        QCOMPARE(tail, (QStringList{QStringLiteral("マスターを書き込んでいます．．．| 400/ 400"),
                                    QStringLiteral("マスターの索引を更新しています．．．| 400/ 400")}));
        QVERIFY2(watch.shown.first().startsWith(QStringLiteral("データベースに接続しています・・・")), qPrintable(watch.shown.join(QLatin1Char('\n'))));
        // The bar with nothing after it shows that the update is announced before the counter has
        // any text.
        QVERIFY(watch.shown.contains(QStringLiteral("マスターを更新しています．．．|")));

        // Back to the one-line revision the later steps expect.
        dropRevision13();
        QFile::remove(file);
        shelltest::writeRevision(path(QStringLiteral("Version")), 13, shelltest::cp932Lines({
            shelltest::csvLine(QStringLiteral("11"), QStringLiteral("1111"), QStringLiteral("a"))}));
        QVERIFY(login(1));
        QCOMPARE(revisionRows(13), 1);
    }

    // Every revision's file goes in at the login into the upgraded schema, older ones too,
    // with the code as text beside each code (the column takes no empty value there); a
    // revision deleted on the revision form comes back from its file at the next login.
    void everyRevisionImportsWithItsCodeTextAndComesBackAfterItsDelete()
    {
        const QString version = path(QStringLiteral("Version"));
        const QString kept = path(QStringLiteral("Version.kept"));
        QVERIFY(QDir().rename(version, kept));
        // The revision folder the later steps expect comes back however this step ends.
        struct PutBack {
            // Held as copies, so the destructor does not depend on the slot's own variables. It is
            // needed because a failed QVERIFY returns from the slot at once and would skip the
            // clean-up at its end.
            QString version, kept;
            ~PutBack()
            {
                // After a normal run the kept folder has already been renamed back and is missing
                // here, so the destructor does nothing. If it still exists the slot ended early,
                // and the folder is restored.
                if (QFileInfo::exists(kept)) {
                    QDir(version).removeRecursively();
                    QDir().rename(kept, version);
                }
            }
        } putBack{version, kept};
        // Clears the whole folder before writing, so the given revision is the newest one the
        // login can find, even when its number is lower than one loaded before.
        auto onlyRevision = [&](int n) {
            QDir(version).removeRecursively();
            shelltest::writeRevision(version, n, shelltest::cp932Lines({
                shelltest::csvLine(QStringLiteral("11"), QStringLiteral("1111"), QStringLiteral("身体")),
                shelltest::csvLine(QStringLiteral("11"), QStringLiteral("A001"), QStringLiteral("加算")),
            }));
        };
        // Code text, building reduction (-1 for none) of each row, highest code first.
        auto rowsOf = [&](int n) {
            // Reads the rows back as short texts that can be compared in one go. A null reduction
            // is written as "-": service type 11 with code 1111 gives "111111/-" without one and
            // "111111/90" with a reduction of 90.
            TDM1::Work work(*DM1);
            nb::db::Query q(work.db(), &work.tr());
            q.setSql(QStringLiteral("SELECT CHAR_SERVICE_CODE, TATEMONO FROM M_KYOTAKU_SERVICE_CODE "
                                    "WHERE HISTORY_NO = :H ORDER BY SERVICE_CODE DESC"));
            q.paramByName(QStringLiteral("H")).setInteger(n);
            QStringList out;
            for (q.open(); !q.eof(); q.next())
                out << q.field(0).asString().trimmed() + QLatin1Char('/') +
                           (q.field(1).isNull() ? QStringLiteral("-") : QString::number(q.field(1).asInteger()));
            q.close();
            work.commit();
            return out;
        };
        struct Case { int revision; QStringList rows; };
        // Revisions 9 and 10 lie on the two sides of a change: up to 9 the reduction column stays
        // null, from 10 on it gets 90. Revisions 6 and 13 check the same further away from that
        // step.
        const Case cases[] = {
            {6, {QStringLiteral("111111/-"), QStringLiteral("11A001/-")}},
            {9, {QStringLiteral("111111/-"), QStringLiteral("11A001/-")}},
            {10, {QStringLiteral("111111/90"), QStringLiteral("11A001/90")}},
            {13, {QStringLiteral("111111/90"), QStringLiteral("11A001/90")}},
        };
        for (const Case& c : cases) {
            if (c.revision == 13) {   // loaded before: deleted so that the file is read again
                TDM1::Work work(*DM1);
                DeleteServiceCodeRevision(work.db(), 13);
                work.commit();
            }
            onlyRevision(c.revision);
            MessageRecorder rec;
            QString status;
            QVERIFY2(login(1, &status), qPrintable(QStringLiteral("revision %1: %2 %3")
                                                       .arg(c.revision).arg(status, rec.texts().join(QLatin1Char('|')))));
            QCOMPARE(rec.count(), 0);
            QCOMPARE(rowsOf(c.revision), c.rows);
        }

        // Revision 6 deleted on the revision form, its file the newest again: the next login
        // imports it once more.
        onlyRevision(6);
        {
            MessageRecorder rec;
            FormMasUpdate = new TFormMasUpdate(nullptr);
            QPointer<TFormMasUpdate> form = FormMasUpdate;
            form->show();
            QTableWidget* grid = form->StringGridEx1;
            // The list now holds several revisions, so the row is looked up by its text instead of
            // being assumed. If it is not found, row stays -1 and the check below stops the slot
            // before anything is deleted.
            int row = -1;
            for (int r = 0; r < grid->rowCount(); ++r)
                if (grid->item(r, 0) && grid->item(r, 0)->text() == QStringLiteral("6")) row = r;
            QVERIFY(row >= 0);
            // The delete button works on the current row, so this decides which revision goes.
            grid->setCurrentCell(row, 0);
            rec.answer(MsgResult::Yes);
            rec.answer(MsgResult::Yes);
            QTest::mouseClick(form->plButton1, Qt::LeftButton);
            QCOMPARE(rec.count(), 2);
            QCOMPARE(revisionRows(6), 0);
            form->close();
            QCoreApplication::processEvents();
        }
        {
            MessageRecorder rec;
            QVERIFY(login(1));
            QCOMPARE(rec.count(), 0);
            QCOMPARE(rowsOf(6), cases[0].rows);
        }

        // Back to what the later steps expect: revision 13 of one line, no older revision.
        {
            TDM1::Work work(*DM1);
            // All four revisions the cases loaded are removed, 13 as well, because its rows here
            // are the two lines written by this slot and not the one line of the kept file.
            for (const int n : {6, 9, 10, 13})
                DeleteServiceCodeRevision(work.db(), n);
            work.commit();
        }
        // The name has to be free before the kept folder can take it back. The login after that
        // reloads revision 13 from its original file.
        QDir(version).removeRecursively();
        QVERIFY(QDir().rename(kept, version));
        QVERIFY(login(1));
        QCOMPARE(revisionRows(13), 1);
    }

    void provisionMonthDialog()
    {
        MessageRecorder rec;
        ServiceYMonth = 202404;
        frmSeikyuMonth = new TfrmSeikyuMonth(nullptr);
        QPointer<TfrmSeikyuMonth> dlg = frmSeikyuMonth;
        dlg->show();
        QCOMPARE(dlg->SaNumEditYear->text(), QStringLiteral("2024"));
        QCOMPARE(dlg->SaNumEditMonth->text(), QStringLiteral("4"));
        // From April 2024 back to April 2003 is 21 years, or 252 clicks. The 253rd must change
        // nothing, which shows that 200304 is the lower limit.
        for (int i = 0; i < 253; ++i)
            QTest::mouseClick(dlg->BtnDown, Qt::LeftButton);
        QCOMPARE(dlg->SaNumEditYear->value() * 100 + dlg->SaNumEditMonth->value(), 200304);
        dlg->SaNumEditYear->setValue(2024);
        dlg->SaNumEditMonth->setValue(12);
        // One step up from December has to carry into the year: 202412 becomes 202501, not 202413.
        QTest::mouseClick(dlg->BtnUp, Qt::LeftButton);
        QCOMPARE(dlg->SaNumEditYear->value() * 100 + dlg->SaNumEditMonth->value(), 202501);

        QTest::keyClick(dlg, Qt::Key_Escape);   // Esc stores nothing
        QVERIFY(!dlg || !dlg->isVisible());
        QCOMPARE(ServiceYMonth, 202404);
        QCoreApplication::processEvents();

        frmSeikyuMonth = new TfrmSeikyuMonth(nullptr);
        dlg = frmSeikyuMonth;
        dlg->show();
        // The field itself accepts 13, so the range is checked at OK. The dialog stays open and
        // the month in use does not change.
        dlg->SaNumEditMonth->setValue(13);
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("正しい年月を設定してください。")});
        QVERIFY(dlg && dlg->isVisible());
        QCOMPARE(ServiceYMonth, 202404);
        dlg->SaNumEditYear->setValue(2025);
        dlg->SaNumEditMonth->setValue(1);
        QTest::mouseClick(dlg->btnOk, Qt::LeftButton);
        QCOMPARE(ServiceYMonth, 202501);
        // OK both sets the global and stores it. Reading it back through LoadServiceYMonth covers
        // the way the next start gets its month.
        QCOMPARE(settings().ReadInteger(QStringLiteral("Month")), 202501);
        QCOMPARE(nb::shell::LoadServiceYMonth(), 202501);
        QCoreApplication::processEvents();
    }

    void menuCaptionsRevisionsAndNotices()
    {
        MessageRecorder rec;
        ServiceYMonth = 202404;
        DataIndex = 3;
        // Stays alive after this slot. The window, backup and first-login slots go on with this
        // menu, and cleanupTestCase deletes it.
        FormMenu = new TFormMenu;
        MainMenu()->resize(1100, 720);
        MainMenu()->show();
        // The caption writes the date in full-width digits and the panel below in plain ones. The
        // dash before the bracket also differs from the one expected after the month dialog, so
        // these comparisons are exact on purpose.
        QCOMPARE(MainMenu()->windowTitle(), QStringLiteral("Nobelsaシステムー【令和０６年０４月】"));
        QCOMPARE(MainMenu()->PanelMonth1->text(), QStringLiteral("提供月 令和06年04月"));
        QCOMPARE(MainMenu()->lblDataName->text(), QStringLiteral("支店"));

        // A provision month, a menu button and the form class the button must lead to in that
        // month. Most cases come in pairs on the two sides of a change: 200603 and 200604 for the
        // first button, 200609 and 200610, then 200708 and 200709.
        struct Case { int ym; const char* button; const char* cls; };
        const Case cases[] = {
            {200603, "BitBtnJukyuDaicho", "TFormMasRiyousya"},
            {200604, "BitBtnJukyuDaicho", "TFormMasRiyousya_H1804"},
            {200609, "BitBtnKyotakuKeiyaku", "TFormRiyousyaKeiyaku_H1804"},
            {200610, "BitBtnKyotakuKeiyaku", "TFormRiyousyaKeiyaku_H1810"},
            {200708, "BitBtnSichosonReceipt", "TFormSeikyuSichosonFD"},
            {200709, "BitBtnSichosonReceipt", "TfrmSeikyuSelect"},
            {202404, "BitBtnSienMeisaiPrint", "TFormServiceJissekiPrint"},
        };
        for (const Case& c : cases) {
            // FormClassFor takes no month and goes by this global, so it is set before each
            // question and put back to 202404 after the loop.
            ServiceYMonth = c.ym;
            QCOMPARE(MainMenu()->FormClassFor(QString::fromLatin1(c.button)), QString::fromLatin1(c.cls));
        }
        ServiceYMonth = 202404;

        // The office master opens as a child window with the sheet hidden; closing it shows
        // the sheet again.
        MainMenu()->MainButtonMaster->click();
        QCOMPARE(MainMenu()->PageControl1->currentWidget(), MainMenu()->TabSheetMaster);
        // Keyboard focus entering the first side button selects its page as a click does.
        MainMenu()->activateWindow();
        // Focus events reach a widget only while its window is active. Without this wait the focus
        // change below might not switch the page.
        QVERIFY(QTest::qWaitForWindowActive(FormMenu));
        MainMenu()->MainButtonJukyusya->setFocus(Qt::TabFocusReason);
        QCOMPARE(MainMenu()->PageControl1->currentWidget(), MainMenu()->TabSheetJukyusya);
        MainMenu()->MainButtonMaster->setFocus(Qt::TabFocusReason);
        MainMenu()->MainButtonMaster->click();
        QCOMPARE(MainMenu()->PageControl1->currentWidget(), MainMenu()->TabSheetMaster);
        QTest::mouseClick(MainMenu()->pageButton(QStringLiteral("BitBtnJigyosyo")), Qt::LeftButton);
        QCOMPARE(rec.count(), 0);
        QVERIFY(FormMasJigyosya_202404);
        QVERIFY(!MainMenu()->PanelSheet->isVisible());
        FormMasJigyosya_202404->close();
        // Deletion by deleteLater is carried out on return to the event loop, which does not
        // happen inside a test slot. Sending these events by hand makes the form go now, so the
        // null check below means something.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!FormMasJigyosya_202404);
        QVERIFY(MainMenu()->PanelSheet->isVisible());

        // The revision status form opens as a window with the sheet hidden, and its close
        // brings the sheet back.
        MainMenu()->CuteButtonHosyu->click();
        QTest::mouseClick(MainMenu()->pageButton(QStringLiteral("btnMaster")), Qt::LeftButton);
        QVERIFY(FormMasUpdate);
        QVERIFY(!MainMenu()->PanelSheet->isVisible());
        FormMasUpdate->close();
        QVERIFY(MainMenu()->PanelSheet->isVisible());
        QCoreApplication::processEvents();

        // The provision-month dialog from the menu: the caption uses "－【" afterwards.
        QTimer::singleShot(0, [] {
            shot(QStringLiteral("month"));
            // The timer is armed before the click, because the dialog keeps control in its own
            // event loop until it closes. This runs inside that loop: one step up takes 202404 to
            // 202405, and OK ends the dialog so that the click can return.
            QTest::mouseClick(frmSeikyuMonth->BtnUp, Qt::LeftButton);
            QTest::mouseClick(frmSeikyuMonth->btnOk, Qt::LeftButton);
        });
        QTest::mouseClick(MainMenu()->plBtnSyori, Qt::LeftButton);
        QCOMPARE(ServiceYMonth, 202405);
        QCOMPARE(MainMenu()->windowTitle(), QStringLiteral("Nobelsaシステム－【令和０６年０５月】"));
        QCOMPARE(MainMenu()->PanelMonth2->text(), QStringLiteral("提供月 令和06年05月"));

        const QByteArray shots = qgetenv("NB_SHELL_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            MainMenu()->MainButtonJukyusya->click();
            QTest::qWait(100);
            MainMenu()->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/menu.png"));
            nb::shell::ReadDataFiles();
            auto* dlg = new TFormLogin(FormMenu);
            dlg->show();
            QTest::qWait(100);
            dlg->grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/login.png"));
            delete dlg;
        }

        // A failed attempt from the menu, then Cancel: the entry in use stays the one shown.
        const QString inUse = DM1->DatabaseName;
        QTimer::singleShot(0, [] {
            // Item 2 is the entry whose folder does not exist, so the login fails and leaves the
            // dialog open. The cancel button then ends it from the same timer call.
            FormLogin->cmbData->setCurrentIndex(2);
            QTest::mouseClick(FormLogin->btnLogin, Qt::LeftButton);
            QTest::mouseClick(FormLogin->btnCanel, Qt::LeftButton);
        });
        QTest::mouseClick(MainMenu()->btnDataSelect, Qt::LeftButton);
        QVERIFY(!nb::shell::TerminateRequested());
        // During the attempt the index names the broken entry, as wrongPathKeepsTheDialogOpen
        // shows. Cancelling from the menu has to bring back entry 3 together with its path and its
        // open connection.
        QCOMPARE(DataIndex, 3);
        QCOMPARE(DM1->DatabaseName, inUse);
        QVERIFY(DM1->Connected());
        QCOMPARE(MainMenu()->lblDataName->text(), QStringLiteral("支店"));

        // Answering No to the exit question keeps the menu, with the sheet shown.
        rec.clear();
        rec.answer(MsgResult::No);
        // Hidden first, so that finding the sheet visible afterwards proves the declined exit
        // brought it back.
        MainMenu()->HideSheet();
        MainMenu()->close();
        QVERIFY(MainMenu()->isVisible());
        QVERIFY(MainMenu()->PanelSheet->isVisible());
        QCOMPARE(rec.last().text, QStringLiteral("アプリケーションを終了します．．．\n\rよろしいですか？"));
    }

    void windowFormsOpenCentredAndStayInFront()
    {
        MessageRecorder rec;
        QVERIFY(FormMenu);
        // The menu covers the desktop's working area, as when it is maximised.
        MainMenu()->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        QVERIFY(QTest::qWaitForWindowExposed(FormMenu));
        const QPoint menuCentre = MainMenu()->frameGeometry().center();
        MainMenu()->CuteButtonHosyu->click();

        for (const char* button : {"btnBackUp", "btnMaster"}) {
            QTest::mouseClick(MainMenu()->pageButton(QString::fromLatin1(button)), Qt::LeftButton);
            QWidget* form = MainMenu()->findChild<QWidget*>(
                QString::fromLatin1(button) == QLatin1String("btnBackUp") ? QStringLiteral("FormBackup")
                                                                           : QStringLiteral("FormMasUpdate"));
            QVERIFY2(form, button);
            // The form has the menu as its parent and is a window of its own all the same. Being
            // owned keeps it above the menu, and it lets findChild reach it by its object name.
            QVERIFY(form->isWindow());
            QCOMPARE(form->parentWidget(), FormMenu);   // owned by the menu
            QVERIFY(!MainMenu()->PanelSheet->isVisible());
            const QPoint d = form->geometry().center() - menuCentre;
            // Two pixels of play allow for the rounding when odd and even sizes are halved. A
            // failure prints the place and size of both windows.
            QVERIFY2(std::abs(d.x()) <= 2 && std::abs(d.y()) <= 2,
                     qPrintable(QStringLiteral("%1: form %2,%3 %4x%5, menu %6,%7 %8x%9").arg(QLatin1String(button))
                                    .arg(form->x()).arg(form->y()).arg(form->width()).arg(form->height())
                                    .arg(MainMenu()->x()).arg(MainMenu()->y()).arg(MainMenu()->width()).arg(MainMenu()->height())));
            QVERIFY(QTest::qWaitForWindowActive(form));
            shot(QLatin1String(button));

            // A click on the menu's empty frame, as the window system delivers it: the menu
            // is activated and gets the click; the form is back in front and active.
            MainMenu()->activateWindow();
            QCoreApplication::processEvents();
            QTest::mouseClick(MainMenu()->MdiArea->viewport(), Qt::LeftButton, {}, QPoint(20, 300));
            // The change of active window arrives through later events, so the comparison is tried
            // again until it holds or its time runs out.
            QTRY_COMPARE(QApplication::activeWindow(), form);
            shot(QLatin1String(button) + QStringLiteral("-after-click"));

            form->close();
            QCoreApplication::processEvents();
            QVERIFY(MainMenu()->PanelSheet->isVisible());
        }
        QCOMPARE(rec.count(), 0);

        // The login dialog: centred on the menu, and it ends under its buttons.
        nb::shell::ReadDataFiles();
        auto* dlg = new TFormLogin(FormMenu);
        // The placing is called by hand because the dialog is built directly here and not opened
        // by the menu's button.
        nb::win::placeWindow(dlg, nb::win::Placement::CentreOnOwner, FormMenu);
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        const QPoint d = dlg->geometry().center() - menuCentre;
        QVERIFY(std::abs(d.x()) <= 2 && std::abs(d.y()) <= 2);
        // bottom() names the last pixel row of the button, one less than its top plus its height.
        // With a dialog 200 high and a button ending in row 184 the difference is 16, which leaves
        // 15 free rows and just passes.
        QVERIFY(dlg->height() - dlg->btnLogin->geometry().bottom() <= 16);
        shot(QStringLiteral("login"));
        delete dlg;
    }

    void standardDialogsSpeakJapanese()
    {
        // Installed before the button box is made, so that its standard buttons get their texts
        // from this translator.
        QVERIFY(nb::win::installJapaneseTranslator());
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
    }

    void backupAndRestoreFromTheForms()
    {
        MessageRecorder rec;
        const QString backupDir = root_.path() + QStringLiteral("/backup");
        const QString working = DM1->DatabaseName;

        // The working folder itself is refused.
        MainMenu()->CuteButtonHosyu->click();
        QTest::mouseClick(MainMenu()->pageButton(QStringLiteral("btnBackUp")), Qt::LeftButton);
        QPointer<TFormBackup> b = FormBackup;
        QVERIFY(b && b->isVisible());
        // Nothing has been backed up yet, so the form proposes the home folder. After the first
        // good backup the chosen folder is stored instead, and the restore form below starts from
        // it.
        QCOMPARE(b->EditFolder->text(), QDir::homePath() + QLatin1Char('/'));
        b->EditFolder->setText(QFileInfo(working).absolutePath());
        // Yes to the opening question; the refusal comes after it and before anything is written.
        rec.answer(MsgResult::Yes);
        QTest::mouseClick(b->btnStart, Qt::LeftButton);
        QCOMPARE(rec.last().text, QStringLiteral("同一のフォルダへのバックアップはできません。"));

        // A new folder: asked to create it; declined, nothing written.
        b->EditFolder->setText(backupDir);
        rec.clear();
        rec.answer(MsgResult::Yes);
        rec.answer(MsgResult::No);
        QTest::mouseClick(b->btnStart, Qt::LeftButton);
        QCOMPARE(rec.texts(), (QStringList{QStringLiteral("支店のバックアップを行います。よろしいですか？"),
                                           QStringLiteral("バックアップ先が存在しません。新しく作成しますか？"),
                                           QStringLiteral("バックアップは中断しました。")}));
        // Declining must leave no folder behind, not even an empty one. The next attempt therefore
        // meets the same question again and answers it with Yes.
        QVERIFY(!QFileInfo::exists(backupDir));

        rec.clear();
        rec.answer(MsgResult::Yes);
        rec.answer(MsgResult::Yes);
        QTest::mouseClick(b->btnStart, Qt::LeftButton);
        QCOMPARE(rec.last().text, QStringLiteral("バックアップは正常に終了しました。"));
        QVERIFY(QFileInfo(backupDir + QStringLiteral("/DB_NOBELSA2012.FBK")).size() > 0);
        QCOMPARE(settings().ReadString(QStringLiteral("BackupFolder")), backupDir);
        b->close();
        QCoreApplication::processEvents();

        // Work after the backup is undone by the restore.
        QCOMPARE(revisionRows(13), 1);
        {
            // Changes the working file after the backup was taken. If the row is there again at
            // the end, the data came from the backup and not from a file left as it was.
            TDM1::Work work(*DM1);
            DeleteServiceCodeRevision(work.db(), 13);
            work.commit();
        }
        QCOMPARE(revisionRows(13), 0);

        // A folder without a backup file fails and leaves the working database alone.
        QTest::mouseClick(MainMenu()->pageButton(QStringLiteral("btnRestore")), Qt::LeftButton);
        QPointer<TFormRestore> r = FormRestore;
        QVERIFY(r && r->isVisible());
        shot(QStringLiteral("restore"));
        if (!qEnvironmentVariableIsEmpty("NB_SHELL_SCREENSHOT_DIR")) {
            // The file dialog of 参照, in Japanese.
            QTimer::singleShot(800, [] {
                // Runs while the file dialog is open and closes it afterwards, since the call of
                // btnFolderClick below does not return before that.
                shot(QStringLiteral("restore-file-dialog"));
                if (QWidget* d = QApplication::activeModalWidget()) d->close();
            });
            r->btnFolderClick();
        }
        QCOMPARE(r->EditFolder->text(), backupDir);
        // The top folder exists but holds no backup file directly, so the restore has to fail
        // before it touches the working database.
        r->EditFolder->setText(root_.path());
        rec.clear();
        rec.answer(MsgResult::Yes);
        QTest::mouseClick(r->btnStart, Qt::LeftButton);
        QVERIFY(rec.last().text.startsWith(QStringLiteral("リストアに失敗しました。\n\r")));
        QVERIFY(QFileInfo::exists(working));

        // A backup may come from an older state, so a restored file goes through the upgrader. The
        // count must rise by exactly one from here.
        const int runsBefore = upgraderRuns();
        r->EditFolder->setText(backupDir);
        rec.clear();
        rec.answer(MsgResult::Yes);
        QTest::mouseClick(r->btnStart, Qt::LeftButton);
        QCOMPARE(rec.texts(), (QStringList{QStringLiteral("支店のりストアを行います。よろしいですか？"),
                                           QStringLiteral("リストアは正常に終了しました。")}));
        QCOMPARE(upgraderRuns(), runsBefore + 1);
        QVERIFY(!QFileInfo::exists(nb::shell::RestoreWorkFileFor(working)));
        // Checked ahead of the revisionRows call below, which would open the database again.
        QVERIFY(!DM1->Connected());
        // The old working file went to the trash.
        const QStringList trashed = QDir(root_.path() + QStringLiteral("/data/Trash/files"))
                                        .entryList(QDir::Files);
        QCOMPARE(trashed.size(), 1);
        // Compared by its beginning only, because a trash may add something to a file's name to
        // keep names apart.
        QVERIFY(trashed.first().startsWith(QStringLiteral("DB_NOBELSA2012.FDB")));
        QCOMPARE(QDir(QFileInfo(working).absolutePath()).entryList({QStringLiteral("*.old")}).size(), 0);
        QCOMPARE(revisionRows(13), 1);   // the next access opens the restored file
        r->close();
        QCoreApplication::processEvents();
    }

    void firstLoginLeadsToTheOfficeMaster()
    {
        // Entry 0 holds only the seed: after the message about the region class the menu
        // shows its master page and presses 事業所マスタ, which opens the office master.
        MessageRecorder rec;
        // Brings another page to the front first, so that finding the master page at the end shows
        // the login switched to it.
        MainMenu()->CuteButtonHosyu->click();
        QTimer::singleShot(0, [] {
            FormLogin->cmbData->setCurrentIndex(0);
            QTest::mouseClick(FormLogin->btnLogin, Qt::LeftButton);
        });
        QTest::mouseClick(MainMenu()->btnDataSelect, Qt::LeftButton);
        QCOMPARE(DataIndex, 0);
        QCOMPARE(MainMenu()->lblDataName->text(), QStringLiteral("本社"));
        QCOMPARE(rec.texts(), (QStringList{QStringLiteral("事業者マスタの地域区分を設定してください。")}));
        QCOMPARE(MainMenu()->PageControl1->currentWidget(), MainMenu()->TabSheetMaster);
        QVERIFY(FormMasJigyosya_202404);
        QVERIFY(!MainMenu()->PanelSheet->isVisible());
        FormMasJigyosya_202404->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(MainMenu()->PanelSheet->isVisible());
    }

    void secondStartEndsSilently()
    {
        // Held by this process until the end of the slot, in the runtime folder that the started
        // program inherits, so the program finds its name taken.
        nb::win::NamedMutex held(QString::fromLatin1(nb::win::kMainProgramMutex));
        QVERIFY(held.tryCreate());
        QProcess p;
        p.start(QStringLiteral(NB_MAIN_PROGRAM), {});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // An orderly end with code 0 and an empty error output: a second start is no failure,
        // unlike the missing lock in the next slot, which ends with 1.
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(p.readAllStandardError().isEmpty());
    }

    // A lock folder that is a link (another user's trap in the temporary folder) is no
    // running copy: the program says it cannot start and ends with a failure.
    void lockThatCannotBeMadeIsTold()
    {
        QTemporaryDir tmp;
        QTemporaryDir elsewhere;
        // Without a runtime folder the lock goes to a folder in TMPDIR named after the user id,
        // for example nobelsa-1000. The link occupies that name before the program starts.
        QVERIFY(QFile::link(elsewhere.path(), tmp.path() + QStringLiteral("/nobelsa-%1").arg(getuid())));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With the runtime folder still set, the program would put its lock there and never come
        // across the link.
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(NB_MAIN_PROGRAM), {});
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("ロックを作成できないため、起動できません")), qPrintable(err));
        // The target of the link must stay empty, which shows that no lock file was written
        // through it.
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    }
};

// Supplies main() with the application object the widgets need and runs the slots in order. The
// moc include after it is required because the Q_OBJECT class is declared in a source file and not
// in a header.
QTEST_MAIN(TestShellForms)
#include "tst_shell_forms.moc"
