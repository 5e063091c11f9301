/*
 * Keeps each item's whole code-TAB-name text in a data role of its own and derives the shown text
 * from it, so the display style can change later without losing the code. Lookups read the stored
 * text, not the shown one. An index of -1 stands for no selection, and the code has to undo Qt's
 * habit of selecting the first item put into an empty box.
 */
#include "CodeCombo.h"

namespace {
constexpr int kFullRole = Qt::UserRole + 1;
}

TCodeCombo::TCodeCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

QString TCodeCombo::shown(const QString& full) const
{
    const int tab = full.indexOf(QLatin1Char('\t'));
    const QString name = tab < 0 ? full : full.mid(tab + 1);
    switch (display_) {
    case Display::CodeName: return tab < 0 ? full : full.left(tab) + QLatin1Char(' ') + name;
    case Display::BlankName: return QLatin1Char(' ') + name;
    case Display::CodeDashName: return tab < 0 ? full : full.left(tab) + QLatin1Char('-') + name;
    default: return name;
    }
}

void TCodeCombo::setDisplay(Display d)
{
    display_ = d;
    // An item put in by plain addItem has no stored text and would turn blank here, so fill the
    // box through setCodeItems or addCodeItem.
    for (int i = 0; i < count(); ++i) setItemText(i, shown(itemFull(i)));
}

void TCodeCombo::setCodeItems(const QStringList& items)
{
    blockSignals(true);
    clear();
    for (const QString& it : items) {
        addItem(shown(it));
        setItemData(count() - 1, it, kFullRole);
    }
    // Qt made the first added item current; this undoes it while signals are still blocked, so
    // listeners of the box hear nothing of the refill.
    setCurrentIndex(-1);
    blockSignals(false);
}

void TCodeCombo::addCodeItem(const QString& code, const QString& name)
{
    const QString full = code + QLatin1Char('\t') + name;
    const int keep = currentIndex();
    addItem(shown(full));
    setItemData(count() - 1, full, kFullRole);
    if (keep < 0) setCurrentIndex(-1);
}

QStringList TCodeCombo::codeItems() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i) out << itemFull(i);
    return out;
}

QString TCodeCombo::itemFull(int index) const
{
    return itemData(index, kFullRole).toString();
}

QString TCodeCombo::itemCode(int index) const
{
    const QString f = itemFull(index);
    const int tab = f.indexOf(QLatin1Char('\t'));
    return tab < 0 ? QString() : f.left(tab);
}

QString TCodeCombo::itemName(int index) const
{
    const QString f = itemFull(index);
    const int tab = f.indexOf(QLatin1Char('\t'));
    return tab < 0 ? f : f.mid(tab + 1);
}

std::optional<int> TCodeCombo::code() const
{
    if (currentIndex() < 0) return std::nullopt;
    bool ok = false;
    const int v = itemCode(currentIndex()).trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return v;
}

QString TCodeCombo::codeText() const
{
    return currentIndex() < 0 ? QString() : itemCode(currentIndex());
}

QString TCodeCombo::nameText() const
{
    return currentIndex() < 0 ? QString() : itemName(currentIndex());
}

int TCodeCombo::indexOfCode(int code) const
{
    for (int i = 0; i < count(); ++i) {
        bool ok = false;
        // Codes compare as numbers here, so 1 finds "01" or " 1"; setCodeText compares the exact
        // text and would find neither.
        const int v = itemCode(i).trimmed().toInt(&ok);
        if (ok && v == code) return i;
    }
    return -1;
}

bool TCodeCombo::setCode(int code)
{
    const int i = indexOfCode(code);
    setCurrentIndex(i);
    return i >= 0;
}

bool TCodeCombo::setCodeText(const QString& code)
{
    // An empty code selects the first item that has no TAB, since its code is empty too.
    for (int i = 0; i < count(); ++i)
        if (itemCode(i) == code) {
            setCurrentIndex(i);
            return true;
        }
    setCurrentIndex(-1);
    return false;
}
