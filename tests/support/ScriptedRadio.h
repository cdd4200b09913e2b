// A radio of the tests' own on loopback: accepts the command connection, records the lines it
// receives and answers as each test scripts it.
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>

class ScriptedRadio : public QObject {
public:
    ScriptedRadio();

    quint16 Port() const { return server_.serverPort(); }
    bool HasClient() const {
        return client_ && client_->state() == QAbstractSocket::ConnectedState;
    }

    // Every complete line received, line feed included, in order, and when it came (ms since
    // the radio was made).
    QByteArrayList Lines;
    QList<qint64> LineTimesMs;
    // All bytes received.
    QByteArray Received;
    // Called for each complete line (without its line feed).
    std::function<void(const QByteArray &line)> OnLine;

    // What AnswerLikeARadio answers: the reply code of every command, and the status lines
    // that come before the reply to "sub meter all" (after the version line "V1.4.0.0").
    QByteArray ReplyCode = "0";
    QByteArrayList Catalogue;
    // Answers every command as a radio does, with ReplyCode and Catalogue as they are then.
    void AnswerLikeARadio();

    // Sends bytes to the connected client and pushes them onto the wire at once.
    void Send(const QByteArray &bytes);
    // Sends after delayMs, from the event loop.
    void SendLater(const QByteArray &bytes, int delayMs);
    // Closes the connection from the radio's side.
    void DropClient();

    // The command number of a line "C<n>|...", or -1.
    static int CommandNumber(const QByteArray &line);

private:
    void onConnection();
    void onData();

    QTcpServer server_;
    QElapsedTimer clock_;
    QPointer<QTcpSocket> client_;
    QByteArray pending_;
};
