#pragma once
// A QApplication whose event delivery catches errors that no handler caught and shows them
// with the general error display (an error box with the error's text); the program goes on.

#include <QApplication>

namespace nb::win {

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace nb::win
