/*
 * Finds and reads combo selections by the integer before an item's TAB, so display order does not
 * matter.
 */
#include "platform/win/ComboHelpers.h"

#include <QComboBox>

namespace nb::win {

QString comboCodeOfItem(const QString& item) {
    const int tab = item.indexOf('\t');
    return tab < 0 ? QString() : item.left(tab);
}

void SelectComboByCode(QComboBox* combo, int code, int defaultIndex) {
    if (!combo) return;
    for (int i = 0; i < combo->count(); ++i) {
        bool ok = false;
        // Compared as numbers: "01" matches code 1, while an item without a TAB gives "" and fails
        // the conversion.
        const int c = comboCodeOfItem(combo->itemText(i)).trimmed().toInt(&ok, 10);
        if (ok && c == code) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    // A default past the end clears the selection: index 3 of 3 items gives -1.
    combo->setCurrentIndex(defaultIndex < combo->count() ? defaultIndex : -1);
}

int selectedComboCode(const QComboBox* combo, int def) {
    if (!combo || combo->currentIndex() < 0) return def;
    bool ok = false;
    const int c = comboCodeOfItem(combo->currentText()).trimmed().toInt(&ok, 10);
    return ok ? c : def;
}

} // namespace nb::win
