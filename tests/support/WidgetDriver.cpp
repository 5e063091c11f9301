/*
 * Operates widgets from tests in place of a user. Text goes in as key or input method events,
 * while choices and grid double clicks set the state and then emit the signal by hand. enter() is
 * type() followed by leave(), and chooseCode() looks up the index for choose().
 */
#include "tests/support/WidgetDriver.h"

#include "platform/widgets/CodeCombo.h"
#include "platform/widgets/DigitGrid.h"
#include "platform/widgets/StringGridEx.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace nb::test::drive {

QWidget* findWidget(QObject* root, const QString& name)
{
    return root->findChild<QWidget*>(name);
}

namespace {
bool latin1(const QString& t)
{
    for (QChar c : t)
        if (c.unicode() > 0x7e || c.unicode() < 0x20) return false;
    return true;
}

// Text outside printable ASCII is committed in one piece, as an input method does, since key
// clicks cannot carry Japanese. Empty text sends nothing, which leaves a field that type() has
// just emptied blank.
void typeInto(QWidget* w, const QString& text)
{
    if (text.isEmpty()) return;
    if (latin1(text)) {
        QTest::keyClicks(w, text);
    } else {
        QInputMethodEvent ev;
        ev.setCommitString(text);
        QCoreApplication::sendEvent(w, &ev);
    }
}
} // namespace

void type(QWidget* field, const QString& text)
{
    if (auto* g = qobject_cast<TDigitGrid*>(field)) {
        g->clear();
        g->cellEdit(0)->setFocus();
        // Each character goes to the cell of its own index, wherever the focus is. Extra ones are
        // dropped: "12345" on three digits types 1, 2 and 3.
        for (int i = 0; i < text.size() && i < g->digits(); ++i) QTest::keyClick(g->cellEdit(i), text[i].toLatin1());
        return;
    }
    field->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(field)) {
        e->selectAll();
        e->del();
        typeInto(e, text);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(field)) {
        p->clear();
        typeInto(p, text);
    } else {
        typeInto(field, text);
    }
}

void leave(QWidget* field)
{
    // The event goes straight to the field, so its focus handling runs although the keyboard focus
    // does not move.
    QFocusEvent ev(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(field, &ev);
    if (auto* e = qobject_cast<QLineEdit*>(field)) emit e->editingFinished();
}

void enter(QWidget* field, const QString& text)
{
    type(field, text);
    leave(field);
}

bool click(QAbstractButton* button)
{
    // Visibility is judged relative to the window, so a button in a window not yet shown can still
    // be clicked.
    if (!button || !button->isEnabled() || !button->isVisibleTo(button->window())) return false;
    button->click();
    return true;
}

void choose(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated, which Qt keeps for choices by the user.
    emit combo->activated(index);
}

bool chooseCode(TCodeCombo* combo, int code)
{
    const int i = combo->indexOfCode(code);
    if (i < 0) return false;
    choose(combo, i);
    return true;
}

void tick(QAbstractButton* box, bool on)
{
    if (box->isChecked() != on) box->click();
}

void selectRow(TStringGridEx* grid, int row)
{
    grid->setCurrentDataRow(row);
}

void doubleClickRow(TStringGridEx* grid, int row)
{
    grid->setCurrentDataRow(row);
    // The first visible column is reported as the one clicked: with columns 0 and 1 hidden, that
    // is 2.
    int col = 0;
    while (col < grid->columnCount() && grid->isColumnHidden(col)) ++col;
    emit grid->cellDoubleClicked(row, col);
}

void pressEnter(QWidget* w)
{
    QTest::keyClick(w, Qt::Key_Return);
}

bool grabPng(QWidget* w, const QString& path)
{
    return w->grab().save(path, "PNG");
}

void settle()
{
    // Objects given to deleteLater() are deleted here explicitly, because processEvents() alone
    // may leave them waiting for an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace nb::test::drive
