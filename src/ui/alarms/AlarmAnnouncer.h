// Makes sure an alarm is not missed: the sound, repeated while any alarm that sounds waits for
// its acknowledgement (and not muted), a desktop notification for each alarm raised (or kept
// from the last run), withdrawn once it is acknowledged, cleared or shelved, and an alert for
// screen readers in the alarm's own words.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

#include "alarms/AlarmEngine.h"
#include "ui/alarms/AlarmSound.h"
#include "ui/alarms/DesktopNotifier.h"

class AlarmAnnouncer : public QObject {
    Q_OBJECT

public:
    // How often the sound repeats.
    static constexpr int RepeatMs = 2000;

    AlarmAnnouncer(AlarmEngine &engine, std::unique_ptr<AlarmSoundOutput> sound,
                   QObject *parent = nullptr);

    // Screen readers are told through this (the main window's banner), with the words.
    std::function<void(const QString &)> Alert;

    // Mutes the sound of the alarms asking now; the next alarm raised sounds again.
    void SetMuted(bool muted);
    bool Muted() const { return muted_; }
    // Whether the sound is repeating now.
    bool Sounding() const { return repeat_.isActive(); }
    DesktopNotifier &Notifier() { return notifier_; }
    // The repeat's interval (tests shorten it).
    void SetRepeatMs(int ms) { repeat_.setInterval(ms); }

Q_SIGNALS:
    void MutedChanged(bool muted);

private:
    void OnEvent(int alarm, AlarmEvent event);
    void UpdateSound();

    AlarmEngine &engine_;
    std::unique_ptr<AlarmSoundOutput> sound_;
    DesktopNotifier notifier_;
    QTimer repeat_;
    bool muted_ = false;
    bool prepared_ = false;
};
