#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "support/MainFixture.h"
#include "support/TestSupport.h"
#include "ui/app/MainWindow.h"
#include "ui/chart/ChartWindow.h"
#include "ui/dialogs/RadioListDialog.h"
#include "ui/meter/LevelMeter.h"

TEST(MainWindow, FirstStartWritesOnlyTheResponse) {
    MainFixture f;
    f.Start();
    EXPECT_EQ(f.main->windowTitle(), QStringLiteral("Dorv Meter V1.2"));
    EXPECT_EQ(f.main->LevelLbl->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(f.main->Chart1->isVisible());
    EXPECT_TRUE(f.main->Fast1->isChecked());
    EXPECT_EQ(f.main->LevelMeterGauge->Caption(), QString());
    EXPECT_EQ(ReadFileBytes(f.settingsPath), QByteArray("[Config]\r\nResponse=0\r\n\r\n"));
    EXPECT_EQ(f.main->CurrentMeter(), -1);
}

TEST(MainWindow, StatusLinesFillTheListsAndTheUserChoosesAMeter) {
    MainFixture f;
    f.Start();
    f.FeedCatalogue();
    EXPECT_EQ(f.Items(f.main->SourceCombo), (QStringList{"COD", "RAD", "SLC", "TX"}));
    EXPECT_EQ(f.main->SourceCombo->currentIndex(), -1);
    EXPECT_EQ(f.main->CurrentMeter(), -1);

    // Picking a source makes its first name and first number current.
    f.Pick(f.main->SourceCombo, "RAD");
    EXPECT_EQ(f.Items(f.main->NameCombo), (QStringList{"+13.8A", "+13.8B", "MAINFAN"}));
    EXPECT_EQ(f.main->CurrentMeter(), 16);
    EXPECT_EQ(f.main->NumberCombo->currentText(), QStringLiteral("334"));

    f.Pick(f.main->SourceCombo, "TX");
    f.Pick(f.main->NameCombo, "FWDPWR");
    EXPECT_EQ(f.main->CurrentMeter(), 19);
    EXPECT_EQ(f.main->LevelMeterGauge->Minimum(), 0.0);
    EXPECT_EQ(f.main->LevelMeterGauge->Maximum(), 53.0);
    EXPECT_EQ(f.main->DescriptionPane->text(), QStringLiteral("RF Power Forward"));
    // A description that looks like markup is shown as sent.
    f.main->HandleMeterStatus("S0|meter 19.desc=<b>Forward</b>#\n");
    EXPECT_EQ(f.main->DescriptionPane->text(), QStringLiteral("<b>Forward</b>"));
    EXPECT_EQ(f.main->DescriptionPane->textFormat(), Qt::PlainText);
    f.main->HandleMeterStatus("S0|meter 19.desc=RF Power Forward#\n");
    const QByteArray file = ReadFileBytes(f.settingsPath);
    EXPECT_TRUE(file.contains("LastSource=TX\r\nLastName=FWDPWR\r\nLastNumber=1\r\n"))
        << file.data();

    // 40 dBm forward power: readout with watts, gauge at 40.
    f.Reading(19, 40 * 128);
    EXPECT_EQ(f.main->LevelLbl->text(), QStringLiteral("40.0 dBm  10.0 W"));
    EXPECT_DOUBLE_EQ(f.main->LevelMeterGauge->Value(), 40.0);
    // Screen readers read the readout as shown, renewed at most once a second.
    QAccessibleInterface *readout = QAccessible::queryAccessibleInterface(f.main->LevelLbl);
    ASSERT_NE(readout, nullptr);
    EXPECT_TRUE(WaitUntil(
        [&] { return readout->text(QAccessible::Name) == QStringLiteral("40.0 dBm 10.0 W"); },
        1500));
    // A datagram without the meter on show still updates (with the stored value).
    f.Reading(20, 0);
    EXPECT_EQ(f.main->LevelLbl->text(), QStringLiteral("40.0 dBm  10.0 W"));

    // Max held, then a change of meter releases it and its tag.
    f.main->MaxBtn->click();
    EXPECT_TRUE(f.main->MaxBtn->isChecked());
    f.Reading(19, 30 * 128);
    f.Reading(19, 20 * 128);
    EXPECT_EQ(f.main->LevelLbl->text(), QStringLiteral("30.0 dBm Max  1.0 W"));
    f.main->MinBtn->click();
    EXPECT_FALSE(f.main->MaxBtn->isChecked());
    f.Pick(f.main->NameCombo, "SWR");
    EXPECT_EQ(f.main->CurrentMeter(), 21);
    EXPECT_FALSE(f.main->MinBtn->isChecked());
    EXPECT_EQ(f.main->LevelMeterGauge->Maximum(), 5.0);  // the built-in SWR row
    f.Reading(21, 192);
    EXPECT_EQ(f.main->LevelLbl->text(), QStringLiteral("1.5 SWR  "));
}

TEST(MainWindow, TheRememberedMeterBecomesCurrentWhenItIsDescribed) {
    MainFixture f;
    {
        IniFile ini(f.settingsPath);
        ini.WriteString("Config", "LastSource", "TX");
        ini.WriteString("Config", "LastName", "SWR");
        ini.WriteString("Config", "LastNumber", "3");
        ini.WriteInteger("Config", "Response", 2);
    }
    f.Start();
    EXPECT_TRUE(f.main->Peak1->isChecked());
    EXPECT_EQ(f.main->LevelMeterGauge->Caption(), QStringLiteral("Peak Hold"));
    const QList<QByteArray> lines = SubscribeAnswer();
    f.main->Session.Channel.ApiVersionNumber = 1.4;
    for (int i = 0; i < lines.size(); ++i) {
        f.main->HandleMeterStatus(lines[i]);
        EXPECT_EQ(f.main->CurrentMeter(), i >= 20 ? 21 : -1) << i;
    }
    EXPECT_EQ(f.main->SourceCombo->currentText(), QStringLiteral("TX"));
    EXPECT_EQ(f.main->NameCombo->currentText(), QStringLiteral("SWR"));
    EXPECT_EQ(f.main->NumberCombo->currentText(), QStringLiteral("3"));

    // The radio removes it: the lists show no choice, the meter stays current.
    f.main->HandleMeterStatus("S0|meter 21 removed\n");
    EXPECT_EQ(f.main->SourceCombo->currentIndex(), -1);
    EXPECT_EQ(f.main->CurrentMeter(), 21);
}

TEST(MainWindow, ArrowKeysNeverStepAClosedListAndMoveThroughAnOpenOne) {
    MainFixture f;
    f.Start();
    f.FeedCatalogue();
    f.Pick(f.main->SourceCombo, "RAD");
    f.main->SourceCombo->setFocus();
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Left, Qt::Key_Right})
        QTest::keyClick(f.main->SourceCombo, k);
    EXPECT_EQ(f.main->SourceCombo->currentText(), QStringLiteral("RAD"));
    EXPECT_EQ(f.main->CurrentMeter(), 16);

    // In the dropped-down list the arrows move through it, and Enter picks.
    f.main->SourceCombo->showPopup();
    QAbstractItemView *view = f.main->SourceCombo->view();
    ASSERT_TRUE(WaitUntil([&] { return view->isVisible(); }));
    const int opened = view->currentIndex().row();
    const int rows = view->model()->rowCount();
    ASSERT_GE(rows, 2);
    const int moved = opened + 1 < rows ? opened + 1 : opened - 1;
    const QList<Qt::Key> keys = opened + 1 < rows
                                    ? QList<Qt::Key>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}
                                    : QList<Qt::Key>{Qt::Key_Up};
    for (Qt::Key k : keys)
        QTest::keyClick(view, k);
    EXPECT_EQ(view->currentIndex().row(), moved);
    const QString picked = view->model()->index(moved, 0).data().toString();
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(f.main->SourceCombo->currentText(), picked);
    EXPECT_NE(f.main->CurrentMeter(), 16);
}

