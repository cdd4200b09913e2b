// radiosim: a radio on loopback that announces itself, answers the command API and streams
// meters, for the demo and the end-to-end tests. It reads no files and sends to loopback only.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>

#include "CommandServer.h"
#include "DiscoveryBeacon.h"
#include "MeterModel.h"
#include "MeterStreamer.h"
#include "SimOptions.h"
#include "base/CommandLine.h"
#include "base/Version.h"

namespace {
// Accepts only text that toUInt reads in full as a number no larger than 65535. Zero passes only
// when allowZero is set, so "0" is taken for the command port but not for the discovery port. On
// any failure, out is left as it was and keeps its SimOptions default; for example, "70000" fails
// the range check and "abc" fails the ok check.
bool ParsePort(const QString &text, bool allowZero, quint16 &out) {
    bool ok = false;
    const uint v = text.toUInt(&ok);
    if (!ok || v > 65535 || (v == 0 && !allowZero)) return false;
    out = static_cast<quint16>(v);
    return true;
}

// Whole seconds from 0 to 86400, one day. Negative or non-numeric text fails and leaves out
// unchanged. Zero is accepted and, in SimOptions, means the feature stays off.
bool ParseSeconds(const QString &text, int &out) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < 0 || v > 24 * 3600) return false;
    out = v;
    return true;
}
}  // namespace

// A value the options do not take: said on stderr under the name the program was started by
// (radiosim, or dorvmeter-radiosim when installed), with exit status 2.
void SimError(const char *text) {
    // Argument 0 is cut down to its file name, so the message names the program without the
    // directory it was started from.
    const QString program = QFileInfo(QCoreApplication::arguments().value(0)).fileName();
    std::fprintf(stderr, "%s: %s\n", qPrintable(program), text);
}

