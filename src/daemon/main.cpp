// dorvmeterd: follows one radio without a display and publishes its meters to an MQTT broker
// and a Prometheus endpoint. Logs go to stderr (the journal, under systemd).
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTimer>
#include <cstdio>

#include "alarms/AlarmEngine.h"
#include "alarms/AlarmRule.h"
#include "alarms/AlarmWords.h"
#include "base/CommandLine.h"
#include "base/EventLoopWatch.h"
#include "base/IniFile.h"
#include "base/Settings.h"
#include "base/TerminationSignals.h"
#include "base/Version.h"
#include "daemon/DaemonOptions.h"
#include "monitor/ProgramClose.h"
#include "monitor/StationMonitor.h"
#include "radio/RadioSession.h"

Q_LOGGING_CATEGORY(lcDaemon, "dorv.daemon")

namespace {
const char *StateWord(RadioSession::State s) {
    switch (s) {
        case RadioSession::State::Idle:
            return "idle";
        case RadioSession::State::Searching:
            return "searching for the radio";
        case RadioSession::State::Connecting:
            return "connecting";
        case RadioSession::State::Connected:
            return "connected";
        case RadioSession::State::Lost:
            return "radio lost; waiting for it to be heard again";
        case RadioSession::State::Closing:
            return "closing";
        case RadioSession::State::Closed:
        default:
            return "closed";
    }
}
}  // namespace

int main(int argc, char **argv) {
    QCoreApplication::setApplicationName(QStringLiteral("dorvmeterd"));
    QCoreApplication::setApplicationVersion(QLatin1String(FileVersionText));
    int exitCode = 0;
    const std::optional<DaemonOptions> options =
        ParseDaemonOptions(ArgumentList(argc, argv), exitCode);
    if (!options) return exitCode;

    QCoreApplication app(argc, argv);
    EventLoopWatch::StartIfWanted(&app);
    // The journal stamps the time itself; debug output only when asked (QT_LOGGING_RULES).
    qSetMessagePattern(QStringLiteral("%{if-category}%{category}: %{endif}%{message}"));
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    IniFile ini(options->settingsPath.isEmpty() ? SettingsFilePath() : options->settingsPath);
    MonitorConfig config = LoadMonitorConfig(ini);
    if (options->radio) config.Radio = *options->radio;
    if (options->mqtt) config.Mqtt = *options->mqtt;
    if (options->metrics) config.Metrics = *options->metrics;
    if (options->periodMs) config.PeriodMs = *options->periodMs;
    if (config.Mqtt.isEmpty() && config.Metrics.isEmpty()) {
        std::fprintf(stderr,
                     "dorvmeterd: nothing to publish: give --mqtt or --metrics (or Mqtt or "
                     "Metrics in the [Monitor] section of %s)\n",
                     qPrintable(ini.Path()));
        return 2;
    }

    RadioSession session;
    RadioSession::Options so;
    so.discoveryPort = options->discoveryPort;
    so.replyTimeoutMs = options->replyTimeoutMs;
    session.SetOptions(so);
    session.OnlySerial = config.Radio;
    // What is known of the session, in the words the session topic carries, when they change.
    QByteArray sessionWords;
    const auto sayWords = [&session, &sessionWords] {
        const QByteArray words = SessionWords(session);
        if (words == sessionWords) return;
        sessionWords = words;
        qCInfo(lcDaemon).noquote() << QString::fromLatin1(words);
    };
    QObject::connect(&session, &RadioSession::StatusChanged, &session, sayWords);
    QObject::connect(&session, &RadioSession::CatalogueCompleted, &session, sayWords);
    QObject::connect(&session, &RadioSession::StateChanged, [&session](RadioSession::State s) {
        const RadioSession::Status &st = session.status();
        QString line = QLatin1String(StateWord(s));
        if (s == RadioSession::State::Connecting || s == RadioSession::State::Connected)
            line += QStringLiteral(" (radio %1 at %2)")
                        .arg(st.radio.serial.text(), QString::fromLatin1(st.host));
        if (st.problem == RadioSession::Problem::ConnectFailed)
            line += QStringLiteral(": ") + st.reason;
        qCInfo(lcDaemon).noquote() << line;
    });

    // The alarm rules of the settings file, published as they change; no journal file here:
    // the broker carries the events.
    AlarmEngine alarms(session, QString());
    alarms.SetRules(LoadAlarmRules(ini));  // sections it cannot use are logged and left alone
    // The alarm that asks most, said when it changes: the same choice as the desktop's title.
    QString alarmSummary;
    QObject::connect(&alarms, &AlarmEngine::Changed, &alarms, [&alarms, &alarmSummary] {
        const QList<int> asking = alarms.Asking();
        const QString now = asking.isEmpty()
                                ? QString()
                                : QStringLiteral("%1 (%2 asking)")
                                      .arg(AlarmSentence(alarms.Rules()[asking.first()],
                                                         alarms.StatusOf(asking.first())))
                                      .arg(asking.size());
        if (now == alarmSummary) return;
        alarmSummary = now;
        qCInfo(lcDaemon).noquote() << (now.isEmpty() ? QStringLiteral("no alarm asks") : now);
    });

    StationMonitor monitor(session, &alarms);
    QString why;
    if (!monitor.Start(config, &why)) {
        std::fprintf(stderr, "dorvmeterd: %s\n", qPrintable(why));
        return 1;
    }
    if (!session.StartDiscovery()) {
        std::fprintf(stderr, "dorvmeterd: cannot listen for radios on UDP port %d\n",
                     int(options->discoveryPort));
        return 1;
    }

    // SIGTERM, SIGINT, SIGHUP: unsubscribe from the radio, say "offline", then end.
    ProgramClose close(session, [&monitor] { return &monitor; });
    QObject::connect(&close, &ProgramClose::Finished, &app, &QCoreApplication::quit);
    TerminationSignals terminate([&close] {
        if (close.Closing()) return;
        qCInfo(lcDaemon) << "ending: unsubscribing and saying offline";
        close.Begin();
    });
    return QCoreApplication::exec();
}