TEST(MainWindow, PopupResponseAndReadoutFontSize) {
    MainFixture f;
    f.Start();
    f.main->Average1->trigger();
    EXPECT_EQ(f.main->Config->Response, 1);
    EXPECT_EQ(f.main->LevelMeterGauge->Caption(), QStringLiteral("Averaging On"));
    EXPECT_TRUE(ReadFileBytes(f.settingsPath).contains("Response=1"));

    f.main->SetReadoutFontSize(2);
    EXPECT_FALSE(f.main->LevelLbl->isVisibleTo(f.main.get()));
    EXPECT_EQ(f.main->Panel1->height(), f.main->LevelLbl->height() + 1);
    f.main->SetReadoutFontSize(40);
    EXPECT_TRUE(f.main->LevelLbl->isVisibleTo(f.main.get()));
    EXPECT_EQ(f.main->Panel1->height(), f.main->LevelLbl->height() + 1);
}

TEST(MainWindow, TheReadoutAlwaysFitsItsText) {
    // The label is laid out again only when its width can change: every length must still fit.
    MainFixture f;
    f.Start();
    f.FeedCatalogue();
    f.Pick(f.main->SourceCombo, "TX");
    f.Pick(f.main->NameCombo, "FWDPWR");
    const int raws[] = {40 * 128, 41 * 128, 5 * 128, 53 * 128, 0, -20 * 128, 50 * 128};
    for (int raw : raws) {
        f.Reading(19, raw);
        EXPECT_GE(f.main->LevelLbl->width(), f.main->LevelLbl->sizeHint().width())
            << f.main->LevelLbl->text().toStdString();
    }
    f.main->MaxBtn->click();  // a tag lengthens the text
    f.Reading(19, 7 * 128);
    EXPECT_GE(f.main->LevelLbl->width(), f.main->LevelLbl->sizeHint().width())
        << f.main->LevelLbl->text().toStdString();
}

