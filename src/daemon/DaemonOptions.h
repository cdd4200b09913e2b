// The command line of dorvmeterd: where the settings are, which radio, where to publish.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

#include "radio/RadioSession.h"

struct DaemonOptions {
    QString settingsPath;  // empty: dorvmeterd.ini in the user's settings folder
    // Given on the command line: they override the settings file's [Monitor] keys.
    std::optional<QByteArray> radio;
    std::optional<QString> mqtt;
    std::optional<QString> metrics;
    std::optional<qint32> periodMs;
    quint16 discoveryPort = DiscoveryListener::DefaultPort;
    int replyTimeoutMs = CommandChannel::DefaultReplyTimeoutMs;
};

// Parses dorvmeterd's arguments (the program's name first). Returns the options when the
// program should start; otherwise the help, the version or an error has been printed and
// exitCode holds the exit code (0 or 2).
std::optional<DaemonOptions> ParseDaemonOptions(const QStringList &arguments, int &exitCode);
