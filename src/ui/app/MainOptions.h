// Start-up parameters of the main window, from the command line or a test; the defaults are the
// program's own.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "radio/RadioSession.h"
#include "ui/alarms/AlarmSound.h"

struct TMainOptions {
    QString settingsPath;  // empty: the user's settings file
    quint16 discoveryPort = DiscoveryListener::DefaultPort;
    qint32 firstMeterPort = RadioSession::FirstMeterPort;
    int maxMeterPort = RadioSession::DefaultMaxMeterPort;
    int replyTimeoutMs = CommandChannel::DefaultReplyTimeoutMs;
    int silenceTimeoutMs = RadioSession::DefaultSilenceTimeoutMs;
    QString alarmJournalPath;  // empty: alarms.csv in the user's data folder
    // Where the alarm's sound goes (none: the desktop's audio output).
    std::function<std::unique_ptr<AlarmSoundOutput>()> alarmSound;
};

// The options of dorvmeter's command line (arguments: the program's name first). Returns them
// when the program should start; otherwise the help, the version or an error has been printed
// and exitCode holds the exit code.
std::optional<TMainOptions> ParseProgramOptions(const QStringList &arguments, int &exitCode);
