/*
 * CommandServer listens on loopback and wraps each accepted socket in a ClientSession, which
 * greets the client, parses "C<n>|<command>" lines and answers each with an "R<n>|<code>|<body>"
 * line. Every outgoing byte passes through write(). It either writes straight to the socket or,
 * with splitLines, queues the bytes and lets pieceTimer_ send them in random-size pieces. Replies
 * first go through reply() and sendReply(), where replyDelayMs and reorderReplies can delay them
 * or swap them. The server keeps the list of live sessions that other code reads, and each
 * session's Closed signal removes and deletes it.
 */
#include "CommandServer.h"

#include <algorithm>

namespace {
// Reply codes of the radio (hex, without 0x).
constexpr char Ok[] = "0";
constexpr char UnknownCommand[] = "50000015";
constexpr char InvalidNumber[] = "5000002B";
constexpr char WrongParameters[] = "5000002C";
constexpr char BadMeter[] = "50000034";

// A reply held back alone waits this long before it goes out by itself.
constexpr int ReorderHoldMs = 150;
constexpr int PieceIntervalMs = 2;
// With PieceIntervalMs, this spaces the pieces of split output: each 2 ms timeout sends between 1
// and 48 queued bytes.
constexpr int MaxPieceBytes = 48;

QByteArray InfoBody(const SimOptions &o) {
    return "model=\"RADIO-6500\",chassis_serial=\"" + o.serial + "\",name=\"" + o.nickname +
           "\",callsign=\"N0SIM\",gps=\"Not Present\",atu_present=1,num_scu=2,num_slice=4,"
           "num_tx=1,software_ver=3.2.39.3374,mac=02:00:00:05:1A:68,ip=127.0.0.1,"
           "netmask=255.0.0.0,gateway=127.0.0.1,location=\"\",region=\"USA\",screensaver=model,"
           "options=\"None\"";
}
const QByteArray VersionBody =
    "RADIOSW-MB=3.2.39.3374#PIC-DECPU=1.0.3.0#PSoC-MBPA100=3.0.1.1#FPGA-MB=0.0.23.205";
}  // namespace

ClientSession::ClientSession(QTcpSocket *socket, MeterModel &model, const SimOptions &options,
                             quint32 handleValue, QObject *parent)
    : QObject(parent),
      handle(QByteArray::number(handleValue, 16).toUpper().rightJustified(8, '0')),
      socket_(socket),
      model_(model),
      options_(options),
      rng_(options.seed ^ handleValue) {
    // The session owns the socket, and socket_ is a QPointer, so it reads null once the socket is
    // destroyed; every use checks that.
    socket->setParent(this);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QTcpSocket::readyRead, this, &ClientSession::onData);
    connect(socket, &QTcpSocket::disconnected, this, &ClientSession::Closed);
    pieceTimer_.setInterval(PieceIntervalMs);
    connect(&pieceTimer_, &QTimer::timeout, this, &ClientSession::writePiece);
    holdTimer_.setSingleShot(true);
    // The reply still held when the hold time runs out goes out alone.
    connect(&holdTimer_, &QTimer::timeout, this, [this] {
        write(heldReply_);
        heldReply_.clear();
    });

    // The greeting goes out before any command is read: the version line, then "H" with the
    // handle, then a message line with the peer address.
    SendLine("V1.4.0.0");
    SendLine("H" + handle);
    SendLine("M10000001|Client connected from IP " + socket->peerAddress().toString().toLatin1());

    if (options.dropAfterSeconds > 0) {
        // The timer is tied to this session, so it never fires after the session is deleted. The
        // disconnect later raises disconnected and so Closed.
        QTimer::singleShot(options.dropAfterSeconds * 1000, this, [this] {
            if (!socket_) return;
            SimLog("closing the connection of client " + handle);
            socket_->disconnectFromHost();
        });
    }
}

void ClientSession::SendLine(const QByteArray &line) {
    write(line + (options_.crlf ? "\r\n" : "\n"));
}

void ClientSession::write(const QByteArray &bytes) {
    // Silent mode drops every byte. Nothing is queued either, so nothing comes out later.
    if (!socket_ || options_.silent) return;
    if (!options_.splitLines) {
        socket_->write(bytes);
        return;
    }
    // New bytes join the end of the queue, so order is kept. The timer starts only when it is
    // idle.
    out_ += bytes;
    if (!pieceTimer_.isActive()) pieceTimer_.start();
}

