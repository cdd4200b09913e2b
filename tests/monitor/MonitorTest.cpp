// What station monitoring sends: topic levels that stay one level, the JSON payloads, Home
// Assistant's kinds, the settings and addresses, the meter digest's periods and the Prometheus
// page, checked by Prometheus' own promtool.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "alarms/AlarmEngine.h"
#include "alarms/AlarmRule.h"
#include "base/IniFile.h"
#include "monitor/MeterDigest.h"
#include "monitor/MetricsText.h"
#include "monitor/MonitorConfig.h"
#include "monitor/MqttTopics.h"
#include "radio/RadioSession.h"
#include "support/ScriptedRadio.h"
#include "support/TestSupport.h"

namespace {
TMeterRec Meter(const QByteArray &source, const QByteArray &name, const QByteArray &number,
                const QByteArray &unit = "Volts") {
    TMeterRec m;
    m.Source = source;
    m.Name = name;
    m.Number = number;
    m.Units = unit;
    m.Description = "A meter";
    return m;
}

QJsonObject Json(const QByteArray &bytes) {
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(bytes, &e);
    EXPECT_EQ(e.error, QJsonParseError::NoError) << bytes.constData();
    return d.object();
}

// A session connected to a radio of the test's own that has described the fixtures' meters;
// datagrams are handed to the stream directly.
struct Connected {
    ScriptedRadio radio;
    RadioSession session;
    Connected() {
        radio.Catalogue = CatalogueLines();
        radio.AnswerLikeARadio();
        RadioSession::Options o;
        o.maxMeterPort = 65535;
        session.SetOptions(o);
    }
    void Connect() {
        TRadioRec rec;
        rec.serial = "1111-2222";
        ASSERT_TRUE(session.ConnectRadio("127.0.0.1", QByteArray::number(radio.Port()), rec));
        ASSERT_TRUE(WaitUntil([&] { return session.CatalogueComplete(); }));
    }
    void Send(const QList<QPair<int, int>> &pairs) {
        ASSERT_TRUE(session.Stream.OnUdpDataIn(MakeMeterDatagram(pairs), "127.0.0.1"));
    }
};
}  // namespace

TEST(MqttTopics, EveryTextStaysOneLevelAndNoTwoTextsShareAnId) {
    const struct {
        QByteArray text, level, id;
    } cases[] = {
        {"FWDPWR", "FWDPWR", "FWDPWR"},
        {"+13.8A", "%2B13.8A", "_2B13_2E8A"},
        {"NR/ANF", "NR%2FANF", "NR_2FANF"},
        {"#", "%23", "_23"},
        {"$SYS", "%24SYS", "_24SYS"},
        {"a b%", "a%20b%25", "a_20b_25"},
        {"SC_MIC", "SC_MIC", "SC_5FMIC"},
        {"SC_5FMIC", "SC_5FMIC", "SC_5F5FMIC"},  // not the id of "SC_MIC"
        {QByteArray("\xe9\0", 2), "%E9%00", "_E9_00"},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(TopicLevel(c.text), c.level) << c.text.constData();
        EXPECT_EQ(DiscoveryId(c.text), c.id) << c.text.constData();
    }
    const TMeterRec supply = Meter("RAD", "+13.8A", "334");
    EXPECT_EQ(MeterTopic("dorvmeter", "1111-2222", supply),
              "dorvmeter/1111-2222/meter/RAD/%2B13.8A/334");
    EXPECT_EQ(StatusTopic("shack/dorv", "12/34"), "shack/dorv/12%2F34/status");
    EXPECT_EQ(AlarmTopic("dorvmeter", "S", 3), "dorvmeter/S/alarm/3");
    EXPECT_EQ(MeterDiscoveryTopic("homeassistant", "1111-2222", supply),
              "homeassistant/sensor/dorvmeter_1111-2222/RAD__2B13_2E8A_334/config");
}

