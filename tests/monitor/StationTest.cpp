// dorvmeterd as a station runs it: against the simulated radio, publishing to Debian's real
// mosquitto broker and scraped by a real Prometheus, all on loopback ports picked here.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QUrlQuery>
#include <memory>

#include "support/TestSupport.h"

namespace {
// Runs the daemon end to end against the simulated radio, a mosquitto broker and, in the first
// test, a Prometheus server, all as child processes on loopback ports chosen at run time. Station
// owns the broker, the simulator and the daemon. Its constructor starts the broker and then the
// simulator. Each test writes any settings into Station::dir before calling StartDaemon.
// Subscriber wraps mosquitto_sub and records every delivery with its retain flag, so tests can
// tell the retained state a newcomer receives from live publishes. StatusReads polls the retained
// status topic with a fresh subscriber each time, and every test uses it to wait for the daemon to
// come up or go down.
constexpr char Serial[] = "1111-2222-3333-4444";

// Binding port 0 lets the OS pick a free UDP port. The socket closes when s leaves scope, which
// releases the port so it can be handed to the simulator and the daemon.
quint16 FreeUdpPort() {
    QUdpSocket s;
    s.bind(QHostAddress::AnyIPv4, 0);
    return s.localPort();
}

// Debian puts the broker in /usr/sbin, which is not on every PATH.
QString Program(const QString &name) {
    // Checks the two folders in order and falls back to the bare name, which QProcess then looks
    // up on PATH. For example, a promtool found in neither folder is started as plain "promtool".
    for (const QString &dir : {QStringLiteral("/usr/sbin/"), QStringLiteral("/usr/bin/")})
        if (QFile::exists(dir + name)) return dir + name;
    return name;
}

// Treats the port as open once a TCP connect succeeds within 200 ms. The probe connection is
// dropped when the socket is destroyed on return.
bool Listening(quint16 port) {
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    return probe.waitForConnected(200);
}

// Asks for a clean exit first, since terminate sends SIGTERM on Unix, and waits up to 10 s so the
// daemon can say goodbye. The process is killed only if that wait runs out. A process that is not
// running is left alone, so Stop may be called again, as ~Station does for a daemon that a test
// already stopped.
void Stop(QProcess &p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// A mosquitto broker on a loopback port of its own, without persistence.
struct Broker {
    // Holds mosquitto.conf for as long as the Broker lives, so a restart through a second Start
    // rewrites the same file.
    QTemporaryDir dir;
    QProcess process;
    // Chosen once at construction and kept across restarts, so a restarted broker listens where
    // the daemon and its subscribers already point.
    quint16 port = FreeTcpPort();
    // Runs before the members are destroyed, so the broker is stopped while its config folder
    // still exists.
    ~Broker() { Stop(process); }
    // extra: more of mosquitto.conf (TLS, passwords); the listener's own lines come after it.
    void Start(const QByteArray &extra = "allow_anonymous true\n") {
        // WriteOnly truncates the file, so a restart with different extra lines keeps none of the
        // old ones.
        QFile conf(dir.filePath("mosquitto.conf"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        // Started as root, the broker would read its key files as another user, which cannot
        // enter the test's private folder.
        conf.write("user root\npersistence false\nper_listener_settings false\nlistener " +
                   QByteArray::number(port) + " 127.0.0.1\n" + extra);
        conf.close();
        // Merged output lets the failure message of the listening check show whatever the broker
        // printed about its config.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(Program("mosquitto"), {"-c", conf.fileName()});
        ASSERT_TRUE(process.waitForStarted(10000)) << "mosquitto is missing: scripts/install-deps";
        // waitForStarted only means the program was launched. The port accepting connections is
        // what shows that the config was taken and the listener bound.
        ASSERT_TRUE(WaitUntil([&] { return Listening(port); }, 10000))
            << process.readAll().constData();
    }
};

// mosquitto_sub on some topics: every message with its retain flag, as it comes.
struct Subscriber {
    // One delivery. retained is true when mosquitto_sub printed 1 for the retain flag.
    struct Message {
        bool retained;
        QByteArray topic, payload;
    };
    QProcess process;
    QList<Message> messages;
    // Output read so far that does not yet end in a line feed, carried over to the next read.
    QByteArray pending;
    Subscriber(quint16 port, const QStringList &topics, const QStringList &extra = {}) {
        // The -F format prints each message on one line as retain flag, topic and payload,
        // separated by tabs, and the output handler below splits them apart.
        QStringList args = {"-h", "127.0.0.1", "-p", QString::number(port), "-F", "%r\t%t\t%p"};
        args += extra;
        for (const QString &t : topics)
            args << "-t" << t;
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] {
            pending += process.readAllStandardOutput();
            // Consumes every complete line and leaves any partial line in pending.
            for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0;) {
                const QByteArray line = pending.left(nl);
                pending.remove(0, nl + 1);
                const QByteArrayList parts = line.split('\t');
                // Lines with fewer than two tabs are not in the format and are skipped. A cleared
                // retained message still has both tabs: "0\ttopic\t" splits into three parts and
                // is recorded with an empty payload.
                if (parts.size() < 3) continue;
                // The payload is cut from the line after the first two fields rather than taken
                // from parts[2], so tabs inside it survive. For "1\ta/b\tx\ty", mid(1 + 3 + 2)
                // yields "x\ty".
                messages.append(
                    {parts[0] == "1", parts[1], line.mid(parts[0].size() + parts[1].size() + 2)});
            }
        });
        process.start(Program("mosquitto_sub"), args);
        EXPECT_TRUE(process.waitForStarted(10000))
            << "mosquitto_sub is missing: scripts/install-deps";
    }
    ~Subscriber() { Stop(process); }
    // Messages on exactly this topic, in arrival order, with no wildcard matching.
    QList<Message> On(const QByteArray &topic) const {
        QList<Message> out;
        for (const Message &m : messages)
            if (m.topic == topic) out.append(m);
        return out;
    }
    // Returns an empty array both when nothing came and when the last payload was empty. Tests
    // that must tell these apart use On instead.
    QByteArray Last(const QByteArray &topic) const {
        const QList<Message> m = On(topic);
        return m.isEmpty() ? QByteArray() : m.last().payload;
    }
};

// Waits up to 10 s for the reply, using a network manager of its own, and frees the reply on
// return. If the wait runs out, the status is 0 when none has arrived, because toInt on an empty
// variant gives 0. The body may also be empty, which the Prometheus poll below simply reads as no
// result yet.
QByteArray HttpGet(const QUrl &url, int *status = nullptr) {
    QNetworkAccessManager net;
    std::unique_ptr<QNetworkReply> reply(net.get(QNetworkRequest(url)));
    WaitUntil([&] { return reply->isFinished(); }, 10000);
    if (status) *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return reply->readAll();
}

// The simulated radio, announcing itself to a discovery port of the test's, and dorvmeterd.
struct Station {
    // Declared first, so it is destroyed last. After ~Station has stopped the daemon and the
    // simulator, the broker is still up while the daemon shuts down.
    Broker broker;
    // Where tests put dorvmeterd.ini and other files the daemon reads. StartDaemon always passes
    // the ini path, whether or not a test wrote the file.
    QTemporaryDir dir;
    QProcess sim, daemon;
    // The same port is given to both the simulator and the daemon, which is how the daemon is led
    // to the radio.
    quint16 discovery = FreeUdpPort();
    // Where the daemon serves metrics. The first test fetches this page directly and also points
    // Prometheus at it.
    quint16 metrics = FreeTcpPort();
    // Appended by the readyRead handlers. Tests search these logs for text and print them when a
    // wait fails.
    QByteArray simLog, daemonLog;
    // StartDaemon puts this in front of host and port, so the TLS test can switch to a secure
    // scheme with a user name.
    QString scheme = QStringLiteral("mqtt://");
    QStringList subscriberArgs;  // what a subscriber needs to get in (TLS, a password)
    // Starts the broker and the simulator only. The daemon is left for StartDaemon so that tests
    // can write their settings first.
    explicit Station(const QByteArray &brokerConf = "allow_anonymous true\n",
                     const QStringList &simArgs = {}) {
        broker.Start(brokerConf);
        sim.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&sim, &QProcess::readyRead, [this] { simLog += sim.readAll(); });
        StartSim(simArgs);
        daemon.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&daemon, &QProcess::readyRead, [this] { daemonLog += daemon.readAll(); });
    }
    ~Station() {
        Stop(daemon);
        Stop(sim);
    }
    void StartSim(const QStringList &extra) {
        // extra is appended after the fixed options. A restart with {} therefore drops options
        // given at construction, as the stale-meter test needs.
        sim.start(QStringLiteral(RADIOSIM_PATH),
                  QStringList{"--tcp-port", "0", "--discovery-port", QString::number(discovery),
                              "--seconds", "240", "--restless"} +
                      extra);
        EXPECT_TRUE(sim.waitForStarted(10000));
    }
    QString StatusTopic() const { return QStringLiteral("dorvmeter/%1/status").arg(Serial); }
    void StartDaemon() {
        daemon.start(QStringLiteral(DORVMETERD_PATH),
                     {"--settings", dir.filePath("dorvmeterd.ini"), "--discovery-port",
                      QString::number(discovery), "--mqtt",
                      scheme + QStringLiteral("127.0.0.1:%1").arg(broker.port), "--metrics",
                      QStringLiteral("127.0.0.1:%1").arg(metrics), "--period", "500"});
        ASSERT_TRUE(daemon.waitForStarted(10000));
    }
    // Waits until the retained status reads payload, as a new subscriber sees it.
    bool StatusReads(const QByteArray &payload, int timeoutMs = 15000) {
        // Each attempt makes a new subscriber, so the first message it gets is the broker's
        // retained one, and requiring the retain flag rules out a live publish that came first.
        // The subscriber is destroyed at the end of each attempt. When the broker refuses it, as
        // happens without subscriberArgs under TLS, no message comes and the attempt fails.
        return WaitUntil(
            [&] {
                Subscriber s(broker.port, {StatusTopic()}, subscriberArgs);
                return WaitUntil([&] { return !s.messages.isEmpty(); }, 500) &&
                       s.messages.first().retained && s.messages.first().payload == payload;
            },
            timeoutMs);
    }
};

