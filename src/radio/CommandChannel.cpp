#include "radio/CommandChannel.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <exception>
#include <limits>
#include <utility>

#include "base/TextUtil.h"

Q_LOGGING_CATEGORY(lcCommand, "dorv.radio.command")

namespace {
QByteArray SuccessPrefix(qint32 n) {
    return "R" + QByteArray::number(n) + "|0|";
}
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
    // emission: a handler may wait for a reply (a nested event loop) or reconnect, and the
    // socket does not report new data to a handler nested inside its readyRead.
    connect(&RadioIPport, &QTcpSocket::connected, this, [this] {
        RadioIPport.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
        Later([this] { OnTcpConnected(); });
    });
    connect(&RadioIPport, &QTcpSocket::readyRead, this, &CommandChannel::OnSocketReadyRead,
            Qt::QueuedConnection);
    connect(&RadioIPport, &QTcpSocket::disconnected, this,
            [this] { Later([this] { OnSocketDisconnected(); }); });
    connect(&RadioIPport, &QTcpSocket::errorOccurred, this, [this] {
        Later([this, reason = RadioIPport.errorString()] { OnSocketError(reason); });
    });
}

CommandChannel::~CommandChannel() {
    // A wait still on the stack below us must not outlive the channel.
    EndAllWaits();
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
    connected_ = false;
    connecting_ = true;
    RadioIPport.connectToHost(host, port);
}

void CommandChannel::Close() {
    ++attempt_;
    connected_ = false;
    connecting_ = false;
    RadioIPport.abort();
    EndAllWaits();
}

void CommandChannel::OnTcpConnected() {
    if (!IsConnected()) return;  // lost again before we got here; its error follows
    connected_ = true;
    connecting_ = false;
    emit Connected();
}

void CommandChannel::OnSocketReadyRead() {
    const QByteArray data = RadioIPport.readAll();
    if (!data.isEmpty()) OnTcpData(data);
}

void CommandChannel::OnSocketDisconnected() {
    if (connected_) EndConnection(QStringLiteral("The radio closed the connection"));
}

void CommandChannel::OnSocketError(const QString &reason) {
    if (connected_) {
        if (!IsConnected()) EndConnection(reason);
        return;
    }
    if (connecting_ && RadioIPport.state() == QAbstractSocket::UnconnectedState) {
        connecting_ = false;
        qCInfo(lcCommand) << "connect failed:" << reason;
        emit ConnectFailed(reason);
    }
}

void CommandChannel::EndConnection(const QString &reason) {
    connected_ = false;
    qCInfo(lcCommand) << "connection lost:" << reason;
    EndAllWaits();
    emit ConnectionLost(reason);
}

void CommandChannel::EndAllWaits() {
    for (Pending *p : std::as_const(pending_)) {
        p->done = true;
        p->loop->quit();
    }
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

bool CommandChannel::SendCommand(QByteArrayView cmd) {
    return SendCommand(cmd, nullptr);
}

bool CommandChannel::SendCommand(QByteArrayView cmd, QByteArray *reply) {
    if (reply) reply->clear();
    if (!IsConnected()) return false;

    CommandSeq =
        CommandSeq == std::numeric_limits<qint32>::max() ? 0 : static_cast<qint32>(CommandSeq + 1);
    const qint32 n = CommandSeq;
    const QByteArray line = "C" + QByteArray::number(n) + "|" + TrimControl(cmd) + "\n";
    RememberCommand(n);
    if (RadioIPport.write(line) != line.size()) {
        qCInfo(lcCommand) << "send failed:" << RadioIPport.errorString();
        return false;
    }

    // Each command has its own loop, flag and time-out, so a command sent while this one
    // waits (from any handler run by the loop) neither ends nor extends this wait.
    QEventLoop loop;
    Pending p;
    p.loop = &loop;
    pending_.insert(n, &p);
    QTimer timeout;
    timeout.setSingleShot(true);
    timeout.setTimerType(Qt::PreciseTimer);
    connect(&timeout, &QTimer::timeout, &loop, [&p] {
        p.done = true;
        p.loop->quit();
    });
    timeout.start(qMax(0, ReplyTimeoutMs));

    const QPointer<CommandChannel> self(this);
    if (!p.done) loop.exec();
    if (!self) return false;  // destroyed by a handler during the wait

    pending_.remove(n);
    if (reply) *reply = replies_.value(n);
    return p.success;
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

    Pending *p = pending_.value(n);
    if (p && !p->done && success) {
        p->success = true;
        p->done = true;
        p->loop->quit();
    }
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