TEST(MqttTopics, PayloadsCarryTheValuesTheUnitsAndWhatHomeAssistantNeeds) {
    const TMeterRec fwd = Meter("TX", "FWDPWR", "1", "dBm");
    const QDateTime t(QDate(2026, 12, 13), QTime(14, 2, 11, 250), Qt::UTC);
    const QJsonObject state = Json(MeterStatePayload(fwd, {47.5, 40.25, 50, 46.125, 28, t}));
    EXPECT_EQ(state["value"].toDouble(), 47.5);
    EXPECT_EQ(state["min"].toDouble(), 40.25);
    EXPECT_EQ(state["max"].toDouble(), 50);
    EXPECT_EQ(state["mean"].toDouble(), 46.125);
    EXPECT_EQ(state["count"].toInt(), 28);
    EXPECT_EQ(state["unit"].toString(), "dBm");
    EXPECT_EQ(state["time"].toString(), "2026-12-13T14:02:11.250Z");

    TRadioRec radio;
    radio.model = "RADIO-6500M";
    radio.nickname = "Shack";
    radio.version = "3.1.8";
    const QJsonObject config = Json(MeterDiscoveryPayload("dorvmeter", radio, "1111-2222", fwd));
    EXPECT_EQ(config["unique_id"].toString(), "dorvmeter_1111-2222_TX_FWDPWR_1");
    EXPECT_EQ(config["state_topic"].toString(), "dorvmeter/1111-2222/meter/TX/FWDPWR/1");
    EXPECT_EQ(config["availability_topic"].toString(), "dorvmeter/1111-2222/status");
    EXPECT_EQ(config["device_class"].toString(), "signal_strength");
    EXPECT_EQ(config["unit_of_measurement"].toString(), "dBm");
    EXPECT_EQ(config["state_class"].toString(), "measurement");
    EXPECT_EQ(config["name"].toString(), "A meter");
    const QJsonObject device = config["device"].toObject();
    EXPECT_EQ(device["serial_number"].toString(), "1111-2222");
    EXPECT_EQ(device["model"].toString(), "RADIO-6500M");
    EXPECT_EQ(device["name"].toString(), "Shack");

    // Home Assistant's classes where one fits, in its own unit spelling; none for the rest.
    const struct {
        QByteArray unit, cls, haUnit;
    } kinds[] = {{"dBm", "signal_strength", "dBm"},
                 {"dB", "signal_strength", "dB"},
                 {"Watts", "power", "W"},
                 {"Volts", "voltage", "V"},
                 {"Amps", "current", "A"},
                 {"degC", "temperature",
                  "\xc2\xb0"
                  "C"},
                 {"degF", "temperature",
                  "\xc2\xb0"
                  "F"},
                 {"SWR", "", "SWR"},
                 {"dBFS", "", "dBFS"},
                 {"RPM", "", "RPM"}};
    for (const auto &k : kinds) {
        EXPECT_EQ(HaKindOf(k.unit).deviceClass, k.cls) << k.unit.constData();
        EXPECT_EQ(HaKindOf(k.unit).unit, k.haUnit) << k.unit.constData();
    }

    AlarmRule rule;
    rule.Source = "TX";
    rule.Name = "SWR";
    rule.Number = "3";
    rule.Above = 2.5;
    AlarmEngine::Status s;
    s.state = AlarmState::Raised;
    s.condition = AlarmCondition::Above;
    s.hasValue = true;
    s.value = 3.1;
    s.limit = 2.5;
    s.raisedAt = t;
    const QJsonObject alarm = Json(AlarmStatePayload(rule, s));
    EXPECT_EQ(alarm["state"].toString(), "raised");
    EXPECT_EQ(alarm["condition"].toString(), "above");
    EXPECT_EQ(alarm["meter"].toString(), "TX SWR 3");
    EXPECT_EQ(alarm["value"].toDouble(), 3.1);
    EXPECT_EQ(alarm["raised"].toString(), "2026-12-13T14:02:11.250Z");
}

