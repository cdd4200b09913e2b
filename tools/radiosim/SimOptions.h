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
    int replyDelayMs = 0;        // every reply this late
    int silentAfterSeconds = 0;  // 0: never falls silent
    int silentForSeconds = 0;    // 0: silent for good once silent
    // Every meter is sent in every datagram with a value that differs from the one before, as
    // a receive signal or a microphone level does: the honest load for measuring the program.
    bool restless = false;
    int datagramsPerSecond = 28;  // the radio's own rate; 40 is the stress rate
    // Meters described after the radio's own, numbered on from them, that never send a value:
    // a radio (or a bridge in front of several) that announces thousands of meters.
    int extraMeters = 0;
    QByteArray serial = "1111-2222-3333-4444";
    QByteArray nickname = "SimRig";
    // While set, the radio sends nothing at all (no meters, lines, replies or announcements)
    // and its connections stay open: a radio whose power or cable is gone.
    bool silent = false;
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
