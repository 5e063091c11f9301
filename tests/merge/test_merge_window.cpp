// The merge tool's window driven offscreen: listing with its checks and duplicates, the
// merge of two claim files into the exact expected bytes, overwriting, and the settings.

#include "merge/FormMain.h"
#include "platform/win/IniFile.h"
#include "platform/win/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using nb::merge::TfrmMain;
using nb::win::MessageRecorder;
using nb::win::MsgKind;
using nb::win::MsgResult;

namespace {

// A file that cannot be opened gives the same empty array as an empty file. A comparison of two
// results therefore tells something only when one side, normally the golden file, is known to have
// content.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The macro must expand to a quoted string, because it is joined to the slash as adjacent literals
// at compile time.
QString golden(const QString& rel) { return QStringLiteral(NB_MERGE_GOLDEN_DIR "/") + rel; }

} // namespace

// Qt Test runs the private slots in the order they are declared, on one object, so the folder, the
// files in it and the INI file carry over from test to test. Each test builds its own window on
// that INI file, feeds it paths through a replaced file chooser, clicks its buttons and reads the
// outcome from recorded messages and from disk. The first merge test needs an INI file with no
// saved folders, so it has to stay ahead of tests that close a window with Yes.
class TestMergeWindow : public QObject {
    Q_OBJECT
private:
    // Holds every input, output and the INI file; Qt deletes it with its contents when the test
    // object is destroyed.
    QTemporaryDir dir_;
    QString ini_;
    QString src(const QString& name) const { return dir_.filePath(name); }

