#pragma once
// Combo boxes whose items read "code", TAB, "name".

#include <QString>

class QComboBox;

namespace nb::win {

// The code part of an item: the text before the first TAB ("" when there is no TAB).
QString comboCodeOfItem(const QString& item);
// Selects the first item whose code part is an integer equal to `code`; items whose code is
// no integer are skipped; when none matches the current index becomes defaultIndex.
void SelectComboByCode(QComboBox* combo, int code, int defaultIndex);
// The code of the selected item as an integer; `def` when nothing is selected or no number.
int selectedComboCode(const QComboBox* combo, int def = 0);

} // namespace nb::win
