// The alarms as the operator meets them in the windows: the rules dialog and its checks, the
// popup's rule on the meter on show, the marks on the gauge and the words in the status bar and
// title, the list with its keyboard answers, the sound, the desktop notification (on a private
// session bus, to a notification service of the test's own) and the screen reader's alert.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include "base/IniFile.h"
#include "support/MainFixture.h"
#include "ui/alarms/AlarmAnnouncer.h"
#include "ui/alarms/AlarmBanner.h"
#include "ui/alarms/AlarmListWindow.h"
#include "ui/alarms/AlarmsDialog.h"
#include "ui/alarms/DesktopNotifier.h"
#include "ui/meter/LevelMeter.h"
#include "ui/meter/MeterPanel.h"
#include "ui/meter/MeterWindow.h"

// A notification service of the test's own, on a connection of its own to the session bus.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Note {
        QString app, summary, body;
        uint replaces = 0;
        QVariantMap hints;
    };
    QList<Note> notes;
    QList<uint> closed;

public Q_SLOTS:
    uint Notify(const QString &app, uint replaces, const QString &, const QString &summary,
                const QString &body, const QStringList &, const QVariantMap &hints, int) {
        notes.append({app, summary, body, replaces, hints});
        return replaces ? replaces : uint(notes.size()) + 100;
    }
    void CloseNotification(uint id) { closed.append(id); }
    QStringList GetCapabilities() { return {QStringLiteral("body")}; }
};

namespace {
// The fixtures' SWR meter is "TX SWR 3", number 21, 128 raw a unit.
constexpr int SwrMeter = 21;

AlarmRule SwrRule(double above) {
    AlarmRule r;
    r.Source = "TX";
    r.Name = "SWR";
    r.Number = "3";
    r.Above = above;
    r.Deadband = 0.2;
    return r;
}

// Screen readers' events, as the accessibility layer hands them on.
QList<QPair<QAccessible::Event, QString>> &Heard() {
    static QList<QPair<QAccessible::Event, QString>> heard;
    return heard;
}
void Hear(QAccessibleEvent *e) {
    QAccessibleInterface *i = e->accessibleInterface();
    Heard().append({e->type(), i ? i->text(QAccessible::Name) : QString()});
}
struct Listening {
    Listening() {
        Heard().clear();
        active = ReachAccessibilityBus();
        QAccessible::installUpdateHandler(Hear);
    }
    bool active = false;
    ~Listening() { QAccessible::installUpdateHandler(nullptr); }
};

struct Shown : MainFixture {
    Shown() {
        Start();
        FeedCatalogue();
        Pick(main->SourceCombo, "TX");
        Pick(main->NameCombo, "SWR");
    }
    void Swr(double value) { Reading(SwrMeter, int(value * 128)); }
};
}  // namespace

TEST(AlarmsUi, TheRuleEditorRefusesWhatMakesNoSenseAndKeepsWhatDoes) {
    Shown f;
    f.main->Alarms1->trigger();
    TAlarmsDlg *dlg = f.main->AlarmsDlg;
    ASSERT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->EditBtn->isEnabled());  // no rules yet
    dlg->AddBtn->click();
    TAlarmRuleDlg *ed = dlg->Editor();
    ASSERT_NE(ed, nullptr);
    // The radio's meters are offered; its only SWR meter's number comes with the name.
    ASSERT_GE(ed->SourceCombo->findText("TX"), 0);
    ed->SourceCombo->setCurrentText("TX");
    ed->NameCombo->setCurrentText("SWR");
    EXPECT_EQ(ed->NumberCombo->currentText(), "3");

    const struct {
        const char *above, *below, *deadband, *delay;
        const char *says;
    } refused[] = {
        {"2", "3", "0", "0", "lower limit (3) is above the upper limit (2)"},
        {"2.5", "", "0", "-5", "delay cannot be negative"},
        {"2.5", "", "-1", "0", "deadband cannot be negative"},
        {"high", "", "0", "0", "upper limit is not a number: high"},
        {"", "", "0", "0", "upper limit, a lower limit"},
        {"2.5", "", "0", "soon", "whole number of milliseconds"},
    };
    for (const auto &c : refused) {
        ed->AboveEdit->setText(c.above);
        ed->BelowEdit->setText(c.below);
        ed->DeadbandEdit->setText(c.deadband);
        ed->DelayEdit->setText(c.delay);
        ed->OKBtn->click();
        EXPECT_TRUE(ed->isVisible()) << c.says;
        EXPECT_TRUE(ed->ErrorLbl->isVisible()) << c.says;
        EXPECT_TRUE(ed->ErrorLbl->text().contains(c.says)) << ed->ErrorLbl->text().toStdString();
    }
    EXPECT_EQ(f.main->Alarms->count(), 0);

    ed->AboveEdit->setText("2.5");
    ed->BelowEdit->clear();
    ed->DeadbandEdit->setText("0.2");
    ed->DelayEdit->setText("1000");
    ed->OKBtn->click();
    ASSERT_TRUE(WaitUntil([&] { return dlg->Editor() == nullptr; }));
    ASSERT_EQ(f.main->Alarms->count(), 1);
    AlarmRule expected = SwrRule(2.5);
    expected.DelayMs = 1000;
    EXPECT_EQ(f.main->Alarms->Rules()[0], expected);
    EXPECT_EQ(dlg->RuleList->topLevelItemCount(), 1);
    // Kept in the settings file, in its own section.
    IniFile ini(f.settingsPath);
    EXPECT_EQ(ini.ReadString("Alarm1", "Name", {}), "SWR");
    EXPECT_EQ(ini.ReadString("Alarm1", "Above", {}), "2.5");
    EXPECT_EQ(ini.ReadString("Alarm1", "DelayMs", {}), "1000");

    // Removed: gone from the engine and the file.
    dlg->RemoveBtn->click();
    EXPECT_EQ(f.main->Alarms->count(), 0);
    EXPECT_FALSE(IniFile(f.settingsPath).HasSection("Alarm1"));
}

