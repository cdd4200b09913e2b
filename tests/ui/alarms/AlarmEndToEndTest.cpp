// An SWR fault on the simulated radio, met as the operator meets it: the real window (under
// Xvfb in CTest), raised, shown, sounded, notified, journalled, acknowledged from the keyboard
// and cleared when the radio's SWR comes down again.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTreeWidget>
#include <QUdpSocket>

#include "base/IniFile.h"
#include "support/MainFixture.h"
#include "ui/alarms/AlarmAnnouncer.h"
#include "ui/alarms/AlarmBanner.h"
#include "ui/alarms/AlarmListWindow.h"
#include "ui/alarms/AlarmsDialog.h"
#include "ui/alarms/DesktopNotifier.h"
#include "ui/meter/LevelMeter.h"
#include "ui/meter/MeterPanel.h"

// The desktop's notification service, as the test sees it.
class NotesSeen : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList summaries;
    QList<uint> closed;

public Q_SLOTS:
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &,
                const QStringList &, const QVariantMap &, int) {
        summaries.append(summary);
        return uint(summaries.size());
    }
    void CloseNotification(uint id) { closed.append(id); }
};

namespace {
QStringList &Alerts() {
    static QStringList alerts;
    return alerts;
}
void Hear(QAccessibleEvent *e) {
    if (e->type() != QAccessible::Alert) return;
    if (QAccessibleInterface *i = e->accessibleInterface())
        Alerts().append(i->text(QAccessible::Name));
}

QByteArrayList JournalEvents(const QString &path) {
    QFile f(path);
    QByteArrayList events;
    if (!f.open(QIODevice::ReadOnly)) return events;
    const QByteArrayList lines = f.readAll().split('\n');
    for (int i = 1; i < lines.size(); ++i)
        if (!lines[i].isEmpty()) events.append(lines[i].split(',').value(5));
    return events;
}
}  // namespace

TEST(AlarmEndToEnd, AnSwrFaultOnTheSimulatedRadioIsRaisedShownAcknowledgedAndCleared) {
    QDBusConnection own =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("notes"));
    NotesSeen notes;
    const bool bus = own.isConnected() &&
                     own.registerObject(QLatin1String(DesktopNotifier::Path), &notes,
                                        QDBusConnection::ExportAllSlots) &&
                     own.registerService(QLatin1String(DesktopNotifier::Service));
    if (!bus) GTEST_SKIP() << "no session bus (run under dbus-run-session, as CTest does)";
    Alerts().clear();
    ASSERT_TRUE(ReachAccessibilityBus());
    QAccessible::installUpdateHandler(Hear);

    MainFixture f;
    {
        // The main window on the SWR meter, with an alarm above 2.5 held for half a second.
        IniFile ini(f.settingsPath);
        ini.WriteString("Config", "LastSource", "TX");
        ini.WriteString("Config", "LastName", "SWR");
        ini.WriteString("Config", "LastNumber", "3");
        ini.WriteString("Alarm1", "Source", "TX");
        ini.WriteString("Alarm1", "Name", "SWR");
        ini.WriteString("Alarm1", "Number", "3");
        ini.WriteString("Alarm1", "Above", "2.5");
        ini.WriteString("Alarm1", "Deadband", "0.2");
        ini.WriteString("Alarm1", "DelayMs", "500");
    }
    f.Start();
    TMain &m = *f.main;
    ASSERT_EQ(m.Alarms->count(), 1);

    // The radio's SWR: 1.2, up to 3.0 from 2.5 s to 9 s, then down to 1.1.
    QProcess sim;
    sim.start(QStringLiteral(RADIOSIM_PATH),
              {"--tcp-port", "0", "--discovery-port",
               QString::number(m.Session.DiscoveryUDPport.LocalPort()), "--seconds", "40",
               "--swr-script", "0:1.2,2:1.2,2.5:3.0,9:3.0,9.5:1.1"});
    ASSERT_TRUE(sim.waitForStarted(10000));
    ASSERT_TRUE(WaitUntil([&] { return m.CurrentMeter() > 0; }, 15000));
    ASSERT_TRUE(
        WaitUntil([&] { return m.Alarms->StatusOf(0).state == AlarmState::Raised; }, 15000));

    // Shown: on the gauge, in the readout's colour, in words in the bar and the title.
    EXPECT_TRUE(m.LevelMeterGauge->Alarm());
    EXPECT_EQ(m.LevelMeterGauge->AlarmZones().size(), 1);
    EXPECT_EQ(m.LevelLbl->palette().color(QPalette::WindowText), m.Panel->Colours().alarm);
    EXPECT_TRUE(m.Banner->isVisible());
    EXPECT_TRUE(m.Banner->Sentence().startsWith("ALARM SWR 3.0 above 2.5 since "))
        << m.Banner->Sentence().toStdString();
    EXPECT_TRUE(m.windowTitle().startsWith("ALARM SWR above 2.5 - "));
    // Sounded, notified, told to the screen reader, journalled.
    EXPECT_GE(f.soundPlays, 1);
    ASSERT_TRUE(WaitUntil([&] { return notes.summaries.size() == 1; }));
    EXPECT_EQ(notes.summaries[0], "ALARM SWR above 2.5");
    ASSERT_FALSE(Alerts().isEmpty());
    EXPECT_TRUE(Alerts().first().startsWith("ALARM SWR 3.0 above 2.5 since "))
        << Alerts().join(" | ").toStdString();
    EXPECT_EQ(JournalEvents(f.journalPath), QByteArrayList({"raised"}));
    // The picture for the README, when asked for.
    if (const QByteArray dir = qgetenv("DORV_ALARM_SHOT"); !dir.isEmpty())
        m.grab().save(QString::fromLocal8Bit(dir));

    // Acknowledged from the keyboard, in Window > Alarms.
    m.AlarmList1->trigger();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == m.AlarmList; }));
    QTest::keyClick(m.AlarmList->AlarmTable, Qt::Key_Return);
    EXPECT_EQ(m.Alarms->StatusOf(0).state, AlarmState::Acknowledged);
    EXPECT_FALSE(m.Announcer->Sounding());
    ASSERT_TRUE(WaitUntil([&] { return notes.closed.size() == 1; }));

    // The radio's SWR comes down: normal again, and every step in the journal.
    ASSERT_TRUE(
        WaitUntil([&] { return m.Alarms->StatusOf(0).state == AlarmState::Normal; }, 15000));
    EXPECT_FALSE(m.LevelMeterGauge->Alarm());
    EXPECT_FALSE(m.Banner->isVisible());
    EXPECT_FALSE(m.windowTitle().startsWith("ALARM"));
    EXPECT_EQ(JournalEvents(f.journalPath), QByteArrayList({"raised", "acknowledged", "cleared"}));

    m.close();
    sim.kill();
    sim.waitForFinished(5000);
    QAccessible::installUpdateHandler(nullptr);
    QDBusConnection::disconnectFromBus(QStringLiteral("notes"));
}

