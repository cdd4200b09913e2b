/*
 * Turns dorvmeterd's argument list into a DaemonOptions value, or refuses it. The options are
 * declared on a QCommandLineParser, and ParseCommandLine does the parsing. Each option that was
 * given is then checked in a fixed order; the first bad one is reported through RefuseArgument,
 * which also sets exitCode. Options that were not given keep the defaults of DaemonOptions.
 */
#include "daemon/DaemonOptions.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include "base/CommandLine.h"
#include "monitor/MonitorConfig.h"

// Returns a value only when every option that was given passes its check; nothing after the first
// refusal is looked at.
std::optional<DaemonOptions> ParseDaemonOptions(const QStringList &arguments, int &exitCode) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Publishes the meters of a networked transceiver to an MQTT broker and a Prometheus "
        "endpoint, without a display. Options given here override the [Monitor] section of the "
        "settings file."));
    const QCommandLineOption settings(
        QStringLiteral("settings"),
        QStringLiteral("Read the settings from <file> instead of dorvmeterd.ini in the user's "
                       "settings folder."),
        QStringLiteral("file"));
    const QCommandLineOption radio(
        QStringLiteral("radio"),
        QStringLiteral("Connect only the radio with this serial number (default: the first "
                       "heard)."),
        QStringLiteral("serial"));
    const QCommandLineOption mqtt(
        QStringLiteral("mqtt"),
        QStringLiteral("Publish to the broker at <url>: mqtt://[user@]host[:port], or mqtts:// "
                       "for TLS. The password comes from the settings file (Password or "
                       "PasswordFile), never from the command line."),
        QStringLiteral("url"));
    const QCommandLineOption metrics(
        QStringLiteral("metrics"),
        QStringLiteral("Serve Prometheus metrics at http://<address:port>/metrics (a bare port "
                       "listens on 127.0.0.1)."),
        QStringLiteral("address:port"));
    const QCommandLineOption period(
        QStringLiteral("period"),
        QStringLiteral("Publish each meter's state every <ms> milliseconds (default 1000)."),
        QStringLiteral("ms"));
    const QCommandLineOption discoveryPort(
        QStringLiteral("discovery-port"),
        QStringLiteral("Listen for radio announcements on UDP <port> (default 4992)."),
        QStringLiteral("port"));
    const QCommandLineOption replyTimeout(
        QStringLiteral("reply-timeout"),
        QStringLiteral("Wait at most <ms> for the radio's reply to a command (default 5000)."),
        QStringLiteral("ms"));
    parser.addOptions({settings, radio, mqtt, metrics, period, discoveryPort, replyTimeout});
    // A false result means help, the version or a parse error was already handled and exitCode is
    // already set, so returning here is enough.
    if (!ParseCommandLine(parser, arguments, exitCode)) return std::nullopt;

    DaemonOptions o;
    if (parser.isSet(settings)) {
        o.settingsPath = parser.value(settings);
        // Only an empty value or an existing directory is refused; a path that does not exist yet
        // gets through here.
        if (o.settingsPath.isEmpty() || QFileInfo(o.settingsPath).isDir()) {
            RefuseArgument(arguments, QStringLiteral("--settings needs the path of a file"),
                           exitCode);
            return std::nullopt;
        }
    }
    if (parser.isSet(radio)) {
        // A value of only blanks trims to empty and is refused below.
        const QByteArray serial = parser.value(radio).trimmed().toLatin1();
        if (serial.isEmpty()) {
            RefuseArgument(arguments, QStringLiteral("--radio needs a serial number"), exitCode);
            return std::nullopt;
        }
        o.radio = serial;
    }
    // Read only just after a failed ParseMqttUrl or ParseMetricsAddress, so sharing it between the
    // two does no harm.
    QString why;
    if (parser.isSet(mqtt)) {
        // The option keeps the text exactly as typed; ParseMqttUrl only checks it.
        o.mqtt = parser.value(mqtt);
        if (!ParseMqttUrl(*o.mqtt, &why)) {
            RefuseArgument(arguments, QStringLiteral("--mqtt: ") + why, exitCode);
            return std::nullopt;
        }
    }
    if (parser.isSet(metrics)) {
        o.metrics = parser.value(metrics);
        if (!ParseMetricsAddress(*o.metrics, &why)) {
            RefuseArgument(arguments, QStringLiteral("--metrics: ") + why, exitCode);
            return std::nullopt;
        }
    }
    // Reused by the three numeric options; it is copied into o only after its own parse succeeds.
    int number = 0;
    if (parser.isSet(period)) {
        // The message's range comes from the same two constants as the check, so the two always
        // agree.
        if (!ParseOptionNumber(parser.value(period), MonitorConfig::MinPeriodMs,
                               MonitorConfig::MaxPeriodMs, number)) {
            RefuseArgument(arguments,
                           QStringLiteral("--period takes a number of milliseconds from %1 to %2")
                               .arg(MonitorConfig::MinPeriodMs)
                               .arg(MonitorConfig::MaxPeriodMs),
                           exitCode);
            return std::nullopt;
        }
        o.periodMs = number;
    }
    if (parser.isSet(discoveryPort)) {
        if (!ParseOptionNumber(parser.value(discoveryPort), 1, 65535, number)) {
            RefuseArgument(arguments,
                           QStringLiteral("--discovery-port takes a port number from 1 to 65535"),
                           exitCode);
            return std::nullopt;
        }
        // The check against 1..65535 keeps the value inside quint16's range before the cast.
        o.discoveryPort = quint16(number);
    }
    if (parser.isSet(replyTimeout)) {
        // The upper bound of 600000 ms is ten minutes.
        if (!ParseOptionNumber(parser.value(replyTimeout), 1, 600000, number)) {
            RefuseArgument(
                arguments,
                QStringLiteral("--reply-timeout takes a number of milliseconds from 1 to 600000"),
                exitCode);
            return std::nullopt;
        }
        o.replyTimeoutMs = number;
    }
    // Optionals left empty let main keep the settings file's [Monitor] values, for example
    // config.Mqtt when --mqtt is absent.
    return o;
}
