// Dorv Meter: shows any meter of a networked transceiver live on a gauge, a readout and a chart.
#include <QApplication>

#include "ui/AppIcon.h"
#include "ui/MainU.h"

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // The application's own title (task switcher); window titles stay as each window sets them.
    QApplication::setApplicationName(QStringLiteral("Dorv Meter"));
    QApplication::setApplicationVersion(QStringLiteral(DORV_VERSION));
    QApplication::setWindowIcon(AppIcon());

    TMain Main;
    Main.show();
    return QApplication::exec();
}