TEST(AlarmEndToEnd, BelowThenAboveIsTwoAlarmsThatOutliveOtherRulesAndARestart) {
    MainFixture f;
    {
        // SWR watched both ways as rule 2; the supply voltage, never low here, as rule 5.
        IniFile ini(f.settingsPath);
        ini.WriteString("Config", "LastSource", "TX");
        ini.WriteString("Config", "LastName", "SWR");
        ini.WriteString("Config", "LastNumber", "3");
        for (const auto &[key, value] : {std::pair{"Source", "TX"},
                                         {"Name", "SWR"},
                                         {"Number", "3"},
                                         {"Above", "2.5"},
                                         {"Below", "1.5"},
                                         {"Deadband", "0.2"},
                                         {"Sound", "0"}})
            ini.WriteString("Alarm2", key, value);
        for (const auto &[key, value] :
             {std::pair{"Source", "RAD"}, {"Name", "+13.8A"}, {"Number", "334"}, {"Below", "5"}})
            ini.WriteString("Alarm5", key, value);
    }
    f.Start();
    TMain &m = *f.main;
    ASSERT_EQ(m.Alarms->count(), 2);
    const int swr = m.Alarms->IndexOf(2);
    ASSERT_GE(swr, 0);

    // The radio's SWR: 1.2 for four seconds, then at once 3.0.
    QProcess sim;
    sim.start(QStringLiteral(RADIOSIM_PATH),
              {"--tcp-port", "0", "--discovery-port",
               QString::number(m.Session.DiscoveryUDPport.LocalPort()), "--seconds", "40",
               "--swr-script", "0:1.2,4:1.2,4.01:3.0,40:3.0"});
    ASSERT_TRUE(sim.waitForStarted(10000));
    ASSERT_TRUE(WaitUntil(
        [&] { return m.Alarms->StatusOf(swr).condition == AlarmCondition::Below; }, 15000));
    m.Alarms->Acknowledge(swr);
    ASSERT_TRUE(WaitUntil(
        [&] { return m.Alarms->StatusOf(swr).condition == AlarmCondition::Above; }, 15000));
    EXPECT_EQ(m.Alarms->StatusOf(swr).state, AlarmState::Raised);  // asked again
    const QByteArrayList told = JournalEvents(f.journalPath);
    EXPECT_EQ(told, QByteArrayList({"raised", "acknowledged", "raised"}));

    // The other rule removed in the rules dialog: the SWR alarm stands as it was.
    m.Alarms1Click();
    m.AlarmsDlg->RemoveRule(m.Alarms->IndexOf(5));
    ASSERT_EQ(m.Alarms->count(), 1);
    EXPECT_EQ(m.Alarms->Rules()[0].Id, 2);
    EXPECT_EQ(m.Alarms->StatusOf(0).state, AlarmState::Raised);
    EXPECT_EQ(JournalEvents(f.journalPath), told);
    EXPECT_FALSE(IniFile(f.settingsPath).HasSection("Alarm5"));

    // The program ends unanswered and starts again without the radio: the alarm is there.
    m.close();
    sim.kill();
    sim.waitForFinished(5000);
    f.main.reset();
    f.Start();
    TMain &again = *f.main;
    ASSERT_EQ(again.Alarms->count(), 1);
    const AlarmEngine::Status st = again.Alarms->StatusOf(0);
    EXPECT_EQ(st.state, AlarmState::Raised);
    EXPECT_EQ(st.condition, AlarmCondition::Above);
    EXPECT_TRUE(st.restored);
    ASSERT_TRUE(WaitUntil([&] { return again.Banner->isVisible(); }));
    EXPECT_TRUE(again.Banner->Sentence().contains("raised before the program ended"))
        << again.Banner->Sentence().toStdString();
    EXPECT_TRUE(again.windowTitle().startsWith("ALARM SWR above 2.5"))
        << again.windowTitle().toStdString();
    EXPECT_EQ(JournalEvents(f.journalPath).last(), "restored");
}

#include "AlarmEndToEndTest.moc"