    // QFile::copy refuses to overwrite, so an earlier copy is removed first; this is what lets a
    // test replace a listed file in place. A failing QVERIFY here marks the test as failed but
    // returns only from this helper, and the caller runs on.
    void copyIn(const QString& goldenRel, const QString& name) {
        QFile::remove(src(name));
        QVERIFY(QFile::copy(golden(goldenRel), src(name)));
    }
    // The name is the widget's Qt object name, and findChild gives null when nothing matches.
    // Renaming a button in the window means changing the names used here too.
    static QPushButton* button(TfrmMain& w, const char* name) {
        return w.findChild<QPushButton*>(QString::fromLatin1(name));
    }

private slots:
    // Qt Test calls this once before the first test and runs no test if it fails. The copies made
    // here are shared, so tests that need to change an input work on copies under other names.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        ini_ = dir_.filePath(QStringLiteral("Marivane.INI"));
        copyIn(QStringLiteral("seikyu_duplicates_summed/1.csv"), QStringLiteral("a.csv"));
        copyIn(QStringLiteral("seikyu_duplicates_summed/2.csv"), QStringLiteral("b.csv"));
        copyIn(QStringLiteral("jisseki_from_201910/1.csv"), QStringLiteral("j.csv"));
        copyIn(QStringLiteral("seikyu_grant_claims/1.csv"), QStringLiteral("c.csv"));
        copyIn(QStringLiteral("seikyu_grant_claims/2.csv"), QStringLiteral("d.csv"));
        // The first merge test expects this title as the caption of the done box.
        nb::win::setApplicationTitle(QStringLiteral("NobelsaＣＳＶ結合ツール"));
    }

    void mergesTwoClaimFilesAndKeepsTheFolders() {
        TfrmMain w(ini_);
        QVERIFY(w.sourceFolder().isEmpty());
        auto* dest = w.findChild<QLineEdit*>(QStringLiteral("EditDestFileName"));
        QVERIFY(dest->text().isEmpty());

        // Stands in for the file dialog. The window calls it when the browse button is clicked, so
        // it must be set before that click.
        w.chooseSourceFiles = [&](const QString&) { return QStringList{src("a.csv"), src("b.csv")}; };
        button(w, "btnSrcSee")->click();
        QCOMPARE(w.sourceFiles(), (QStringList{src("a.csv"), src("b.csv")}));
        // QTemporaryDir::path has no trailing slash while the window's folder has one, hence the
        // slash added here and in the comparisons below.
        QCOMPARE(w.sourceFolder(), dir_.path() + QStringLiteral("/"));

        // The destination's extension becomes .CSV.
        dest->setText(dir_.filePath(QStringLiteral("merged.txt")));
        // The name typed is merged.txt and the file written is merged.CSV: the old extension is
        // replaced, not added to.
        const QString out = dir_.filePath(QStringLiteral("merged.CSV"));
        {
            MessageRecorder rec;
            button(w, "plButton3")->click();
            // One message means no overwrite question came up, since merged.CSV did not exist
            // before this click.
            QCOMPARE(rec.count(), 1);
            QCOMPARE(rec.last().text, QStringLiteral("ファイルの結合が完了しました。"));
            QCOMPARE(rec.last().kind, MsgKind::Information);
            QCOMPARE(rec.last().caption, QStringLiteral("NobelsaＣＳＶ結合ツール"));
        }
        QCOMPARE(readAll(out), readAll(golden(QStringLiteral("seikyu_duplicates_summed/expected.CSV"))));

        // The file exists now: No keeps it as it is.
        QFile::resize(out, 10);
        {
            MessageRecorder rec;
            // Ten bytes is a size no finished merge of these files has, so an unchanged size after
            // No shows that the file was not written again.
            rec.answer(MsgResult::No);
            button(w, "plButton3")->click();
            QCOMPARE(rec.count(), 1);
            QCOMPARE(rec.last().kind, MsgKind::Question);
            QCOMPARE(QFileInfo(out).size(), qint64(10));
        }

        // Closing asks, then keeps both folders.
        {
            MessageRecorder rec;
            // The first close is refused by No and leaves the window usable; the second, answered
            // Yes, goes through.
            rec.answer(MsgResult::No);
            QVERIFY(!w.close());
            rec.answer(MsgResult::Yes);
            QVERIFY(w.close());
            QCOMPARE(rec.last().text, QStringLiteral("終了します。よろしいですか？"));
        }
        // Read only after the accepted close, which is when both folders are expected in the file.
        nb::win::TIniFile ini(ini_);
        QCOMPARE(ini.ReadString(QStringLiteral("Settings"), QStringLiteral("SourceDir"), QString()), dir_.path() + "/");
        QCOMPARE(ini.ReadString(QStringLiteral("Settings"), QStringLiteral("DestinationDir"), QString()), dir_.path() + "/");

        // A second window on the same INI file starts with both folders. Its destination field
        // holds the folder alone, without a file name.
        TfrmMain again(ini_);
        QCOMPARE(again.sourceFolder(), dir_.path() + "/");
        QCOMPARE(again.findChild<QLineEdit*>(QStringLiteral("EditDestFileName"))->text(), dir_.path() + "/");
    }

    void refusedFileStopsTheSelection() {
        MessageRecorder rec;
        rec.setFallbackAnswer(MsgResult::Yes);
        TfrmMain w(ini_);
        w.chooseSourceFiles = [&](const QString&) {
            // The third file is the refused one. Had the selection gone on past it, the two claim
            // files behind it would have been listed as well, giving four entries instead of two.
            return QStringList{src("a.csv"), src("b.csv"), src("j.csv"), src("c.csv"), src("d.csv")};
        };
        button(w, "btnSrcSee")->click();
        QCOMPARE(w.sourceFiles().size(), 2);
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.last().kind, MsgKind::Error);
        QCOMPARE(rec.last().text, QStringLiteral("選択されたファイルは 介護給付費等請求書・明細情報 ではないため登録できません。"));
    }

    void duplicatesAreAskedAboutInEverySelection() {
        MessageRecorder rec;
        rec.setFallbackAnswer(MsgResult::Yes);
        TfrmMain w(ini_);
        int asked = 0;
        // Replaces the duplicate question with a counter; the answer 2 means skip this one and all
        // later duplicates of the selection.
        w.askDuplicate = [&] { ++asked; return 2; };
        w.chooseSourceFiles = [&](const QString&) { return QStringList{src("a.csv")}; };
        button(w, "btnSrcSee")->click();
        QCOMPARE(asked, 0);
        // With a.csv already listed, both copies of it here are duplicates: the first raises the
        // question, the second falls under its answer, and b.csv is added.
        w.chooseSourceFiles = [&](const QString&) { return QStringList{src("a.csv"), src("a.csv"), src("b.csv")}; };
        button(w, "btnSrcSee")->click();
        QCOMPARE(asked, 1); // "以降全て" skips the second duplicate of the same selection
        // Now all three paths are duplicates, yet only one more question is asked, taking the
        // count from 1 to 2, and the list stays at two entries.
        button(w, "btnSrcSee")->click();
        QCOMPARE(asked, 2); // and does not carry over to the next selection
        QCOMPARE(w.sourceFiles(), (QStringList{src("a.csv"), src("b.csv")}));
    }

    void fullStopRemovesTheSelectedEntry() {
        MessageRecorder rec;
        rec.setFallbackAnswer(MsgResult::Yes);
        TfrmMain w(ini_);
        w.chooseSourceFiles = [&](const QString&) { return QStringList{src("a.csv"), src("b.csv")}; };
        button(w, "btnSrcSee")->click();
        auto* list = w.findChild<QListWidget*>(QStringLiteral("ListBoxSrcFile"));
        list->setCurrentRow(0);
        // Delete must leave the list alone; only the full stop key removes the current entry.
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(w.sourceFiles().size(), 2);
        QTest::keyClick(list, Qt::Key_Period, Qt::NoModifier);
        QCOMPARE(w.sourceFiles(), QStringList{src("b.csv")});
        QCOMPARE(list->count(), 1);
        // The list shows the bare file name while sourceFiles gives the full path; both must lose
        // the same entry.
        QCOMPARE(list->item(0)->text(), QStringLiteral("b.csv"));
    }

    void failedWriteLeavesNoFile() {
        MessageRecorder rec;
        rec.setFallbackAnswer(MsgResult::Yes);
        TfrmMain w(ini_);
        w.chooseSourceFiles = [&](const QString&) { return QStringList{src("a.csv")}; };
        button(w, "btnSrcSee")->click();
        auto* dest = w.findChild<QLineEdit*>(QStringLiteral("EditDestFileName"));
        // The folder does not exist, so the output cannot be created. The error names out.CSV
        // because the extension has been changed by then.
        dest->setText(dir_.filePath(QStringLiteral("no-such-folder/out.csv")));
        // Drops whatever was recorded during listing, so that the count below covers the merge
        // alone.
        rec.clear();
        button(w, "plButton3")->click();
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.last().kind, MsgKind::Error);
        QVERIFY(rec.last().text.contains(QStringLiteral("out.CSV")));

        // Nothing listed, or no file name: the merge does not start.
        rec.clear();
        // A path ending in a slash has no file name, which is also how the field looks when a new
        // window opens.
        dest->setText(dir_.path() + "/");
        button(w, "plButton3")->click();
        QCOMPARE(rec.last().text, QStringLiteral("保存先ファイルを指定してください。"));
        // Both conditions now fail, with no sources and no file name, and the message about the
        // sources wins: the list is checked before the destination.
        button(w, "btnAllClear")->click();
        button(w, "plButton3")->click();
        QCOMPARE(rec.last().text, QStringLiteral("結合元ファイルを１つ以上選択してください。"));
    }

    // A cell the merge cannot read as a number is shown in the error box as every other stop
    // is, with the file, the line and the cell, and no merged file is left.
    void unreadableNumberIsShownAndNothingWritten() {
        QByteArray bytes = readAll(golden(QStringLiteral("seikyu_duplicates_summed/1.csv")));
        // The commas on both sides tie the match to a whole cell. The digits 00 become two capital
        // letters O, so the length and the rest of the line stay the same.
        const QByteArray cap = ",9300,";
        const qsizetype at = bytes.indexOf(cap); // the cap of the first statement (line 4)
        QVERIFY(at > 0);
        bytes.replace(at, cap.size(), QByteArray(",93OO,"));
        const QString bad = src(QStringLiteral("bad-number.csv"));
        {
            // The block closes the file, and so flushes it, before the window reads it.
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        TfrmMain w(ini_);
        w.chooseSourceFiles = [&](const QString&) { return QStringList{bad}; };
        const QString out = dir_.filePath(QStringLiteral("bad-merged.CSV"));
        QFile::remove(out);
        // The whole listing is compared afterwards, so a partly written file left under another
        // name would be noticed too.
        const QStringList before = QDir(dir_.path()).entryList(QDir::Files);
        {
            MessageRecorder rec;
            rec.setFallbackAnswer(MsgResult::Yes);
            button(w, "btnSrcSee")->click();
            // Listing accepts the file; the bad cell is found only when the merge reads the
            // numbers.
            QCOMPARE(w.sourceFiles(), QStringList{bad});
            w.findChild<QLineEdit*>(QStringLiteral("EditDestFileName"))->setText(out);
            rec.clear();
            button(w, "plButton3")->click();
            QCOMPARE(rec.count(), 1);
            QCOMPARE(rec.last().kind, MsgKind::Error);
            QCOMPARE(rec.last().text, QStringLiteral("ファイル「") + bad +
                                          QStringLiteral("」の 4 行目: 利用者負担上限月額「93OO」が数値ではありません。"));
        }
        QVERIFY(!QFileInfo::exists(out));
        QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), before);
        // The variable is normally unset and reads as empty, which skips this part. It opens real
        // boxes and saves pictures of the screen.
        const QString shots = qEnvironmentVariable("NB_MERGE_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            // The stop as a real box over the window (closed with its button).
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // The timer has to be started before the click, because the click does not return
            // while the modal box is open. It fires inside the box's own event loop, takes the
            // picture and closes the box.
            QTimer::singleShot(500, [shots] {
                QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QStringLiteral("/merge-number.png"));
                if (auto* box = QApplication::activeModalWidget())
                    for (auto* b : box->findChildren<QPushButton*>()) b->click();
            });
            button(w, "plButton3")->click();
            QVERIFY(!QFileInfo::exists(out));
            // The recorder used above ended with its block so that a real box could appear; this
            // one answers the exit question.
            MessageRecorder rec;
            rec.setFallbackAnswer(MsgResult::Yes);
            w.close();
        }
    }

    // At 結合 every listed file is checked again as when it was listed, of the kind chosen now:
    // files listed under another kind, or replaced on disk since, stop the merge with the
    // file's name, and nothing is written.
    void listedFilesAreCheckedAgainAtTheMerge() {
        copyIn(QStringLiteral("jisseki_from_201910/1.csv"), QStringLiteral("r1.csv"));
        copyIn(QStringLiteral("jisseki_from_201910/2.csv"), QStringLiteral("r2.csv"));
        TfrmMain w(ini_);
        auto* records = w.findChild<QRadioButton*>(QStringLiteral("rbServiceJisseki"));
        auto* claims = w.findChild<QRadioButton*>(QStringLiteral("rbKaigoKyufu"));
        QVERIFY(records && claims);
        const QString out = dir_.filePath(QStringLiteral("again-merged.CSV"));
        QFile::remove(out);
        MessageRecorder rec;
        rec.setFallbackAnswer(MsgResult::Yes);
        // The kind must be chosen before listing, since each file is checked against the kind
        // selected at that moment.
        records->click();
        w.chooseSourceFiles = [&](const QString&) { return QStringList{src("r1.csv"), src("r2.csv")}; };
        button(w, "btnSrcSee")->click();
        QCOMPARE(w.sourceFiles(), (QStringList{src("r1.csv"), src("r2.csv")}));
        QCOMPARE(rec.count(), 0);
        w.findChild<QLineEdit*>(QStringLiteral("EditDestFileName"))->setText(out);

        // Claims chosen after the records were listed.
        claims->click();
        // Both listed files are now of the wrong kind, but only the first is reported: the check
        // stops at the first file refused.
        button(w, "plButton3")->click();
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.last().kind, MsgKind::Error);
        QCOMPARE(rec.last().text, QStringLiteral("ファイル「") + src("r1.csv") +
                                      QStringLiteral("」は結合できません。\n選択されたファイルは 介護給付費等請求書・明細情報 ではないため登録できません。"));
        QVERIFY(!QFileInfo::exists(out));

        // The second file replaced on disk by a claim file after it was listed.
        records->click();
        // The path stays the same while the content changes, so only a fresh read of the file can
        // notice it. The first file still passes, and the message names the second.
        copyIn(QStringLiteral("seikyu_duplicates_summed/1.csv"), QStringLiteral("r2.csv"));
        rec.clear();
        button(w, "plButton3")->click();
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.last().text, QStringLiteral("ファイル「") + src("r2.csv") +
                                      QStringLiteral("」は結合できません。\n選択されたファイルは サービス実績記録票情報 ではないため登録できません。"));
        QVERIFY(!QFileInfo::exists(out));

        // Both records again: the merge goes on.
        copyIn(QStringLiteral("jisseki_from_201910/2.csv"), QStringLiteral("r2.csv"));
        rec.clear();
        button(w, "plButton3")->click();
        QCOMPARE(rec.last().text, QStringLiteral("ファイルの結合が完了しました。"));
        // The same window and the same list are used after two stops, which shows that a refused
        // merge keeps the entries.
        QCOMPARE(readAll(out), readAll(golden(QStringLiteral("jisseki_from_201910/expected.CSV"))));
        // Without this, the check below that no file exists would find the result of the
        // successful merge.
        QFile::remove(out);

        const QString shots = qEnvironmentVariable("NB_MERGE_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            // The stop as a real box over the window (closed with its button).
            claims->click();
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // The recorder of this test is still alive, so its hook is taken out to let a real box
            // appear. It is put back before the window closes, so that the exit question is
            // answered by the recorder.
            nb::win::MessageHook hook = nb::win::setMessageHook({});
            QTimer::singleShot(500, [shots] {
                QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QStringLiteral("/merge-checked-again.png"));
                if (auto* box = QApplication::activeModalWidget())
                    for (auto* b : box->findChildren<QPushButton*>()) b->click();
            });
            button(w, "plButton3")->click();
            nb::win::setMessageHook(hook);
            QVERIFY(!QFileInfo::exists(out));
            w.close();
        }
    }

    // A source replaced on disk while the clerk is asked whether to overwrite the merged file
    // is checked again before the merge: the merge stops naming it and the old merged file
    // stays as it was.
    void aFileReplacedWhileTheOverwriteIsAskedIsCheckedAgain() {
        copyIn(QStringLiteral("jisseki_from_201910/1.csv"), QStringLiteral("q1.csv"));
        copyIn(QStringLiteral("jisseki_from_201910/2.csv"), QStringLiteral("q2.csv"));
        TfrmMain w(ini_);
        auto* records = w.findChild<QRadioButton*>(QStringLiteral("rbServiceJisseki"));
        QVERIFY(records);
        records->click();
        w.chooseSourceFiles = [&](const QString&) { return QStringList{src("q1.csv"), src("q2.csv")}; };
        button(w, "btnSrcSee")->click();
        QCOMPARE(w.sourceFiles(), (QStringList{src("q1.csv"), src("q2.csv")}));
        const QString out = dir_.filePath(QStringLiteral("asked-merged.CSV"));
        {
            // An existing output is what makes the window ask about overwriting, and its known
            // content shows later whether it was touched.
            QFile old(out);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old merged file\r\n");
        }
        w.findChild<QLineEdit*>(QStringLiteral("EditDestFileName"))->setText(out);
        MessageRecorder rec;
        rec.setFallbackAnswer(MsgResult::Yes);
        bool replaced = false;
        // Runs while the question is being handled, before the Yes takes effect. Both files pass
        // the first check, then q2.csv turns into a claim file, and only a second check after the
        // answer can catch it. The flag limits the swap to the first question.
        rec.onMessage([&](const nb::win::MessageRequest& m) {
            if (m.kind != MsgKind::Question || replaced) return;
            replaced = true;
            copyIn(QStringLiteral("seikyu_duplicates_summed/1.csv"), QStringLiteral("q2.csv"));
        });
        button(w, "plButton3")->click();
        // Proves that the question was asked and the swap took place; otherwise the checks below
        // would say nothing about the second check.
        QVERIFY(replaced);
        QCOMPARE(rec.last().kind, MsgKind::Error);
        QCOMPARE(rec.last().text, QStringLiteral("ファイル「") + src("q2.csv") +
                                      QStringLiteral("」は結合できません。\n選択されたファイルは サービス実績記録票情報 ではないため登録できません。"));
        // The old content survives although the overwrite was confirmed, so the output must not be
        // opened for writing until the second check has passed.
        QCOMPARE(readAll(out), QByteArray("old merged file\r\n"));
    }

    // A line of a kind the record merge does not know is left out and told in a box; the merge
    // goes on.
    void lineOfAnUnknownKindIsToldAndLeftOut() {
        QByteArray bytes = readAll(golden(QStringLiteral("jisseki_from_201910/1.csv")));
        // The leading line break anchors the match to the start of a line. Only the kind cell
        // changes, from 02 to 07, with the length kept.
        const QByteArray visit = "\r\n2,4,\"J611\",02,";
        const qsizetype at = bytes.indexOf(visit); // the second visit line (line 4)
        QVERIFY(at > 0);
        bytes.replace(at, visit.size(), QByteArray("\r\n2,4,\"J611\",07,"));
        const QString odd = src(QStringLiteral("odd-kind.csv"));
        {
            QFile f(odd);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        TfrmMain w(ini_);
        w.findChild<QRadioButton*>(QStringLiteral("rbServiceJisseki"))->click();
        w.chooseSourceFiles = [&](const QString&) { return QStringList{odd}; };
        const QString out = dir_.filePath(QStringLiteral("odd-merged.CSV"));
        QFile::remove(out);
        MessageRecorder rec;
        rec.setFallbackAnswer(MsgResult::Yes);
        button(w, "btnSrcSee")->click();
        QCOMPARE(w.sourceFiles(), QStringList{odd});
        w.findChild<QLineEdit*>(QStringLiteral("EditDestFileName"))->setText(out);
        rec.clear();
        button(w, "plButton3")->click();
        // Two messages in a fixed order: first the warning about the line left out, then the done
        // message. The warning does not stop the merge.
        QCOMPARE(rec.count(), 2);
        QCOMPARE(rec.messages().front().text, QStringLiteral("ファイル「") + odd +
                                     QStringLiteral("」の 4 行目: 種別「07」は実績記録票の行の種別（01・02）ではありません。この行は結合したファイルに入れません。"));
        QCOMPARE(rec.last().text, QStringLiteral("ファイルの結合が完了しました。"));
        QVERIFY(QFileInfo::exists(out));
        // The merge is repeated below for the pictures. A file left here would bring up an
        // overwrite question first, and the timers would meet the wrong box.
        QFile::remove(out);
        const QString shots = qEnvironmentVariable("NB_MERGE_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            // The warning as a real box over the window, then the done box (each closed with
            // its button).
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            const nb::win::MessageHook hook = nb::win::setMessageHook({});
            // Clicks just one button and does nothing when no modal box is open, so a timer that
            // finds no box is harmless.
            auto closeBox = [] {
                if (auto* box = QApplication::activeModalWidget()) {
                    const auto buttons = box->findChildren<QPushButton*>();
                    if (!buttons.isEmpty()) buttons.front()->click();
                }
            };
            // The two boxes come one after the other, so the second timer starts only once the
            // first box has been dismissed. It then fires in the event loop of the done box.
            QTimer::singleShot(500, [shots, closeBox] {
                QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QStringLiteral("/merge-unknown-kind.png"));
                closeBox();
                QTimer::singleShot(500, closeBox); // the done box
            });
            button(w, "plButton3")->click();
            nb::win::setMessageHook(hook);
            w.close();
        }
        // Also removes the file written by the repeated merge, and does nothing when there is
        // none.
        QFile::remove(out);
    }

    void textsAreShownWhole() {
        TfrmMain w(ini_);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString shots = qEnvironmentVariable("NB_MERGE_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            // Gives the window time to finish painting before the screen is captured.
            QTest::qWait(300);
            QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QStringLiteral("/merge.png"));
        }
        // The instruction is shown whole at the window's size.
        auto* note = w.findChild<QLabel*>(QStringLiteral("LabelNote"));
        QVERIFY(note);
        QCOMPARE(note->text(), QStringLiteral("結合を行うファイルを参照ボタンより選択\nしてください。"));
        // Measured with the label's own font. The text has a fixed line break, so each line is
        // compared with the label's width separately, and the height is checked against the size
        // hint for both together.
        const QFontMetrics fm = note->fontMetrics();
        for (const QString& line : {QStringLiteral("結合を行うファイルを参照ボタンより選択"), QStringLiteral("してください。")})
            QVERIFY2(note->width() >= fm.horizontalAdvance(line), qPrintable(line));
        QVERIFY(note->height() >= note->sizeHint().height());   // both lines
        if (!shots.isEmpty()) {
            // The exit question as a real box over the window (answered No).
            QTimer::singleShot(500, [shots] {
                QGuiApplication::primaryScreen()->grabWindow(0).save(shots + QStringLiteral("/merge-exit.png"));
                // The button is picked by its text, because clicking every button, as the other
                // boxes allow, could answer Yes. Matching only the start lets the label carry more
                // after the word.
                if (auto* box = QApplication::activeModalWidget())
                    for (auto* b : box->findChildren<QPushButton*>())
                        if (b->text().startsWith(QStringLiteral("いいえ"))) b->click();
            });
            // No recorder exists in this test, so the exit question opens as a real box, and the
            // call returns only after the timer has answered it.
            w.close();
        }
    }
};

// Supplies main with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestMergeWindow)
#include "test_merge_window.moc"
