#pragma once
// Drives forms through their controls the way a user does, for offscreen form tests.
//
//     using namespace nb::test::drive;
//     auto* name = child<QLineEdit>(form, "EditName");   // throws when missing
//     type(name, QStringLiteral("送迎"));    // focus, replace the text (Japanese through the
//                                           // input method), no leave yet
//     leave(name);                          // focus-out: date/number fields normalise
//     enter(form, name);                    // replace, then leave
//     click(button);                        // false (and no click) when disabled or hidden
//     choose(combo, 2);                     // the item index, as the user picks it (activated)
//     chooseCode(codeCombo, 20);            // by code
//     tick(checkBox, true);
//     doubleClickRow(grid, 3);
//     grabPng(form, "/tmp/form.png");      // the form as shown
// Message boxes are answered with nb::win::MessageRecorder.

#include <QString>
#include <stdexcept>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QObject;
class QWidget;
class TCodeCombo;
class TDigitGrid;
class TStringGridEx;

namespace nb::test::drive {

template <class T>
T* child(QObject* root, const char* name);

QWidget* findWidget(QObject* root, const QString& name);

void type(QWidget* field, const QString& text);   // QLineEdit, TDigitGrid, memos
void leave(QWidget* field);
void enter(QWidget* field, const QString& text);  // type + leave
bool click(QAbstractButton* button);
void choose(QComboBox* combo, int index);
bool chooseCode(TCodeCombo* combo, int code);
void tick(QAbstractButton* box, bool on);
void doubleClickRow(TStringGridEx* grid, int row);
void selectRow(TStringGridEx* grid, int row);
void pressEnter(QWidget* w);
bool grabPng(QWidget* w, const QString& path);
// Lets queued events run (deferred deletes included).
void settle();

} // namespace nb::test::drive

#include <QObject>

namespace nb::test::drive {
template <class T>
T* child(QObject* root, const char* name)
{
    T* w = root->findChild<T*>(QString::fromLatin1(name));
    if (!w) throw std::runtime_error(std::string("no control named ") + name);
    return w;
}
} // namespace nb::test::drive