TEST(AlarmsUi, ThePopupOffersARuleOnTheMeterOnShowAndEditsItTheNextTime) {
    Shown f;
    QAction *item = f.main->Panel->AlarmOnMeter1;
    ASSERT_NE(item, nullptr);
    item->trigger();
    TAlarmRuleDlg *ed = f.main->AlarmsDlg->Editor();
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->SourceCombo->currentText(), "TX");
    EXPECT_EQ(ed->NameCombo->currentText(), "SWR");
    EXPECT_EQ(ed->NumberCombo->currentText(), "3");
    ed->AboveEdit->setText("2.5");
    ed->OKBtn->click();
    ASSERT_TRUE(WaitUntil([&] { return f.main->AlarmsDlg->Editor() == nullptr; }));
    ASSERT_EQ(f.main->Alarms->count(), 1);

    item->trigger();  // the same meter: its rule, not a second one
    ed = f.main->AlarmsDlg->Editor();
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->AboveEdit->text(), "2.5");
    ed->AboveEdit->setText("3");
    ed->OKBtn->click();
    ASSERT_TRUE(WaitUntil([&] { return f.main->AlarmsDlg->Editor() == nullptr; }));
    ASSERT_EQ(f.main->Alarms->count(), 1);
    EXPECT_EQ(f.main->Alarms->Rules()[0].Above, 3.0);
}

