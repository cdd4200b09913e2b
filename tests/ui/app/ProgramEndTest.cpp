// The real program, ended as a desktop ends it (SIGTERM): it unsubscribes and the process goes,
// whatever the radio does.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>

#include "support/ScriptedRadio.h"
#include "support/TestSupport.h"

namespace {
constexpr int ReplyTimeoutMs = 800;

struct Program {
    QTemporaryDir dir;
    QProcess process;
    quint16 discoveryPort = 0;
    QByteArray err;

    Program() {
        QUdpSocket probe;
        probe.bind(QHostAddress::AnyIPv4, 0);
        discoveryPort = probe.localPort();
        probe.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        QObject::connect(&process, &QProcess::readyReadStandardError,
                         [this] { err += process.readAllStandardError(); });
        process.start(
            QStringLiteral(DORVMETER_PATH),
            {"--settings", dir.filePath("dorvmeter.ini"), "--discovery-port",
             QString::number(discoveryPort), "--reply-timeout", QString::number(ReplyTimeoutMs)});
    }
    ~Program() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    // Up and listening (it says so on its log), so its signal handling is in place.
    bool Listening() {
        return WaitUntil([&] { return err.contains("listening for radios"); }, 15000);
    }
    void Announce(quint16 radioPort) {
        QUdpSocket air;
        air.writeDatagram(LoopbackAnnouncement(radioPort), QHostAddress::LocalHost, discoveryPort);
    }
    // Asks the program to end; true when it ended by itself, with exit code 0.
    bool TerminateAndWait(int timeoutMs, qint64 *tookMs) {
        QElapsedTimer clock;
        clock.start();
        process.terminate();
        if (!WaitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs))
            return false;
        *tookMs = clock.elapsed();
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
};
}  // namespace

TEST(Program, EndsWithoutARadio) {
    Program p;
    ASSERT_TRUE(p.Listening()) << p.err.constData();
    qint64 took = -1;
    ASSERT_TRUE(p.TerminateAndWait(5000, &took)) << p.err.constData();
    EXPECT_LT(took, 2000);
}

TEST(Program, EndsAfterUnsubscribingFromARadioThatNeverAnswers) {
    ScriptedRadio radio;  // answers nothing: the start-up waits when the end comes
    Program p;
    ASSERT_TRUE(p.Listening()) << p.err.constData();
    p.Announce(radio.Port());
    ASSERT_TRUE(WaitUntil([&] { return !radio.Lines.isEmpty(); }, 10000));
    qint64 took = -1;
    ASSERT_TRUE(p.TerminateAndWait(ReplyTimeoutMs + 5000, &took)) << p.err.constData();
    EXPECT_GE(took, ReplyTimeoutMs - 50);  // it waited for the unsubscription's reply
    ASSERT_TRUE(WaitUntil([&] { return radio.Lines.size() >= 2; }));
    ASSERT_EQ(radio.Lines.size(), 2) << radio.Lines.join().constData();
    EXPECT_TRUE(radio.Lines[0].startsWith("C1|client udpport "));
    EXPECT_EQ(radio.Lines[1], QByteArray("C2|unsub meter all\n"));
}

TEST(Program, EndsAtOnceWhenTheRadioAnswersTheUnsubscription) {
    ScriptedRadio radio;
    radio.OnLine = [&](const QByteArray &line) {
        radio.Send("R" + QByteArray::number(ScriptedRadio::CommandNumber(line)) + "|0|\n");
    };
    Program p;
    ASSERT_TRUE(p.Listening()) << p.err.constData();
    p.Announce(radio.Port());
    ASSERT_TRUE(WaitUntil([&] { return radio.Lines.size() == 2; }, 10000));
    qint64 took = -1;
    ASSERT_TRUE(p.TerminateAndWait(5000, &took)) << p.err.constData();
    EXPECT_LT(took, ReplyTimeoutMs);
    ASSERT_EQ(radio.Lines.size(), 3);
    EXPECT_EQ(radio.Lines[2], QByteArray("C3|unsub meter all\n"));
}
