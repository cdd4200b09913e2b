// The simulated radio's command API: a TCP server on loopback whose sessions answer commands
// the way the radio does, with options that make it misbehave for tests.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "MeterModel.h"
#include "SimOptions.h"

class ClientSession : public QObject {
    Q_OBJECT

public:
    ClientSession(QTcpSocket *socket, MeterModel &model, const SimOptions &options, quint32 handle,
                  QObject *parent);

    // The meter port the client announced (0 until then) and whether it takes meters.
    quint16 udpPort = 0;
    bool subscribed = false;
    const QByteArray handle;  // 8 hex digits

    // Sends one line (its line end is added) through the session's line writer.
    void SendLine(const QByteArray &line);

Q_SIGNALS:
    void Closed();

private:
    void onData();
    void handleCommand(const QByteArray &number, const QByteArray &text);
    void reply(const QByteArray &number, const QByteArray &code, const QByteArray &body = {});
    void sendReply(const QByteArray &line);
    void write(const QByteArray &bytes);
    void writePiece();

    QPointer<QTcpSocket> socket_;
    MeterModel &model_;
    const SimOptions &options_;
    QRandomGenerator rng_;
    QByteArray in_;
    QByteArray out_;  // bytes still to write in pieces (--split-lines)
    QTimer pieceTimer_;
    QByteArray heldReply_;  // a reply held back to overtake it (--reorder-replies)
    QTimer holdTimer_;
};

class CommandServer : public QObject {
    Q_OBJECT

public:
    static constexpr int MaxLineBytes = 64 * 1024;

    CommandServer(MeterModel &model, const SimOptions &options, QObject *parent = nullptr);

    bool Listen();
    quint16 Port() const { return server_.serverPort(); }
    const QList<ClientSession *> &Sessions() const { return sessions_; }
    // Sends a status line to every client that subscribed to the meters.
    void BroadcastToSubscribed(const QByteArray &line);

private:
    void onConnection();

    MeterModel &model_;
    const SimOptions &options_;
    QTcpServer server_;
    QList<ClientSession *> sessions_;
    quint32 nextHandle_ = 0x10C05077;
};