TEST(AlarmsUi, ARaisedAlarmIsMarkedSaidSoundedAndToldAndTheListAnswersFromTheKeyboard) {
    Shown f;
    Listening reader;
    ASSERT_TRUE(reader.active);
    ASSERT_TRUE(f.main->SetAlarmRules({SwrRule(2.5)}));
    f.main->Announcer->SetRepeatMs(30);
    const QString before = f.main->statusBar()->currentMessage();  // what the bar says unalarmed
    LevelMeter *gauge = f.main->LevelMeterGauge;
    // The limit is on the scale before anything happens.
    ASSERT_EQ(gauge->AlarmZones().size(), 1);
    EXPECT_EQ(gauge->AlarmZones()[0].from, 2.5);
    EXPECT_FALSE(gauge->Alarm());

    f.Swr(3.0);
    ASSERT_EQ(f.main->Alarms->StatusOf(0).state, AlarmState::Raised);
    // Marked: needle and caption, readout in the alarm colour; said in words, in the bar and
    // the title.
    EXPECT_TRUE(gauge->Alarm());
    EXPECT_TRUE(gauge->ShownCaption().startsWith("ALARM"));
    const QColor alarm = f.main->Panel->Colours().alarm;
    EXPECT_EQ(f.main->LevelLbl->palette().color(QPalette::WindowText), alarm);
    ASSERT_TRUE(f.main->Banner->isVisible());
    EXPECT_TRUE(f.main->Banner->Sentence().startsWith("ALARM SWR 3.0 above 2.5 since "));
    EXPECT_FALSE(f.main->DescriptionPane->isVisible());
    EXPECT_TRUE(f.main->windowTitle().startsWith("ALARM SWR above 2.5 - Dorv Meter"));
    // Heard at once and again while nobody answers.
    EXPECT_GE(f.soundPlays, 1);
    ASSERT_TRUE(WaitUntil([&] { return f.soundPlays >= 3; }));
    // A screen reader gets an alert in the same words.
    QAccessibleInterface *banner = QAccessible::queryAccessibleInterface(f.main->Banner);
    EXPECT_EQ(banner->role(), QAccessible::AlertMessage);
    bool alerted = false;
    for (const auto &[event, name] : Heard())
        alerted = alerted || (event == QAccessible::Alert && name == f.main->Banner->Sentence());
    EXPECT_TRUE(alerted);

    // A meter window on the same meter says it too; one on another meter does not.
    TMeterWindow *same = f.main->NewMeterWindow();
    f.Pick(same->Panel->SourceCombo, "TX");
    f.Pick(same->Panel->NameCombo, "SWR");
    TMeterWindow *other = f.main->NewMeterWindow();
    f.Pick(other->Panel->SourceCombo, "TX");
    f.Pick(other->Panel->NameCombo, "FWDPWR");
    EXPECT_TRUE(same->Panel->LevelMeterGauge->Alarm());
    EXPECT_TRUE(same->Banner->isVisible());
    EXPECT_FALSE(other->Panel->LevelMeterGauge->Alarm());
    EXPECT_FALSE(other->Banner->isVisible());

    // Window > Alarms: the list starts on the alarm; Enter acknowledges it.
    f.main->AlarmList1->trigger();
    TAlarmList *list = f.main->AlarmList;
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(list->AlarmTable->topLevelItemCount(), 1);
    EXPECT_EQ(list->AlarmTable->topLevelItem(0)->text(TAlarmList::StateCol),
              "ALARM, not acknowledged");
    EXPECT_EQ(list->AlarmTable->topLevelItem(0)->text(TAlarmList::ValueCol), "3.0");
    QTest::keyClick(list->AlarmTable, Qt::Key_Return);
    EXPECT_EQ(f.main->Alarms->StatusOf(0).state, AlarmState::Acknowledged);
    EXPECT_FALSE(f.main->Announcer->Sounding());
    const int plays = f.soundPlays;
    EXPECT_TRUE(f.main->Banner->Sentence().endsWith(", acknowledged"));
    EXPECT_TRUE(gauge->Alarm());  // it still holds

    // Back inside the limit by the deadband: normal, everything as before.
    f.Swr(2.4);
    EXPECT_EQ(f.main->Alarms->StatusOf(0).state, AlarmState::Acknowledged);
    f.Swr(2.2);
    EXPECT_EQ(f.main->Alarms->StatusOf(0).state, AlarmState::Normal);
    EXPECT_FALSE(gauge->Alarm());
    EXPECT_FALSE(f.main->Banner->isVisible());
    EXPECT_EQ(f.main->statusBar()->currentMessage(), before);
    EXPECT_TRUE(f.main->windowTitle().startsWith("Dorv Meter"));
    EXPECT_NE(f.main->LevelLbl->palette().color(QPalette::WindowText), alarm);
    EXPECT_EQ(f.soundPlays, plays);

    // Raised and cleared before anyone looked: still asking; Alt+L acknowledges all.
    f.Swr(3.0);
    f.Swr(1.5);
    EXPECT_EQ(f.main->Alarms->StatusOf(0).state, AlarmState::Cleared);
    EXPECT_TRUE(f.main->Banner->Sentence().startsWith("Alarm cleared, not acknowledged: SWR"));
    EXPECT_TRUE(f.main->Announcer->Sounding());
    list->activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == list; }));
    QTest::keyClick(list, Qt::Key_L, Qt::AltModifier);
    // An access key presses its button for a moment before it acts.
    EXPECT_TRUE(
        WaitUntil([&] { return f.main->Alarms->StatusOf(0).state == AlarmState::Normal; }, 1000));
    EXPECT_FALSE(f.main->Announcer->Sounding());

    // Muted, the sound stops while the alarm still asks; the next alarm sounds again.
    f.Swr(3.0);
    EXPECT_TRUE(f.main->Announcer->Sounding());
    ASSERT_TRUE(list->MuteBtn->isEnabled());
    list->MuteBtn->click();
    EXPECT_FALSE(f.main->Announcer->Sounding());
    EXPECT_EQ(f.main->Alarms->StatusOf(0).state, AlarmState::Raised);
    f.main->Alarms->AcknowledgeAll();
    f.Swr(1.0);
    f.Swr(3.0);
    EXPECT_TRUE(f.main->Announcer->Sounding());
    EXPECT_FALSE(list->MuteBtn->isChecked());

    // Every event went to the journal, one whole line each.
    QFile journal(f.journalPath);
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QByteArrayList lines = journal.readAll().trimmed().split('\n');
    QByteArrayList events;
    for (int i = 1; i < lines.size(); ++i)
        events.append(lines[i].split(',').value(5));
    EXPECT_EQ(events,
              QByteArrayList({"raised", "acknowledged", "cleared", "raised", "cleared",
                              "acknowledged", "raised", "acknowledged", "cleared", "raised"}));
}

