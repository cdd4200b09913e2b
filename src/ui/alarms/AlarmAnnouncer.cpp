/*
 * Turns the alarm engine's signals into what the operator hears and sees. Each raised or restored
 * alarm posts a desktop notification keyed by its rule's Id and passes its sentence to Alert; if
 * the rule sounds, it also unmutes and plays at once. The repeat timer replays the sound every
 * interval. UpdateSound alone decides whether that timer runs, from the engine's SoundWanted and
 * the mute flag, and it runs after each event, each Changed signal and each mute change.
 */
#include "ui/alarms/AlarmAnnouncer.h"

#include "alarms/AlarmWords.h"

AlarmAnnouncer::AlarmAnnouncer(AlarmEngine &engine, std::unique_ptr<AlarmSoundOutput> sound,
                               QObject *parent)
    : QObject(parent), engine_(engine), sound_(std::move(sound)) {
    repeat_.setInterval(RepeatMs);
    connect(&repeat_, &QTimer::timeout, this, [this] {
        if (sound_) sound_->Play();
    });
    connect(&engine_, &AlarmEngine::Event, this, &AlarmAnnouncer::OnEvent);
    connect(&engine_, &AlarmEngine::Changed, this, &AlarmAnnouncer::UpdateSound);
    // Run once here, so a sound the engine already wants starts repeating before any signal
    // arrives.
    UpdateSound();
}

void AlarmAnnouncer::OnEvent(int alarm, AlarmEvent event) {
    const AlarmRule &rule = engine_.Rules()[alarm];
    const AlarmEngine::Status status = engine_.StatusOf(alarm);
    // One notification per rule, known by its number.
    const int key = rule.Id;
    switch (event) {
        case AlarmEvent::Raised:
        case AlarmEvent::Restored: {
            const QString words = AlarmSentence(rule, status);
            notifier_.Show(key, AlarmHeadline(rule, status),
                           words + QLatin1Char('\n') + rule.MeterText());
            if (Alert) Alert(words);
            // A new alarm is heard even when the ones before it were muted.
            if (rule.Sound) {
                SetMuted(false);
                if (sound_) sound_->Play();
                repeat_.start();  // the next time a full interval from now
            }
            break;
        }
        case AlarmEvent::Acknowledged:
        case AlarmEvent::Cleared:
        case AlarmEvent::Shelved:
            notifier_.Close(key);
            break;
        case AlarmEvent::Unshelved:
        case AlarmEvent::DataLost:
            break;
    }
    // Runs after the switch, so an acknowledged, cleared or shelved alarm can stop the repeat once
    // the engine no longer wants sound.
    UpdateSound();
}

void AlarmAnnouncer::SetMuted(bool muted) {
    if (muted == muted_) return;
    muted_ = muted;
    UpdateSound();
    emit MutedChanged(muted_);
}

void AlarmAnnouncer::UpdateSound() {
    // prepared_ limits Prepare to one call across the many UpdateSound calls, made only once an
    // enabled rule with Sound exists.
    if (sound_ && !prepared_)
        for (const AlarmRule &r : engine_.Rules())
            if (r.Sound && r.Enabled) {
                sound_->Prepare();
                prepared_ = true;
                break;
            }
    const bool wanted = engine_.SoundWanted() && !muted_;
    if (!wanted)
        repeat_.stop();
    else if (!repeat_.isActive())
        repeat_.start();
}