// Bytes that are not a JSON object give an empty object, so field lookups read as empty strings
// and zeros and the expectations fail instead of crashing.
QJsonObject Json(const QByteArray &bytes) {
    return QJsonDocument::fromJson(bytes).object();
}
}  // namespace

TEST(Station, RetainedDiscoveryLiveValuesAtThePeriodAndPrometheusGetsTheForwardPower) {
    Station s;
    // An alarm rule that holds at once: the supply is always below 100 V.
    QFile ini(s.dir.filePath("dorvmeterd.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Raw bytes with CR LF line ends, written before StartDaemon.
    ini.write("[Alarm4]\r\nSource=RAD\r\nName=+13.8A\r\nNumber=334\r\nBelow=100\r\n");
    ini.close();
    s.StartDaemon();
    ASSERT_TRUE(s.StatusReads("online"));

    // Every described meter has a retained Home Assistant config, "+13.8A" escaped.
    Subscriber configs(s.broker.port, {"homeassistant/#"});
    // Waits for the whole set before checking retain flags, so that no config still on its way is
    // skipped.
    ASSERT_TRUE(WaitUntil([&] { return configs.messages.size() >= 32; }, 10000));
    for (const Subscriber::Message &m : configs.messages)
        EXPECT_TRUE(m.retained) << m.topic.constData();
    const QByteArray node = QByteArray("homeassistant/sensor/dorvmeter_") + Serial;
    const QJsonObject fwd = Json(configs.Last(node + "/TX_FWDPWR_1/config"));
    EXPECT_EQ(fwd["device_class"].toString(), "signal_strength");
    EXPECT_EQ(fwd["state_class"].toString(), "measurement");
    EXPECT_EQ(fwd["unit_of_measurement"].toString(), "dBm");
    EXPECT_EQ(fwd["availability_topic"].toString(), s.StatusTopic());
    EXPECT_EQ(fwd["device"].toObject()["serial_number"].toString(), Serial);
    EXPECT_EQ(fwd["device"].toObject()["model"].toString(), "RADIO-6500M");
    const QJsonObject supply = Json(configs.Last(node + "/RAD__2B13_2E8A_334/config"));
    // arg fills only %1, so "%2B13.8A" stays literally in the expected topic.
    EXPECT_EQ(supply["state_topic"].toString(),
              QStringLiteral("dorvmeter/%1/meter/RAD/%2B13.8A/334").arg(Serial));
    EXPECT_EQ(supply["device_class"].toString(), "voltage");
    // The alarm's config is published under binary_sensor, not sensor.
    const QByteArray alarmConfig =
        QByteArray("homeassistant/binary_sensor/dorvmeter_") + Serial + "/alarm_4/config";
    EXPECT_EQ(Json(configs.Last(alarmConfig))["device_class"].toString(), "problem");

    // Home Assistant coming back online gets every config again.
    const qsizetype before = configs.messages.size();
    // A publish of online on homeassistant/status must make the daemon resend its configs. The
    // count must grow by a full set beyond what was already seen.
    QProcess pub;
    pub.start(Program("mosquitto_pub"), {"-h", "127.0.0.1", "-p", QString::number(s.broker.port),
                                         "-t", "homeassistant/status", "-m", "online"});
    ASSERT_TRUE(pub.waitForFinished(10000));
    ASSERT_TRUE(WaitUntil([&] { return configs.messages.size() >= before + 32; }, 10000));
    EXPECT_FALSE(configs.messages.last().retained);  // sent now, not kept from before

    // The alarm's state, retained.
    Subscriber alarm(s.broker.port, {QStringLiteral("dorvmeter/%1/alarm/4").arg(Serial)});
    ASSERT_TRUE(WaitUntil([&] { return !alarm.messages.isEmpty(); }, 5000));
    // The first delivery to a new subscriber must carry the retain flag, so the alarm state is
    // held by the broker.
    EXPECT_TRUE(alarm.messages.first().retained);
    const QJsonObject raised = Json(alarm.messages.first().payload);
    EXPECT_EQ(raised["state"].toString(), "raised");
    EXPECT_EQ(raised["condition"].toString(), "below");
    EXPECT_EQ(raised["meter"].toString(), "RAD +13.8A 334");

    // Live values: one message a period, not one a datagram, with the period's spread.
    const QByteArray topic = QByteArray("dorvmeter/") + Serial + "/meter/TX/FWDPWR/1";
    Subscriber live(s.broker.port, {QString::fromLatin1(topic)});
    ASSERT_TRUE(WaitUntil([&] { return !live.On(topic).isEmpty(); }, 5000));
    QElapsedTimer clock;
    clock.start();
    // Counting starts after the first message arrived, which leaves start-up delay out of the
    // measure. At 2 a second, six more take about 3000 ms, giving 6 * 1000 / 3000 = 2.0. The 2.6
    // limit fails only if they came within about 2308 ms. Only an upper bound is checked.
    const qsizetype first = live.On(topic).size();
    ASSERT_TRUE(WaitUntil([&] { return live.On(topic).size() >= first + 6; }, 10000));
    const double perSecond = 6 * 1000.0 / double(clock.elapsed());
    EXPECT_LE(perSecond, 2.6);  // 2 a second at a 500 ms period, give or take a scheduling slip
    // Every message collected so far is checked, including those from before the clock started.
    for (const Subscriber::Message &m : live.On(topic)) {
        const QJsonObject v = Json(m.payload);
        EXPECT_FALSE(m.retained);
        EXPECT_EQ(v["unit"].toString(), "dBm");
        EXPECT_LE(v["min"].toDouble(), v["mean"].toDouble());
        EXPECT_LE(v["mean"].toDouble(), v["max"].toDouble());
        EXPECT_GE(v["count"].toInt(), 2) << m.payload.constData();  // many values summed up
    }

    // The endpoint itself: Prometheus' text format, clean for promtool, nothing but reads.
    const QUrl metrics(QStringLiteral("http://127.0.0.1:%1/metrics").arg(s.metrics));
    int status = 0;
    const QByteArray page = HttpGet(metrics, &status);
    EXPECT_EQ(status, 200);
    // The radio label must carry the serial, and the value 1 marks the radio as connected.
    EXPECT_TRUE(page.contains("dorvmeter_radio_connected{radio=\"1111-2222-3333-4444\"} 1"));
    QFile pageFile(s.dir.filePath("page.txt"));
    ASSERT_TRUE(pageFile.open(QIODevice::WriteOnly));
    pageFile.write(page);
    pageFile.close();
    // promtool reads the page from stdin, which is why it is first written to a file. Exit code 0
    // means its format check passed.
    QProcess promtool;
    promtool.setStandardInputFile(pageFile.fileName());
    promtool.setProcessChannelMode(QProcess::MergedChannels);
    promtool.start(Program("promtool"), {"check", "metrics"});
    ASSERT_TRUE(promtool.waitForFinished(30000));
    EXPECT_EQ(promtool.exitCode(), 0) << promtool.readAll().constData();
    // Any path other than /metrics must get 404.
    HttpGet(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(s.metrics)), &status);
    EXPECT_EQ(status, 404);

    // A real Prometheus scraping every second answers a PromQL query with the forward power.
    QTemporaryDir prom;
    QFile conf(prom.filePath("prometheus.yml"));
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    // A one-second scrape interval lets a value show up well within the 30 s wait below.
    conf.write(
        "global:\n  scrape_interval: 1s\nscrape_configs:\n  - job_name: dorvmeterd\n"
        "    static_configs:\n      - targets: ['127.0.0.1:" +
        QByteArray::number(s.metrics) + "']\n");
    conf.close();
    const quint16 promPort = FreeTcpPort();
    QProcess prometheus;
    prometheus.setProcessChannelMode(QProcess::MergedChannels);
    // The storage folder lives in prom, which is removed at the end of the test.
    prometheus.start(
        Program("prometheus"),
        {"--config.file=" + conf.fileName(), "--storage.tsdb.path=" + prom.filePath("data"),
         QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(promPort)});
    ASSERT_TRUE(prometheus.waitForStarted(10000)) << "prometheus is missing: scripts/install-deps";
    QUrl query(QStringLiteral("http://127.0.0.1:%1/api/v1/query").arg(promPort));
    QUrlQuery q;
    q.addQueryItem("query", "dorvmeter_power_watts{name=\"FWDPWR\"}");
    query.setQuery(q);
    QJsonArray result;
    // Retries until the query returns a series. A failed HttpGet gives empty bytes, then an empty
    // object and so an empty array, which just means trying again.
    EXPECT_TRUE(WaitUntil(
        [&] {
            result = Json(HttpGet(query))["data"].toObject()["result"].toArray();
            return !result.isEmpty();
        },
        30000))
        << prometheus.readAll().constData();
    // Stopped before the checks, which need only the result already copied out.
    Stop(prometheus);
    ASSERT_EQ(result.size(), 1);
    const QJsonObject series = result[0].toObject();
    EXPECT_EQ(series["metric"].toObject()["radio"].toString(), Serial);
    EXPECT_EQ(series["metric"].toObject()["source"].toString(), "TX");
    // An instant query gives value as a pair of timestamp and number, with the number as a string,
    // so element 1 is read as a string and then parsed.
    const double watts = series["value"].toArray()[1].toString().toDouble();
    // Only a plausible range is checked, not a fixed power.
    EXPECT_GT(watts, 0.0);
    EXPECT_LT(watts, 1000.0);
}

TEST(Station, MetersTheRadioNoLongerHasLeaveTheBroker) {
    // The radio describes two extra meters besides its own.
    Station s("allow_anonymous true\n", {"--extra-meters", "2"});
    s.StartDaemon();
    ASSERT_TRUE(s.StatusReads("online"));
    // Subscribed before the simulator restarts, so it sees the configs being cleared.
    Subscriber configs(s.broker.port, {"homeassistant/sensor/#"});
    const QByteArray node = QByteArray("homeassistant/sensor/dorvmeter_") + Serial;
    const QByteArray x1 = node + "/EXT_X1_1/config";
    // The extra meter's config must exist before the radio loses it.
    ASSERT_TRUE(WaitUntil([&] { return !configs.Last(x1).isEmpty(); }, 10000));
    EXPECT_EQ(Json(configs.Last(x1))["state_topic"].toString(),
              QStringLiteral("dorvmeter/%1/meter/EXT/X1/1").arg(Serial));

    // The same radio comes back without them: their configs are cleared, the others stay.
    Stop(s.sim);
    // Same QProcess and discovery port, now without --extra-meters.
    s.StartSim({});
    // A cleared config arrives as an empty payload. On is used because Last cannot tell no message
    // from an empty one.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const QList<Subscriber::Message> m = configs.On(x1);
            return !m.isEmpty() && m.last().payload.isEmpty();
        },
        30000))
        << s.daemonLog.constData();
    // A new subscriber receives only the retained configs still held. Waiting for 31 makes sure
    // the remaining configs arrived before the two extra ones are checked as absent.
    Subscriber fresh(s.broker.port, {"homeassistant/sensor/#"});
    ASSERT_TRUE(WaitUntil([&] { return fresh.messages.size() >= 31; }, 10000));
    EXPECT_TRUE(fresh.On(x1).isEmpty());
    EXPECT_TRUE(fresh.On(node + "/EXT_X2_1/config").isEmpty());
    EXPECT_FALSE(fresh.On(node + "/TX_FWDPWR_1/config").isEmpty());
}

