#include "radio/CommandChannel.h"

#include <QLoggingCategory>
#include <QTimer>
#include <exception>
#include <limits>
#include <utility>

#if defined(Q_OS_LINUX)
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

#include "base/TextUtil.h"

Q_LOGGING_CATEGORY(lcCommand, "dorv.radio.command")

namespace {
QByteArray SuccessPrefix(qint32 n) {
    return "R" + QByteArray::number(n) + "|0|";
}

// A radio that lost power or its cable never closes the connection; the system's keep-alive
// probes find it dead after idle + interval x count seconds (about 15 s), not after two hours.
constexpr int KeepAliveIdleSeconds = 5;
constexpr int KeepAliveIntervalSeconds = 2;
constexpr int KeepAliveProbes = 5;
}  // namespace

template <class F>
void CommandChannel::Later(F handler) {
    QMetaObject::invokeMethod(
        this,
        [this, attempt = attempt_, handler = std::move(handler)] {
            if (attempt == attempt_) handler();
        },
        Qt::QueuedConnection);
}

CommandChannel::CommandChannel(QObject *parent) : QObject(parent) {
    // Socket events are handled from the event loop, never inside the socket's own signal
    // emission: a handler may close the connection or reconnect.
    connect(&RadioIPport, &QTcpSocket::connected, this, [this] {
        TuneKeepAlive();
        Later([this] { OnTcpConnected(); });
    });
    connect(&RadioIPport, &QTcpSocket::readyRead, this, &CommandChannel::OnSocketReadyRead,
            Qt::QueuedConnection);
    // What waits unread is bounded: past this, TCP holds the radio back until we catch up.
    RadioIPport.setReadBufferSize(ReadBufferBytes);
    connect(&RadioIPport, &QTcpSocket::disconnected, this,
            [this] { Later([this] { OnSocketDisconnected(); }); });
    connect(&RadioIPport, &QTcpSocket::errorOccurred, this, [this] {
        Later([this, reason = RadioIPport.errorString()] { OnSocketError(reason); });
    });
}

CommandChannel::~CommandChannel() {
    // Nothing runs for the commands still waiting: whoever waits goes with the program.
    for (auto &entry : pending_)
        delete entry.second.deadline;
}

void CommandChannel::TuneKeepAlive() {
    RadioIPport.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
#if defined(Q_OS_LINUX)
    const int fd = int(RadioIPport.socketDescriptor());
    const int options[][2] = {{TCP_KEEPIDLE, KeepAliveIdleSeconds},
                              {TCP_KEEPINTVL, KeepAliveIntervalSeconds},
                              {TCP_KEEPCNT, KeepAliveProbes}};
    for (const auto &o : options) {
        if (::setsockopt(fd, IPPROTO_TCP, o[0], &o[1], sizeof o[1]) != 0)
            qCDebug(lcCommand) << "keep-alive option" << o[0] << "refused";
    }
#endif
}

bool CommandChannel::IsConnected() const {
    return RadioIPport.state() == QAbstractSocket::ConnectedState;
}

void CommandChannel::ConnectToRadio(const QString &host, quint16 port) {
    if (IsConnected()) {
        qCDebug(lcCommand) << "already connected; connect to" << host << port << "ignored";
        return;
    }
    ++attempt_;  // whatever the old attempt still reports is stale now
    if (RadioIPport.state() != QAbstractSocket::UnconnectedState) RadioIPport.abort();
    // A new connection never continues a line of an old one.
    ReceiveBuffer.clear();
    readPos_ = 0;
    discarding_ = false;
    link_ = Link::Connecting;
    sealed_ = false;
    RadioIPport.connectToHost(host, port);
}

void CommandChannel::Close() {
    ++attempt_;
    link_ = Link::None;
    RadioIPport.abort();
    CancelPending();
}

void CommandChannel::Abandon(const QString &reason) {
    if (link_ != Link::Up) return;
    ++attempt_;  // what the socket still reports of this connection is stale now
    RadioIPport.abort();
    EndConnection(reason);
}

