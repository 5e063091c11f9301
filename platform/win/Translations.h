#pragma once
// Qt's own Japanese texts for the standard dialogs and controls (file and folder dialogs,
// the buttons of standard boxes, the context menus of edit fields), from the translations
// Qt ships (Debian: qt6-translations-l10n). The programs speak Japanese whatever the
// desktop's language is, so the Japanese catalogue is loaded, not the system locale's.

#include <QString>

namespace nb::win {

// Loads and installs Qt's Japanese catalogue into the running application (once; later
// calls do nothing) and makes Japanese the default locale (dates and sizes the dialogs show).
// False when the catalogue is not found: the standard texts stay English.
// NOBELSA_QT_TRANSLATIONS names another folder to look in first.
bool installJapaneseTranslator();

} // namespace nb::win
