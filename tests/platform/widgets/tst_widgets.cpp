// The widget kit: numeric edit values, date and month fields with the program's era
// readers, the code combo, the list grid, the digit grid, and the master-form controller
// (snapshot over every field kind, mode table, guarded leave under each answer, checks,
// Enter to the next control).

#include "UnitShare.h"
#include "platform/text/Cp932.h"
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include "platform/widgets/CodeCombo.h"
#include "platform/widgets/DigitGrid.h"
#include "platform/widgets/EraDateEdit.h"
#include "platform/widgets/FontSize.h"
#include "platform/widgets/MasterForm.h"
#include "platform/widgets/StringGridEx.h"
#include "platform/widgets/StyledControls.h"
#include "platform/widgets/TSaLineEdit.h"
#include "platform/widgets/TSaNumEdit.h"
#include "platform/win/MessageBox.h"
#include "tests/support/WidgetDriver.h"

#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtTest>

using nb::widgets::CheckFailure;
using nb::widgets::MasterController;
using nb::widgets::MasterMode;
using nb::win::MessageRecorder;
using nb::win::MsgResult;
namespace drive = nb::test::drive;

// Registers std::optional<qint64> with the meta-type system, so numEditUnits_data() can declare a
// column of it and QFETCH can read it back.
Q_DECLARE_METATYPE(std::optional<qint64>)

// A small master form with one field of every kind.
struct Form {
    // Owns the fields and buttons: adding them to its layout makes them its children, so the raw
    // pointers below live exactly as long as the Form.
    QWidget w;
    QLineEdit* edit;
    TSaNumEdit* num;
    TEraDateEdit* date;
    TCodeCombo* combo;
    QCheckBox* check;
    QRadioButton* radioA;
    QRadioButton* radioB;
    QPlainTextEdit* memo;
    TDigitGrid* digits;
    QLineEdit* hidden;
    QPushButton* bNew;
    QPushButton* bSave;
    MasterController* ctl;
    // Counts the calls of the save action, failed ones included.
    int saves = 0;
    // The answer the save action gives back; guardedLeave() sets it false to play a save that did
    // not go through.
    bool saveSucceeds = true;
    Form()
    {
        // guardedLeave() expects this title as the caption of the leave question, so the two texts
        // must change together.
        w.setWindowTitle(QStringLiteral("テスト"));
        auto* lay = new QVBoxLayout(&w);
        // Gives the widget its object name, puts it in the layout (which makes it a child of w)
        // and hands it back with its own type. The name matters: a CheckFailure points at its
        // field by that name, as "edit" in checksReportTheFirstFailure().
        auto named = [&](auto* x, const char* n) { x->setObjectName(QLatin1String(n)); lay->addWidget(x); return x; };
        edit = named(new QLineEdit, "edit");
        num = named(new TSaNumEdit, "num");
        num->setDecimals(2);
        date = named(new TEraDateEdit, "date");
        combo = named(new TCodeCombo, "combo");
        // Each item is a code, a tab and a name, so setCode(2) picks "B" at index 1.
        combo->setCodeItems({QStringLiteral("1\tA"), QStringLiteral("2\tB")});
        check = named(new QCheckBox(QStringLiteral("c")), "check");
        // The two radio buttons share a parent, so Qt makes them exclusive by themselves; no
        // button group is needed, and neither starts checked.
        radioA = named(new QRadioButton(QStringLiteral("a")), "radioA");
        radioB = named(new QRadioButton(QStringLiteral("b")), "radioB");
        memo = named(new QPlainTextEdit, "memo");
        digits = named(new TDigitGrid(nullptr, 4), "digits");
        hidden = named(new QLineEdit, "hidden");
        // Hidden explicitly, so showing w later does not bring it up. It stands for a value the
        // form carries unseen but the snapshot must still cover.
        hidden->hide();
        bNew = named(new QPushButton(QStringLiteral("新規")), "bNew");
        bSave = named(new QPushButton(QStringLiteral("登録")), "bSave");
        ctl = new MasterController(&w);
        // Runs in the order the fields were created, edit, num, date, combo and on, which is also
        // the order enterMovesToTheNextEnabledControl() walks.
        ctl->addFields({edit, num, date, combo, check, radioA, radioB, memo, digits, hidden});
        ctl->addButton(bNew, {MasterMode::Idle});
        ctl->addButton(bSave, {MasterMode::New, MasterMode::Edit});
        ctl->setLeaveQuestion({QStringLiteral("変更しています。登録しますか？")});
        // Captures this, so the Form must stay where it was built; its QWidget member already
        // forbids copying. The count goes up before the result is given, so a failed save is
        // counted as well.
        ctl->setSaveAction([this] { ++saves; return saveSucceeds; });
        ctl->setMode(MasterMode::Idle);
        // Taken last, so a fresh Form starts out unchanged.
        ctl->takeSnapshot();
    }
};


