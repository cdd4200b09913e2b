// The TCP command connection to the radio: numbered commands with a reply wait that keeps the
// user interface running, and the assembly and routing of the lines the radio sends.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpSocket>
#include <functional>

class QEventLoop;

class CommandChannel : public QObject {
    Q_OBJECT

public:
    static constexpr int DefaultReplyTimeoutMs = 5000;
    // An unfinished line longer than this is dropped up to its line feed.
    static constexpr qsizetype MaxLineBytes = 64 * 1024;
    // How many recent commands ReplyOf remembers.
    static constexpr int ReplyHistory = 64;

    explicit CommandChannel(QObject *parent = nullptr);
    ~CommandChannel() override;

    int ReplyTimeoutMs = DefaultReplyTimeoutMs;

    // Whether the connection to the radio is up.
    bool IsConnected() const;
    // Starts connecting; Connected or ConnectFailed follows. An attempt still under way is
    // dropped first.
    void ConnectToRadio(const QString &host, quint16 port);
    // Closes the connection without further signals; pending waits end with false.
    void Close();

    // Numbers and sends the command (trimmed of blanks and control characters) and waits,
    // running the event loop, for its success reply "R<n>|0|" or ReplyTimeoutMs. False at once
    // when not connected or when the connection is lost during the wait. reply, when given,
    // receives this command's reply line (trimmed), or stays empty when none came.
    bool SendCommand(QByteArrayView cmd);
    bool SendCommand(QByteArrayView cmd, QByteArray *reply);

    // Number of the last command sent; the next is this plus one, 2147483647 wraps to 0.
    qint32 CommandSeq = 0;
    // The last reply line received, trimmed.
    QByteArray LastReply;
    // The last version line received, trimmed, and the number read from its characters 2..4.
    QByteArray ApiVersionText;
    double ApiVersionNumber = 0;
    // Bytes after the last line feed received.
    QByteArray ReceiveBuffer;

    // Takes received bytes in any pieces and dispatches every complete line.
    void OnTcpData(QByteArrayView bytes);
    // Routes one line (line feed included): reply, else meter status, else version.
    void DispatchLine(const QByteArray &line);
    bool HandleReplyLine(const QByteArray &line);
    bool HandleVersionLine(const QByteArray &line);

    // The meter status handler; returns true when it took the line. Without it, lines holding
    // "|meter" are taken and dropped so they never reach the version handler.
    std::function<bool(const QByteArray &line)> HandleMeterStatus;

    // The reply line (trimmed) of one of the last ReplyHistory commands sent; empty when none
    // arrived. A success reply, once recorded, is kept whatever arrives after it.
    QByteArray ReplyOf(qint32 n) const;

    // The socket, for tests that need to look at the connection itself.
    QTcpSocket &Socket() { return RadioIPport; }

Q_SIGNALS:
    void Connected();
    void ConnectionLost(const QString &reason);
    void ConnectFailed(const QString &reason);

private:
    struct Pending {
        QEventLoop *loop = nullptr;
        bool done = false;
        bool success = false;
    };

    // Runs handler from the event loop, unless another connection attempt began meanwhile.
    template <class F>
    void Later(F handler);
    void OnTcpConnected();
    void OnSocketReadyRead();
    void OnSocketDisconnected();
    void OnSocketError(const QString &reason);
    void EndConnection(const QString &reason);
    void EndAllWaits();
    void RecordReply(qint32 n, const QByteArray &trimmed);
    void RememberCommand(qint32 n);

    QTcpSocket RadioIPport;
    QHash<qint32, Pending *> pending_;   // commands whose wait is running
    QHash<qint32, QByteArray> replies_;  // recent commands -> their reply line
    QList<qint32> replyOrder_;           // oldest first, at most ReplyHistory
    qsizetype readPos_ = 0;              // start of the unprocessed part of ReceiveBuffer
    bool discarding_ = false;            // inside a line that went over MaxLineBytes
    bool connected_ = false;             // Connected was emitted and no loss since
    bool connecting_ = false;            // an attempt is under way
    int attempt_ = 0;                    // events of older attempts are ignored
};
