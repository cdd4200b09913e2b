// What station monitoring publishes and where: the broker, the topics, the metrics endpoint and
// the period, kept in the settings file's "Monitor" section and overridden from the command
// line of the headless program.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <optional>

class IniFile;

inline constexpr char MonitorSection[] = "Monitor";

// "mqtt://[user@]host[:port]", or "mqtts://" for TLS.
struct MqttAddress {
    bool tls = false;
    QByteArray user;
    QString host;
    quint16 port = 1883;
};
// The broker's address; nullopt (with why in error) when the text is not one. A password in the
// address is refused: it would stand in the process list and the shell's history.
std::optional<MqttAddress> ParseMqttUrl(const QString &text, QString *error);

// "ADDRESS:PORT", "[IPv6]:PORT" or a bare port (on 127.0.0.1).
struct MetricsAddress {
    QHostAddress address{QHostAddress::LocalHost};
    quint16 port = 0;
};
std::optional<MetricsAddress> ParseMetricsAddress(const QString &text, QString *error);

struct MonitorConfig {
    static constexpr int DefaultPeriodMs = 1000;
    static constexpr int MinPeriodMs = 100;
    static constexpr int MaxPeriodMs = 3600000;

    // The desktop program publishes only when this is on; the headless one always does.
    bool Enabled = false;
    QString Mqtt;          // broker address; empty: no MQTT
    QByteArray Password;   // the broker password, when not in a file
    QString PasswordFile;  // a file whose first line is the password
    QString CaFile;        // certificate authorities for mqtts (empty: the system's)
    QByteArray TopicPrefix = "dorvmeter";
    QByteArray DiscoveryPrefix = "homeassistant";  // empty: no Home Assistant discovery
    QString Metrics;                               // "ADDRESS:PORT"; empty: no endpoint
    qint32 PeriodMs = DefaultPeriodMs;
    QByteArray Radio;  // the serial number of the radio to follow; empty: the first heard

    // Why the settings cannot be used (empty when they can).
    QString Problem() const;
    bool operator==(const MonitorConfig &o) const;
    bool operator!=(const MonitorConfig &o) const { return !(*this == o); }
};

// The "Monitor" section; a key left out or unreadable takes its default.
MonitorConfig LoadMonitorConfig(IniFile &ini);
// Writes every key in one save; false when the file could not be written.
bool SaveMonitorConfig(IniFile &ini, const MonitorConfig &config);

// The password to log in with: from PasswordFile (its first line) when one is named, else
// Password, else, under systemd, the credential "mqtt-password" when the unit passes one.
// nullopt (with why in error) when a named file cannot be read.
std::optional<QByteArray> MqttPassword(const MonitorConfig &config, QString *error);

// A topic prefix publishes under: not empty, no wildcard, no NUL, no leading or trailing '/'.
bool ValidTopicPrefix(const QByteArray &prefix);
