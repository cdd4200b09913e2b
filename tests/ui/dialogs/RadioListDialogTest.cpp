/*
 * Tests the dialog that lists the radios heard by discovery. A RadioSession is fed hand-built
 * discovery datagrams through OnDiscoveryData and fills its Radios model, and the dialog's list
 * view shows that model directly, so entries arrive whether the dialog is hidden, shown or running
 * modally. Connect hands the selected entry to the session, which starts connecting and stops
 * listening; with nothing listed, Connect only closes the dialog. While a radio is already
 * connected, the dialog asks before switching, and Answering radios reply to every command so that
 * a connection can go ahead.
 */
#include <gtest/gtest.h>

#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "radio/RadioSession.h"
#include "support/AppFont.h"
#include "support/ScriptedRadio.h"
#include "support/TestSupport.h"
#include "ui/common/Fonts.h"
#include "ui/dialogs/RadioListDialog.h"

namespace {
// Builds one radio's discovery datagram. With no port given, the port is "499" plus the nickname's
// last character, so "A1" announces 4991 and "B2" announces 4992, as the list texts below expect;
// every radio shares one serial unless it is given another.
QByteArray Radio(const QByteArray &nickname, const QByteArray &port = {},
                 const QByteArray &serial = "1111-2222-3333-4444") {
    QByteArray d = MakeClassDatagram(28, 0xFFFF);
    d += "discovery_protocol_version=3.0.0.1 model=RADIO-6500M serial=" + serial +
         " version=3.2.39.3374 nickname=" + nickname + " callsign=N0CALL ip=127.0.0.1 port=" +
         (port.isEmpty() ? "499" + nickname.right(1) : port) +
         " status=Available inuse_ip= inuse_host=";
    d.append('\0');
    return d;
}

// A hidden dialog on a session of its own. The members are built in the order declared, so the
// session exists before the dialog that takes it by reference.
struct Dialog {
    QWidget main;
    RadioSession session;
    TDiscover *dlg = new TDiscover(session, &main);
    // AutoRun decides whether the first radio heard is connected at once; discovery port 0 lets
    // the system pick a free port, and the short reply timeout keeps an unanswered command from
    // stalling a test.
    Dialog(bool autoRun = false) {
        session.AutoRun = [autoRun] { return autoRun; };
        session.DiscoveryUDPport.Port = 0;
        session.Channel.ReplyTimeoutMs = 300;
        session.MaxMeterPort = 65535;
        session.StartDiscovery();
    }
    // Count and Text read the model the list view shows, which is the session's Radios.
    int Count() const { return dlg->RadioListBox->model()->rowCount(); }
    QString Text(int row) const {
        return dlg->RadioListBox->model()->index(row, 0).data().toString();
    }
};

// A radio of the test's own that answers every command.
struct Answering {
    // Replies "R<n>|0|" to each line that carries a command number; a line without one (number
    // below 0) gets no reply.
    ScriptedRadio radio;
    Answering() {
        radio.OnLine = [this](const QByteArray &line) {
            const int n = ScriptedRadio::CommandNumber(line);
            if (n >= 0) radio.Send("R" + QByteArray::number(n) + "|0|\n");
        };
    }
    // The port as text, for Radio's port field.
    QByteArray Port() const { return QByteArray::number(radio.Port()); }
};
}  // namespace

TEST(TDiscover, LayoutAndStyle) {
    // The design's geometry is the one for its small face; the dialog takes the desktop's.
    const ScopedAppFont face(TahomaFont());
    QWidget main;
    main.setGeometry(200, 150, 600, 500);
    main.show();
    RadioSession session;
    TDiscover dlg(session, &main);
    EXPECT_EQ(dlg.windowTitle(), "Available Radios");
    EXPECT_EQ(dlg.size(), QSize(392, 171));
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dlg.font(), QApplication::font());
    EXPECT_EQ(dlg.RadioListBox->geometry(), QRect(8, 8, 376, 124));
    EXPECT_EQ(dlg.ConnectBtn->geometry(), QRect(309, 138, 75, 25));
    EXPECT_EQ(dlg.ConnectBtn->text(), "Connect");
    EXPECT_TRUE(dlg.ConnectBtn->isDefault());
    EXPECT_EQ(dlg.RadioListBox->model(), &session.Radios);

    dlg.show();
    ASSERT_TRUE(WaitUntil([&] { return dlg.isVisible(); }));
    // The centres are compared with a tolerance of 4 pixels to allow for rounding and the window
    // frame.
    const QPoint offset = dlg.frameGeometry().center() - main.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
}