TEST(Station, OfflineAtOnceWhenKilledBackAfterTheBrokerRestartsAndAGoodbyeOnSigterm) {
    Station s;
    s.StartDaemon();
    ASSERT_TRUE(s.StatusReads("online"));

    // The broker goes away and comes back empty (no persistence): the program reconnects and
    // says everything again.
    Stop(s.broker.process);
    // Same port and config folder. With persistence off, the new broker holds no retained
    // messages, so the status, live values and configs below can only come from the daemon
    // publishing again.
    s.broker.Start();
    ASSERT_TRUE(s.StatusReads("online", 20000));
    const QByteArray topic = QByteArray("dorvmeter/") + Serial + "/meter/TX/FWDPWR/1";
    Subscriber live(s.broker.port, {QString::fromLatin1(topic)});
    EXPECT_TRUE(WaitUntil([&] { return !live.On(topic).isEmpty(); }, 5000));
    Subscriber configs(s.broker.port, {"homeassistant/#"});
    // Configs are counted from a new subscription, so they are the ones the daemon republished
    // after the restart.
    EXPECT_TRUE(WaitUntil([&] { return configs.messages.size() >= 31; }, 5000));

    // SIGTERM: the radio is unsubscribed, "offline" said, and the program ends with 0.
    s.daemon.terminate();
    ASSERT_TRUE(s.daemon.waitForFinished(10000));
    // A normal exit with code 0 means SIGTERM was handled and did not end the process by signal.
    EXPECT_EQ(s.daemon.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(s.daemon.exitCode(), 0);
    // Only 2000 ms, because the offline status must already be retained when the daemon has
    // exited.
    EXPECT_TRUE(s.StatusReads("offline", 2000));
    // simLog holds the simulator's merged output, where the unsubscription shows up as a command
    // it received.
    EXPECT_TRUE(WaitUntil([&] { return s.simLog.contains("unsub meter all"); }, 5000));

    // Killed outright: the broker sends the last will at once.
    s.StartDaemon();
    ASSERT_TRUE(s.StatusReads("online"));
    // Gets the retained online first, so the change to offline is seen as a later delivery.
    Subscriber status(s.broker.port, {s.StatusTopic()});
    ASSERT_TRUE(WaitUntil([&] { return status.Last(s.StatusTopic().toLatin1()) == "online"; }));
    QElapsedTimer clock;
    clock.start();
    // The clock runs from just before SIGKILL. The daemon gets no chance to publish, so offline
    // within 3 s can only come from the broker's last will.
    s.daemon.kill();
    ASSERT_TRUE(s.daemon.waitForFinished(5000));
    EXPECT_TRUE(
        WaitUntil([&] { return status.Last(s.StatusTopic().toLatin1()) == "offline"; }, 5000));
    EXPECT_LT(clock.elapsed(), 3000);
}

TEST(Station, OverTlsWithThePasswordFromAFileAndNeverInWithAWrongOne) {
    // The station's own certificate authority and the broker's certificate, for 127.0.0.1.
    QTemporaryDir pki;
    // Runs each tool in the pki folder, so relative file names land there. Failures are EXPECTs,
    // so later steps still run and report their own errors too.
    const auto run = [&](const QString &program, const QStringList &args) {
        QProcess p;
        p.setWorkingDirectory(pki.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(Program(program), args);
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << qPrintable(program) << p.readAll().constData();
    };
    // A self-signed CA valid for two days. -nodes leaves the key unencrypted, so no passphrase is
    // asked for.
    run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out",
                    "ca.crt", "-days", "2", "-subj", "/CN=Station CA"});
    // A key and signing request for the broker, named for 127.0.0.1.
    run("openssl", {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out",
                    "server.csr", "-subj", "/CN=127.0.0.1"});
    QFile ext(pki.filePath("ext.cnf"));
    ASSERT_TRUE(ext.open(QIODevice::WriteOnly));
    ext.write("subjectAltName=IP:127.0.0.1\n");
    ext.close();
    run("openssl", {"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
                    "-CAcreateserial", "-out", "server.crt", "-days", "2", "-extfile", "ext.cnf"});
    // -c creates the password file and -b takes the password from the command line.
    run("mosquitto_passwd", {"-b", "-c", "passwords", "shack", "s3cret"});
    const QByteArray dir = pki.path().toUtf8();
    // These lines come after the listener line, so anonymous clients are refused and the listener
    // uses TLS with the generated files.
    Station s("allow_anonymous false\npassword_file " + dir + "/passwords\ncafile " + dir +
              "/ca.crt\ncertfile " + dir + "/server.crt\nkeyfile " + dir + "/server.key\n");
    // Only the user name is put in the URL.
    s.scheme = QStringLiteral("mqtts://shack@");
    // StatusReads passes these to each mosquitto_sub it starts. Without them the broker admits no
    // subscriber.
    s.subscriberArgs = {"--cafile", pki.filePath("ca.crt"), "-u", "shack", "-P", "s3cret"};

    // The password comes from the file the settings name, never from the command line.
    QFile secret(s.dir.filePath("secret"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    // A wrong password first, so the refusal path is exercised.
    secret.write("wrong\n");
    secret.close();
    QFile ini(s.dir.filePath("dorvmeterd.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The settings name the CA and the password file, and the password itself is only in that
    // file.
    ini.write("[Monitor]\r\nCaFile=" + pki.filePath("ca.crt").toUtf8() +
              "\r\nPasswordFile=" + secret.fileName().toUtf8() + "\r\n");
    ini.close();
    s.StartDaemon();
    EXPECT_FALSE(s.daemon.arguments().join(' ').contains("s3cret"));
    // Refused, said in the log, tried again later; never in.
    ASSERT_TRUE(WaitUntil([&] { return s.daemonLog.contains("refused"); }, 15000))
        << s.daemonLog.constData();
    // A short wait, since the refusal has already been logged.
    EXPECT_FALSE(s.StatusReads("online", 1500));
    Stop(s.daemon);

    // Reopened with Truncate so that nothing of "wrong\n" remains.
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly | QIODevice::Truncate));
    secret.write("s3cret\n");
    secret.close();
    // Cleared so that a failure message shows only the second run.
    s.daemonLog.clear();
    s.StartDaemon();
    EXPECT_TRUE(s.StatusReads("online")) << s.daemonLog.constData();
}
