// A main window of the tests' own: its settings in a folder of its own, the radio's catalogue
// fed as status lines, meters picked and readings taken as from the radio.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QComboBox>
#include <QList>
#include <QTemporaryDir>
#include <memory>

#include "support/TestSupport.h"
#include "ui/app/MainWindow.h"

// The radio's answer to "sub meter all" from the fixtures: one status line per meter.
QList<QByteArray> SubscribeAnswer();

// The alarm's sound, heard by counting: how often it was played.
struct FakeSound : AlarmSoundOutput {
    explicit FakeSound(int *plays) : plays_(plays) {}
    void Play() override { ++*plays_; }

private:
    int *plays_;
};

// Turns the desktop's accessibility bridge on, as a screen reader starting does: the bridge
// passes events on (to an update handler too) only once it has reached the accessibility bus,
// which the session bus starts on demand. Needs QT_LINUX_ACCESSIBILITY_ALWAYS_ON and a session
// bus of the test's own (dbus-run-session); false when there is none.
bool ReachAccessibilityBus();

struct MainFixture {
    QTemporaryDir dir;
    QString settingsPath = dir.filePath("dorvmeter.ini");
    QString journalPath = dir.filePath("alarms.csv");
    int soundPlays = 0;
    std::unique_ptr<TMain> main;

    void Start() {
        TMainOptions o;
        o.settingsPath = settingsPath;
        o.discoveryPort = 0;
        // Alarms are journalled beside the settings, and sound into the test.
        o.alarmJournalPath = journalPath;
        o.alarmSound = [this] { return std::make_unique<FakeSound>(&soundPlays); };
        main = std::make_unique<TMain>(o);
        main->show();
        // The first-show steps run from the event loop right after the window appears.
        ASSERT_TRUE(WaitUntil([&] { return main->FirstShown; }));
    }
    void FeedCatalogue() {
        main->Session.Channel.ApiVersionNumber = 1.4;
        for (const QByteArray &line : SubscribeAnswer())
            ASSERT_TRUE(main->HandleMeterStatus(line));
    }
    QStringList Items(QComboBox *c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    void Pick(QComboBox *c, const QString &text) {
        const int i = c->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        c->setCurrentIndex(i);
        Q_EMIT c->activated(i);
    }
    void Reading(int meter, int raw) {
        main->Session.Stream.RadioAddress = "127.0.0.1";
        ASSERT_TRUE(
            main->Session.Stream.OnUdpDataIn(MakeMeterDatagram({{meter, raw}}), "127.0.0.1"));
    }
};

// A main window with a meter on show (TX FWDPWR 1) and a reading.
struct MeterShown : MainFixture {
    MeterShown() {
        Start();
        FeedCatalogue();
        Pick(main->SourceCombo, "TX");
        Pick(main->NameCombo, "FWDPWR");
        Reading(19, 40 * 128);
    }
};
