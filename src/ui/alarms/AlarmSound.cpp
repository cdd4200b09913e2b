#include "ui/alarms/AlarmSound.h"

#include <QLoggingCategory>
#include <QSoundEffect>
#include <QUrl>

Q_LOGGING_CATEGORY(lcSound, "dorv.ui.alarms.sound")

// Outside any namespace, as the resource system requires.
static void InitSoundResource() {
    Q_INIT_RESOURCE(alarms);
}

namespace {
class EffectSound : public AlarmSoundOutput {
public:
    void Prepare() override {
        if (effect_) return;
        effect_ = std::make_unique<QSoundEffect>();
        QSoundEffect *e = effect_.get();
        QObject::connect(e, &QSoundEffect::statusChanged, e, [e] {
            if (e->status() == QSoundEffect::Error)
                qCWarning(lcSound) << "the alarm sound cannot be played";
        });
        e->setSource(QUrl(QString::fromLatin1(AlarmSoundUrl)));
    }
    void Play() override {
        Prepare();
        // A sound still playing starts again from its start, as a repeated bell does.
        effect_->stop();
        effect_->play();
    }

private:
    std::unique_ptr<QSoundEffect> effect_;
};
}  // namespace

std::unique_ptr<AlarmSoundOutput> MakeAlarmSound() {
    InitSoundResource();
    return std::make_unique<EffectSound>();
}