TEST(MonitorConfig, AddressesAndSettingsAreTakenOrRefusedWithAReason) {
    const struct {
        QString text;
        bool ok;
        bool tls;
        QByteArray user;
        QString host;
        int port;
    } brokers[] = {
        {"mqtt://broker.lan", true, false, "", "broker.lan", 1883},
        {"mqtts://shack@broker.lan", true, true, "shack", "broker.lan", 8883},
        {"mqtt://127.0.0.1:18830", true, false, "", "127.0.0.1", 18830},
        {"mqtt://[::1]:1884", true, false, "", "::1", 1884},
        {"mqtt://user:secret@broker", false, false, "", "", 0},  // no password on a command line
        {"http://broker", false, false, "", "", 0},
        {"mqtt://", false, false, "", "", 0},
        {"mqtt://broker/topic", false, false, "", "", 0},
        {"mqtt://broker:0", false, false, "", "", 0},
        {"broker", false, false, "", "", 0},
    };
    for (const auto &b : brokers) {
        QString why;
        const std::optional<MqttAddress> a = ParseMqttUrl(b.text, &why);
        ASSERT_EQ(a.has_value(), b.ok) << qPrintable(b.text);
        if (!a) {
            EXPECT_FALSE(why.isEmpty());
            continue;
        }
        EXPECT_EQ(a->tls, b.tls);
        EXPECT_EQ(a->user, b.user);
        EXPECT_EQ(a->host, b.host);
        EXPECT_EQ(a->port, b.port);
    }
    const struct {
        QString text;
        bool ok;
        QString address;
        int port;
    } endpoints[] = {{"9464", true, "127.0.0.1", 9464}, {"0.0.0.0:9464", true, "0.0.0.0", 9464},
                     {"[::1]:9464", true, "::1", 9464}, {"localhost:9", true, "127.0.0.1", 9},
                     {"somehost:9464", false, "", 0},   {"127.0.0.1:", false, "", 0},
                     {"127.0.0.1:70000", false, "", 0}};
    for (const auto &e : endpoints) {
        const std::optional<MetricsAddress> a = ParseMetricsAddress(e.text, nullptr);
        ASSERT_EQ(a.has_value(), e.ok) << qPrintable(e.text);
        if (!a) continue;
        EXPECT_EQ(a->address.toString(), e.address);
        EXPECT_EQ(a->port, e.port);
    }

    QTemporaryDir dir;
    IniFile ini(dir.filePath("d.ini"));
    MonitorConfig defaults = LoadMonitorConfig(ini);
    EXPECT_EQ(defaults, MonitorConfig());
    EXPECT_TRUE(defaults.Problem().isEmpty());
    MonitorConfig c;
    c.Enabled = true;
    c.Mqtt = "mqtt://shack@127.0.0.1";
    c.PasswordFile = dir.filePath("secret");
    c.TopicPrefix = "station/dorv";
    c.Metrics = "127.0.0.1:9464";
    c.PeriodMs = 500;
    c.Radio = "1111-2222";
    ASSERT_TRUE(SaveMonitorConfig(ini, c));
    IniFile again(dir.filePath("d.ini"));
    EXPECT_EQ(LoadMonitorConfig(again), c);
    // A period out of range falls back to the default; a bad prefix is refused.
    again.WriteInteger(MonitorSection, "PeriodMs", 5);
    EXPECT_EQ(LoadMonitorConfig(again).PeriodMs, MonitorConfig::DefaultPeriodMs);
    for (const QByteArray prefix : {"", "a/+/b", "dorv/#", "/dorv", "dorv/"}) {
        MonitorConfig bad;
        bad.TopicPrefix = prefix;
        EXPECT_FALSE(bad.Problem().isEmpty()) << prefix.constData();
    }

    // The password: the named file's first line, else the settings' own; a missing file says so.
    QString why;
    EXPECT_FALSE(MqttPassword(c, &why).has_value());
    EXPECT_TRUE(why.contains(QStringLiteral("secret")));
    QFile f(c.PasswordFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("s3cret\r\nignored\n");
    f.close();
    EXPECT_EQ(MqttPassword(c, nullptr), QByteArray("s3cret"));
    c.PasswordFile.clear();
    c.Password = "inline";
    EXPECT_EQ(MqttPassword(c, nullptr), QByteArray("inline"));
}

TEST(MeterDigest, APeriodGivesLastMinMaxMeanAndAScrapeTheMaxSinceTheLastOne) {
    Connected s;
    s.Connect();
    MeterDigest digest(s.session);
    // Meter 16 is the supply voltage, 256 raw a volt; meter 21 is SWR, 128 a unit.
    s.Send({{16, 13 * 256}, {21, 128}});
    s.Send({{16, 14 * 256}});
    s.Send({{16, 12 * 256}});
    std::vector<MeterDigest::Period> p = digest.TakePeriod();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].meter, 16);
    EXPECT_EQ(p[0].last, 12.0);
    EXPECT_EQ(p[0].min, 12.0);
    EXPECT_EQ(p[0].max, 14.0);
    EXPECT_EQ(p[0].mean, 13.0);
    EXPECT_EQ(p[0].count, 3u);
    EXPECT_EQ(p[1].meter, 21);
    EXPECT_EQ(p[1].last, 1.0);
    // A new period starts empty; a meter that sent nothing is not in it.
    s.Send({{16, 13 * 256}});
    p = digest.TakePeriod();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].count, 1u);
    EXPECT_TRUE(digest.TakePeriod().empty());

    MeterDigest::Latest latest;
    ASSERT_TRUE(digest.LatestOf(16, latest));
    EXPECT_EQ(latest.maxSinceScrape, 14.0);
    digest.ScrapeTaken();
    ASSERT_TRUE(digest.LatestOf(16, latest));
    EXPECT_EQ(latest.maxSinceScrape, 13.0);     // nothing came since: the latest
    EXPECT_FALSE(digest.LatestOf(19, latest));  // described, but never sent
    EXPECT_FALSE(digest.LatestOf(9999, latest));
}

