// The chart settings dialog: what it shows on opening, and that each change reaches the running
// chart and the settings file at once.
#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include "chart/ChartTestSupport.h"
#include "support/AppFont.h"
#include "support/TestSupport.h"
#include "ui/chart/ChartSettingsDialog.h"
#include "ui/chart/ChartWindow.h"
#include "ui/common/Fonts.h"
#include "ui/common/RangeSpinBox.h"

namespace {
class PlotDialog : public ChartFixture {
protected:
    // The design's geometry is the one for its small face.
    ScopedAppFont face{TahomaFont()};
    PlotDialog() {
        Select(Meter);
        chartWindow.setGeometry(100, 200, 752, 339);
        dlg = std::make_unique<TPlotDlg>(chart, &chartWindow);
    }
    void Open() {
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
    // The button group's ids are the intervals in milliseconds, so Item(1000) is the "1 sec"
    // button and Item(33) returns null.
    QAbstractButton *Item(int ms) { return dlg->IntervalButtons->button(ms); }

    QWidget chartWindow;
    std::unique_ptr<TPlotDlg> dlg;
};
}  // namespace

TEST_F(PlotDialog, OpensWithTheCurrentSettings) {
    Open();
    EXPECT_EQ(dlg->windowTitle(), "Dorv Meter Plot Settings");
    EXPECT_EQ(dlg->size(), QSize(269, 178));
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(dlg->minimumSize(), dlg->maximumSize());
    EXPECT_TRUE(dlg->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(dlg->windowModality(), Qt::WindowModal);  // modal to the chart window only
    EXPECT_EQ(dlg->IntervalGrp->title(), "Update Interval");
    EXPECT_EQ(dlg->Label1->text(), "Buffer MB:");
    EXPECT_EQ(dlg->Label3->text(), "Trace Color:");
    EXPECT_EQ(dlg->OKbtn->text(), "OK");
    EXPECT_TRUE(dlg->OKbtn->isDefault());

    const QList<QAbstractButton *> items = dlg->IntervalButtons->buttons();
    const char *texts[] = {"1 sec", "500 ms", "250 ms", "100 ms", "50 ms", "25 ms", "10 ms"};
    const int values[] = {1000, 500, 250, 100, 50, 25, 10};
    ASSERT_EQ(items.size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(items[i]->text(), texts[i]);
        EXPECT_EQ(dlg->IntervalButtons->id(items[i]), values[i]);
    }
    // 25 ms, 10 MB and red are the fixture's starting settings, so these checks show that the
    // controls were loaded from the chart.
    EXPECT_EQ(dlg->IntervalButtons->checkedId(), 25);
    EXPECT_EQ(dlg->RamEdit->value(), 10);
    EXPECT_EQ(dlg->TraceClrEdit->SelectedColor(), QColor(255, 0, 0));
    // Loading the controls wrote nothing.
    EXPECT_EQ(Saved("StripChartRam"), "<none>");
    EXPECT_EQ(Saved("ChartTraceColor"), "<none>");
}

TEST_F(PlotDialog, LabelsShowTheirWholeTextBesideTheirControls) {
    Open();
    const QRect dialog(QPoint(0, 0), dlg->size());
    const std::pair<QLabel *, QWidget *> rows[] = {{dlg->Label1, dlg->RamEdit},
                                                   {dlg->Label3, dlg->TraceClrEdit}};
    for (const auto &[label, control] : rows) {
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        EXPECT_LE(label->geometry().right(), control->x()) << label->text().toStdString();
        EXPECT_GE(label->x(), dlg->IntervalGrp->geometry().right());
        EXPECT_TRUE(dialog.contains(control->geometry())) << label->text().toStdString();
    }
}

TEST_F(PlotDialog, AnIntervalNotInTheListSelectsNothing) {
    Open();
    dlg->hide();
    // No button has id 33, so the group reports -1, and the chart keeps 33 because opening the
    // dialog does not overwrite it.
    chart.SetChartInterval(33);  // as from a hand-edited settings file
    Open();
    EXPECT_EQ(dlg->IntervalButtons->checkedId(), -1);
    EXPECT_EQ(chart.Interval1(), 33);
}

TEST_F(PlotDialog, ChoosingAnIntervalAppliesAndSavesAtOnce) {
    Fill(30, Noon, 1.0 / 86400);
    Open();
    QTest::mouseClick(Item(1000), Qt::LeftButton);
    EXPECT_EQ(chart.Interval1(), 1000);
    EXPECT_EQ(Saved("ChartInterval"), "1000");
    // 40 times the buffer time of 25 ms.
    EXPECT_EQ(
        TPlot::StatusText(chart.Status()),
        "Update Interval: 1000 ms      Buffer Size: 10 MB        Buffer Time: 4 d 19 h 44 m ");
    EXPECT_EQ(chart.Channel.Count(), 30);  // the points stay
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(PlotDialog, TypingOverTheBufferSizeAppliesEachValueInRange) {
    Open();
    std::vector<qint32> applied;
    QObject::connect(dlg->RamEdit, &QSpinBox::valueChanged,
                     [&](int) { applied.push_back(settings->StripChartRam); });
    dlg->RamEdit->setFocus();
    dlg->RamEdit->selectAll();
    QTest::keyClicks(dlg->RamEdit, "2000");
    // Each keystroke emits valueChanged. The dialog's own slot was connected first, so it runs
    // before this lambda. The fourth value, 2000, is above 1024, so the lambda records the setting
    // still at 200.
    EXPECT_EQ(applied, (std::vector<qint32>{2, 20, 200, 200}));
    EXPECT_EQ(chart.Channel.Capacity(), StripChart::ChartPointsForMB(200));
    EXPECT_EQ(Saved("StripChartRam"), "200");
    // Leaving the field brings it into range, and 1024 is applied.
    dlg->OKbtn->setFocus();
    dlg->RamEdit->clearFocus();
    ASSERT_TRUE(WaitUntil([&] { return dlg->RamEdit->value() == 1024; }));
    EXPECT_EQ(settings->StripChartRam, 1024);
    // The expected capacities match MB × 1,000,000 / 24, rounded: 1024 MB gives 42666667 points,
    // 10 MB gives 416667 and 11 MB gives 458333.
    EXPECT_EQ(chart.Channel.Capacity(), 42666667);
    EXPECT_EQ(Saved("StripChartRam"), "1024");
}

TEST_F(PlotDialog, TypingZeroNeverReachesTheRing) {
    Open();
    dlg->RamEdit->setFocus();
    dlg->RamEdit->selectAll();
    QTest::keyClicks(dlg->RamEdit, "0");
    // The field may show 0 while it is being edited, but neither the ring nor the setting takes
    // that value. Leaving the field clamps it to the minimum of 1, which gives 41667 points.
    EXPECT_EQ(dlg->RamEdit->value(), 0);
    EXPECT_EQ(chart.Channel.Capacity(), 416667);
    EXPECT_EQ(settings->StripChartRam, 10);
    dlg->RamEdit->clearFocus();
    ASSERT_TRUE(WaitUntil([&] { return dlg->RamEdit->value() == 1; }));
    EXPECT_EQ(chart.Channel.Capacity(), 41667);
}

TEST_F(PlotDialog, SpinButtonsStepWithinRange) {
    Open();
    dlg->RamEdit->setFocus();
    QTest::keyClick(dlg->RamEdit, Qt::Key_Up);
    EXPECT_EQ(settings->StripChartRam, 11);
    EXPECT_EQ(chart.Channel.Capacity(), 458333);
    EXPECT_TRUE(TPlot::StatusText(chart.Status()).contains("Buffer Size: 11 MB"));
    EXPECT_EQ(Saved("StripChartRam"), "11");
    // 1024 and 1 are the range limits: stepping past either leaves the value where it is.
    dlg->RamEdit->setValue(1024);
    dlg->RamEdit->stepBy(1);
    EXPECT_EQ(dlg->RamEdit->value(), 1024);
    dlg->RamEdit->setValue(1);
    dlg->RamEdit->stepBy(-1);
    EXPECT_EQ(dlg->RamEdit->value(), 1);
}

TEST_F(PlotDialog, PickingAColourRecoloursTheTraceAndSavesIt) {
    Open();
    // Setting the colour from code applies nothing and saves nothing; only the picker's accepted
    // answer below recolours the trace.
    dlg->TraceClrEdit->SetSelectedColor(QColor(0, 0, 255));
    EXPECT_EQ(chart.TraceColor, 0xFF0000);
    EXPECT_EQ(settings->ChartTraceColor, 0xFF0000);
    EXPECT_EQ(Saved("ChartTraceColor"), QByteArray::number(0xFF0000));

    // Through the colour dialog the button opens: modal to the dialog, and answered later.
    QTest::mouseClick(dlg->TraceClrEdit, Qt::LeftButton);
    // The picker is a child of the colour button, so the same dialog object is found again on the
    // second click.
    QColorDialog *picker = dlg->TraceClrEdit->findChild<QColorDialog *>();
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return picker->isVisible(); }));
    EXPECT_EQ(picker->windowModality(), Qt::WindowModal);
    EXPECT_EQ(picker->currentColor(), QColor(0, 0, 255));
    picker->setCurrentColor(QColor(0, 255, 0));
    picker->accept();
    EXPECT_EQ(chart.TraceColor, 0x00FF00);
    // Cancelled, it changes nothing.
    QTest::mouseClick(dlg->TraceClrEdit, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return picker->isVisible(); }));
    picker->setCurrentColor(QColor(1, 2, 3));
    // A rejected picker leaves the accepted green in place, even though the picker's current
    // colour was changed.
    picker->reject();
    EXPECT_EQ(chart.TraceColor, 0x00FF00);
}

TEST_F(PlotDialog, CentredOnTheChartWindowEvenWhenItIsNarrower) {
    Open();
    const QRect c = chartWindow.frameGeometry();
    const QRect d = dlg->frameGeometry();
    // The integer division truncates. For example, with the 752-wide chart window and the dialog's
    // 269-pixel width, the offset is 241.
    EXPECT_EQ(d.left(), c.left() + (c.width() - d.width()) / 2);
    EXPECT_EQ(d.top(), c.top() + (c.height() - d.height()) / 2);
    dlg->hide();
    // At a width of 100 the chart window is narrower than the dialog, so the centred left edge
    // lies left of 100. The position is not clamped to the chart window.
    chartWindow.setGeometry(100, 200, 100, 100);
    Open();
    EXPECT_EQ(dlg->frameGeometry().left(), 100 + (100 - dlg->frameGeometry().width()) / 2);
    EXPECT_LT(dlg->frameGeometry().left(), 100);
}

TEST_F(PlotDialog, OkCloses) {
    Open();
    // OK closes the dialog with the Accepted result. The applied settings have already been saved
    // by then, as the tests above show.
    QTest::mouseClick(dlg->OKbtn, Qt::LeftButton);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}