// QTest runs each private slot as one test and feeds it the rows of the slot of the same name
// ending in _data, if there is one. Columns are fetched by name, so the name and type in addColumn
// and QFETCH must agree. Most tests build their own widgets; the clipboard and the default date
// functions are shared by the whole process.
class TestWidgets : public QObject {
    Q_OBJECT
private slots:
    // One helper enlarges a font whichever unit it was set in.
    void enlargedFontKeepsItsUnit_data()
    {
        QTest::addColumn<bool>("pixels");
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("expected");
        // A point is 1/72 inch, so pixels = points * dpi / 72. The rows use the real screen's
        // value so they hold on any display: at 96 dpi, 2 pt is 2.67, rounded to 3, and 13 px
        // becomes 16.
        const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
        QTest::newRow("13 px + 2 pt") << true << 13 << 2.0 << 13 + int(std::lround(2 * dpi / 72));
        QTest::newRow("13 px + 3 pt") << true << 13 << 3.0 << 13 + int(std::lround(3 * dpi / 72));
        QTest::newRow("9 pt + 2 pt") << false << 9 << 2.0 << 11;
        // At 96 dpi, -5 pt is -7 px and 2 - 7 is -5. The result has to stop at 1, since QFont
        // accepts no pixel size of zero or less.
        QTest::newRow("2 px - 5 pt stays 1 px") << true << 2 << -5.0 << 1;
    }
    void enlargedFontKeepsItsUnit()
    {
        QFETCH(bool, pixels);
        QFETCH(int, size);
        QFETCH(double, points);
        QFETCH(int, expected);
        QFont f(QStringLiteral("IPAexGothic"));
        // QFont keeps one unit at a time: setting either size makes the getter of the other return
        // -1.
        if (pixels)
            f.setPixelSize(size);
        else
            f.setPointSize(size);
        const QFont g = nb::widgets::EnlargedFont(f, points);
        QCOMPARE(pixels ? g.pixelSize() : g.pointSize(), expected);
        // The unit not used must still read -1; an enlarged font that had been converted to the
        // other unit would fail here.
        QCOMPARE(pixels ? g.pointSize() : g.pixelSize(), -1);
    }

    void initTestCase()
    {
        // QTest calls initTestCase() before the other tests, wherever it stands in the class. The
        // functions are set for the class as a whole, and the TEraDateEdit objects below, those in
        // Form included, set none of their own and rely on these.
        TEraDateEdit::setDefaultFunctions([](const QString& t) { return ParseDateText(t); },
                                          [](int ymd) { return FormatEraDate(ymd); });
    }

