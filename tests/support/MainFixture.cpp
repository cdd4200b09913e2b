#include "support/MainFixture.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusConnectionInterface>

#include "support/TestSupport.h"

// The radio's answer to "sub meter all" from the fixtures: one status line per meter.
QList<QByteArray> SubscribeAnswer() {
    QList<QByteArray> lines;
    for (const QByteArray &l : ReadFileBytes(FixturePath("status_lines.txt")).split('\n')) {
        if (l.startsWith("S10C05077|meter ")) lines.append(l + '\n');
    }
    return lines;
}

bool ReachAccessibilityBus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    // Asking for the bridge first makes it watch for the bus before the bus comes.
    if (QAccessible::isActive()) return true;
    bus.interface()->startService(QStringLiteral("org.a11y.Bus"));
    return WaitUntil([] { return QAccessible::isActive(); });
}
