// Desktop notifications through the freedesktop notification service on the session bus: one
// notification per alarm, replaced as the alarm's state changes and withdrawn once it has been
// acknowledged or cleared. A notification is shown at most once every MinGapMs for one alarm,
// with its latest words, so a flapping alarm does not send one per flap; withdrawing is at once.
// Without a session bus or a service nothing is shown and nothing waits: every call is sent without
// waiting for its answer.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    static constexpr char Service[] = "org.freedesktop.Notifications";
    static constexpr char Path[] = "/org/freedesktop/Notifications";
    static constexpr char Interface[] = "org.freedesktop.Notifications";

    static constexpr int MinGapMs = 5000;

    explicit DesktopNotifier(QObject *parent = nullptr);

    // Shows (or replaces) the notification of key: urgent, from the program.
    void Show(int key, const QString &summary, const QString &body);
    // Withdraws the notification of key, if the service has shown one.
    void Close(int key);
    // The least time between two messages for one key (tests shorten it).
    void SetMinGapMs(int ms) { minGapMs_ = ms; }

Q_SIGNALS:
    // The service answered a Show (tests).
    void Shown(int key, uint id);

private:
    struct Wanted {
        bool show = false;
        QString summary, body;
    };
    void Want(int key, const Wanted &wanted);
    void Flush();
    void SendShow(int key, const QString &summary, const QString &body);
    void SendClose(int key);

    QHash<int, Wanted> wanted_;    // key -> its latest state, not yet sent
    QHash<int, qint64> lastSent_;  // key -> when its last message went
    QTimer flush_;
    QElapsedTimer clock_;
    int minGapMs_ = MinGapMs;
    QHash<int, uint> ids_;   // key -> the service's id of its notification
    QSet<int> pending_;      // shown, the service's answer not yet in
    QSet<int> closeWanted_;  // ... and withdrawn before it came
    bool warned_ = false;
};
