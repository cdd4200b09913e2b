// Settings > Station Monitoring...: refused settings say why in the dialog, taken ones start
// publishing at once and again at the next start, and the program still ends when closed.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTcpServer>

#include "base/IniFile.h"
#include "monitor/MqttPublisher.h"
#include "monitor/StationMonitor.h"
#include "support/MainFixture.h"
#include "ui/dialogs/MonitorDialog.h"

namespace {
QByteArray Get(quint16 port) {
    QNetworkAccessManager net;
    std::unique_ptr<QNetworkReply> reply(
        net.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/metrics").arg(port)))));
    WaitUntil([&] { return reply->isFinished(); }, 10000);
    return reply->readAll();
}
}  // namespace

TEST(StationMonitoring, TheDialogRefusesWithAReasonAndTakenSettingsPublishNowAndAtTheNextStart) {
    MainFixture f;
    f.Start();
    TMain &m = *f.main;
    EXPECT_EQ(m.Monitor, nullptr);  // off by default
    QAction *item = m.findChild<QAction *>(QStringLiteral("Monitoring1"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Station &Monitoring...");
    item->trigger();
    TMonitorDlg &dlg = *m.MonitorDlg;
    ASSERT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.PrefixEdit->text(), "dorvmeter");
    EXPECT_EQ(dlg.DiscoveryEdit->text(), "homeassistant");
    EXPECT_EQ(dlg.PeriodSpin->value(), 1000);
    EXPECT_EQ(dlg.StateLbl->text(), "Not publishing.");

    const struct {
        QString broker, metrics, prefix, why;
    } refused[] = {
        {"", "", "dorvmeter", "Give an MQTT broker"},
        {"mqtt://op:secret@127.0.0.1", "", "dorvmeter", "no password in the broker address"},
        {"", "somehost:9464", "dorvmeter", "must be an IP address"},
        {"mqtt://127.0.0.1", "", "shack/#", "topic prefix"},
    };
    dlg.EnabledChk->setChecked(true);
    for (const auto &r : refused) {
        dlg.BrokerEdit->setText(r.broker);
        dlg.MetricsEdit->setText(r.metrics);
        dlg.PrefixEdit->setText(r.prefix);
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible()) << qPrintable(r.why);
        EXPECT_TRUE(dlg.ErrorLbl->isVisible());
        EXPECT_TRUE(dlg.ErrorLbl->text().contains(r.why)) << qPrintable(dlg.ErrorLbl->text());
        EXPECT_EQ(m.Monitor, nullptr);
    }

    const quint16 port = FreeTcpPort();
    dlg.BrokerEdit->clear();
    dlg.PrefixEdit->setText("dorvmeter");
    dlg.MetricsEdit->setText(QStringLiteral("127.0.0.1:%1").arg(port));
    dlg.PeriodSpin->setValue(2000);
    dlg.accept();
    EXPECT_FALSE(dlg.isVisible());
    ASSERT_NE(m.Monitor, nullptr);
    EXPECT_EQ(m.Monitor->MetricsPort(), port);
    EXPECT_TRUE(Get(port).contains("dorvmeter_build_info"));
    EXPECT_TRUE(m.MonitorState().contains(QString::number(port)));

    IniFile ini(f.settingsPath);
    EXPECT_TRUE(ini.ReadBool("Monitor", "Enabled", false));
    EXPECT_EQ(ini.ReadString("Monitor", "Metrics", {}), "127.0.0.1:" + QByteArray::number(port));
    EXPECT_EQ(ini.ReadInteger("Monitor", "PeriodMs", 0), 2000);

    // Closed: the endpoint goes with the program, which still ends.
    QSignalSpy closed(&m, &TMain::Closed);
    m.close();
    ASSERT_TRUE(WaitUntil([&] { return closed.count() == 1; }, 10000));
    // Once, not once for the session and again for monitoring.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(closed.count(), 1);
    f.main.reset();

    // The next start publishes from the settings file, without the dialog.
    f.Start();
    ASSERT_NE(f.main->Monitor, nullptr);
    EXPECT_EQ(f.main->Monitor->MetricsPort(), port);
}

// A radio named for the headless program in the shared settings is not the desktop program's:
// it publishes whichever radio it is connected to (none yet), never another's name.
TEST(StationMonitoring, TheDesktopProgramPublishesTheRadioItIsConnectedTo) {
    MainFixture f;
    {
        IniFile ini(f.settingsPath);
        ini.Hold();
        ini.WriteBool("Monitor", "Enabled", true);
        ini.WriteString("Monitor", "Mqtt", "mqtt://127.0.0.1:1");  // nobody listens there
        ini.WriteString("Monitor", "Radio", "OTHER-RADIO");
        ASSERT_TRUE(ini.Release());
    }
    f.Start();
    ASSERT_NE(f.main->Monitor, nullptr);
    ASSERT_NE(f.main->Monitor->Publisher(), nullptr);
    EXPECT_TRUE(f.main->Monitor->Publisher()->Serial().isEmpty());
    EXPECT_FALSE(f.main->Monitor->Publisher()->Client().Running());
}