    void numEditUnits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("grouping");
        // The value as a whole number of the smallest step, that is, times ten to the number of
        // decimals: "10.05" with 2 decimals is 1005. An empty optional means no number, which
        // differs from zero.
        QTest::addColumn<std::optional<qint64>>("units");
        QTest::addColumn<QString>("shown");  // after leaving
        using O = std::optional<qint64>;
        QTest::newRow("hundredths exact") << "10.05" << 2 << false << O(1005) << "10.05";
        // Binary floating point cannot hold 10.13 exactly, so scaling by 100 and rounding up could
        // give 1014. The digits themselves must decide the result.
        QTest::newRow("10.13 not 1014") << "10.13" << 2 << false << O(1013) << "10.13";
        QTest::newRow("one decimal") << "10.6" << 2 << false << O(1060) << "10.60";
        QTest::newRow("whole") << "10" << 2 << false << O(1000) << "10.00";
        QTest::newRow("below ten") << "9.99" << 2 << false << O(999) << "9.99";
        QTest::newRow("leading point") << ".5" << 2 << false << O(50) << "0.50";
        QTest::newRow("empty") << "" << 2 << false << O() << "";
        // Without a digit there is no value, and leaving the field keeps the text as typed rather
        // than turning it into 0.00.
        QTest::newRow("lone point stays") << "." << 2 << false << O() << ".";
        QTest::newRow("integer") << "007" << 0 << false << O(7) << "7";
        QTest::newRow("grouped") << "1234567" << 0 << true << O(1234567) << "1,234,567";
    }
    void numEditUnits()
    {
        QFETCH(QString, typed);
        QFETCH(int, decimals);
        QFETCH(bool, grouping);
        QFETCH(std::optional<qint64>, units);
        QFETCH(QString, shown);
        TSaNumEdit e;
        e.setDigits(7);
        e.setDecimals(decimals);
        e.setGrouping(grouping);
        e.setText(typed);
        // Read before normalize(), so the raw typed text is what gets parsed, not the tidied form.
        QCOMPARE(e.unitValue(), units);
        e.normalize();
        QCOMPARE(e.text(), shown);
        // The way back: a second field given the units must show the very text that leaving the
        // first produced. Rows without a value have nothing to set.
        if (units) {
            TSaNumEdit f;
            f.setDecimals(decimals);
            f.setGrouping(grouping);
            f.setUnitValue(*units);
            QCOMPARE(f.text(), shown);
        }
    }
    void numEditRefuses()
    {
        // A digit beyond the allowed decimals makes the text no number; it is neither rounded nor
        // cut to 1.23.
        QCOMPARE(TSaNumEdit::parseUnits(QStringLiteral("1.234"), 2), std::optional<qint64>());
        QCOMPARE(TSaNumEdit::parseUnits(QStringLiteral("-1"), 0, false), std::optional<qint64>());
        // With the sign allowed, the minus covers the whole scaled value: -1.5 at one decimal is
        // -15.
        QCOMPARE(TSaNumEdit::parseUnits(QStringLiteral("-1.5"), 1, true), std::optional<qint64>(-15));
        // With no decimals even a zero fraction is refused, so the point itself is what
        // disqualifies the text.
        QCOMPARE(TSaNumEdit::parseUnits(QStringLiteral("1.0"), 0), std::optional<qint64>());
        // Full-width digits are not read as numbers.
        QCOMPARE(TSaNumEdit::parseUnits(QStringLiteral("１０"), 0), std::optional<qint64>());
        // The validator takes no sign unless asked.
        TSaNumEdit e;
        e.setDecimals(2);
        // Each key is judged on its own: the minus is dropped, 1 2 . 3 4 go in, and the 5 is
        // dropped as a third decimal.
        QTest::keyClicks(&e, QStringLiteral("-12.345"));
        QCOMPARE(e.text(), QStringLiteral("12.34"));
    }

    // A field takes no more integer digits than it has, as they are typed or pasted, with or
    // without grouping and whatever separators are typed; once it is left, the text it shows
    // is in its own format and is the number it gives.
    void numEditTakesNoMoreDigitsThanItHas_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("grouping");
        QTest::addColumn<bool>("minus");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("units");
        // The field holds six integer digits, so the seventh key, 7, is dropped and the separator
        // appears on leaving.
        QTest::newRow("grouped, seven digits") << 0 << true << false << "1234567" << "123,456" << qint64(123456);
        QTest::newRow("plain, seven digits") << 0 << false << false << "1234567" << "123456" << qint64(123456);
        QTest::newRow("grouped, separator typed") << 0 << true << false << "123,4567" << "123,456" << qint64(123456);
        // Separators do not use up digits: 1 2 3 4 5 6 are taken, the 7 is not, and leaving the
        // field puts the comma where it belongs.
        QTest::newRow("grouped, too many separators") << 0 << true << false << "1,2,3,4567" << "123,456" << qint64(123456);
        QTest::newRow("grouped, six digits") << 0 << true << false << "123456" << "123,456" << qint64(123456);
        QTest::newRow("grouped, four digits") << 0 << true << false << "1234" << "1,234" << qint64(1234);
        // The sign is not counted as a digit. Keys 1 to 6 go in, 7 is refused, then .89 is taken
        // and the last 1 is a third decimal, leaving -123456.89, or -12345689 units.
        QTest::newRow("grouped, decimals and sign") << 2 << true << true << "-1234567.891" << "-123,456.89" << qint64(-12345689);
        // 7 and 8 are refused but the point after them is still accepted, so .5 follows 123456 and
        // is padded to .50.
        QTest::newRow("plain, decimals") << 2 << false << false << "12345678.5" << "123456.50" << qint64(12345650);
    }
    void numEditTakesNoMoreDigitsThanItHas()
    {
        QFETCH(int, decimals);
        QFETCH(bool, grouping);
        QFETCH(bool, minus);
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        QFETCH(qint64, units);
        TSaNumEdit e;
        e.setDigits(6);
        e.setDecimals(decimals);
        e.setGrouping(grouping);
        e.setAllowMinus(minus);
        e.show();
        e.setFocus();
        QTest::keyClicks(&e, keys);
        // Leaving is played by handing the field a focus-out event directly. sendEvent() delivers
        // at once, so the text is already reformatted on the next line, whatever the window system
        // does about real focus.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&e, &out);
        QCOMPARE(e.text(), shown);
        QCOMPARE(e.unitValue(), std::optional<qint64>(units));
        // The static formatter must agree with what the widget shows, as callers may use either
        // for the same value.
        QCOMPARE(TSaNumEdit::formatUnits(units, decimals, grouping), shown);
        // Pasted whole, a number of too many digits is refused as a whole.
        TSaNumEdit p;
        p.setDigits(6);
        p.setDecimals(decimals);
        p.setGrouping(grouping);
        // insert() offers the text in one piece, as a paste does. Seven digits do not fit, and
        // nothing is kept, whereas typed keys keep the first six.
        p.insert(QStringLiteral("1234567"));
        QCOMPARE(p.text(), QString());
        p.insert(grouping ? QStringLiteral("123,456") : QStringLiteral("123456"));
        // The factor covers the table's decimals of 0 and 2: 123456 becomes 123456 or 12345600
        // units. A row with other decimals would need another factor.
        QCOMPARE(p.unitValue(), std::optional<qint64>(qint64(123456) * (decimals ? 100 : 1)));
    }
    // A value the program sets is shown whole, never cut to the field's digits, and is the
    // value the field then gives.
    void numEditShowsASetValueWhole()
    {
        TSaNumEdit e;
        e.setDigits(6);
        e.setGrouping(true);
        // Seven digits against a limit of six: the limit must not reach values set by the program.
        e.setUnitValue(1234567);
        QCOMPARE(e.text(), QStringLiteral("1,234,567"));
        QCOMPARE(e.unitValue(), std::optional<qint64>(1234567));
        // Leaving an untouched field must not shorten the amount either, or passing through it
        // would alter stored data.
        e.normalize();
        QCOMPARE(e.text(), QStringLiteral("1,234,567"));
        QCOMPARE(e.value(), 1234567);
    }

    // A text edit's length bounds what the clerk types and pastes; a text the program sets is
    // shown and given whole, and only the clerk's change marks the field edited.
    void lineEditLengthBoundsTypingOnly_data()
    {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("typed");     // keys after End
        QTest::addColumn<QString>("pasted");    // pasted after End
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty, typed past the length") << "" << "123456789012" << "" << "1234567890";
        QTest::newRow("empty, pasted past the length") << "" << "" << "123456789012" << "1234567890";
        // Eight of ten places are taken, so just the first two pasted characters fit.
        QTest::newRow("typed then pasted") << "" << "12345678" << "abcd" << "12345678ab";
        QTest::newRow("loaded longer, untouched") << "13100000051234" << "" << "" << "13100000051234";
        QTest::newRow("loaded longer, typed") << "13100000051234" << "5" << "" << "13100000051234";
        QTest::newRow("loaded longer, pasted") << "13100000051234" << "" << "99" << "13100000051234";
        // Two Backspaces bring 14 characters down to 12, still above 10, so neither the 1 nor the
        // 2 is taken.
        QTest::newRow("loaded longer, shortened then typed") << "13100000051234" << "<<12" << "" << "131000000512";
        // Five Backspaces leave 9 characters, so one 7 fits and the other three are refused.
        QTest::newRow("loaded longer, cut below then typed") << "13100000051234" << "<<<<<7777" << "" << "1310000007";
    }
    void lineEditLengthBoundsTypingOnly()
    {
        QFETCH(QString, loaded);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        TSaLineEdit e;
        // Plain QLineEdit applies its maximum length to setText() too and would cut a loaded text;
        // here the loaded text must survive it.
        e.setMaxLength(10);
        e.show();
        e.setFocus();
        e.setText(loaded);
        QCOMPARE(e.text(), loaded);
        QCOMPARE(e.isEdited(), false);
        QTest::keyClick(&e, Qt::Key_End);
        // A "<" in the table stands for a Backspace.
        for (const QChar c : typed) {
            if (c == QLatin1Char('<')) QTest::keyClick(&e, Qt::Key_Backspace);
            else QTest::keyClicks(&e, QString(c));
        }
        // The clipboard outlives a row. Without this test, a row with nothing to paste would paste
        // the text an earlier row left there.
        if (!pasted.isEmpty()) {
            QGuiApplication::clipboard()->setText(pasted);
            QTest::keySequence(&e, QKeySequence::Paste);
        }
        QCOMPARE(e.text(), shown);
        // A refused key or paste leaves the text as loaded and so must not mark the field edited.
        QCOMPARE(e.isEdited(), shown != loaded);
        // What the program sets next is shown whole again and is the text compared with.
        e.setText(QStringLiteral("123456789012345"));
        QCOMPARE(e.text(), QStringLiteral("123456789012345"));
        QCOMPARE(e.isEdited(), false);
        // The limit still reads 10 while 15 characters are held, so it was not raised to let the
        // loaded text in.
        QCOMPARE(e.maxLength(), 10);
    }
    // The context menu's paste is the clerk's paste: cut to the length as Ctrl+V is, and a
    // loaded text longer than the length is never lengthened by it.
    void lineEditMenuPasteBoundedAsCtrlV_data()
    {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << "" << "1234567890";
        QTest::newRow("loaded longer") << "13100000051234" << "13100000051234";
    }
    void lineEditMenuPasteBoundedAsCtrlV()
    {
        QFETCH(QString, loaded);
        QFETCH(QString, shown);
        TSaLineEdit e;
        e.setMaxLength(10);
        e.show();
        e.setFocus();
        e.setText(loaded);
        // Puts the cursor after the loaded text without selecting; with a selection the paste
        // would replace text instead of adding to it.
        e.end(false);
        QGuiApplication::clipboard()->setText(QStringLiteral("123456789012"));
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(4, 4), e.mapToGlobal(QPoint(4, 4)));
        // This must return with the menu still open, so the steps below depend on the menu being
        // shown without a blocking loop of its own.
        QApplication::sendEvent(&e, &menuEvent);
        QMenu* menu = nullptr;
        // Retries for a while, since the popup need not be active as soon as the event has been
        // handled.
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
        QAction* paste = nullptr;
        // The action is found by its English label, so the test depends on Qt's texts being
        // untranslated. A part match is used because the label may also carry a mnemonic sign and
        // a shortcut.
        for (QAction* a : menu->actions())
            if (a->text().contains(QStringLiteral("Paste"))) paste = a;
        QVERIFY(paste);
        // Triggers the action without clicking it, so the menu does not close by itself and is
        // closed on the next line.
        paste->trigger();
        menu->close();
        QCOMPARE(e.text(), shown);
        QCOMPARE(e.isEdited(), shown != loaded);
    }
    // A length counted in CP932 bytes: a paste is cut at whole characters, at the cursor, and
    // a loaded text longer than the length is shown whole and never lengthened.
    void lineEditLengthInBytesCutsWholeCharacters_data()
    {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        // Hiragana take two bytes each in CP932, so ten bytes hold five of the six.
        QTest::newRow("empty, double-byte") << "" << 0 << "あいうえおか" << "あいうえお";
        // One byte is left and the character needs two, so it is left out whole.
        QTest::newRow("one byte left") << "abcdefghi" << 9 << "あ" << "abcdefghi";
        // abc and d use 4 bytes, three kana bring it to 10, and the fourth does not fit.
        QTest::newRow("mixed") << "abc" << 3 << "dあいうえ" << "abcdあいう";
        // This character is two QChars. After eight bytes one of them still fits and the second
        // does not; the cut must never leave half a pair.
        QTest::newRow("surrogate pair") << "abcdefgh" << 8 << "𠮷𠮷" << "abcdefgh𠮷";
        // a and b count although the paste goes between them: 2 bytes used, 8 left, so four kana
        // are inserted and b is kept after them.
        QTest::newRow("in the middle") << "ab" << 1 << "あいうえお" << "aあいうえb";
        // Half-width kana take one byte each: three loaded plus seven of the eight pasted make
        // ten.
        QTest::newRow("half-width kana") << "ｱｲｳ" << 3 << "ｴｵｶｷｸｹｺｻ" << "ｱｲｳｴｵｶｷｸｹｺ";
        // Six kanji are already 12 bytes, so nothing more goes in, yet nothing is cut.
        QTest::newRow("loaded longer") << "一二三四五六" << 6 << "七" << "一二三四五六";
    }
    void lineEditLengthInBytesCutsWholeCharacters()
    {
        QFETCH(QString, loaded);
        QFETCH(int, cursor);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        TSaLineEdit e;
        // With this measure the maximum of 10 counts CP932 bytes, not characters.
        e.setLengthMeasure(nb::text::cp932Length);
        e.setMaxLength(10);
        e.show();
        e.setFocus();
        e.setText(loaded);
        QCOMPARE(e.text(), loaded);
        e.setCursorPosition(cursor);
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keySequence(&e, QKeySequence::Paste);
        QCOMPARE(e.text(), shown);
        QCOMPARE(e.isEdited(), shown != loaded);
    }
    // A validator set on the text edit still judges what is typed, before the length.
    void lineEditKeepsItsValidator()
    {
        TSaLineEdit e;
        e.setMaxLength(3);
        e.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), &e));
        e.show();
        e.setFocus();
        // The letters are refused by the validator and use up no length, so 1, 2 and 3 fill the
        // field and the 4 finds no room.
        QTest::keyClicks(&e, QStringLiteral("1a23b4"));
        QCOMPARE(e.text(), QStringLiteral("123"));
        // The digits suit the validator but exceed the length; a text set by the program is kept
        // whole here too.
        e.setText(QStringLiteral("12345"));
        QCOMPARE(e.text(), QStringLiteral("12345"));
    }

    // A loaded text the validator refuses (a stored amount with separators in a box of
    // digits) is shown whole; what the clerk types after it is still bounded by the length.
    void lineEditLoadedTextTheValidatorRefusesIsNotLengthened()
    {
        TSaLineEdit e;
        e.setMaxLength(5);
        // The pattern has no comma, so the text loaded below is one the validator would refuse.
        // QLineEdit undoes an edit on the validator's word when it spoils a text that was
        // acceptable before, so with this text the length has to stop the typing itself.
        e.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9:.]*")), &e));
        e.show();
        e.setFocus();
        e.setText(QStringLiteral("1,234,567"));
        QCOMPARE(e.text(), QStringLiteral("1,234,567"));
        QTest::keyClick(&e, Qt::Key_End);
        QTest::keyClicks(&e, QStringLiteral("89"));
        QCOMPARE(e.text(), QStringLiteral("1,234,567"));
        // Shortened, it takes what the length and the validator allow.
        e.selectAll();
        // The first key replaces the whole selection, so the field is below its length again: 1
        // and 2 go in, a is refused, 3 to 5 fill it, and the rest is dropped.
        QTest::keyClicks(&e, QStringLiteral("12a345678"));
        QCOMPARE(e.text(), QStringLiteral("12345"));
    }

    void dateEdit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("ymd");  // 0: none
        // Reiwa 1 is 2019, so 2024 is shown as R06; in the next row Heisei 18 is 1988 + 18 = 2006.
        QTest::newRow("gregorian dots") << "2024.4.1" << "R06/04/01" << 20240401;
        QTest::newRow("era lower case") << "h18.10.1" << "H18/10/01" << 20061001;
        QTest::newRow("shown form reads") << "R06/04/01" << "R06/04/01" << 20240401;
        // The shape is a date but the day does not exist; the text stays for the clerk to correct
        // and gives no value.
        QTest::newRow("no such day stays") << "2006/02/30" << "2006/02/30" << 0;
        // The text is turned to upper case even when it cannot be read as a date.
        QTest::newRow("not a date stays") << "abc" << "ABC" << 0;
        QTest::newRow("blank") << "" << "" << 0;
    }
    void dateEdit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, ymd);
        TEraDateEdit e;
        e.setText(typed);
        e.normalize();
        QCOMPARE(e.text(), shown);
        // Read after normalize(), so the era form now in the field must parse back to the same
        // day.
        QCOMPARE(e.ymd().value_or(0), ymd);
        // Blank counts as acceptable although it has no date; a text that cannot be read does not.
        QCOMPARE(e.isValidOrBlank(), ymd != 0 || typed.isEmpty());
        if (ymd) {
            TEraDateEdit f;
            f.setYmd(ymd);
            QCOMPARE(f.text(), shown);
        }
    }

    void monthEdit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("ym");
        QTest::addColumn<QString>("slash");
        QTest::newRow("slash") << "2012/4" << 201204 << "2012/04";
        QTest::newRow("padded") << "2012/04" << 201204 << "2012/04";
        QTest::newRow("dot") << "2012.4" << 201204 << "2012/04";
        // The form formatYearMonthKanji writes, with a blank before a one-digit month, must also
        // be readable.
        QTest::newRow("kanji as loaded") << "2012年 4月" << 201204 << "2012/04";
        QTest::newRow("compact") << "201204" << 201204 << "2012/04";
        QTest::newRow("month 13") << "2012/13" << 0 << "2012/13";
        // 99 is no month. It is accepted because setOpenEnd() names this text and its value 999999
        // as a special case, while 2012/13 above is refused.
        QTest::newRow("open end") << "9999/99" << 999999 << "9999/99";
        QTest::newRow("junk") << "20x2/4" << 0 << "20X2/4";
    }
    void monthEdit()
    {
        QFETCH(QString, typed);
        QFETCH(int, ym);
        QFETCH(QString, slash);
        TEraMonthEdit e;
        e.setOpenEnd(QStringLiteral("9999/99"), 999999);
        e.setText(typed);
        QCOMPARE(e.ym().value_or(0), ym);
        e.normalize();
        QCOMPARE(e.text(), slash);
        TEraMonthEdit k;
        // An empty reader is passed along with the kanji formatter, and ym() must still give
        // 201204 below.
        k.setFunctions({}, nb::widgets::formatYearMonthKanji);
        k.setYm(201204);
        QCOMPARE(k.text(), QStringLiteral("2012年 4月"));
        QCOMPARE(k.ym().value_or(0), 201204);
    }
    void monthEditKeys()
    {
        TEraMonthEdit e;
        e.setDigitKeysOnly(true);
        // The slash and the point pass beside the digits, since they separate year and month; a,
        // the minus and b are dropped.
        QTest::keyClicks(&e, QStringLiteral("2a0-12/b4."));
        QCOMPARE(e.text(), QStringLiteral("2012/4."));
    }

    void codeCombo()
    {
        TCodeCombo c;
        c.setCodeItems({QStringLiteral("1\t１級地"), QStringLiteral("20\tその他"), QStringLiteral("x\t名前")});
        QCOMPARE(c.currentIndex(), -1);
        QVERIFY(!c.code());
        QCOMPARE(c.codeOr(0), 0);
        // Looks up the code, not the position: 20 is the second item.
        QVERIFY(c.setCode(20));
        QCOMPARE(c.currentText(), QStringLiteral("その他"));
        QCOMPARE(c.code(), std::optional<int>(20));
        QCOMPARE(c.itemFull(1), QStringLiteral("20\tその他"));
        // A stored code the list lacks selects nothing (not the first item).
        QVERIFY(!c.setCode(0));
        QCOMPARE(c.currentIndex(), -1);
        QCOMPARE(c.nameText(), QString());
        c.setDisplay(TCodeCombo::Display::CodeName);
        // Changing the display relabels the items already in the list; the codes stay usable for
        // the lookups below.
        QCOMPARE(c.itemText(0), QStringLiteral("1 １級地"));
        c.setDisplay(TCodeCombo::Display::BlankName);
        QCOMPARE(c.itemText(0), QStringLiteral(" １級地"));
        QVERIFY(c.setCodeText(QStringLiteral("x")));
        // "x" is selected but is no number, so code() is empty while codeText() still gives it. An
        // empty code() therefore does not prove that nothing is selected.
        QVERIFY(!c.code());  // no number
        QCOMPARE(c.codeText(), QStringLiteral("x"));
        QVERIFY(!c.isEditable());
    }

    void gridColumnsRowsAndReload()
    {
        // A local type with these member names is enough for columnsFrom(). As checked below,
        // width -1 hides the column, and alignment 1 is right and 2 is centred.
        struct T { QString Title; int Width; int Alignment; };
        const T cols[] = {{QStringLiteral("No."), 35, 1}, {QStringLiteral("ID"), -1, 1}, {QStringLiteral("名前"), 120, 0}, {QStringLiteral("区分"), 50, 2}};
        TMOStringGrid g;
        g.setColumns(TStringGridEx::columnsFrom(cols));
        QCOMPARE(g.columnCount(), 4);
        QVERIFY(g.isColumnHidden(1));
        QCOMPARE(g.columnWidth(2), 120);
        QCOMPARE(g.columnAlignment(0), Qt::AlignRight);
        QCOMPARE(g.columnAlignment(3), Qt::AlignHCenter);
        QCOMPARE(g.horizontalHeaderItem(2)->text(), QStringLiteral("名前"));
        // The empty grid shows 29 blank rows. appendRow() fills those first and adds rows beyond
        // them, so rowCount() and filledRows() differ while the list is short.
        QCOMPARE(g.rowCount(), 29);
        for (int i = 0; i < 40; ++i) g.appendRow({QString::number(i + 1), QString::number(100 + i), QStringLiteral("n%1").arg(i)});
        QCOMPARE(g.rowCount(), 40);
        QCOMPARE(g.filledRows(), 40);
        QCOMPARE(g.cellInt(39, 1), 139);
        // The rows were given three cells for four columns; a cell without a number reads as -1.
        QCOMPARE(g.cellInt(0, 3), -1);
        g.setCurrentDataRow(35);
        // The reload sequence: remember the row, clear, fill again, restore. The row must be read
        // before clearRows().
        const int keep = g.currentDataRow();
        g.clearRows();
        QCOMPARE(g.filledRows(), 0);
        QCOMPARE(g.rowCount(), 29);
        for (int i = 0; i < 31; ++i) g.appendRow({QString::number(i + 1)});
        // Row 35 no longer exists among 31 rows, so the selection falls back to index 30.
        g.restoreRow(keep);
        QCOMPARE(g.currentDataRow(), 30);  // the list became shorter: the last row
        g.restoreRow(3);
        QCOMPARE(g.currentDataRow(), 3);
        QSignalSpy dbl(&g, &TStringGridEx::rowDoubleClicked);
        drive::doubleClickRow(&g, 5);
        QCOMPARE(dbl.count(), 1);
        QCOMPARE(dbl.at(0).at(0).toInt(), 5);
    }
    void gridEditors()
    {
        TStringGridEx g;
        GridColumn name{QStringLiteral("名前"), 80};
        name.editor = GridCellEditor::Text;
        GridColumn flag{QStringLiteral("済"), 30, 2};
        flag.editor = GridCellEditor::Check;
        GridColumn kind{QStringLiteral("種類"), 60};
        kind.editor = GridCellEditor::List;
        kind.items = QStringList{QStringLiteral("A"), QStringLiteral("B")};
        g.setColumns({GridColumn{QStringLiteral("No."), 30, 1}, name, flag, kind});
        g.setEditable(true);
        g.appendRow({QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("0"), QStringLiteral("A")});
        // A column's editor decides whether its cells can be edited: the name has one, the number
        // column has none and stays read-only even in an editable grid.
        QVERIFY(g.item(0, 1)->flags() & Qt::ItemIsEditable);
        QVERIFY(!(g.item(0, 0)->flags() & Qt::ItemIsEditable));
        // The signal is emitted directly in place of a mouse click; a click on a Check column
        // turns its "0" into "1".
        emit g.cellClicked(0, 2);
        QCOMPARE(g.cell(0, 2), QStringLiteral("1"));
        QStyleOptionViewItem opt;
        // Asks the delegate for the List column's editor without starting an edit in the view, so
        // the view does not manage the widget and the test deletes it.
        QWidget* ed = g.itemDelegate()->createEditor(g.viewport(), opt, g.model()->index(0, 3));
        QVERIFY(qobject_cast<QComboBox*>(ed));
        QCOMPARE(static_cast<QComboBox*>(ed)->count(), 2);
        delete ed;
    }

    void digitGrid()
    {
        TDigitGrid g(nullptr, 10);
        g.show();
        drive::type(&g, QStringLiteral("0123456789"));
        QCOMPARE(g.text(), QStringLiteral("0123456789"));
        QVERIFY(g.isComplete());
        g.setText(QStringLiteral("12a3"));
        // The letter is dropped and the digits close up, so 3 lands in cell 2, cell 3 is empty and
        // the grid counts as incomplete.
        QCOMPARE(g.text(), QStringLiteral("123"));
        QVERIFY(!g.isComplete());
        QCOMPARE(g.cellText(2), QStringLiteral("3"));
        QCOMPARE(g.cellText(3), QString());
    }

    void controllerModesAndSnapshot()
    {
        Form f;
        // The Form's constructor ends in Idle, where the fields are locked and New is the usable
        // button.
        QVERIFY(!f.edit->isEnabled());
        QVERIFY(f.bNew->isEnabled());
        QVERIFY(!f.bSave->isEnabled());
        f.ctl->setMode(MasterMode::New);
        QVERIFY(f.edit->isEnabled() && f.digits->isEnabled() && f.bSave->isEnabled() && !f.bNew->isEnabled());
        QCOMPARE(f.ctl->editMode(), 1);
        f.ctl->takeSnapshot();
        // Every kind of field, hidden ones included, is seen by the snapshot.
        const std::vector<std::function<void()>> changes = {
            [&] { f.edit->setText(QStringLiteral("x")); },
            [&] { f.num->setText(QStringLiteral("1.5")); },
            [&] { f.date->setText(QStringLiteral("2024/4/1")); },
            [&] { f.combo->setCode(2); },
            [&] { f.check->setChecked(true); },
            [&] { f.radioB->setChecked(true); },
            [&] { f.memo->setPlainText(QStringLiteral("メモ")); },
            [&] { f.digits->setText(QStringLiteral("12")); },
            [&] { f.hidden->setText(QStringLiteral("h")); },
        };
        for (size_t i = 0; i < changes.size(); ++i) {
            // Clearing and taking a new snapshot before each change makes every field kind prove
            // itself alone; otherwise an earlier change would hide a kind the snapshot misses.
            f.ctl->clearFields();
            f.ctl->takeSnapshot();
            QVERIFY(!f.ctl->isChanged());
            changes[i]();
            // A failure prints the position in the list above, from 0 for edit to 8 for the hidden
            // field.
            QVERIFY2(f.ctl->isChanged(), qPrintable(QString::number(i)));
        }
        // Qt ignores setChecked(false) on the checked button of an exclusive set, so clearing the
        // radio buttons takes more than unchecking them. radioB was checked by the loop's case 5.
        f.ctl->clearFields();
        QVERIFY(f.edit->text().isEmpty() && f.combo->currentIndex() < 0 && !f.radioA->isChecked() && !f.radioB->isChecked()
                && f.digits->text().isEmpty() && f.memo->toPlainText().isEmpty());
    }

    void guardedLeave_data()
    {
        QTest::addColumn<bool>("change");
        // The enums travel as int, which QTest can store and print without registering them; the
        // test casts them back.
        QTest::addColumn<int>("answer");  // MsgResult
        QTest::addColumn<bool>("saveOk");
        QTest::addColumn<int>("result");  // LeaveResult
        QTest::addColumn<int>("boxes");
        QTest::addColumn<int>("saves");
        using L = MasterController::LeaveResult;
        QTest::newRow("unchanged never asks") << false << int(MsgResult::Yes) << true << int(L::Unchanged) << 0 << 0;
        QTest::newRow("yes saves") << true << int(MsgResult::Yes) << true << int(L::Saved) << 1 << 1;
        // The save is tried and counted once, but reports failure, so the form must stay open with
        // the entry intact.
        QTest::newRow("yes, check fails: stays") << true << int(MsgResult::Yes) << false << int(L::Stayed) << 1 << 1;
        QTest::newRow("no discards") << true << int(MsgResult::No) << true << int(L::Discarded) << 1 << 0;
        QTest::newRow("cancel stays") << true << int(MsgResult::Cancel) << true << int(L::Stayed) << 1 << 0;
    }
    void guardedLeave()
    {
        QFETCH(bool, change);
        QFETCH(int, answer);
        QFETCH(bool, saveOk);
        QFETCH(int, result);
        QFETCH(int, boxes);
        QFETCH(int, saves);
        Form f;
        f.saveSucceeds = saveOk;
        // Idle never asks, so the form must be in a working mode for the question to appear.
        f.ctl->setMode(MasterMode::Edit);
        f.edit->setText(QStringLiteral("元"));
        // Taken after the original text is set and before the change, so the change is the one
        // difference leave() can find.
        f.ctl->takeSnapshot();
        if (change) f.edit->setText(QStringLiteral("変更"));
        MessageRecorder rec;
        // The answer is prepared before leave(), which asks and needs the reply within the same
        // call.
        rec.answer(MsgResult(answer));
        QCOMPARE(int(f.ctl->leave()), result);
        QCOMPARE(rec.count(), boxes);
        QCOMPARE(f.saves, saves);
        if (boxes) {
            QCOMPARE(rec.last().text, QStringLiteral("変更しています。登録しますか？"));
            QCOMPARE(rec.last().caption, QStringLiteral("テスト"));
            QCOMPARE(rec.last().buttons, nb::win::MsgButtons::YesNoCancel);
        }
        // The entry is never touched by the leave itself.
        QCOMPARE(f.edit->text(), change ? QStringLiteral("変更") : QStringLiteral("元"));
        // Idle never asks.
        f.ctl->setMode(MasterMode::Idle);
        // In the changed rows that stayed, the text still differs from the snapshot, so Unchanged
        // here comes from the mode and not from the fields.
        QCOMPARE(f.ctl->leave(), MasterController::LeaveResult::Unchanged);
    }

    void checksReportTheFirstFailure()
    {
        Form f;
        f.w.show();
        // Focus is reported for the active window, so the form has to be on screen before
        // focusWidget() means anything.
        QVERIFY(QTest::qWaitForWindowExposed(&f.w));
        f.ctl->setMode(MasterMode::New);
        // -1 is no page, so it shows whether the switcher was called at all.
        int pageShown = -1;
        f.ctl->setPageSwitcher([&](int p) { pageShown = p; });
        MessageRecorder rec;
        int ran = 0;
        // Checks run in order and stop at the first failure: the first passes, the second fails,
        // and the third never runs, hence ran == 2 and one message.
        const bool ok = f.ctl->runChecks({
            [&]() -> std::optional<CheckFailure> { ++ran; return std::nullopt; },
            [&]() -> std::optional<CheckFailure> { ++ran; return CheckFailure{QStringLiteral("名前がありません"), QStringLiteral("edit"), 1}; },
            [&]() -> std::optional<CheckFailure> { ++ran; return CheckFailure{QStringLiteral("二つ目"), {}}; },
        });
        QVERIFY(!ok);
        QCOMPARE(ran, 2);
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.last().text, QStringLiteral("名前がありません"));
        QCOMPARE(rec.last().buttons, nb::win::MsgButtons::Ok);
        QCOMPARE(pageShown, 1);
        // The name "edit" in the failure was resolved to the field, which now has the focus so the
        // clerk can correct it.
        QCOMPARE(QApplication::focusWidget(), f.edit);
        // No failure to report counts as success.
        QVERIFY(f.ctl->report(std::nullopt));
    }

    void enterMovesToTheNextEnabledControl()
    {
        Form f;
        f.ctl->installEnterMovesFocus();
        f.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.w));
        f.ctl->setMode(MasterMode::New);
        // Done after setMode(), which enables the fields in New and would undo it.
        f.num->setEnabled(false);
        f.edit->setFocus();
        QTest::keyClick(f.edit, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.date);  // the disabled number is skipped
        f.date->setText(QStringLiteral("2024.4.1"));
        QTest::keyClick(f.date, Qt::Key_Return);
        QCOMPARE(f.date->text(), QStringLiteral("R06/04/01"));  // normalised on leaving
        QCOMPARE(QApplication::focusWidget(), f.combo);
        // An explicit step overrides the usual order: from the combo straight to the memo, past
        // the check box and both radio buttons.
        f.ctl->setEnterStep(f.combo, f.memo);
        QTest::keyClick(f.combo, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f.memo);
        QTest::keyClick(f.memo, Qt::Key_Return);  // a memo keeps its Enter
        QCOMPARE(QApplication::focusWidget(), f.memo);
        QCOMPARE(f.memo->toPlainText(), QStringLiteral("\n"));
    }

    void showMasterModalReturnsWhenClosed()
    {
        QWidget form;
        form.resize(200, 100);
        // Set up before ShowMaster(), which does not return until the form is closed; the timer
        // fires inside its event loop and closes it.
        QTimer::singleShot(0, &form, [&] { QVERIFY(form.isVisible()); form.close(); });
        nb::widgets::ShowMaster(&form, 0);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.windowModality(), Qt::ApplicationModal);
        QWidget* shown = nullptr;
        QWidget child;
        // With mode 1 the widget goes to the callback instead of being run modally. Nothing closes
        // child here, so a blocking call would hang the test.
        nb::widgets::ShowMaster(&child, 1, [&](QWidget* w) { shown = w; });
        QCOMPARE(shown, &child);
    }

    void styledControls()
    {
        TClickPanel p(QStringLiteral("1 男"));
        QSignalSpy spy(&p, &TClickPanel::clicked);
        QTest::mouseClick(&p, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        p.setPressed(true, Qt::blue);
        QVERIFY(p.pressed());
        QCOMPARE(p.frameShadow(), QFrame::Sunken);
        TStyledButton b(QStringLiteral("登録"));
        // An auto-default button in a dialog is pressed by Enter, which would clash with Enter
        // moving to the next control.
        QVERIFY(!b.autoDefault());
    }
};

// Creates the application object the widgets need and runs the slots. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
