#pragma once
// The code-TAB-name selection box: a drop-down list (no typing) whose items are the text
// "code", TAB, "name". It shows only the name (or "code name", or " name", as the form
// wants), hands the code in and out, and never invents a selection: a code that is not in
// the list leaves the box with no selection, so a stored value that the list lacks is seen
// as missing instead of silently becoming the first item.
//
//     combo->setCodeItems({"1\t居宅生活支援", "2\t地域生活支援"});
//     combo->setCode(2);            // true; selects 地域生活支援
//     combo->setCode(7);            // false; nothing selected
//     combo->code();                // std::optional<int>
//     combo->codeOr(0);             // 0 when nothing is selected
//
// currentText() is the shown text; itemFull(i) the whole "code\tname".

#include <QComboBox>

#include <optional>

class TCodeCombo : public QComboBox {
    Q_OBJECT
public:
    enum class Display { Name, CodeName, BlankName, CodeDashName };  // CodeDashName: "1-名前"
    explicit TCodeCombo(QWidget* parent = nullptr);

    void setDisplay(Display d);
    Display display() const { return display_; }

    // Replaces the items (each "code\tname"; an item without a TAB is its own name). The
    // selection is removed.
    void setCodeItems(const QStringList& items);
    void addCodeItem(const QString& code, const QString& name);
    QStringList codeItems() const;
    QString itemFull(int index) const;
    QString itemCode(int index) const;   // text before the first TAB ("" without one)
    QString itemName(int index) const;   // text after the first TAB (the whole text without)

    // The selected item's code as an integer; nullopt when nothing is selected or the code
    // is no number.
    std::optional<int> code() const;
    int codeOr(int def) const { return code().value_or(def); }
    QString codeText() const;            // "" when nothing is selected
    QString nameText() const;            // "" when nothing is selected
    // Selects the first item whose code is the integer `code`; no selection when none is.
    bool setCode(int code);
    bool setCodeText(const QString& code);
    int indexOfCode(int code) const;
    void clearSelection() { setCurrentIndex(-1); }

private:
    QString shown(const QString& full) const;
    Display display_ = Display::Name;
};
