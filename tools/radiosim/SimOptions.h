// The command-line choices of the simulated radio.
#pragma once

#include <QHostAddress>
#include <QtGlobal>

struct SimOptions {
    QHostAddress discoveryAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 discoveryPort = 4992;
    quint16 tcpPort = 4992;  // 0: any free port, printed at start
    bool noReply = false;
    bool failCommands = false;
    bool reorderReplies = false;
    bool splitLines = false;
    bool crlf = false;
    bool churn = false;
    int dropAfterSeconds = 0;  // 0: never
    int seconds = 0;           // 0: run until stopped
    quint32 seed = 1;
};

#include <QByteArray>
#include <cstdio>

// One line of the simulator's log on stdout, flushed at once so a reader sees it.
inline void SimLog(const QByteArray &text) {
    std::fputs("radiosim: ", stdout);
    std::fputs(text.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
