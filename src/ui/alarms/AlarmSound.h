// The alarm's sound: a short sound shipped with the program, played through the desktop's
// default audio output. Behind an interface so that tests hear it through a fake output.
#pragma once

#include <QObject>
#include <memory>

class AlarmSoundOutput {
public:
    virtual ~AlarmSoundOutput() = default;
    // Gets the sound ready, once there are alarms that sound: the first is heard at once.
    virtual void Prepare() {}
    // Plays the sound once, from its start.
    virtual void Play() = 0;
};

// The shipped sound, where the program keeps it.
inline constexpr char AlarmSoundUrl[] = "qrc:/alarms/alarm.wav";

// The shipped sound through Qt Multimedia, loaded only when first wanted: a program without
// alarms never starts the audio system. Without an audio output nothing is heard and nothing
// fails.
std::unique_ptr<AlarmSoundOutput> MakeAlarmSound();
