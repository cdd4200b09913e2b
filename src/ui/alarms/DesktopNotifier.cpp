#include "ui/alarms/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QVariantMap>

Q_LOGGING_CATEGORY(lcNotify, "dorv.ui.alarms.notify")

namespace {
QDBusMessage Call(const char *method) {
    return QDBusMessage::createMethodCall(
        QLatin1String(DesktopNotifier::Service), QLatin1String(DesktopNotifier::Path),
        QLatin1String(DesktopNotifier::Interface), QLatin1String(method));
}
}  // namespace

void DesktopNotifier::Show(int key, const QString &summary, const QString &body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage m = Call("Notify");
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2)));  // critical
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral(DORV_APP_ID));
    hints.insert(QStringLiteral("category"), QStringLiteral("device.error"));
    m << QStringLiteral("Dorv Meter") << ids_.value(key, 0u) << QStringLiteral(DORV_APP_ID)
      << summary << body << QStringList() << hints << qint32(-1);
    pending_.insert(key);
    closeWanted_.remove(key);
    auto *watch = new QDBusPendingCallWatcher(bus.asyncCall(m), this);
    connect(watch, &QDBusPendingCallWatcher::finished, this,
            [this, key](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                pending_.remove(key);
                const QDBusPendingReply<uint> reply = *w;
                if (reply.isError()) {
                    // No service runs: the alarm is shown in the windows all the same.
                    if (!warned_)
                        qCInfo(lcNotify) << "no desktop notification:" << reply.error().message();
                    warned_ = true;
                    return;
                }
                ids_.insert(key, reply.value());
                emit Shown(key, reply.value());
                if (closeWanted_.remove(key)) Close(key);
            });
}

void DesktopNotifier::Close(int key) {
    if (pending_.contains(key)) closeWanted_.insert(key);
    const uint id = ids_.take(key);
    if (!id) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage m = Call("CloseNotification");
    m << id;
    bus.asyncCall(m);
}
