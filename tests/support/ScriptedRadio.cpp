/*
 * Serves one command connection on a loopback port the system picks, splits incoming bytes into
 * lines ended by a line feed, records each line with its arrival time and passes it to OnLine,
 * which a test sets itself or fills with AnswerLikeARadio. Only the most recently accepted socket
 * is kept as client_, so Send, SendLater and DropClient act on that one alone, and through the
 * QPointer they do nothing once it has been destroyed.
 */
#include "support/ScriptedRadio.h"

#include <QHostAddress>
#include <QTimer>

ScriptedRadio::ScriptedRadio() {
    connect(&server_, &QTcpServer::newConnection, this, &ScriptedRadio::onConnection);
    server_.listen(QHostAddress::LocalHost, 0);
    clock_.start();
}

void ScriptedRadio::AnswerLikeARadio() {
    OnLine = [this](const QByteArray &line) {
        const int n = CommandNumber(line);
        if (n < 0) return;
        QByteArray answer;
        // join() adds no separator, so each Catalogue entry must end in its own line feed.
        if (line.endsWith("|sub meter all")) answer = "V1.4.0.0\n" + Catalogue.join();
        Send(answer + "R" + QByteArray::number(n) + "|" + ReplyCode + "|\n");
    };
}

void ScriptedRadio::onConnection() {
    while (QTcpSocket *s = server_.nextPendingConnection()) {
        client_ = s;
        connect(s, &QTcpSocket::readyRead, this, &ScriptedRadio::onData);
    }
}

void ScriptedRadio::onData() {
    if (!client_) return;
    const QByteArray data = client_->readAll();
    Received += data;
    pending_ += data;
    qsizetype lf;
    // A trailing partial line stays in pending_ until a later read completes it.
    while ((lf = pending_.indexOf('\n')) >= 0) {
        const QByteArray line = pending_.left(lf + 1);
        pending_.remove(0, lf + 1);
        Lines.append(line);
        LineTimesMs.append(clock_.elapsed());
        if (OnLine) OnLine(line.chopped(1));
    }
}

void ScriptedRadio::Send(const QByteArray &bytes) {
    if (!client_) return;
    client_->write(bytes);
    client_->flush();
}

void ScriptedRadio::SendLater(const QByteArray &bytes, int delayMs) {
    QTimer::singleShot(delayMs, this, [this, bytes] { Send(bytes); });
}

void ScriptedRadio::DropClient() {
    if (client_) client_->disconnectFromHost();
}

int ScriptedRadio::CommandNumber(const QByteArray &line) {
    if (!line.startsWith('C')) return -1;
    const qsizetype bar = line.indexOf('|');
    bool ok = false;
    // For "C12|sub meter all", bar is 3 and mid(1, 2) yields "12".
    const int n = line.mid(1, bar - 1).toInt(&ok);
    return ok ? n : -1;
}
