// Desktop notifications through the freedesktop notification service on the session bus: one
// notification per alarm, replaced when the alarm is raised again and withdrawn once it has
// been acknowledged. Without a session bus or a service nothing is shown and nothing waits:
// every call is sent without waiting for its answer.
#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    static constexpr char Service[] = "org.freedesktop.Notifications";
    static constexpr char Path[] = "/org/freedesktop/Notifications";
    static constexpr char Interface[] = "org.freedesktop.Notifications";

    explicit DesktopNotifier(QObject *parent = nullptr) : QObject(parent) {}

    // Shows (or replaces) the notification of key: urgent, from the program.
    void Show(int key, const QString &summary, const QString &body);
    // Withdraws the notification of key, if the service has shown one.
    void Close(int key);

Q_SIGNALS:
    // The service answered a Show (tests).
    void Shown(int key, uint id);

private:
    QHash<int, uint> ids_;   // key -> the service's id of its notification
    QSet<int> pending_;      // shown, the service's answer not yet in
    QSet<int> closeWanted_;  // ... and withdrawn before it came
    bool warned_ = false;
};