// Every option is parsed and checked before any socket or timer exists, so a rejected value
// returns 2 with nothing opened. After that, the model, server, beacon and streamer are built in
// that order, and the event loop runs.
int main(int argc, char **argv) {
    // The application name stays the executable's, so that --version names the program as
    // called: radiosim in the build tree, dorvmeter-radiosim once installed.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QLatin1String(FileVersionText));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A simulated radio on loopback: discovery broadcasts, the command API and the meter "
        "stream."));
    // Options given a default value always have something for parser.value to return, so main
    // parses them unconditionally.
    const QCommandLineOption discoveryAddress(
        QStringLiteral("discovery-address"),
        QStringLiteral("Loopback address the discovery datagrams go to (default 127.0.0.1)."),
        QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption discoveryPort(
        QStringLiteral("discovery-port"),
        QStringLiteral("Port the discovery datagrams go to (default 4992)."),
        QStringLiteral("port"), QStringLiteral("4992"));
    const QCommandLineOption tcpPort(
        QStringLiteral("tcp-port"),
        QStringLiteral("Command port on 127.0.0.1 (default 4992; 0 picks a free one)."),
        QStringLiteral("port"), QStringLiteral("4992"));
    const QCommandLineOption noReply(QStringLiteral("no-reply"),
                                     QStringLiteral("Never answer commands."));
    const QCommandLineOption failCommands(QStringLiteral("fail-commands"),
                                          QStringLiteral("Answer every command with an error."));
    const QCommandLineOption reorder(QStringLiteral("reorder-replies"),
                                     QStringLiteral("Let each reply overtake the one before."));
    const QCommandLineOption split(QStringLiteral("split-lines"),
                                   QStringLiteral("Send the lines in random small pieces."));
    const QCommandLineOption crlf(QStringLiteral("crlf"), QStringLiteral("End lines with CR LF."));
    const QCommandLineOption churn(QStringLiteral("churn"),
                                   QStringLiteral("Remove and add back a meter while running."));
    // This option and the four after it carry no default; main reads them only when isSet, so an
    // absent one keeps its SimOptions zero.
    const QCommandLineOption dropAfter(
        QStringLiteral("drop-after"),
        QStringLiteral("Close each client's connection this long after it connected."),
        QStringLiteral("seconds"));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("Stop after this many seconds."),
                                     QStringLiteral("seconds"));
    const QCommandLineOption replyDelay(QStringLiteral("reply-delay"),
                                        QStringLiteral("Answer every command this late."),
                                        QStringLiteral("ms"));
    const QCommandLineOption silentAfter(
        QStringLiteral("silent-after"),
        QStringLiteral("Fall silent after this long: no meters, lines, replies or "
                       "announcements, the connections left open."),
        QStringLiteral("seconds"));
    const QCommandLineOption silentFor(
        QStringLiteral("silent-for"),
        QStringLiteral("Come back after this long silent (default: stay silent)."),
        QStringLiteral("seconds"));
    const QCommandLineOption serial(QStringLiteral("serial"),
                                    QStringLiteral("Serial number announced (another radio)."),
                                    QStringLiteral("text"), QStringLiteral("1111-2222-3333-4444"));
    const QCommandLineOption nickname(QStringLiteral("nickname"),
                                      QStringLiteral("Nickname announced (default SimRig)."),
                                      QStringLiteral("text"), QStringLiteral("SimRig"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("Seed of the value noise (default 1)."),
                                  QStringLiteral("number"), QStringLiteral("1"));
    const QCommandLineOption firstMeter(
        QStringLiteral("first-meter"),
        QStringLiteral("Number the meters from this number up (default 1), as other radio "
                       "software does."),
        QStringLiteral("number"), QStringLiteral("1"));
    const QCommandLineOption restless(
        QStringLiteral("restless"),
        QStringLiteral("Send every meter in every datagram, each value different from the one "
                       "before, as a receive signal or a microphone level moves."));
    const QCommandLineOption rate(
        QStringLiteral("rate"),
        QStringLiteral("Meter datagrams a second (default 28, as a radio sends them; 40 is a "
                       "stress rate)."),
        QStringLiteral("number"), QStringLiteral("28"));
    const QCommandLineOption swrScript(
        QStringLiteral("swr-script"),
        QStringLiteral("The SWR meter follows <points> from start: seconds:SWR pairs in time "
                       "order, joined by straight lines, the last value held "
                       "(\"0:1.2,4:1.2,5:3.0,12:3.0,13:1.1\" is a fault that comes and goes)."),
        QStringLiteral("points"));
    const QCommandLineOption extraMeters(
        QStringLiteral("extra-meters"),
        QStringLiteral("Describe this many more meters after its own, numbered on from them "
                       "(\"EXT\" X1, X2, ...), which never send a value: a radio that announces "
                       "thousands of meters. Numbers past 32767 are beyond what a meter datagram "
                       "carries."),
        QStringLiteral("count"), QStringLiteral("0"));
    // Each option built above has to be registered here before parser.value or isSet is asked
    // about it.
    parser.addOptions({discoveryAddress, discoveryPort, tcpPort,    noReply,     failCommands,
                       reorder,          split,         crlf,       churn,       dropAfter,
                       seconds,          seed,          replyDelay, silentAfter, silentFor,
                       serial,           nickname,      firstMeter, restless,    rate,
                       swrScript,        extraMeters});
    int exitCode = 0;
    // A false return means the program stops at once, leaving with the status that
    // ParseCommandLine put in exitCode.
    if (!ParseCommandLine(parser, QCoreApplication::arguments(), exitCode)) return exitCode;

    SimOptions options;
    const QHostAddress address(parser.value(discoveryAddress));
    if (address.isNull() || !address.isLoopback()) {
        SimError("--discovery-address must be a loopback address");
        return 2;
    }
    options.discoveryAddress = address;
    // Because of short-circuiting, the command port is not parsed at all when the discovery port
    // fails; both failures share one message.
    if (!ParsePort(parser.value(discoveryPort), false, options.discoveryPort) ||
        !ParsePort(parser.value(tcpPort), true, options.tcpPort)) {
        SimError("ports are numbers from 1 to 65535 (--tcp-port may be 0)");
        return 2;
    }
    // Each of the four values is checked only if it was given, and the first bad one stops the
    // chain.
    if ((parser.isSet(dropAfter) &&
         !ParseSeconds(parser.value(dropAfter), options.dropAfterSeconds)) ||
        (parser.isSet(seconds) && !ParseSeconds(parser.value(seconds), options.seconds)) ||
        (parser.isSet(silentAfter) &&
         !ParseSeconds(parser.value(silentAfter), options.silentAfterSeconds)) ||
        (parser.isSet(silentFor) &&
         !ParseSeconds(parser.value(silentFor), options.silentForSeconds))) {
        SimError("--drop-after, --seconds, --silent-after and --silent-for take whole seconds");
        return 2;
    }
    // The delay is bounded to ten minutes, 600000 ms; an empty or negative value is rejected.
    if (parser.isSet(replyDelay)) {
        bool ok = false;
        options.replyDelayMs = parser.value(replyDelay).toInt(&ok);
        if (!ok || options.replyDelayMs < 0 || options.replyDelayMs > 600000) {
            SimError("--reply-delay takes milliseconds from 0 to 600000");
            return 2;
        }
    }
    // Both texts become Latin-1 bytes as given, with no check on content or length.
    options.serial = parser.value(serial).toLatin1();
    options.nickname = parser.value(nickname).toLatin1();
    options.noReply = parser.isSet(noReply);
    options.failCommands = parser.isSet(failCommands);
    options.reorderReplies = parser.isSet(reorder);
    options.splitLines = parser.isSet(split);
    options.crlf = parser.isSet(crlf);
    options.churn = parser.isSet(churn);
    // There is no ok check, so text that toUInt cannot read gives a seed of 0 rather than an
    // error.
    options.seed = parser.value(seed).toUInt();
    options.restless = parser.isSet(restless);
    bool rateOk = false;
    // Unlike the seed, the rate must be a number from 1 to 1000; the default text "28" always
    // passes.
    options.datagramsPerSecond = parser.value(rate).toInt(&rateOk);
    if (!rateOk || options.datagramsPerSecond < 1 || options.datagramsPerSecond > 1000) {
        SimError("--rate takes datagrams a second from 1 to 1000");
        return 2;
    }

    bool extraOk = false;
    // Up to a million extra meters are accepted; the help text warns that numbers past 32767 do
    // not fit a meter datagram, but that is not checked here.
    options.extraMeters = parser.value(extraMeters).toInt(&extraOk);
    if (!extraOk || options.extraMeters < 0 || options.extraMeters > 1000000) {
        SimError("--extra-meters takes a count from 0 to 1000000");
        return 2;
    }

    bool firstOk = false;
    const int firstNumber = parser.value(firstMeter).toInt(&firstOk);
    // Meter numbers travel as signed 16-bit values.
    if (!firstOk || firstNumber < 1 || firstNumber > 32000) {
        SimError("--first-meter takes a number from 1 to 32000");
        return 2;
    }
    // The model takes the seed and first meter number now. A script is applied only after
    // ParseSwrScript accepts every point, so a bad script leaves the model as it was and the
    // program exits with 2.
    MeterModel model(options.seed, firstNumber);
    if (parser.isSet(swrScript)) {
        QList<QPair<double, double>> points;
        if (!MeterModel::ParseSwrScript(parser.value(swrScript), points)) {
            SimError("--swr-script takes seconds:SWR points in time order, SWR from 1 to 999");
            return 2;
        }
        model.SetSwrScript(points);
    }
    // The server keeps the model and options, and the beacon and streamer each take the server, so
    // the server is built first. A failed Listen returns 1, set apart from the 2 used for bad
    // options.
    CommandServer server(model, options);
    if (!server.Listen()) return 1;
    DiscoveryBeacon beacon(options, server);
    MeterStreamer streamer(model, server, options);
    // Both start only after the server is listening, so the address they announce or serve is
    // already open.
    beacon.Start();
    streamer.Start();
    // The silence timer exists only when --silent-after is above 0. Its lambda captures options
    // and streamer by reference, which stays valid because both live in main until app.exec
    // returns.
    if (options.silentAfterSeconds > 0) {
        // At most 86400 * 1000 = 86,400,000 ms, which fits in an int.
        QTimer::singleShot(options.silentAfterSeconds * 1000, &app, [&options, &streamer] {
            // The streamer holds a const reference to this same SimOptions, so flipping the flag
            // through main's copy is seen on its next tick without any call.
            options.silent = true;
            // When its last meter datagram went, on the clock since boot that a program's log
            // can stamp its lines with too (QT_MESSAGE_PATTERN %{time boot}): how long a program
            // took to notice is measured from there.
            std::printf("radiosim: silent; last meter datagram at %.3f s since boot\n",
                        streamer.LastSentMs() / 1000.0);  // SimLog itself stays quiet now
            std::fflush(stdout);
            // The return is timed from the moment of silence, so --silent-after 5 --silent-for 10
            // is silent from 5 s to 15 s after start. A value of 0 leaves it silent for good.
            if (options.silentForSeconds > 0)
                QTimer::singleShot(options.silentForSeconds * 1000, [&options] {
                    options.silent = false;
                    // Logged after the flag is cleared, so the line is not part of the silence.
                    SimLog("back");
                });
        });
    }
    // With --seconds 0 nothing ends the run; otherwise quit makes app.exec return 0.
    if (options.seconds > 0)
        QTimer::singleShot(options.seconds * 1000, &app, &QCoreApplication::quit);
    // The event loop drives every timer and socket, and its result becomes the exit status.
    return app.exec();
}
