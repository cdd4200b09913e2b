/*
 * Shows and withdraws one desktop notification per key over the session bus. Show and Close both
 * go through Want. A show is queued in wanted_, and Flush sends it once the key's gap since its
 * last message has passed; otherwise the single-shot timer is armed for the earliest key that
 * falls due. A close drops any queued show and is sent at once. SendShow passes the key's known id
 * so the service replaces the old notification, and the reply records the new id; a close asked
 * for while that reply is awaited waits in closeWanted_ and is sent when the id arrives.
 */
#include "ui/alarms/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QVariantMap>
#include <algorithm>

Q_LOGGING_CATEGORY(lcNotify, "dorv.ui.alarms.notify")

namespace {
QDBusMessage Call(const char *method) {
    return QDBusMessage::createMethodCall(
        QLatin1String(DesktopNotifier::Service), QLatin1String(DesktopNotifier::Path),
        QLatin1String(DesktopNotifier::Interface), QLatin1String(method));
}
}  // namespace

DesktopNotifier::DesktopNotifier(QObject *parent) : QObject(parent) {
    clock_.start();
    flush_.setSingleShot(true);
    connect(&flush_, &QTimer::timeout, this, &DesktopNotifier::Flush);
}

void DesktopNotifier::Show(int key, const QString &summary, const QString &body) {
    Want(key, {true, summary, body});
}

void DesktopNotifier::Close(int key) {
    Want(key, {false, {}, {}});
}

void DesktopNotifier::Want(int key, const Wanted &wanted) {
    if (!wanted.show) {
        // Withdrawn at once: an answered alarm leaves no note behind, and a show still waiting
        // for its turn is no longer wanted.
        wanted_.remove(key);
        // Only a key with a known id or an awaited reply has anything to withdraw.
        if (ids_.contains(key) || pending_.contains(key)) SendClose(key);
        return;
    }
    // Overwrites any state still waiting, so only the latest words go once the gap has passed.
    wanted_.insert(key, wanted);
    Flush();
}

void DesktopNotifier::Flush() {
    const qint64 now = clock_.elapsed();
    qint64 next = -1;
    for (auto it = wanted_.begin(); it != wanted_.end();) {
        const auto sent = lastSent_.constFind(it.key());
        // A key never sent is due now; otherwise its last send plus the gap, e.g. sent at 1000 ms
        // with a 5000 ms gap, due at 6000.
        const qint64 due = sent == lastSent_.constEnd() ? now : *sent + minGapMs_;
        if (due > now) {
            next = next < 0 ? due : std::min(next, due);
            ++it;
            continue;
        }
        const int key = it.key();
        const Wanted w = *it;
        // erase returns the next entry, so the loop goes on over a valid iterator.
        it = wanted_.erase(it);
        SendShow(key, w.summary, w.body);
        lastSent_.insert(key, now);
    }
    // The timer is restarted only when idle or due later than the earliest waiting key, so a new
    // show never delays an earlier one.
    if (next >= 0 && (!flush_.isActive() || flush_.remainingTime() > next - now))
        flush_.start(int(next - now));
}

void DesktopNotifier::SendShow(int key, const QString &summary, const QString &body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage m = Call("Notify");
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2)));  // critical
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral(DORV_APP_ID));
    hints.insert(QStringLiteral("category"), QStringLiteral("device.error"));
    // Notify's arguments in order: app name, id to replace (0 for a new notification), icon,
    // summary, body, actions, hints, and a timeout of -1 that leaves expiry to the server.
    m << QStringLiteral("Dorv Meter") << ids_.value(key, 0u) << QStringLiteral(DORV_APP_ID)
      << summary << body << QStringList() << hints << qint32(-1);
    pending_.insert(key);
    // A fresh show cancels a close still waiting on an earlier reply.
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
                    // Set after the first failure, so the missing service is logged once per
                    // notifier.
                    warned_ = true;
                    return;
                }
                // Kept so the next Show replaces this notification and Close can withdraw it.
                ids_.insert(key, reply.value());
                emit Shown(key, reply.value());
                // A Close that came while this reply was awaited is sent now, with the id just
                // received.
                if (closeWanted_.remove(key)) SendClose(key);
            });
}

void DesktopNotifier::SendClose(int key) {
    // Marks the close for the reply handler, which sends it once the pending show's id arrives.
    if (pending_.contains(key)) closeWanted_.insert(key);
    const uint id = ids_.take(key);
    // No id yet (0): nothing the service could close now.
    if (!id) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage m = Call("CloseNotification");
    m << id;
    // The answer is not awaited.
    bus.asyncCall(m);
}
