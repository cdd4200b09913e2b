/*
 * Parses and checks the monitor settings: the broker URL, the metrics listen address and the topic
 * prefixes. Each parser returns nullopt with a translated reason. Problem runs the same parsers
 * over the stored text and returns the first reason it meets. The load and save functions map the
 * fields to keys of the Monitor section. MqttPassword resolves the broker password from a named
 * file, from the settings, or from a systemd credentials folder.
 */
#include "monitor/MonitorConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QUrl>

#include "base/IniFile.h"

Q_LOGGING_CATEGORY(lcMonitorConfig, "dorv.monitor.config")

namespace {
// The context lupdate files these texts under.
struct Words {
    Q_DECLARE_TR_FUNCTIONS(MonitorConfig)
};

// A null error pointer means the caller wants no reason, so the text is dropped.
void Say(QString *error, const QString &text) {
    if (error) *error = text;
}

// The longest password file read: a password, not a file that happens to be named.
constexpr qint64 MaxPasswordFileBytes = 4096;
}  // namespace

std::optional<MqttAddress> ParseMqttUrl(const QString &text, QString *error) {
    // StrictMode makes QUrl reject malformed input outright, which then fails the isValid check
    // below.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    MqttAddress a;
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("mqtt") && scheme != QLatin1String("mqtts"))) {
        Say(error, Words::tr("the broker address must read mqtt://[user@]host[:port] or "
                             "mqtts://[user@]host[:port]"));
        return std::nullopt;
    }
    if (!url.password().isEmpty()) {
        Say(error, Words::tr("no password in the broker address: put it in the settings "
                             "file (Password or PasswordFile in [Monitor])"));
        return std::nullopt;
    }
    if (url.host().isEmpty()) {
        Say(error, Words::tr("the broker address names no host"));
        return std::nullopt;
    }
    if ((!url.path().isEmpty() && url.path() != QLatin1String("/")) || url.hasQuery() ||
        url.hasFragment()) {
        Say(error, Words::tr("the broker address has a path, query or fragment"));
        return std::nullopt;
    }
    a.tls = scheme == QLatin1String("mqtts");
    a.user = url.userName().toUtf8();
    a.host = url.host();
    const int port = url.port(a.tls ? 8883 : 1883);
    if (port < 1 || port > 65535) {
        Say(error, Words::tr("the broker's port must be 1 to 65535"));
        return std::nullopt;
    }
    a.port = quint16(port);
    return a;
}

std::optional<MetricsAddress> ParseMetricsAddress(const QString &text, QString *error) {
    const QString t = text.trimmed();
    MetricsAddress a;
    QString host, portText;
    // The last colon is used so IPv6 colons stay in the host: "[::1]:9100" gives host "::1" after
    // the brackets are stripped, and port "9100".
    const int colon = t.lastIndexOf(QLatin1Char(':'));
    if (colon < 0) {
        portText = t;  // a bare port: on loopback
    } else {
        host = t.left(colon);
        portText = t.mid(colon + 1);
        if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
            host = host.mid(1, host.size() - 2);
    }
    bool ok = false;
    // toInt fails on anything but a whole number, so "9100x" or an empty port is refused.
    const int port = portText.toInt(&ok);
    if (!ok || port < 1 || port > 65535) {
        Say(error, Words::tr("the metrics endpoint must read ADDRESS:PORT with a port from 1 "
                             "to 65535"));
        return std::nullopt;
    }
    a.port = quint16(port);
    // An empty host, as in ":9100" or a bare "9100", keeps the loopback default.
    if (!host.isEmpty()) {
        // "localhost" is mapped by hand because setAddress accepts only literal addresses.
        if (host == QLatin1String("localhost")) {
            a.address = QHostAddress(QHostAddress::LocalHost);
        } else if (!a.address.setAddress(host)) {
            Say(error, Words::tr("the metrics endpoint's address must be an IP address "
                                 "(127.0.0.1, 0.0.0.0, ::1, ...)"));
            return std::nullopt;
        }
    }
    return a;
}

bool ValidTopicPrefix(const QByteArray &prefix) {
    // A NUL is refused because the prefix later goes out as a C string, which would end there.
    if (prefix.isEmpty() || prefix.startsWith('/') || prefix.endsWith('/')) return false;
    for (const char c : prefix)
        if (c == '+' || c == '#' || c == '\0') return false;
    return true;
}

QString MonitorConfig::Problem() const {
    QString why;
    // The checks run in order and only the first failing one is reported.
    if (!Mqtt.isEmpty() && !ParseMqttUrl(Mqtt, &why)) return why;
    if (!Metrics.isEmpty() && !ParseMetricsAddress(Metrics, &why)) return why;
    if (!ValidTopicPrefix(TopicPrefix))
        return Words::tr(
            "the topic prefix must not be empty, hold + or #, or begin or end "
            "with /");
    // An empty discovery prefix is allowed and turns discovery off; only a non-empty one must be
    // valid.
    if (!DiscoveryPrefix.isEmpty() && !ValidTopicPrefix(DiscoveryPrefix))
        return Words::tr("the discovery prefix must not hold + or #, or begin or end with /");
    if (PeriodMs < MinPeriodMs || PeriodMs > MaxPeriodMs)
        return Words::tr("the period must be %1 to %2 ms").arg(MinPeriodMs).arg(MaxPeriodMs);
    return {};
}