TEST(MainWindow, AHandEditedReadoutSizeIsShownAtMost100Points) {
    MainFixture f;
    {
        IniFile ini(f.settingsPath);
        ini.WriteInteger("Config", "FontSize", 1000000);
    }
    f.Start();
    EXPECT_EQ(f.main->Config->FontSize, 1000000);  // the setting itself is kept as stored
    EXPECT_EQ(f.main->LevelLbl->font().pointSize(), 100);
    EXPECT_TRUE(f.main->LevelLbl->isVisibleTo(f.main.get()));
}

TEST(MainWindow, BottomRowCaptionsFitTheirButtons) {
    MainFixture f;
    f.Start();
    for (QToolButton *b : {f.main->DeltaBtn, f.main->MinBtn, f.main->MaxBtn})
        EXPECT_LE(b->fontMetrics().horizontalAdvance(QString(b->text()).remove('&')) + 4,
                  b->width())
            << b->text().toStdString() << " in " << b->font().family().toStdString();
}

TEST(MainWindow, WithoutAutoRunTheRadioListComesUpModally) {
    MainFixture f;
    {
        IniFile ini(f.settingsPath);
        ini.WriteBool("Config", "AutoRun", false);
    }
    f.Start();
    // Modal to the main window, without holding the first show: the window is up and running.
    ASSERT_TRUE(WaitUntil([&] { return f.main->Discover->isVisible(); }));
    EXPECT_TRUE(f.main->Discover->isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), f.main->Discover);
    f.main->Discover->close();
    // Closed without a choice: listening goes on, and the menu shows the list again.
    EXPECT_TRUE(f.main->Session.Listening());
    EXPECT_TRUE(f.main->Session.DiscoveryUDPport.Active());
    QAction *again = f.main->findChild<QAction *>(QStringLiteral("ConnectRadio1"));
    ASSERT_NE(again, nullptr);
    again->trigger();
    EXPECT_TRUE(f.main->Discover->isVisible());
    f.main->Discover->close();
}

TEST(MainWindow, AboutBoxShowsTheVersions) {
    MainFixture f;
    f.Start();
    f.main->findChild<QAction *>(QStringLiteral("About1"))->trigger();
    QWidget *box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    const auto *label = box->findChild<QLabel *>(QStringLiteral("AboutText"));
    ASSERT_NE(label, nullptr);
    const QString text = label->text();
    EXPECT_TRUE(text.contains(QStringLiteral("Dorv Meter")));
    EXPECT_TRUE(text.contains(QStringLiteral("1.2.0.30")));
    EXPECT_TRUE(text.contains(QStringLiteral("Product version 1.2")));
    // Closing it destroys it.
    QPointer<QWidget> gone(box);
    box->close();
    EXPECT_TRUE(WaitUntil([&] { return gone.isNull(); }));
}

TEST(MainWindow, ChartFollowsTheMeterAndReopensAtTheNextStart) {
    MainFixture f;
    f.Start();
    f.FeedCatalogue();
    EXPECT_FALSE(f.main->Chart().Enabled2());
    f.Pick(f.main->SourceCombo, "TX");
    f.Pick(f.main->NameCombo, "FWDPWR");
    // Sampling starts in the background for a new meter, with the meter's default view.
    EXPECT_TRUE(f.main->Chart().Enabled2());
    EXPECT_NEAR(f.main->Session.Meters[19].ChartSpan * 86400.0, 150.0, 1e-6);

    f.main->Chart1->trigger();
    ASSERT_TRUE(f.main->Plot->isVisible());
    f.main->close();
    EXPECT_TRUE(ReadFileBytes(f.settingsPath).contains("ChartOpen=1"));
    EXPECT_FALSE(f.main->Plot->isVisible());
    EXPECT_FALSE(f.main->Chart().Enabled1() || f.main->Chart().Enabled2());

    // The next run opens the chart window once the remembered meter is current.
    f.main.reset();
    f.Start();
    EXPECT_FALSE(f.main->Plot->isVisible());
    f.FeedCatalogue();
    EXPECT_EQ(f.main->CurrentMeter(), 19);
    EXPECT_TRUE(f.main->Plot->isVisible());
    // A new meter while the chart is shown gives the chart the keyboard.
    f.main->activateWindow();
    f.Pick(f.main->NameCombo, "SWR");
    EXPECT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == f.main->Plot.get(); }));

    // Switching the chart off closes it, stops sampling and hides the menu command.
    f.main->Config.Set(SettingKey::ChartEnabled, false);
    EXPECT_FALSE(f.main->Plot->isVisible());
    EXPECT_FALSE(f.main->Chart1->isVisible());
    EXPECT_FALSE(f.main->Chart().Enabled2());
    f.main->Config.Set(SettingKey::ChartEnabled, true);
    EXPECT_TRUE(f.main->Chart1->isVisible());
    EXPECT_FALSE(f.main->Plot->isVisible());
}

TEST(MainWindow, SettingsThatCannotBeSavedAreShownOnce) {
    MainFixture f;
    ASSERT_TRUE(QDir().mkpath(f.settingsPath));  // a folder where the file should be
    f.Start();
    EXPECT_TRUE(f.main->statusBar()->currentMessage().startsWith("The settings cannot be saved: "))
        << f.main->statusBar()->currentMessage().toStdString();
}