void ClientSession::writePiece() {
    // The timer stops once the queue is empty, and the next write() starts it again.
    if (!socket_ || out_.isEmpty()) {
        pieceTimer_.stop();
        return;
    }
    // bounded(k) gives 0..k-1, so n runs from 1 to min(48, bytes left); with 10 bytes queued, a
    // piece is 1 to 10 bytes and never more than remains.
    const int n = 1 + static_cast<int>(rng_.bounded(
                          static_cast<quint32>(qMin<qsizetype>(MaxPieceBytes, out_.size()))));
    socket_->write(out_.left(n));
    // flush hands each piece to the socket at once instead of leaving it for the event loop.
    socket_->flush();
    out_.remove(0, n);
}

void ClientSession::onData() {
    if (!socket_) return;
    // in_ keeps a partial line from one read until its newline arrives in a later one.
    in_ += socket_->readAll();
    qsizetype lf;
    while ((lf = in_.indexOf('\n')) >= 0) {
        // trimmed() strips a trailing "\r", so CRLF and LF clients parse the same.
        const QByteArray line = in_.left(lf).trimmed();
        in_.remove(0, lf + 1);
        // "C<n>|<command>"; anything else is not a command and gets no answer.
        const qsizetype bar = line.indexOf('|');
        // bar < 2 rejects lines with no '|' and "C|..." with no number; "C12|ping" gives bar 3 and
        // number "12".
        if (!line.startsWith('C') || bar < 2) continue;
        const QByteArray number = line.mid(1, bar - 1);
        bool ok = false;
        // The number must parse as unsigned, but it is echoed as typed: "C007|ping" is answered
        // with "R007|0|".
        number.toUInt(&ok);
        if (!ok) continue;
        SimLog("client " + handle + " > " + line);
        handleCommand(number, line.mid(bar + 1));
    }
    // After the loop, in_ holds only an unterminated tail. Beyond 64 KiB it is dropped, and later
    // bytes start a fresh line.
    if (in_.size() > CommandServer::MaxLineBytes) in_.clear();
}

void ClientSession::handleCommand(const QByteArray &number, const QByteArray &text) {
    // With noReply or silent, commands are still logged in onData but get no answer.
    if (options_.noReply || options_.silent) return;
    if (options_.failCommands) {
        reply(number, WrongParameters, "Incorrect number of parameters");
        return;
    }
    // simplified() collapses runs of whitespace. Missing words come back empty from value(), so
    // "client" alone falls through to the plain client branch.
    const QList<QByteArray> words = text.simplified().split(' ');
    const QByteArray verb = words.value(0).toLower();
    const QByteArray what = words.value(1).toLower();

    if (verb == "client" && what == "udpport") {
        bool ok = false;
        const uint port = words.value(2).toUInt(&ok);
        // A port must be 1..65535: "client udpport 0", "70000" or "abc" gets InvalidNumber and
        // leaves udpPort unchanged.
        if (!ok || port == 0 || port > 65535) {
            reply(number, InvalidNumber);
            return;
        }
        udpPort = static_cast<quint16>(port);
        reply(number, Ok);
    } else if (verb == "client" && what == "ip") {
        reply(number, Ok, socket_->peerAddress().toString().toLatin1());
    } else if (verb == "client") {
        reply(number, Ok);
    } else if (verb == "sub" && what == "meter") {
        const QByteArray which = words.value(2).toLower();
        // "all" sends the status of every present meter. last is the highest id of all meters,
        // present or not, so with ids up to 31 and extraMeters 3 the extras are numbered 32, 33
        // and 34.
        if (which == "all") {
            int last = 0;
            for (const SimMeter &m : std::as_const(model_.meters)) {
                if (m.present) SendLine(model_.StatusLine(m, handle));
                last = std::max(last, m.id);
            }
            // The extra meters in one write of many lines, as a radio's buffer sends them.
            QByteArray extra;
            const QByteArray end = options_.crlf ? "\r\n" : "\n";
            for (int i = 1; i <= options_.extraMeters; ++i) {
                const QByteArray id = QByteArray::number(last + i);
                const QByteArray n = QByteArray::number(i);
                extra += "S" + handle + "|meter " + id + ".src=EXT#" + id + ".num=1#" + id +
                         ".nam=X" + n + "#" + id + ".low=0.0#" + id + ".hi=100.0#" + id +
                         ".desc=Extra meter " + n + "#" + id + ".unit=dB#" + id + ".fps=0#" + end;
                // The batch is written once it passes 64 KiB and at the last extra meter. With
                // extraMeters 0 the loop does not run and nothing extra is written.
                if (extra.size() > 65536 || i == options_.extraMeters) {
                    write(extra);
                    extra.clear();
                }
            }
            // For "all", the status lines go out before the Ok reply.
            subscribed = true;
            reply(number, Ok);
            return;
        }
        bool ok = false;
        // A non-numeric id fails toInt, and an unknown id or an absent meter also gets BadMeter.
        const SimMeter *m = model_.Find(which.toInt(&ok));
        if (!ok || !m || !m->present) {
            reply(number, BadMeter);
            return;
        }
        // For a single meter the order is reversed: Ok first, then its status line.
        reply(number, Ok);
        SendLine(model_.StatusLine(*m, handle));
    } else if (verb == "unsub" && what == "meter") {
        // Unsubscribing ignores any further words and always answers Ok.
        subscribed = false;
        reply(number, Ok);
    } else if (verb == "info") {
        reply(number, Ok, InfoBody(options_));
    } else if (verb == "version") {
        reply(number, Ok, VersionBody);
    } else if (verb == "ping") {
        reply(number, Ok);
    } else {
        reply(number, UnknownCommand);
    }
}

