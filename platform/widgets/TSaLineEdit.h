#pragma once
// A text edit field whose length limits only what the clerk types, pastes or drops, never
// what the program shows.
//
//     TSaLineEdit* no = new TSaLineEdit(panel);
//     no->setMaxLength(10);        // typing and pasting stop at ten characters
//     no->setText(stored);         // a stored "13100000051234" is shown whole
//     no->text();                  // gives the whole stored text back
//     no->isEdited();              // false until the clerk changes the text
//
// A plain QLineEdit cuts a text set by the program to its length, so a save that reads the
// field back writes a shorter value than the one loaded, and a change check that compares with
// the cut text never notices. Here a value set by the program is shown whole, never cut (as
// TSaNumEdit does for its digits); the form's checks judge what is there.
//
// What the clerk types or pastes is cut to the length as a plain QLineEdit cuts it: the part
// of the inserted text that does not fit is dropped. A loaded text longer than the length may
// be shortened or overtyped in place, never lengthened.
//
// The length counts characters unless setLengthMeasure() gives another count (the bytes of a
// text in an encoding, for a box whose limit is in bytes); the clerk's input is then cut at
// whole characters, never inside one.
//
// setMaxLength(), maxLength() and setValidator() hide the QLineEdit functions of the same
// name: call them through this type (a validator set here runs before the length rule).

#include <QLineEdit>
#include <QPointer>

#include <functional>

class QValidator;

class TSaLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TSaLineEdit(QWidget* parent = nullptr);
    ~TSaLineEdit() override;

    void setMaxLength(int length);   // what may be typed; 0 or less: no limit
    int maxLength() const { return length_; }
    // What the length counts for a text; empty: its characters.
    void setLengthMeasure(std::function<int(const QString&)> measure) { measure_ = std::move(measure); }

    // A validator for what is typed (digits only and the like); the field keeps ownership
    // with the caller as QLineEdit does.
    void setValidator(const QValidator* v);
    const QValidator* validator() const { return inner_; }

    // True once the clerk changed the text since the program last set it (setText, clear,
    // insert); what the program sets becomes the text the field compares with.
    bool isEdited() const { return text() != programText_; }
    // The text the program last set.
    const QString& programText() const { return programText_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    friend class TSaLineEditValidator;
    // Runs one of the clerk's inputs with the length rule armed.
    template <class F> void asClerk(F&& f);
    // Cuts a clerk's input to the room the length leaves (what was inserted before `pos`
    // first); true when it cut.
    bool cutToRoom(QString& input, int& pos) const;
    // The length of a text as the limit counts it.
    int measured(const QString& text) const { return measure_ ? measure_(text) : int(text.size()); }

    int length_ = 0;
    int clerk_ = 0;          // > 0 while a key, input method, drop or menu input runs
    int lengthBefore_ = 0;   // the length before that input
    std::function<int(const QString&)> measure_;
    QString programText_;
    QPointer<const QValidator> inner_;
    QPointer<QObject> menu_;  // the context menu while it is open
};
