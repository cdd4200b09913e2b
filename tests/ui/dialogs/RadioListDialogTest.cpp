#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "radio/DiscoveryController.h"
#include "support/TestSupport.h"
#include "ui/dialogs/RadioListDialog.h"

namespace {
QByteArray Radio(const QByteArray &nickname) {
    QByteArray d = MakeClassDatagram(28, 0xFFFF);
    d += "discovery_protocol_version=3.0.0.1 model=RADIO-6500M serial=1111-2222-3333-4444 "
         "version=3.2.39.3374 nickname=" +
         nickname + " callsign=N0CALL ip=127.0.0.1 port=499" + nickname.right(1) +
         " status=Available inuse_ip= inuse_host=";
    d.append('\0');
    return d;
}

struct Dialog {
    QWidget main;
    TDiscover *dlg = new TDiscover(&main);
    RadioTable radios;
    QByteArrayList tokens;
    DiscoveryController ctl{radios, tokens};
    QList<QPair<QByteArray, QByteArray>> connects;
    Dialog() {
        dlg->Attach(ctl);
        ctl.AutoRun = [] { return false; };
        ctl.ConnectRadio = [this](const QByteArray &ip, const QByteArray &port, const TRadioRec &) {
            connects.append({ip, port});
        };
        ctl.DiscoveryUDPport.Port = 0;
        ctl.StartDiscovery();
    }
};
}  // namespace

TEST(TDiscover, LayoutAndStyle) {
    QWidget main;
    main.setGeometry(200, 150, 600, 500);
    main.show();
    TDiscover dlg(&main);
    EXPECT_EQ(dlg.windowTitle(), "Available Radios");
    EXPECT_EQ(dlg.size(), QSize(392, 171));
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_TRUE(dlg.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(dlg.font().family(), "Tahoma");
    EXPECT_EQ(dlg.font().pointSize(), 8);
    EXPECT_EQ(dlg.RadioListBox->geometry(), QRect(8, 8, 376, 124));
    EXPECT_EQ(dlg.ConnectBtn->geometry(), QRect(309, 138, 75, 25));
    EXPECT_EQ(dlg.ConnectBtn->text(), "Connect");
    EXPECT_TRUE(dlg.ConnectBtn->isDefault());
    EXPECT_FALSE(dlg.RadioListBox->isSortingEnabled());

    dlg.show();
    ASSERT_TRUE(WaitUntil([&] { return dlg.isVisible(); }));
    const QPoint offset = dlg.frameGeometry().center() - main.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
}

TEST(TDiscover, RadiosHeardFillTheListWhileHidden) {
    Dialog t;
    ASSERT_FALSE(t.dlg->isVisible());
    t.ctl.OnDiscoveryData(Radio("A1"));
    t.ctl.OnDiscoveryData(Radio("a1"));  // same radio, other letter case
    t.ctl.OnDiscoveryData(Radio("B2"));
    ASSERT_EQ(t.dlg->RadioListBox->count(), 2);
    EXPECT_EQ(t.dlg->RadioListBox->item(1)->text(),
              "127.0.0.1:4992 RADIO-6500M  1111-2222-3333-4444  N0CALL  B2");
    EXPECT_EQ(t.dlg->RadioListBox->currentRow(), 0);
    // The focus went to Connect although the dialog was hidden; it holds when shown.
    t.dlg->show();
    ASSERT_TRUE(WaitUntil([&] { return t.dlg->isVisible(); }));
    EXPECT_EQ(t.dlg->focusWidget(), t.dlg->ConnectBtn);
}

TEST(TDiscover, ConnectUsesTheSelectedRadioAndCloses) {
    Dialog t;
    t.ctl.OnDiscoveryData(Radio("A1"));
    t.ctl.OnDiscoveryData(Radio("B2"));
    t.dlg->show();
    t.dlg->RadioListBox->setCurrentRow(1);
    t.dlg->ConnectBtn->click();
    EXPECT_FALSE(t.dlg->isVisible());
    ASSERT_EQ(t.connects.size(), 1);
    EXPECT_EQ(t.connects[0], (QPair<QByteArray, QByteArray>("127.0.0.1", "4992")));
    EXPECT_FALSE(t.ctl.DiscoveryOpen);
}

TEST(TDiscover, ConnectWithNothingListedClosesAndKeepsListening) {
    Dialog t;
    t.dlg->show();
    t.dlg->ConnectBtn->click();
    EXPECT_FALSE(t.dlg->isVisible());
    EXPECT_TRUE(t.connects.isEmpty());
    EXPECT_TRUE(t.ctl.DiscoveryOpen);
    EXPECT_TRUE(t.ctl.DiscoveryUDPport.Active());
    // Heard after closing: listed, and the list can be shown again.
    t.ctl.OnDiscoveryData(Radio("C3"));
    EXPECT_EQ(t.dlg->RadioListBox->count(), 1);
}

TEST(TDiscover, ModalListTakesRadiosWhileOpen) {
    Dialog t;
    QTimer::singleShot(0, [&] {
        t.ctl.OnDiscoveryData(Radio("A1"));
        t.ctl.OnDiscoveryData(Radio("B2"));
        QTimer::singleShot(0, [&] { t.dlg->ConnectBtn->click(); });
    });
    t.dlg->exec();
    ASSERT_EQ(t.connects.size(), 1);  // entry 0 selected by the last radio heard
    EXPECT_EQ(t.connects[0].second, "4991");
}