TEST(AlarmsUi, TheDesktopIsNotifiedOfARaisedAlarmAndTheNoteWithdrawnOnceAcknowledged) {
    QDBusConnection own =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-notes"));
    if (!own.isConnected())
        GTEST_SKIP() << "no session bus (run under dbus-run-session, as CTest does)";
    FakeNotifications fake;
    ASSERT_TRUE(own.registerObject(QLatin1String(DesktopNotifier::Path), &fake,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(own.registerService(QLatin1String(DesktopNotifier::Service)));

    Shown f;
    ASSERT_TRUE(f.main->SetAlarmRules({SwrRule(2.5)}));
    QSignalSpy shown(&f.main->Announcer->Notifier(), &DesktopNotifier::Shown);
    f.Swr(3.0);
    ASSERT_TRUE(WaitUntil([&] { return shown.count() == 1; }));
    ASSERT_EQ(fake.notes.size(), 1);
    EXPECT_EQ(fake.notes[0].app, "Dorv Meter");
    EXPECT_EQ(fake.notes[0].summary, "ALARM SWR above 2.5");
    EXPECT_TRUE(fake.notes[0].body.startsWith("ALARM SWR 3.0 above 2.5 since "));
    EXPECT_EQ(fake.notes[0].hints.value("urgency").toInt(), 2);
    f.main->Alarms->AcknowledgeAll();
    ASSERT_TRUE(WaitUntil([&] { return fake.closed.size() == 1; }));
    EXPECT_EQ(fake.closed[0], shown[0][1].toUInt());

    // A flapping rule: forty raises and clears in a moment are not forty notifications; the
    // last state is shown once the gap has passed.
    f.main->Announcer->Notifier().SetMinGapMs(300);
    const qsizetype before = fake.notes.size();
    for (int i = 0; i < 40; ++i) {
        f.Swr(3.0);
        f.Swr(1.0);
    }
    f.Swr(3.0);
    // One at once unless the last one went less than the gap ago, and the last state after it.
    ASSERT_TRUE(WaitUntil([&] { return fake.notes.size() >= before + 1; }, 3000));
    EXPECT_FALSE(WaitUntil([&] { return fake.notes.size() > before + 2; }, 700))
        << fake.notes.size() - before;
    EXPECT_TRUE(fake.notes.last().body.startsWith("ALARM SWR 3.0 above 2.5 since "));

    // With no service on the bus, nothing waits and nothing breaks.
    own.unregisterService(QLatin1String(DesktopNotifier::Service));
    f.Swr(1.0);
    f.Swr(3.0);
    EXPECT_EQ(f.main->Alarms->StatusOf(0).state, AlarmState::Raised);
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notes"));
}

TEST(AlarmsUi, SectionsNotWatchedAreListedWithTheirReasonAndLeftAlone) {
    MainFixture f;
    {
        QFile ini(f.settingsPath);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(
            "[Alarm4]\r\nSource=TX\r\nName=SWR\r\nNumber=3\r\nAbove=2.5\r\n"
            "DelayMs=10^12\r\n\r\n");
    }
    f.Start();
    TAlarmsDlg *dlg = f.main->AlarmsDlg;
    f.main->Alarms1Click();
    ASSERT_EQ(dlg->RuleList->topLevelItemCount(), 1);
    QTreeWidgetItem *row = dlg->RuleList->topLevelItem(0);
    EXPECT_EQ(row->text(0), "Alarm4");
    EXPECT_TRUE(row->text(1).startsWith("Not watched: DelayMs=10^12 is"))
        << row->text(1).toStdString();
    dlg->RuleList->setCurrentItem(row);
    EXPECT_FALSE(dlg->EditBtn->isEnabled());
    EXPECT_FALSE(dlg->RemoveBtn->isEnabled());
    // A rule added beside it takes a number of its own; the section stays as it was.
    AlarmRule added;
    added.Source = "TX";
    added.Name = "SWR";
    added.Number = "3";
    added.Above = 3.0;
    ASSERT_TRUE(f.main->SetAlarmRules({added}));
    EXPECT_EQ(f.main->Alarms->Rules()[0].Id, 5);
    EXPECT_TRUE(ReadFileBytes(f.settingsPath).contains("DelayMs=10^12"));
}

#include "AlarmsUiTest.moc"
