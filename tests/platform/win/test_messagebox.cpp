/*
 * Checks the message boxes, with the combo, version and painting helpers beside them. In most
 * tests a MessageRecorder takes the place of the screen: it notes each box and returns a queued
 * answer, a fallback or the default button. The last test opens real boxes and presses their
 * buttons from timers. QApplication objects live on the stack of the tests that need them, so each
 * is gone before the next one is made.
 */
#include "platform/win/ComboHelpers.h"
#include "platform/win/GuardedApplication.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Version.h"

#include <QComboBox>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace nb::win;

TEST(MessageBox, RecorderSeesEveryBoxAndAnswersInOrder) {
    setApplicationTitle(QString::fromUtf8("Nobelsaシステム"));
    MessageRecorder rec;
    // An answer serves one box only. The second question finds the queue empty and gets its
    // default button.
    rec.answer(MsgResult::No);
    EXPECT_FALSE(askYesNo("1?", MsgResult::Yes));       // queued answer
    EXPECT_TRUE(askYesNo("2?", MsgResult::Yes));        // default button
    EXPECT_FALSE(askYesNo("3?", MsgResult::No));
    showError(QString::fromUtf8("エラー\n\r次の行"));
    rec.answer(MsgResult::Cancel);
    EXPECT_EQ(askYesNoCancel("4?", MsgResult::Yes), MsgResult::Cancel);
    // The first field is the text and the second the caption, which here replaces the application
    // title.
    showMessage({"own caption", "Marivane", MsgKind::Warning, MsgButtons::Ok, MsgResult::Ok});

    // Three yes/no questions, the error, the three-button question and the free message make six.
    // The checks below index the list, so a wrong count has to stop the test.
    ASSERT_EQ(rec.count(), 6);
    const auto& m = rec.messages();
    EXPECT_EQ(m[0].kind, MsgKind::Question);
    EXPECT_EQ(m[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(m[2].defaultButton, MsgResult::No);
    EXPECT_EQ(m[3].kind, MsgKind::Error);
    EXPECT_EQ(m[3].text, QString::fromUtf8("エラー\n\r次の行"));  // recorded as given
    EXPECT_EQ(m[3].caption, QString::fromUtf8("Nobelsaシステム"));
    EXPECT_EQ(m[4].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(m[5].caption, "Marivane");
}

TEST(MessageBox, RecordersNestAndRestoreTheHook) {
    MessageRecorder outer;
    {
        MessageRecorder inner;
        // The fallback takes precedence over the default button: the question offers Yes and still
        // gets No.
        inner.setFallbackAnswer(MsgResult::No);
        EXPECT_FALSE(askYesNo("inner", MsgResult::Yes));
        EXPECT_EQ(inner.count(), 1);
    }
    // With the inner recorder gone this box reaches the outer one, which must not have seen the
    // inner question.
    showInformation("outer");
    EXPECT_EQ(outer.texts(), QStringList({"outer"}));
}

// Relies on no recorder and no application object being alive while it runs.
TEST(MessageBox, WithoutHookOrScreenTheDefaultAnswers) {
    // No QApplication here: nothing can be shown, nothing may hang.
    EXPECT_TRUE(askYesNo("q", MsgResult::Yes));
    EXPECT_FALSE(askYesNo("q", MsgResult::No));
    // A default the box does not have falls back to its first button.
    EXPECT_EQ(showMessage({"q", {}, MsgKind::Question, MsgButtons::YesNo, MsgResult::Ok}), MsgResult::Yes);
}

TEST(MessageBox, LineBreaksAsDisplayed) {
    struct Case { const char* in; const char* out; };
    // A carriage return and a line feed in either order count as one break, but the same character
    // twice counts as two. "\r\n\r\n" is taken in pairs and gives two breaks.
    const Case cases[] = {
        {"a\r\nb", "a\nb"}, {"a\n\rb", "a\nb"}, {"a\rb", "a\nb"}, {"a\nb", "a\nb"},
        {"a\n\nb", "a\n\nb"}, {"a\r\n\r\nb", "a\n\nb"}, {"a\r\rb", "a\n\nb"}, {"plain", "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(normalizeLineBreaks(c.in), QString(c.out)) << c.in;
}

TEST(MessageBox, LongLinesBreakWhereJapaneseAllowsIt) {
    // One unit per character: a line holds `max` characters.
    const auto chars = [](const QString& t) { return static_cast<int>(t.size()); };
    struct Case { const char* text; int max; const char* expected; const char* why; };
    // In the second case the first sentence has 22 characters and fits into 24, but all 38 do not,
    // so the break comes after 。. In the last one the text up to .FDB has exactly 40 characters,
    // which still fits, and the blank at the break is dropped.
    const Case cases[] = {
        {"アプリケーションを終了します．．．\n\rよろしいですか？", 20,
         "アプリケーションを終了します．．．\nよろしいですか？", "lines that fit stay, breaks kept"},
        {"マスターが取得できなくなる可能性があります。本当に削除してもよろしいですか？", 24,
         "マスターが取得できなくなる可能性があります。\n本当に削除してもよろしいですか？", "after 。"},
        {"改定年月日『令和06年04月01日』を削除します。よろしいですか？", 16,
         "改定年月日\n『令和06年04月01日』を\n削除します。よろしいですか？",
         "before an opening bracket, the particle kept with the closing one, no number split"},
        {"バックアップ先が存在しません。新しく作成しますか？", 10,
         "バックアップ先が\n存在しません。\n新しく作成しますか？", "a word start when no mark is in reach"},
        {"データベースのコピーをしています", 8, "データベースの\nコピーを\nしています", "word starts"},
        {"しばらくお待ちください", 7, "しばらく\nお待ちください", "お stays with its word"},
        {"ちょっと", 3, "ちょっ\nと", "no line starts with a small kana"},
        {"終了します．．．よろしいですか？", 9, "終了します．．．\nよろしいですか？", "no line starts with ．"},
        {"ファイル C:\\Data\\Office01\\DB_NOBELSA2012.FDB を開けません", 40,
         "ファイル C:\\Data\\Office01\\DB_NOBELSA2012.FDB\nを開けません", "a path is never split"},
    };
    for (const Case& c : cases) {
        // Compared as UTF-8 strings so that a failure prints readable Japanese.
        EXPECT_EQ(breakMessageLines(QString::fromUtf8(c.text), chars, c.max).toStdString(), std::string(c.expected))
            << c.why;
    }
}

TEST(MessageBox, UncaughtErrorsAreShownAndTheProgramGoesOn) {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so both are
    // declared before it and outlive it.
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    GuardedApplication app(argc, argv);
    MessageRecorder rec;
    EXPECT_FALSE(runGuarded([] { throw std::runtime_error("disk full"); }));
    // This exception is thrown from inside the event loop, where no runGuarded call surrounds it.
    QTimer::singleShot(0, [] { throw std::runtime_error("from an event"); });
    // Quits 20 ms later, so exec returns 0 only if the loop survived the exception.
    QTimer::singleShot(20, &app, &QCoreApplication::quit);
    EXPECT_EQ(app.exec(), 0);
    ASSERT_EQ(rec.count(), 2);
    EXPECT_EQ(rec.messages()[0].text, "disk full");
    EXPECT_EQ(rec.messages()[0].kind, MsgKind::Error);
    EXPECT_EQ(rec.messages()[1].text, "from an event");

    // Combo items "code<TAB>name".
    QComboBox combo;
    // The second item's code is no number, so a search by code must pass over it.
    combo.addItems({"1\tA", "x\tB", "3\tC"});
    SelectComboByCode(&combo, 3, 0);
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(selectedComboCode(&combo), 3);
    // No item has code 4, so the third argument, index 1, is selected instead.
    SelectComboByCode(&combo, 4, 1);
    EXPECT_EQ(combo.currentIndex(), 1);
    // The selected item is "x\tB", whose code is no number, so the given default comes back.
    EXPECT_EQ(selectedComboCode(&combo, -5), -5);
}

TEST(Version, FourNumericParts) {
    const ProgramVersionInfo v = programVersionInfo();
    // Anchored at both ends, so a suffix or a fifth part would fail.
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(programVersion()).hasMatch());
    EXPECT_EQ(v.VersionText, QString("%1.%2.%3.%4").arg(v.Major).arg(v.Minor).arg(v.Release).arg(v.Build));
}

#include "platform/win/Painting.h"
#include <QImage>
#include <QPainter>

TEST(Painting, EngravedTextDrawsHighlightAndBlack) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // Drawing text needs the font system, which exists only with an application object.
    QApplication app(argc, argv);
    QImage img(120, 30, QImage::Format_RGB32);
    // Mid-grey lies between the two limits below, so the background counts neither as black (under
    // 40) nor as highlight (over 200).
    img.fill(QColor(128, 128, 128));
    {
        // The painter has to be destroyed, and so finished, before the pixels are read.
        QPainter p(&img);
        DrawEngravedText(p, "IIII", QRect(0, 0, 120, 30));
    }
    bool black = false, light = false, leftEdgeUntouched = true;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.lightness() < 40) black = true;
            if (c.lightness() > 200) light = true;
            // Four narrow letters centred in 120 pixels leave the first 20 columns untouched; text
            // aligned to the left would colour them.
            if (x < 20 && c != QColor(128, 128, 128)) leftEdgeUntouched = false;  // centred
        }
    EXPECT_TRUE(black);
    EXPECT_TRUE(light);
    EXPECT_TRUE(leftEdgeUntouched);
}

#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>

TEST(MessageBox, RealBoxShowsTitleBreaksDefaultAndReportsTheButton) {
    // No recorder is alive in this test, so the answers have to come from clicks on the real box.
    qputenv("NOBELSA_SHOW_MESSAGE_BOXES", "1");
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    setApplicationTitle(QString::fromUtf8("Nobelsaシステム"));

    struct Seen { QString title, text, defaultText; QMessageBox::Icon icon = QMessageBox::NoIcon; int buttons = 0; };
    // Presses the button whose text starts with `press` on the box that is open.
    auto answerWith = [](const QString& press, Seen* seen) {
        // The box blocks its caller, so the click is scheduled first; the timer fires once the box
        // runs its own event loop.
        QTimer::singleShot(0, [press, seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Leaves only the lambda. Without an open box nothing is clicked, and the test itself
            // goes on.
            ASSERT_NE(box, nullptr);
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
            seen->buttons = static_cast<int>(box->buttons().size());
            seen->defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
            // Compares the start only, because a button text may go on with a shortcut such as
            // (&N).
            for (QAbstractButton* b : box->buttons())
                if (b->text().startsWith(press)) b->click();
        });
    };

    Seen seen;
    answerWith(QString::fromUtf8("いいえ"), &seen);
    // The default is Yes, so false can only come from the click on いいえ.
    EXPECT_FALSE(askYesNo(QString::fromUtf8("終了します．．．\n\rよろしいですか？"), MsgResult::Yes));
    EXPECT_EQ(seen.title, QString::fromUtf8("Nobelsaシステム"));
    EXPECT_EQ(seen.text, QString::fromUtf8("終了します．．．\nよろしいですか？"));
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons, 2);
    EXPECT_TRUE(seen.defaultText.startsWith(QString::fromUtf8("はい")));

    // `seen` is reused: each box overwrites the values of the one before.
    answerWith(QString::fromUtf8("キャンセル"), &seen);
    EXPECT_EQ(askYesNoCancel("?", MsgResult::No), MsgResult::Cancel);
    EXPECT_EQ(seen.buttons, 3);
    EXPECT_TRUE(seen.defaultText.startsWith(QString::fromUtf8("いいえ")));

    answerWith("OK", &seen);
    showError("E");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, 1);

    // A long line is broken after its 。 (the box never wraps it by itself), and a short
    // box is still wide enough for its whole caption.
    setApplicationTitle(QString::fromUtf8("NobelsaＣＳＶ結合ツール"));
    int boxWidth = 0, captionWidth = 0;
    // Captures by reference, which works because the call that opens the box returns only after
    // the click.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen.text = box->text();
        boxWidth = box->width();
        captionWidth = QFontMetrics(box->font()).horizontalAdvance(box->windowTitle());
        box->buttons().front()->click();
    });
    showInformation(QString::fromUtf8("マスターが取得できなくなる可能性があります。本当に削除してもよろしいですか？"));
    EXPECT_EQ(seen.text, QString::fromUtf8("マスターが取得できなくなる可能性があります。\n本当に削除してもよろしいですか？"));
    // Measures again for the second box; the widths taken from the first are overwritten.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        boxWidth = box->width();
        captionWidth = QFontMetrics(box->font()).horizontalAdvance(box->windowTitle());
        box->buttons().front()->click();
    });
    // The answer does not matter here: the first button is pressed, whichever it is, just to close
    // the box.
    askYesNo(QString::fromUtf8("終了します。よろしいですか？"));
    // The caption is measured with the box's own font, and the box has to be at least 140 pixels
    // wider than that.
    EXPECT_GE(boxWidth, captionWidth + 140);
}