TEST(TDiscover, RadiosHeardFillTheListWhileHidden) {
    Dialog t;
    ASSERT_FALSE(t.dlg->isVisible());
    t.session.OnDiscoveryData(Radio("B2"));
    t.session.OnDiscoveryData(Radio("A1"));
    // "a1" announces the same port and serial as "A1" and differs only in letter case, so it joins
    // A1's entry; "B2" shares the serial but not the nickname or the port, so it stays separate.
    t.session.OnDiscoveryData(Radio("a1"));  // same radio, other letter case
    ASSERT_EQ(t.Count(), 2);
    // In the order heard, not sorted.
    EXPECT_EQ(t.Text(0), "127.0.0.1:4992 RADIO-6500M  1111-2222-3333-4444  N0CALL  B2");
    EXPECT_EQ(t.Text(1), "127.0.0.1:4991 RADIO-6500M  1111-2222-3333-4444  N0CALL  A1");
    EXPECT_EQ(t.dlg->SelectedRow(), 0);
    // The focus went to Connect although the dialog was hidden; it holds when shown.
    t.dlg->show();
    ASSERT_TRUE(WaitUntil([&] { return t.dlg->isVisible(); }));
    EXPECT_EQ(t.dlg->focusWidget(), t.dlg->ConnectBtn);
}

// Connecting to row 1 (B2, on the answering radio's port) closes the dialog at once. The wait for
// two lines shows that the session sent its first commands to that radio.
TEST(TDiscover, ConnectUsesTheSelectedRadioAndCloses) {
    Dialog t;
    Answering radio;
    t.session.OnDiscoveryData(Radio("A1"));
    t.session.OnDiscoveryData(Radio("B2", radio.Port()));
    t.dlg->show();
    t.dlg->SelectEntry(1);
    t.dlg->ConnectBtn->click();
    EXPECT_FALSE(t.dlg->isVisible());
    EXPECT_EQ(t.session.state(), RadioSession::State::Connecting);
    EXPECT_EQ(t.session.status().radio.nickname, "B2");
    ASSERT_TRUE(WaitUntil([&] { return radio.radio.Lines.size() == 2; }));
    EXPECT_FALSE(t.session.Listening());
}

// An empty list: Connect only closes, and the session stays Searching and listening, so radios
// heard afterwards still fill the list.
TEST(TDiscover, ConnectWithNothingListedClosesAndKeepsListening) {
    Dialog t;
    t.dlg->show();
    t.dlg->ConnectBtn->click();
    EXPECT_FALSE(t.dlg->isVisible());
    EXPECT_EQ(t.session.state(), RadioSession::State::Searching);
    EXPECT_TRUE(t.session.Listening());
    // Heard after closing: listed, and the list can be shown again.
    t.session.OnDiscoveryData(Radio("C3"));
    EXPECT_EQ(t.Count(), 1);
}

// exec runs a nested event loop, and both timers fire inside it. The inner timer queues the click
// behind the two datagrams, and the click closes the dialog and so returns from exec. Port 4991
// shows that A1 in row 0 was chosen, not B2.
TEST(TDiscover, ModalListTakesRadiosWhileOpen) {
    Dialog t;
    Answering radio;
    QTimer::singleShot(0, [&] {
        t.session.OnDiscoveryData(Radio("A1"));
        t.session.OnDiscoveryData(Radio("B2", radio.Port()));
        QTimer::singleShot(0, [&] { t.dlg->ConnectBtn->click(); });
    });
    t.dlg->exec();
    // Entry 0 selected by the last radio heard.
    EXPECT_EQ(t.session.state(), RadioSession::State::Connecting);
    EXPECT_EQ(t.session.status().radio.port, "4991");
}