bool MonitorConfig::operator==(const MonitorConfig &o) const {
    return Enabled == o.Enabled && Mqtt == o.Mqtt && Password == o.Password &&
           PasswordFile == o.PasswordFile && CaFile == o.CaFile && TopicPrefix == o.TopicPrefix &&
           DiscoveryPrefix == o.DiscoveryPrefix && Metrics == o.Metrics && PeriodMs == o.PeriodMs &&
           Radio == o.Radio;
}

MonitorConfig LoadMonitorConfig(IniFile &ini) {
    MonitorConfig c;
    const char *s = MonitorSection;
    c.Enabled = ini.ReadBool(s, "Enabled", c.Enabled);
    c.Mqtt = QString::fromUtf8(ini.ReadString(s, "Mqtt", {}));
    c.Password = ini.ReadString(s, "Password", {});
    c.PasswordFile = QString::fromUtf8(ini.ReadString(s, "PasswordFile", {}));
    c.CaFile = QString::fromUtf8(ini.ReadString(s, "CaFile", {}));
    c.TopicPrefix = ini.ReadString(s, "TopicPrefix", c.TopicPrefix);
    c.DiscoveryPrefix = ini.ReadString(s, "DiscoveryPrefix", c.DiscoveryPrefix);
    c.Metrics = QString::fromUtf8(ini.ReadString(s, "Metrics", {}));
    c.PeriodMs = ini.ReadInteger(s, "PeriodMs", c.PeriodMs);
    c.Radio = ini.ReadString(s, "Radio", {});
    // An out-of-range period is replaced with the default and a warning, not refused as Problem
    // would.
    if (c.PeriodMs < MonitorConfig::MinPeriodMs || c.PeriodMs > MonitorConfig::MaxPeriodMs) {
        qCWarning(lcMonitorConfig) << "PeriodMs" << c.PeriodMs << "is out of range; using"
                                   << MonitorConfig::DefaultPeriodMs;
        c.PeriodMs = MonitorConfig::DefaultPeriodMs;
    }
    return c;
}

bool SaveMonitorConfig(IniFile &ini, const MonitorConfig &c) {
    const char *s = MonitorSection;
    // Hold and Release bracket the writes so they are saved together, and Release's result tells
    // whether the save succeeded.
    ini.Hold();
    ini.WriteBool(s, "Enabled", c.Enabled);
    ini.WriteString(s, "Mqtt", c.Mqtt.toUtf8());
    ini.WriteString(s, "Password", c.Password);
    ini.WriteString(s, "PasswordFile", c.PasswordFile.toUtf8());
    ini.WriteString(s, "CaFile", c.CaFile.toUtf8());
    ini.WriteString(s, "TopicPrefix", c.TopicPrefix);
    ini.WriteString(s, "DiscoveryPrefix", c.DiscoveryPrefix);
    ini.WriteString(s, "Metrics", c.Metrics.toUtf8());
    ini.WriteInteger(s, "PeriodMs", c.PeriodMs);
    ini.WriteString(s, "Radio", c.Radio);
    return ini.Release();
}

std::optional<QByteArray> MqttPassword(const MonitorConfig &config, QString *error) {
    QString path = config.PasswordFile;
    // The inline Password is used only when no file is named.
    if (path.isEmpty() && !config.Password.isEmpty()) return config.Password;
    if (path.isEmpty()) {
        // systemd's LoadCredential= hands the file over in a folder of the service's own.
        const QString credentials = qEnvironmentVariable("CREDENTIALS_DIRECTORY");
        // Without a credentials folder, or a credential file in it, the password is empty, which
        // is not an error.
        if (credentials.isEmpty()) return QByteArray();
        path = QDir(credentials).filePath(QStringLiteral("mqtt-password"));
        if (!QFile::exists(path)) return QByteArray();
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        Say(error, Words::tr("cannot read the password file %1: %2").arg(path, f.errorString()));
        return std::nullopt;
    }
    // At most MaxPasswordFileBytes are read, so a large file named by mistake is not read whole.
    QByteArray bytes = f.read(MaxPasswordFileBytes);
    const qsizetype end = bytes.indexOf('\n');
    // Only the first line is kept, with a trailing CR dropped: "secret\r\nmore" gives "secret".
    if (end >= 0) bytes.truncate(end);
    if (bytes.endsWith('\r')) bytes.chop(1);
    return bytes;
}
