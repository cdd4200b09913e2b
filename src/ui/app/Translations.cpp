/*
 * Installs two translators for the given locale: the program's own from the built-in resources and
 * Qt's base catalogue from the Qt installation. It reports which of the two took.
 */
#include "ui/app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcTranslations, "dorv.ui.translations")

namespace {
bool Install(QCoreApplication &app, const QLocale &locale, const QString &name,
             const QString &folder) {
    // The translator is parented to app, so it lives as long as the application. On any failure it
    // is deleted here, so no unused translator stays attached.
    auto *translator = new QTranslator(&app);
    // Tries each of the desktop's languages in turn, most specific first (de_AT, then de).
    if (translator->load(locale, name, QStringLiteral("_"), folder) &&
        QCoreApplication::installTranslator(translator)) {
        qCDebug(lcTranslations) << "installed" << translator->filePath();
        return true;
    }
    delete translator;
    return false;
}
}  // namespace

InstalledTranslations InstallTranslations(QCoreApplication &app, const QLocale &locale) {
    InstalledTranslations installed;
    installed.program = Install(app, locale, QStringLiteral("dorvmeter"), QStringLiteral(":/i18n"));
    installed.qt = Install(app, locale, QStringLiteral("qtbase"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    return installed;
}