void CommandChannel::OnTcpConnected() {
    if (!IsConnected()) return;  // lost again before we got here; its error follows
    link_ = Link::Up;
    emit Connected();
}

void CommandChannel::OnSocketReadyRead() {
    const QByteArray data = RadioIPport.read(ReadSliceBytes);
    bytesReceived_ += quint64(data.size());
    if (!data.isEmpty()) OnTcpData(data);
    // The rest in the next pass; readyRead does not come again for bytes already waiting.
    if (RadioIPport.bytesAvailable() > 0 && !sliceQueued_) {
        sliceQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                sliceQueued_ = false;
                OnSocketReadyRead();
            },
            Qt::QueuedConnection);
    }
}

void CommandChannel::OnSocketDisconnected() {
    if (link_ == Link::Up) EndConnection(QStringLiteral("The radio closed the connection"));
}

void CommandChannel::OnSocketError(const QString &reason) {
    if (link_ == Link::Up) {
        if (!IsConnected()) EndConnection(reason);
        return;
    }
    if (link_ == Link::Connecting && RadioIPport.state() == QAbstractSocket::UnconnectedState) {
        link_ = Link::None;
        qCInfo(lcCommand) << "connect failed:" << reason;
        emit ConnectFailed(reason);
    }
}

void CommandChannel::EndConnection(const QString &reason) {
    link_ = Link::None;
    qCInfo(lcCommand) << "connection lost:" << reason;
    CancelPending();
    emit ConnectionLost(reason);
}

void CommandChannel::CancelPending() {
    while (!pending_.empty())
        Finish(pending_.begin()->first, CommandResult::NotSent);
}

void CommandChannel::RememberCommand(qint32 n) {
    if (replies_.contains(n)) replyOrder_.removeOne(n);
    replies_.insert(n, QByteArray());
    replyOrder_.append(n);
    while (replyOrder_.size() > ReplyHistory)
        replies_.remove(replyOrder_.takeFirst());
}

QByteArray CommandChannel::ReplyOf(qint32 n) const {
    return replies_.value(n);
}

qint32 CommandChannel::SendCommand(QByteArrayView cmd, const QObject *context, CommandDone done) {
    Pending p;
    p.context = context;
    p.hasContext = context != nullptr;
    p.done = std::move(done);
    if (!IsConnected() || sealed_) {
        Deliver(std::move(p), {CommandResult::NotSent, {}});
        return -1;
    }

    CommandSeq =
        CommandSeq == std::numeric_limits<qint32>::max() ? 0 : static_cast<qint32>(CommandSeq + 1);
    const qint32 n = CommandSeq;
    const QByteArray line = "C" + QByteArray::number(n) + "|" + TrimControl(cmd) + "\n";
    RememberCommand(n);
    // A command of the same number from 2^32 commands ago cannot still wait, but never lose one.
    Finish(n, CommandResult::NotSent);

    if (RadioIPport.write(line) != line.size()) {
        qCInfo(lcCommand) << "send failed:" << RadioIPport.errorString();
        Deliver(std::move(p), {CommandResult::NotSent, {}});
        return -1;
    }
    // Each command has its own deadline, so a command sent while this one waits neither ends
    // nor extends it.
    p.deadline = new QTimer(this);
    p.deadline->setSingleShot(true);
    p.deadline->setTimerType(Qt::PreciseTimer);
    connect(p.deadline, &QTimer::timeout, this, [this, n] { Finish(n, CommandResult::NoSuccess); });
    p.deadline->start(qMax(0, ReplyTimeoutMs));
    pending_.emplace(n, std::move(p));
    return n;
}

qint32 CommandChannel::SendLastCommand(QByteArrayView cmd, const QObject *context,
                                       CommandDone done) {
    CancelPending();
    const qint32 n = SendCommand(cmd, context, std::move(done));
    sealed_ = true;
    return n;
}

