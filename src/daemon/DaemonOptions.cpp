#include "daemon/DaemonOptions.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

#include "base/CommandLine.h"
#include "monitor/MonitorConfig.h"

namespace {
bool ParseNumber(const QString &text, int lowest, int highest, int &out) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < lowest || v > highest) return false;
    out = v;
    return true;
}

void Refuse(const QStringList &arguments, const QString &text, int &exitCode) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(QFileInfo(arguments.value(0)).fileName()),
                 qPrintable(text));
    exitCode = 2;
}
}  // namespace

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
    if (!ParseCommandLine(parser, arguments, exitCode)) return std::nullopt;

    DaemonOptions o;
    if (parser.isSet(settings)) {
        o.settingsPath = parser.value(settings);
        if (o.settingsPath.isEmpty() || QFileInfo(o.settingsPath).isDir()) {
            Refuse(arguments, QStringLiteral("--settings needs the path of a file"), exitCode);
            return std::nullopt;
        }
    }
    if (parser.isSet(radio)) {
        const QByteArray serial = parser.value(radio).trimmed().toLatin1();
        if (serial.isEmpty()) {
            Refuse(arguments, QStringLiteral("--radio needs a serial number"), exitCode);
            return std::nullopt;
        }
        o.radio = serial;
    }
    QString why;
    if (parser.isSet(mqtt)) {
        o.mqtt = parser.value(mqtt);
        if (!ParseMqttUrl(*o.mqtt, &why)) {
            Refuse(arguments, QStringLiteral("--mqtt: ") + why, exitCode);
            return std::nullopt;
        }
    }
    if (parser.isSet(metrics)) {
        o.metrics = parser.value(metrics);
        if (!ParseMetricsAddress(*o.metrics, &why)) {
            Refuse(arguments, QStringLiteral("--metrics: ") + why, exitCode);
            return std::nullopt;
        }
    }
    int number = 0;
    if (parser.isSet(period)) {
        if (!ParseNumber(parser.value(period), MonitorConfig::MinPeriodMs,
                         MonitorConfig::MaxPeriodMs, number)) {
            Refuse(arguments,
                   QStringLiteral("--period takes a number of milliseconds from %1 to %2")
                       .arg(MonitorConfig::MinPeriodMs)
                       .arg(MonitorConfig::MaxPeriodMs),
                   exitCode);
            return std::nullopt;
        }
        o.periodMs = number;
    }
    if (parser.isSet(discoveryPort)) {
        if (!ParseNumber(parser.value(discoveryPort), 1, 65535, number)) {
            Refuse(arguments,
                   QStringLiteral("--discovery-port takes a port number from 1 to 65535"),
                   exitCode);
            return std::nullopt;
        }
        o.discoveryPort = quint16(number);
    }
    if (parser.isSet(replyTimeout)) {
        if (!ParseNumber(parser.value(replyTimeout), 1, 600000, number)) {
            Refuse(
                arguments,
                QStringLiteral("--reply-timeout takes a number of milliseconds from 1 to 600000"),
                exitCode);
            return std::nullopt;
        }
        o.replyTimeoutMs = number;
    }
    return o;
}
