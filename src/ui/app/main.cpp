// Dorv Meter: shows any meter of a networked transceiver live on a gauge, a readout and a chart.
#include <QApplication>

#include "base/CommandLine.h"
#include "base/EventLoopWatch.h"
#include "base/TerminationSignals.h"
#include "base/Version.h"
#include "ui/app/AppIcon.h"
#include "ui/app/MainWindow.h"
#include "ui/app/Translations.h"

int main(int argc, char **argv) {
    // The application's own title (task switcher); window titles stay as each window sets them.
    QApplication::setApplicationName(QStringLiteral("Dorv Meter"));
    QApplication::setApplicationVersion(QLatin1String(FileVersionText));
    // Parsed before the application object, so --help and --version need no display.
    int exitCode = 0;
    const std::optional<TMainOptions> options =
        ParseProgramOptions(WithoutToolkitOptions(ArgumentList(argc, argv)), exitCode);
    if (!options) return exitCode;

    PreferRepaintsThroughConnection();

    QApplication app(argc, argv);
    // Before the first window, so that every text is made in the desktop's language.
    InstallTranslations(app, QLocale::system());
    // Ties the windows to the installed desktop entry (task bar icon and name on Wayland).
    QGuiApplication::setDesktopFileName(QLatin1String(AppId));
    QApplication::setWindowIcon(AppIcon());
    // The main window's close ends the program once the radio has been unsubscribed, which may
    // take until the command's deadline after the window is gone.
    QApplication::setQuitOnLastWindowClosed(false);

    EventLoopWatch::StartIfWanted(&app);
    TMain Main(*options);
    QObject::connect(&Main, &TMain::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    TerminationSignals terminate([&Main] { Main.close(); });
    Main.show();
    return QApplication::exec();
}