void CommandChannel::Finish(qint32 n, CommandResult::Outcome outcome) {
    const auto it = pending_.find(n);
    if (it == pending_.end()) return;
    Pending p = std::move(it->second);
    pending_.erase(it);
    delete p.deadline;
    p.deadline = nullptr;
    Deliver(std::move(p), {outcome, replies_.value(n)});
}

void CommandChannel::Deliver(Pending p, const CommandResult &result) {
    if (!p.done) return;
    // Never from inside the line parser or a close: the caller's next step may send, close or
    // reconnect.
    QMetaObject::invokeMethod(
        this,
        [p = std::move(p), result] {
            if (p.hasContext && !p.context) return;
            p.done(result);
        },
        Qt::QueuedConnection);
}

void CommandChannel::OnTcpData(QByteArrayView bytes) {
    if (discarding_) {
        const qsizetype lf = bytes.indexOf('\n');
        if (lf < 0) return;
        discarding_ = false;
        bytes = bytes.sliced(lf + 1);
    }
    ReceiveBuffer.append(bytes);
    // The members are re-read each pass: a handler that waits for a reply runs this function
    // again for the data that arrives meanwhile, and that call moves on from where we are.
    for (;;) {
        const qsizetype lf = ReceiveBuffer.indexOf('\n', readPos_);
        if (lf < 0) break;
        const QByteArray line = ReceiveBuffer.mid(readPos_, lf + 1 - readPos_);
        readPos_ = lf + 1;
        if (line.size() - 1 > MaxLineBytes) {
            qCWarning(lcCommand) << "dropped a line of" << line.size() << "bytes";
            continue;
        }
        DispatchLine(line);
    }
    ReceiveBuffer.remove(0, readPos_);
    readPos_ = 0;
    if (ReceiveBuffer.size() > MaxLineBytes) {
        qCWarning(lcCommand) << "dropped a line longer than" << MaxLineBytes << "bytes";
        ReceiveBuffer.clear();
        discarding_ = true;
    }
}

void CommandChannel::DispatchLine(const QByteArray &line) {
    if (HandleReplyLine(line)) return;
    bool taken = false;
    if (HandleMeterStatus) {
        try {
            taken = HandleMeterStatus(line);
        } catch (const std::exception &e) {
            // The rest of that line is lost; the lines after it are not.
            qCWarning(lcCommand) << "meter status line failed:" << e.what();
            taken = true;
        }
    } else {
        taken = line.contains("|meter");
    }
    if (taken) return;
    HandleVersionLine(line);
}

bool CommandChannel::HandleReplyLine(const QByteArray &line) {
    if (!line.startsWith('R')) return false;
    LastReply = TrimControl(line);

    // "R<n>|...": n in its plain decimal form, as we send it.
    const qsizetype bar = LastReply.indexOf('|');
    if (bar < 2) return true;
    const QByteArrayView digits = QByteArrayView(LastReply).sliced(1, bar - 1);
    qint32 n = 0;
    if (!ParseInt32(digits, n) || QByteArray::number(n) != digits) return true;
    RecordReply(n, LastReply);
    return true;
}

void CommandChannel::RecordReply(qint32 n, const QByteArray &trimmed) {
    const bool success = trimmed.startsWith(SuccessPrefix(n));
    const auto known = replies_.find(n);
    if (known != replies_.end() && !known->startsWith(SuccessPrefix(n))) *known = trimmed;

    if (success) Finish(n, CommandResult::Success);
}

bool CommandChannel::HandleVersionLine(const QByteArray &line) {
    if (!line.startsWith('V')) return false;
    ApiVersionText = TrimControl(line);
    double number = 0;
    if (!ParseDecimal(QByteArrayView(ApiVersionText)
                          .sliced(1)
                          .first(qMin<qsizetype>(3, ApiVersionText.size() - 1)),
                      number))
        number = 0;
    ApiVersionNumber = number;
    return true;
}
