// What a screen reader hears, as the desktop's accessibility bridge passes it on, when the
// radio is lost and when it comes back: each said once, as an alert, and no storm of changes
// from the lists as the radio describes its meters again.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QUdpSocket>

#include "base/IniFile.h"
#include "support/MainFixture.h"
#include "support/ScriptedRadio.h"
#include "ui/meter/LevelMeter.h"

namespace {
struct Event {
    QAccessible::Event type;
    const QComboBox *list;  // the list the event is about, itself or a part of it
    QString name;
};
QList<Event> &Heard() {
    static QList<Event> heard;
    return heard;
}
void Hear(QAccessibleEvent *e) {
    QAccessibleInterface *i = e->accessibleInterface();
    const QComboBox *list = nullptr;
    for (QObject *o = e->object(); o && !list; o = o->parent())
        list = qobject_cast<const QComboBox *>(o);
    Heard().append({e->type(), list, i ? i->text(QAccessible::Name) : QString()});
}

// The alerts' words, in order.
QStringList Alerts() {
    QStringList out;
    for (const Event &e : Heard())
        if (e.type == QAccessible::Alert) out << e.name;
    return out;
}

// The events about a list: its name or value (its item on show), or its items.
int ListEvents(const QComboBox *list) {
    int n = 0;
    for (const Event &e : Heard())
        n += e.list == list;
    return n;
}

// A main window on the simulated radio's forward power meter.
struct Connected : MainFixture {
    ScriptedRadio radio;
    Connected() {
        {
            IniFile ini(settingsPath);
            ini.WriteString("Config", "LastSource", "TX");
            ini.WriteString("Config", "LastName", "FWDPWR");
            ini.WriteString("Config", "LastNumber", "1");
        }
        radio.Catalogue = CatalogueLines();
        radio.AnswerLikeARadio();
        Start();
        Announce();  // heard, and connected as the first radio heard
        EXPECT_TRUE(WaitUntil([&] { return Described(); }));
    }
    bool Described() const {
        return main->Session.state() == RadioSession::State::Connected &&
               main->Session.CatalogueComplete() && main->View.CurrentMeterRec() != nullptr;
    }
    void Announce() {
        QUdpSocket air;
        air.writeDatagram(LoopbackAnnouncement(radio.Port()), QHostAddress::LocalHost,
                          main->Session.DiscoveryUDPport.LocalPort());
    }
};
}  // namespace

TEST(ScreenReader, ALostRadioAndItsReturnAreSaidOnceEachAndTheListsStayStill) {
    ASSERT_TRUE(ReachAccessibilityBus());
    Connected f;
    TMain &m = *f.main;
    ASSERT_EQ(m.CurrentMeter(), 19);
    const QStringList lists[] = {f.Items(m.SourceCombo), f.Items(m.NameCombo),
                                 f.Items(m.NumberCombo)};
    Heard().clear();
    QAccessible::installUpdateHandler(Hear);

    f.radio.DropClient();
    ASSERT_TRUE(WaitUntil([&] { return m.Session.state() == RadioSession::State::Lost; }));
    ASSERT_TRUE(WaitUntil([&] { return !Alerts().isEmpty(); }, 2000));
    EXPECT_EQ(Alerts(), QStringList{"Connection to the radio lost"});
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(m.LevelMeterGauge)
                    ->text(QAccessible::Description)
                    .contains("radio connection lost"));

    f.Announce();
    ASSERT_TRUE(WaitUntil([&] { return f.Described(); }));
    ASSERT_TRUE(WaitUntil([&] { return Alerts().size() == 2; }, 2000))
        << Alerts().join(" | ").toStdString();
    EXPECT_EQ(Alerts().value(1), "Connected to the radio again");
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(m.LevelMeterGauge)
                     ->text(QAccessible::Description)
                     .contains("lost"));
    // The radio described the same meters again: the lists did not move.
    for (QComboBox *c : {m.SourceCombo, m.NameCombo, m.NumberCombo})
        EXPECT_EQ(ListEvents(c), 0) << c->objectName().toStdString();
    EXPECT_EQ(f.Items(m.SourceCombo), lists[0]);
    EXPECT_EQ(f.Items(m.NameCombo), lists[1]);
    EXPECT_EQ(f.Items(m.NumberCombo), lists[2]);
    EXPECT_EQ(m.NameCombo->currentText(), "FWDPWR");
    QAccessible::installUpdateHandler(nullptr);
}