TEST(TDiscover, OpenWhileConnectedItListsEveryRadioAndSwitchesOnlyWhenTheUserAgrees) {
    // With AutoRun, Home is connected and subscribed as soon as it is heard, and listening stops
    // until the dialog is shown.
    Dialog t(true);
    Answering home, other;
    t.session.OnDiscoveryData(Radio("Home", home.Port(), "A-1"));
    ASSERT_TRUE(WaitUntil([&] { return t.session.Subscribed(); }));
    EXPECT_FALSE(t.session.Listening());

    // Opened: listening resumes; the radio connected is listed and marked, others join it.
    t.dlg->show();
    ASSERT_TRUE(WaitUntil([&] { return t.dlg->isVisible(); }));
    EXPECT_TRUE(t.session.Listening());
    t.session.OnDiscoveryData(Radio("Other", other.Port(), "B-2"));
    ASSERT_EQ(t.Count(), 2);
    EXPECT_TRUE(t.Text(0).endsWith("(connected)")) << t.Text(0).toStdString();
    EXPECT_FALSE(t.Text(1).endsWith("(connected)"));
    // Shown with the nickname and the mark first: both in sight at the list's own size.
    const QModelIndex first = t.dlg->RadioListBox->model()->index(0, 0);
    const QString shown = first.data(RadioList::ShownTextRole).toString();
    EXPECT_TRUE(shown.startsWith("Home  (connected)  127.0.0.1:")) << shown.toStdString();
    EXPECT_FALSE(shown.endsWith("Home"));
    const QFontMetrics metrics(t.dlg->RadioListBox->font());
    EXPECT_LT(metrics.horizontalAdvance("Home  (connected)"),
              t.dlg->RadioListBox->visualRect(first).width());

    // The connected one chosen: it says so and changes nothing.
    t.dlg->SelectEntry(0);
    t.dlg->ConnectBtn->click();
    // OpenMessage is the message box the dialog has open; the test answers it through its own
    // buttons.
    ASSERT_NE(t.dlg->OpenMessage(), nullptr);
    EXPECT_TRUE(t.dlg->OpenMessage()->text().contains("already connected"));
    EXPECT_TRUE(t.dlg->OpenMessage()->text().contains("Home"));
    t.dlg->OpenMessage()->accept();
    EXPECT_TRUE(t.dlg->isVisible());
    EXPECT_EQ(t.session.state(), RadioSession::State::Connected);

    // Another one: a question first; No keeps the radio connected.
    t.dlg->SelectEntry(1);
    t.dlg->ConnectBtn->click();
    ASSERT_NE(t.dlg->OpenMessage(), nullptr);
    EXPECT_TRUE(t.dlg->OpenMessage()->text().contains("Other"));
    t.dlg->OpenMessage()->button(QMessageBox::No)->click();
    EXPECT_EQ(t.session.state(), RadioSession::State::Connected);
    // Other received no line, so No sent nothing to it.
    EXPECT_TRUE(other.radio.Lines.isEmpty());

    // Yes: the radio connected is unsubscribed and left, the other one connected.
    t.dlg->ConnectBtn->click();
    ASSERT_NE(t.dlg->OpenMessage(), nullptr);
    t.dlg->OpenMessage()->button(QMessageBox::Yes)->click();
    EXPECT_FALSE(t.dlg->isVisible());
    ASSERT_TRUE(WaitUntil([&] { return other.radio.Lines.size() == 2; }));
    // The last command Home received is the unsubscribe, and the serial shows that the session now
    // holds Other.
    EXPECT_TRUE(home.radio.Lines.last().endsWith("|unsub meter all\n"));
    EXPECT_EQ(t.session.ConnectedSerial(), "B-2");
    // Closed again, the list stops listening.
    EXPECT_FALSE(t.session.Listening());
}
