#include "platform/win/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace nb::win {

bool installJapaneseTranslator()
{
    // Owned by the application: gone with it, so a new application loads it again.
    static QPointer<QTranslator> installed;
    if (installed)
        return true;
    if (!QCoreApplication::instance())
        return false;
    QStringList folders;
    const QString own = qEnvironmentVariable("NOBELSA_QT_TRANSLATIONS");
    if (!own.isEmpty())
        folders << own;
    folders << QLibraryInfo::path(QLibraryInfo::TranslationsPath)
            << QStringLiteral("/usr/share/qt6/translations");
    for (const QString& folder : folders) {
        // "qt_ja" is the catalogue of the Qt modules (it loads qtbase_ja beside it).
        auto* t = new QTranslator(QCoreApplication::instance());
        if (t->load(QStringLiteral("qt_ja"), folder) || t->load(QStringLiteral("qtbase_ja"), folder)) {
            QCoreApplication::installTranslator(t);
            installed = t;
            // Dates and sizes in the standard dialogs in the Japanese form as well.
            QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
            return true;
        }
        delete t;
    }
    return false;
}

} // namespace nb::win
