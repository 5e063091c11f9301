#pragma once
// The small dialog shown when a file chosen for the source list is listed already: "OK"
// skips this file (result 1), "以降全て" skips this and every further duplicate of the same
// selection without asking (result 2, also the result of closing the dialog).

#include <QDialog>

namespace nb::merge {

class TfrmDuplicateFile : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDuplicateFile(QWidget* owner);
    // Shows the dialog modally and returns 1 or 2.
    int Execute();

protected:
    void reject() override { done(2); }
};

} // namespace nb::merge
