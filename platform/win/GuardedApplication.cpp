/*
 * Keeps the program running when an event handler throws: notify() displays the current
 * exception's text and reports the event as unhandled.
 */
#include "platform/win/GuardedApplication.h"

#include "platform/win/MessageBox.h"

namespace nb::win {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        showGeneralError(currentExceptionText());
    }
    return false;
}

} // namespace nb::win
