// The TCP command connection to the radio: numbered commands, each completed by its own reply
// or its own deadline without ever waiting inside a handler, and the assembly and routing of the
// lines the radio sends.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
#include <functional>
#include <map>

class QTimer;

// How one command ended.
struct CommandResult {
    enum Outcome {
        Success,    // its success reply "R<n>|0|" arrived in time
        NoSuccess,  // sent, but no success reply came before its deadline
        NotSent,    // not connected, or the connection ended or was shut before it completed
    };
    Outcome outcome = NotSent;
    QByteArray reply;  // its reply line (trimmed), empty when none came
    bool ok() const { return outcome == Success; }
};
using CommandDone = std::function<void(const CommandResult &result)>;

class CommandChannel : public QObject {
    Q_OBJECT

public:
    static constexpr int DefaultReplyTimeoutMs = 5000;
    // An unfinished line longer than this is dropped up to its line feed.
    static constexpr qsizetype MaxLineBytes = 64 * 1024;
    // What is taken from the socket in one pass of the event loop at most: a radio that sends
    // megabytes at once (thousands of meters described) is read in slices, with the windows
    // served between them.
    static constexpr qint64 ReadSliceBytes = 128 * 1024;
    static constexpr qint64 ReadBufferBytes = 4 * 1024 * 1024;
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
    // Closes the connection without further signals; pending commands end NotSent.
    void Close();

    // Numbers and sends the command (trimmed of blanks and control characters). done, when
    // given, runs once from the event loop: at the command's success reply, at its deadline
    // ReplyTimeoutMs after sending (NoSuccess), or NotSent when it could not be sent or the
    // connection ended or was shut first. A command sent meanwhile neither ends nor extends
    // it. When context is given and destroyed first, done is dropped. Returns the command's
    // number, or -1 when it was not sent.
    qint32 SendCommand(QByteArrayView cmd, const QObject *context = nullptr, CommandDone done = {});

    // Ends every command still waiting with NotSent; their done functions run as usual.
    void CancelPending();
    // The last command of the connection: cancels every pending one, sends cmd and refuses
    // every command after it until the next ConnectToRadio.
    qint32 SendLastCommand(QByteArrayView cmd, const QObject *context, CommandDone done);
    int PendingCount() const { return int(pending_.size()); }

    // Bytes received since the channel was made: the radio is alive while this grows.
    quint64 BytesReceived() const { return bytesReceived_; }
    // Ends the connection as lost (ConnectionLost follows), as a closed one would end.
    void Abandon(const QString &reason);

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
        QTimer *deadline = nullptr;
        QPointer<const QObject> context;
        bool hasContext = false;
        CommandDone done;
    };

    // Runs handler from the event loop, unless another connection attempt began meanwhile.
    template <class F>
    void Later(F handler);
    void OnTcpConnected();
    void OnSocketReadyRead();
    void OnSocketDisconnected();
    void OnSocketError(const QString &reason);
    void EndConnection(const QString &reason);
    // Completes command n (if it still waits) with outcome; its done runs from the event loop.
    void Finish(qint32 n, CommandResult::Outcome outcome);
    void Deliver(Pending p, const CommandResult &result);
    void RecordReply(qint32 n, const QByteArray &trimmed);
    void RememberCommand(qint32 n);
    void TuneKeepAlive();

    QTcpSocket RadioIPport;
    std::map<qint32, Pending> pending_;  // commands waiting for their reply or deadline
    QHash<qint32, QByteArray> replies_;  // recent commands -> their reply line
    QList<qint32> replyOrder_;           // oldest first, at most ReplyHistory
    qsizetype readPos_ = 0;              // start of the unprocessed part of ReceiveBuffer
    quint64 bytesReceived_ = 0;
    bool discarding_ = false;   // inside a line that went over MaxLineBytes
    bool sliceQueued_ = false;  // the next slice of waiting bytes is to be read
    // Where this channel's own connection stands; the session's state is RadioSession's.
    enum class Link { None, Connecting, Up };
    Link link_ = Link::None;  // Up: Connected was emitted and no loss since
    bool sealed_ = false;     // the last command was sent: nothing more until a new connection
    int attempt_ = 0;         // events of older attempts are ignored
};
