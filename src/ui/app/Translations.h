// The program's words and Qt's own (standard buttons, file and print dialogs) in the user's
// language: the translators installed at start, before the first window is made.
#pragma once

#include <QLocale>

class QCoreApplication;

struct InstalledTranslations {
    bool program = false;  // the program's own, built in under :/i18n
    bool qt = false;       // Qt's, from the Qt installation's translations folder
};

// Installs, as children of app, the translations for locale's languages that exist; English,
// the language of the sources, needs none. Either may be missing: the texts then stay English.
InstalledTranslations InstallTranslations(QCoreApplication &app, const QLocale &locale);