TEST(Metrics, ThePageFollowsPrometheusRulesAndPromtoolFindsNothing) {
    Connected s;
    s.Connect();
    MeterDigest digest(s.session);
    AlarmEngine alarms(s.session, QString());
    AlarmRule swr;
    swr.Source = "TX";
    swr.Name = "SWR";
    swr.Number = "3";
    swr.Above = 2.5;
    swr.Id = 7;  // its section's number, whatever its place
    alarms.SetRules({swr});
    // Forward power 47 dBm (50 W), SWR 1.5, supply 13.8 V, fan 1200 RPM, NR/ANF -90 dBm.
    s.Send({{19, 47 * 128}, {21, 192}, {16, int(13.8 * 256)}, {18, 1200}, {25, -90 * 128}});
    s.Send({{19, 50 * 128}});
    s.Send({{19, 40 * 128}});
    const QByteArray page = RenderMetrics(s.session, digest, &alarms);

    const QByteArray fwd = "{radio=\"1111-2222\",source=\"TX\",name=\"FWDPWR\",number=\"1\"}";
    EXPECT_TRUE(page.contains("dorvmeter_power_watts" + fwd + " 10\n")) << page.constData();
    EXPECT_TRUE(page.contains("dorvmeter_power_watts_max" + fwd + " 100\n"));
    EXPECT_TRUE(page.contains(
        "dorvmeter_swr_ratio{radio=\"1111-2222\",source=\"TX\",name=\"SWR\",number=\"3\"} 1.5\n"));
    EXPECT_TRUE(
        page.contains("dorvmeter_rotation_hertz{radio=\"1111-2222\",source=\"RAD\",name="
                      "\"MAINFAN\",number=\"3\"} 20\n"));
    EXPECT_TRUE(page.contains("name=\"NR/ANF\",number=\"0\"} 1e-12\n"));
    EXPECT_TRUE(page.contains("# TYPE dorvmeter_voltage_volts gauge\n"));
    EXPECT_TRUE(page.contains("# TYPE dorvmeter_datagrams_received_total counter\n"));
    EXPECT_TRUE(page.contains("dorvmeter_datagrams_received_total{radio=\"1111-2222\"} 3\n"));
    EXPECT_TRUE(page.contains("dorvmeter_radio_connected{radio=\"1111-2222\"} 1\n"));
    EXPECT_TRUE(
        page.contains("dorvmeter_alarm_active{radio=\"1111-2222\",rule=\"7\",source=\"TX\","
                      "name=\"SWR\",number=\"3\"} 0\n"));
    EXPECT_TRUE(page.contains("dorvmeter_build_info{version=\""));
    // One family per quantity: each TYPE line once.
    QByteArrayList types;
    for (const QByteArray &line : page.split('\n'))
        if (line.startsWith("# TYPE ")) types.append(line.split(' ').value(2));
    EXPECT_EQ(QSet<QByteArray>(types.begin(), types.end()).size(), types.size());

    // The maxima start again at each scrape.
    const QByteArray second = RenderMetrics(s.session, digest, &alarms);
    EXPECT_TRUE(second.contains("dorvmeter_power_watts_max" + fwd + " 10\n"));

    QTemporaryDir dir;
    QFile out(dir.filePath("metrics.txt"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(page);
    out.close();
    QProcess promtool;
    promtool.setStandardInputFile(out.fileName());
    promtool.setProcessChannelMode(QProcess::MergedChannels);
    promtool.start(QStringLiteral("promtool"),
                   {QStringLiteral("check"), QStringLiteral("metrics")});
    ASSERT_TRUE(promtool.waitForStarted(10000))
        << "promtool is not installed (scripts/install-deps)";
    ASSERT_TRUE(promtool.waitForFinished(30000));
    EXPECT_EQ(promtool.exitCode(), 0) << promtool.readAll().constData();
    EXPECT_TRUE(promtool.readAll().trimmed().isEmpty());

    // Label values are escaped; numbers are what Prometheus reads.
    EXPECT_EQ(MetricLabelValue("a\"b\\c\nd"), "a\\\"b\\\\c\\nd");
    EXPECT_EQ(MetricNumber(qQNaN()), "NaN");
    EXPECT_EQ(MetricNumber(qInf()), "+Inf");
    EXPECT_EQ(MetricNumber(-qInf()), "-Inf");
    EXPECT_EQ(MetricNumber(0.1), "0.1");
}

TEST(Metrics, MetersReportedTwiceAreTwoSeriesAndTwoTopics) {
    // A radio that describes a second "TX SWR 3" as meter 40.
    Connected s;
    s.radio.Catalogue.append(
        "S10C05077|meter 40.src=TX-#40.num=3#40.nam=SWR#40.low=1.0#40.hi=999.0#40.desc=RF "
        "SWR#40.unit=SWR#40.fps=20#\n");
    s.Connect();
    MeterDigest digest(s.session);
    s.Send({{21, 192}, {40, 256}});
    const QByteArray page = RenderMetrics(s.session, digest, nullptr);
    const QByteArray swr = "dorvmeter_swr_ratio{radio=\"1111-2222\",source=\"TX\",name=\"SWR\",";
    EXPECT_TRUE(page.contains(swr + "number=\"3\"} 1.5\n")) << page.constData();
    EXPECT_TRUE(page.contains(swr + "number=\"3~40\"} 2\n")) << page.constData();
    const MeterIdentities ids(s.session.Meters);
    EXPECT_EQ(MeterTopic("dorvmeter", "1111-2222", ids.Of(s.session.Meters, 21)),
              "dorvmeter/1111-2222/meter/TX/SWR/3");
    EXPECT_EQ(MeterTopic("dorvmeter", "1111-2222", ids.Of(s.session.Meters, 40)),
              "dorvmeter/1111-2222/meter/TX/SWR/3~40");
}

TEST(Metrics, TheDocumentedScrapeConfigAndEveryDashboardQueryAreValidForPrometheus) {
    const QString docs = QStringLiteral(DORV_SOURCE_DIR "/docs/monitoring/");
    const auto promtool = [](const QStringList &args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("promtool"), args);
        EXPECT_TRUE(p.waitForFinished(30000));
        return std::make_pair(p.exitCode(), p.readAll());
    };
    const auto config = promtool({"check", "config", "--syntax-only", docs + "prometheus.yml"});
    EXPECT_EQ(config.first, 0) << config.second.constData();

    // Every panel's query, as a recording rule: promtool parses each one.
    QFile dashboard(docs + "grafana-dashboard.json");
    ASSERT_TRUE(dashboard.open(QIODevice::ReadOnly));
    const QJsonArray panels = QJsonDocument::fromJson(dashboard.readAll())["panels"].toArray();
    ASSERT_GE(panels.size(), 8);
    QByteArray rules = "groups:\n  - name: dashboard\n    rules:\n";
    int n = 0;
    for (const QJsonValue &panel : panels)
        for (const QJsonValue &target : panel["targets"].toArray()) {
            const QString expr = target["expr"].toString();
            EXPECT_TRUE(expr.contains("dorvmeter_")) << qPrintable(expr);
            rules += "      - record: dashboard_query_" + QByteArray::number(++n) +
                     "\n        expr: '" + expr.toUtf8().replace('\'', "''") + "'\n";
        }
    QTemporaryDir dir;
    QFile file(dir.filePath("rules.yml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rules);
    file.close();
    const auto checked = promtool({"check", "rules", file.fileName()});
    EXPECT_EQ(checked.first, 0) << checked.second.constData() << rules.constData();
}