void ClientSession::reply(const QByteArray &number, const QByteArray &code,
                          const QByteArray &body) {
    const QByteArray line =
        "R" + number + "|" + code + "|" + body + (options_.crlf ? "\r\n" : "\n");
    if (options_.replyDelayMs > 0) {
        // The lambda holds its own copy of the line, and the session as context, so the send is
        // dropped if the session is gone.
        QTimer::singleShot(options_.replyDelayMs, this, [this, line] { sendReply(line); });
        return;
    }
    sendReply(line);
}

void ClientSession::sendReply(const QByteArray &line) {
    if (!options_.reorderReplies) {
        write(line);
        return;
    }
    // Hold one reply back: the next one overtakes it; alone, it goes out a little later.
    if (heldReply_.isEmpty()) {
        heldReply_ = line;
        holdTimer_.start(ReorderHoldMs);
        return;
    }
    holdTimer_.stop();
    write(line);
    write(heldReply_);
    heldReply_.clear();
}

CommandServer::CommandServer(MeterModel &model, const SimOptions &options, QObject *parent)
    : QObject(parent), model_(model), options_(options) {
    connect(&server_, &QTcpServer::newConnection, this, &CommandServer::onConnection);
}

bool CommandServer::Listen() {
    // The server binds loopback only. The log reports serverPort(), which shows the port the
    // system chose when tcpPort is 0.
    if (!server_.listen(QHostAddress::LocalHost, options_.tcpPort)) {
        SimLog("cannot listen on 127.0.0.1:" + QByteArray::number(options_.tcpPort) + ": " +
               server_.errorString().toLatin1());
        return false;
    }
    SimLog("command port " + QByteArray::number(server_.serverPort()));
    return true;
}

void CommandServer::BroadcastToSubscribed(const QByteArray &line) {
    // Only the subscribed flag matters here, not udpPort, because these lines go over TCP.
    for (ClientSession *s : std::as_const(sessions_)) {
        if (s->subscribed) s->SendLine(line);
    }
}

void CommandServer::onConnection() {
    // One newConnection signal can cover several pending sockets, so the loop drains them all.
    while (QTcpSocket *socket = server_.nextPendingConnection()) {
        auto *session = new ClientSession(socket, model_, options_, nextHandle_++, this);
        sessions_.append(session);
        SimLog("client " + session->handle + " connected from " +
               socket->peerAddress().toString().toLatin1());
        connect(session, &ClientSession::Closed, this, [this, session] {
            SimLog("client " + session->handle + " disconnected");
            // The session leaves the list first, so nothing iterates over it after this. Deletion
            // is deferred because the signal comes from the session itself.
            sessions_.removeOne(session);
            session->deleteLater();
        });
    }
}
