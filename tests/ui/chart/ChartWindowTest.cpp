// The chart window, offscreen: show and close handling, keys, popup commands, status panes,
// mouse, paced redraws and printing.
#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "chart/ChartTestSupport.h"
#include "support/PdfTools.h"
#include "support/TestSupport.h"
#include "ui/chart/ChartPlot.h"
#include "ui/chart/ChartSettingsDialog.h"
#include "ui/chart/ChartWindow.h"
#include "ui/common/WinColor.h"

namespace {
constexpr double Sec = 1.0 / 86400.0;

class PlotWindow : public ChartFixture {
protected:
    PlotWindow() {
        current = Meter;
        plot = std::make_unique<TPlot>(chart, settings.Ini(), &mainWindow);
    }
    void ShowPlot() {
        plot->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(plot.get()));
    }
    // Stops the timers so that nothing but the test adds points.
    void Quiet() {
        chart.SetEnabled1(false);
        chart.SetEnabled2(false);
    }
    // Shows the window, its sample clock on the test's clock, ticking every 25 ms from now at a
    // steady reading; nothing else adds points.
    void ShowTicking(qint64 &clock) {
        ShowPlot();
        Quiet();
        chart.Clock().ClockMs = [&clock] { return clock; };
        now = Noon;
        sample = -60;
        chart.PlotTimerTimer2();
    }

    QWidget mainWindow;
    std::unique_ptr<TPlot> plot;
};

}  // namespace

// The time axis' minor grid lines fall on round times between its labelled ticks.
TEST(DayTicker, MinorStepsAreRoundTimes) {
    struct Probe : DayTicker {
        using DayTicker::getSubTickCount;
    } ticker;
    const std::pair<double, double> cases[] = {
        // major step, minor step, in seconds
        {0.5, 0.1},    {1, 0.2},      {2, 1},         {5, 1},         {10, 2},
        {15, 5},       {30, 10},      {60, 15},       {120, 60},      {300, 60},
        {600, 120},    {900, 300},    {1800, 600},    {3600, 900},    {7200, 3600},
        {10800, 3600}, {21600, 7200}, {43200, 14400}, {86400, 21600},
    };
    for (const auto &[major, minor] : cases) {
        const int sub = ticker.getSubTickCount(major / 86400.0);
        EXPECT_DOUBLE_EQ(major / (sub + 1), minor) << major << " s";
    }
}

// Whatever the view, from a tenth of a second to the whole 12-day buffer, no two neighbouring
// labels read the same, in the default format and in one without seconds.
TEST(DayTicker, NeighbouringLabelsNeverReadTheSame) {
    DayTicker ticker;
    const double start = 46003 + (14 * 3600 + 53 * 60 + 35.37) / 86400;  // 14:53:35.37
    const double spans[] = {0.5, 1, 3, 10, 90, 150, 3600, 6 * 3600, 36 * 3600, 12 * 86400};
    for (const QString &format : {QStringLiteral("hh:nn:ss"), QStringLiteral("hh:nn")}) {
        ticker.Format = format;
        for (double span : spans) {
            QVector<double> ticks;
            QVector<QString> labels;
            ticker.generate(QCPRange(start, start + span / 86400), QLocale::c(), u'g', 6, ticks,
                            nullptr, &labels);
            ASSERT_GE(labels.size(), 2) << span;
            for (qsizetype i = 1; i < labels.size(); ++i)
                EXPECT_NE(labels[i], labels[i - 1])
                    << format.toStdString() << ", " << span << " s: " << labels[i].toStdString();
        }
    }
    // The date where the view spans days; fractions where it spans a second.
    QVector<double> ticks;
    QVector<QString> labels;
    ticker.Format = QStringLiteral("hh:nn:ss");
    ticker.generate(QCPRange(start, start + 12), QLocale::c(), u'g', 6, ticks, nullptr, &labels);
    for (const QString &label : labels)  // days apart: the date alone
        EXPECT_TRUE(QRegularExpression("^\\d{1,2} \\S+$").match(label).hasMatch())
            << label.toStdString();
    ticker.generate(QCPRange(start, start + 1.0 / 86400), QLocale::c(), u'g', 6, ticks, nullptr,
                    &labels);
    EXPECT_TRUE(labels.contains("14:53:35.4")) << labels.join(" | ").toStdString();
}

TEST_F(PlotWindow, ShowSetsUpTheChartAndTakesTheMainWindowsStyle) {
    EXPECT_EQ(plot->windowTitle(), "Dorv Meter 1.2 Chart");
    // Blank until the chart has taken its status.
    EXPECT_TRUE(plot->StatusPane->text().isEmpty());
    EXPECT_TRUE(plot->RatePane->text().isEmpty());
    EXPECT_TRUE(plot->ScrollPane->text().isEmpty());
    mainWindow.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    Fill(50, Noon, Sec);
    ShowPlot();
    EXPECT_TRUE(plot->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(chart.Channel.Count(), 0);  // the set-up cleared it
    EXPECT_TRUE(chart.Enabled2());
    EXPECT_TRUE(plot->ActiveFlag());
    EXPECT_TRUE(plot->Active1->isChecked());
    EXPECT_EQ(plot->StatusPane->text(), TPlot::StatusText(chart.Status()));
    EXPECT_EQ(plot->ScrollPane->text(), "Auto Scroll: ON");
    EXPECT_EQ(plot->ScrollPane->palette().color(QPalette::WindowText), QColor(0, 128, 0));
    EXPECT_TRUE(plot->AutoScroll1->isChecked());
    EXPECT_EQ(plot->XYplot->Title->text(), "Forward Power");
    EXPECT_EQ(plot->XYplot->yAxis->label(), "dBm");

    plot->close();
    EXPECT_FALSE(plot->isVisible());
    EXPECT_FALSE(chart.Enabled1());
    EXPECT_FALSE(chart.Enabled2());
    mainWindow.setWindowFlag(Qt::WindowStaysOnTopHint, false);
    ShowPlot();
    EXPECT_FALSE(plot->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(chart.Enabled2());
}

// The status line as the window words the chart's figures, with its runs of spaces.
TEST_F(PlotWindow, StatusLineTextWithItsRunsOfSpaces) {
    ShowPlot();
    Quiet();
    const struct {
        qint32 ms;
        qint32 mb;
        const char *text;
    } cases[] = {
        {25, 10,
         "Update Interval: 25 ms      Buffer Size: 10 MB        Buffer Time: 0 d 2 h 54 m "},
        {10, 1, "Update Interval: 10 ms      Buffer Size: 1 MB        Buffer Time: 0 d 0 h 7 m "},
        {1000, 1024,
         "Update Interval: 1000 ms      Buffer Size: 1024 MB        Buffer Time: 493 d 19 h 51 m "},
        {18, 1, "Update Interval: 18 ms      Buffer Size: 1 MB        Buffer Time: 0 d 0 h 12 m "},
        {11836, 1,
         "Update Interval: 11836 ms      Buffer Size: 1 MB        Buffer Time: 5 d 17 h 0 m "},
    };
    for (const auto &c : cases) {
        settings.Set(SettingKey::StripChartRam, c.mb);
        chart.SetChartInterval(c.ms);
        EXPECT_EQ(plot->StatusPane->text(), QString::fromLatin1(c.text));
    }
}

// The words for the figures the chart gives: buffer time, a ring that memory cut short, the rate.
TEST(ChartStatusWords, TextsForTheChartsFigures) {
    const struct {
        qint64 seconds;
        const char *text;
    } times[] = {
        {10417, "0 d 2 h 54 m "},
        {42666667, "493 d 19 h 51 m "},
        {3571, "0 d 1 h 0 m "},
        {0, "0 d 0 h 0 m "},
    };
    for (const auto &t : times)
        EXPECT_EQ(TPlot::BufferTimeText(t.seconds), QString::fromLatin1(t.text)) << t.seconds;
    ChartStatus limited;
    limited.intervalMs = 25;
    limited.bufferMB = 0;
    limited.limited = true;
    limited.bufferSeconds = 205;  // 8192 points at 25 ms
    EXPECT_EQ(TPlot::StatusText(limited),
              "Update Interval: 25 ms      Buffer Size: 0 MB (limited)        Buffer Time: 0 d 0 "
              "h 3 m ");
    EXPECT_EQ(TPlot::RateText(std::nullopt), QString());  // before the first rate tick
    EXPECT_EQ(TPlot::RateText(7), "Samples/Sec: 7");
    EXPECT_EQ(TPlot::RateText(0), "Samples/Sec: 0");
    EXPECT_EQ(TPlot::ScrollText(true), "Auto Scroll: ON");
    EXPECT_EQ(TPlot::ScrollText(false), "Auto Scroll: OFF");
}

// The auto-scroll pane's text and colour and the "Auto Scroll" check follow the X axis' tracking.
TEST_F(PlotWindow, AutoScrollPaneAndCheckFollowTracking) {
    ShowPlot();
    Quiet();
    const struct {
        bool on;
        const char *text;
        QColor colour;  // green when on, blue when off
    } cases[] = {{true, "Auto Scroll: ON", QColor(0, 128, 0)},
                 {false, "Auto Scroll: OFF", QColor(0, 0, 255)},
                 {true, "Auto Scroll: ON", QColor(0, 128, 0)}};
    for (const auto &c : cases) {
        chart.SetAutoScroll(c.on);
        EXPECT_EQ(plot->ScrollPane->text(), c.text);
        EXPECT_EQ(plot->ScrollPane->palette().color(QPalette::WindowText), c.colour) << c.text;
        EXPECT_EQ(plot->AutoScroll1->isChecked(), c.on);
    }
    // The rate pane shows the datagrams the last rate tick counted.
    sampleCount = 12;
    chart.PlotTimerTimer2();
    EXPECT_EQ(plot->RatePane->text(), "Samples/Sec: 12");
}

// With "ChartOpen" set, the first set-up with a meter shows the window, once in the run.
TEST_F(PlotWindow, TheChartReopensItsWindowOnceAtTheFirstSetup) {
    settings.Set(SettingKey::ChartOpen, true);
    Select(-1);
    EXPECT_FALSE(plot->isVisible());
    Select(Meter);
    EXPECT_TRUE(plot->isVisible());
    EXPECT_TRUE(chart.Enabled2());
    plot->close();
    Select(Meter);
    EXPECT_FALSE(plot->isVisible());
}

TEST_F(PlotWindow, ShowSizesTheRingEvenWithoutAMeter) {
    current = -1;
    chart.Channel.SetCapacity(5);
    ShowPlot();
    EXPECT_EQ(chart.Channel.Capacity(), 416667);
    EXPECT_FALSE(chart.Enabled2());  // no set-up without a meter
}

// Keys pressed in the real window, from the navigation table and its limits.
TEST_F(PlotWindow, NavigationKeys) {
    ShowPlot();
    Quiet();
    const double D = 1.0;  // x in whole days: first point 100, last 200
    struct Case {
        const char *name;
        double xMin, xSpan;
        bool track;
        double yMin, ySpan;
        int key;
        Qt::KeyboardModifiers mods;
        double eXMin, eXSpan;
        bool eTrack;
        double eYMin, eYSpan;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    const double mean = 5.0;
    const Case cases[] = {
        {"Right at the end goes to the end", 150, 50, false, 0, 10, Qt::Key_Right, none, 150, 50,
         true, 0, 10},
        {"Right in the middle", 120, 50, false, 0, 10, Qt::Key_Right, none, 120.5, 50, false, 0,
         10},
        {"Left from the newest view", 150, 50, true, 0, 10, Qt::Key_Left, none, 149.5, 50, false, 0,
         10},
        {"Left stops at the first point", 100.3, 50, true, 0, 10, Qt::Key_Left, none, 100, 50,
         false, 0, 10},
        {"Page Up less than a span after the first", 130, 50, true, 0, 10, Qt::Key_PageUp, none,
         100, 50, false, 0, 10},
        {"Page Up", 180, 50, true, 0, 10, Qt::Key_PageUp, none, 130, 50, false, 0, 10},
        {"Page Down", 100, 20, false, 0, 10, Qt::Key_PageDown, none, 120, 20, false, 0, 10},
        {"Page Down past the end goes to the end", 161, 20, false, 0, 10, Qt::Key_PageDown, none,
         180, 20, true, 0, 10},
        {"Home", 150, 50, true, 0, 10, Qt::Key_Home, none, 100, 50, false, 0, 10},
        {"End", 110, 50, false, 0, 10, Qt::Key_End, none, 150, 50, true, 0, 10},
        {"Space switches off without moving", 123, 50, true, 0, 10, Qt::Key_Space, none, 123, 50,
         false, 0, 10},
        {"Space switches on without moving", 123, 50, false, 0, 10, Qt::Key_Space, none, 123, 50,
         true, 0, 10},
        {"Up from -299.5 still steps", 150, 50, true, -299.5, 100, Qt::Key_Up, none, 150, 50, true,
         -300.5, 100},
        {"Up at -300 does nothing", 150, 50, true, -300, 100, Qt::Key_Up, none, 150, 50, true, -300,
         100},
        {"Down with the top at 300 does nothing", 150, 50, true, 250, 50, Qt::Key_Down, none, 150,
         50, true, 250, 50},
        {"Down", 150, 50, true, 200, 50, Qt::Key_Down, none, 150, 50, true, 200.5, 50},
        {"Ctrl+Up below 0.01 does nothing", 150, 50, true, 1, 0.008, Qt::Key_Up, ctrl, 150, 50,
         true, 1, 0.008},
        {"Ctrl+Up at 0.01 halves around the mean", 150, 50, true, 1, 0.01, Qt::Key_Up, ctrl, 150,
         50, true, mean - 0.0025, 0.005},
        {"Ctrl+Down at 500 doubles around the mean", 150, 50, true, 1, 500, Qt::Key_Down, ctrl, 150,
         50, true, mean - 500, 1000},
        {"Ctrl+Down above 500 does nothing", 150, 50, true, 1, 500.5, Qt::Key_Down, ctrl, 150, 50,
         true, 1, 500.5},
        {"Ctrl+Right at one second does nothing", 150, Sec, true, 0, 10, Qt::Key_Right, ctrl, 150,
         Sec, true, 0, 10},
        {"Ctrl+Right halves, min stays", 150, 2 * Sec, true, 0, 10, Qt::Key_Right, ctrl, 150, Sec,
         true, 0, 10},
        {"Ctrl+Left at one day does nothing", 150, D, true, 0, 10, Qt::Key_Left, ctrl, 150, D, true,
         0, 10},
        {"Ctrl+Left doubles", 150, 0.75 * D, true, 0, 10, Qt::Key_Left, ctrl, 150, 1.5 * D, true, 0,
         10},
        {"A letter does nothing", 150, 50, true, 0, 10, Qt::Key_A, none, 150, 50, true, 0, 10},
        {"Ctrl and another key does nothing", 150, 50, true, 0, 10, Qt::Key_Space, ctrl, 150, 50,
         true, 0, 10},
        {"Shift does not change the dispatch", 150, 50, true, 0, 10, Qt::Key_Left,
         Qt::ShiftModifier, 149.5, 50, false, 0, 10},
    };
    for (const Case &c : cases) {
        chart.Channel.Clear();
        Fill(101, 100, 1, 5, 5);  // every y is 5: the mean is 5
        chart.XAxis.Min = c.xMin;
        chart.XAxis.Span = c.xSpan;
        chart.SetAutoScroll(c.track);
        chart.YAxis.Min = c.yMin;
        chart.YAxis.Span = c.ySpan;
        QTest::keyClick(plot->XYplot, Qt::Key(c.key), c.mods);
        EXPECT_DOUBLE_EQ(chart.XAxis.Min, c.eXMin) << c.name;
        EXPECT_DOUBLE_EQ(chart.XAxis.Span, c.eXSpan) << c.name;
        EXPECT_EQ(chart.XAxis.TrackingEnabled, c.eTrack) << c.name;
        EXPECT_DOUBLE_EQ(chart.YAxis.Min, c.eYMin) << c.name;
        EXPECT_DOUBLE_EQ(chart.YAxis.Span, c.eYSpan) << c.name;
        EXPECT_EQ(plot->ScrollPane->text(), c.eTrack ? "Auto Scroll: ON" : "Auto Scroll: OFF")
            << c.name;
        // Every key stores the axes into the current meter's record.
        EXPECT_EQ(meters[Meter].ChartSpan, chart.XAxis.Span) << c.name;
        EXPECT_EQ(meters[Meter].ChartYMin, chart.YAxis.Min) << c.name;
        EXPECT_EQ(meters[Meter].ChartYSpan, chart.YAxis.Span) << c.name;
    }
}

TEST_F(PlotWindow, RepeatedLeftEndsExactlyAtTheFirstPoint) {
    ShowPlot();
    Quiet();
    Fill(1000, Noon, Sec);
    chart.XAxis.Span = 150 * Sec;
    chart.XAxis.Min = chart.Channel.LastX() - chart.XAxis.Span;
    for (int i = 0; i < 1000; ++i)
        QTest::keyClick(plot.get(), Qt::Key_Left);
    EXPECT_EQ(chart.XAxis.Min, Noon);
    EXPECT_EQ(plot->ScrollPane->palette().color(QPalette::WindowText), QColor(0, 0, 255));
}

TEST_F(PlotWindow, EmptyChartKeys) {
    ShowPlot();
    Quiet();
    chart.XAxis.Span = 10 * Sec;
    QTest::keyClick(plot.get(), Qt::Key_Home);
    EXPECT_EQ(chart.XAxis.Min, -1.0);
    EXPECT_FALSE(chart.XAxis.TrackingEnabled);
    QTest::keyClick(plot.get(), Qt::Key_End);
    EXPECT_EQ(chart.XAxis.Min, -1.0 - 10 * Sec);
    EXPECT_TRUE(chart.XAxis.TrackingEnabled);
    chart.YAxis.Span = 4;
    QTest::keyClick(plot.get(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(chart.YAxis.Min, -1.0);  // centred on a mean of 0
}

TEST_F(PlotWindow, EveryKeyIsConsumedAndTheViewIsKeptPerMeter) {
    meters.GrowForStatus(4);
    ShowPlot();
    Quiet();
    // A key the window does not use is still consumed and still stores the axes.
    chart.XAxis.Span = 30 * Sec;
    chart.YAxis.Min = -42;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QStringLiteral("q"));
    EXPECT_TRUE(QApplication::sendEvent(plot->XYplot, &press));
    EXPECT_EQ(meters[Meter].ChartSpan, 30 * Sec);
    EXPECT_EQ(meters[Meter].ChartYMin, -42);

    // Meter 4 and back: meter 3 comes back with the view of its last key press; mouse changes
    // after it are not kept.
    QTest::keyClick(plot.get(), Qt::Key_Right, Qt::ControlModifier);
    chart.SetXViewByMouse(Noon, 99 * Sec);
    Select(4);
    EXPECT_EQ(chart.XAxis.Span, 150 * Sec);
    Select(Meter);
    EXPECT_EQ(chart.XAxis.Span, 15 * Sec);
    EXPECT_EQ(chart.YAxis.Min, -42);

    // No meter current: the keys still work, nothing is stored.
    current = -1;
    QTest::keyClick(plot.get(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(chart.XAxis.Span, 7.5 * Sec);
    EXPECT_EQ(meters[Meter].ChartSpan, 15 * Sec);
}

TEST_F(PlotWindow, ActivePausesAndTheFlagFollowsTimerOneOnPopup) {
    ShowPlot();
    plot->Active1->trigger();
    EXPECT_FALSE(chart.Enabled1());
    EXPECT_FALSE(chart.Enabled2());
    EXPECT_FALSE(plot->Active1->isChecked());
    emit plot->image->aboutToShow();
    EXPECT_FALSE(plot->ActiveFlag());

    // A meter change restarts sampling while the menu still says paused.
    Select(Meter);
    chart.PlotTimerTimer2();  // the first rate tick starts timer 1
    EXPECT_TRUE(chart.Enabled1());
    EXPECT_FALSE(plot->Active1->isChecked());
    emit plot->image->aboutToShow();
    EXPECT_TRUE(plot->ActiveFlag());
    EXPECT_FALSE(plot->Active1->isChecked());  // the check mark is not touched on popup
    plot->Active1->trigger();                  // so "Active" now pauses
    EXPECT_FALSE(chart.Enabled1());
    EXPECT_FALSE(plot->Active1->isChecked());
    plot->Active1->trigger();
    EXPECT_TRUE(chart.Enabled1());
    EXPECT_TRUE(chart.Enabled2());
    EXPECT_TRUE(plot->Active1->isChecked());
}

TEST_F(PlotWindow, AutoScrollByMenuAndByThePaneWithoutStoringTheView) {
    ShowPlot();
    Quiet();
    chart.YAxis.Min = -7;
    plot->AutoScroll1->trigger();
    EXPECT_FALSE(chart.XAxis.TrackingEnabled);
    EXPECT_FALSE(plot->AutoScroll1->isChecked());
    EXPECT_EQ(plot->ScrollPane->text(), "Auto Scroll: OFF");
    QTest::mouseClick(plot->ScrollPane, Qt::LeftButton);
    EXPECT_TRUE(chart.XAxis.TrackingEnabled);
    EXPECT_TRUE(plot->AutoScroll1->isChecked());
    EXPECT_EQ(plot->ScrollPane->text(), "Auto Scroll: ON");
    EXPECT_EQ(meters[Meter].ChartYMin, -150);
}

TEST_F(PlotWindow, ClearAndResetFromTheMenu) {
    ShowPlot();
    Quiet();
    Fill(20, Noon, Sec);
    chart.YAxis.Min = 3;
    now = Noon + 100 * Sec;
    plot->Clear1->trigger();
    EXPECT_EQ(chart.Channel.Count(), 0);
    EXPECT_EQ(chart.XAxis.Min, now);
    EXPECT_EQ(chart.YAxis.Min, 3);
    plot->Reset1->trigger();
    EXPECT_EQ(chart.YAxis.Min, -150);
    EXPECT_EQ(chart.YAxis.Span, 170);
}

TEST_F(PlotWindow, MouseDragSwitchesTrackingOffAndTheStatusFollowsOnTheNextMove) {
    ShowPlot();
    Quiet();
    Fill(200, Noon, Sec);
    ASSERT_TRUE(WaitUntil([&] { return plot->RedrawCount() > 0; }));
    plot->XYplot->replot(QCustomPlot::rpImmediateRefresh);
    const QRect area = plot->XYplot->axisRect()->rect();
    const double min = chart.XAxis.Min;
    QTest::mousePress(plot->XYplot, Qt::LeftButton, {}, area.center());
    QTest::mouseMove(plot->XYplot, area.center() + QPoint(-80, 0));
    QTest::mouseRelease(plot->XYplot, Qt::LeftButton, {}, area.center() + QPoint(-80, 0));
    EXPECT_FALSE(chart.XAxis.TrackingEnabled);
    EXPECT_GT(chart.XAxis.Min, min);  // dragged left: later times come into view
    EXPECT_EQ(plot->ScrollPane->text(), "Auto Scroll: ON");
    QTest::mouseMove(plot->XYplot, area.center() + QPoint(10, 10));
    EXPECT_EQ(plot->ScrollPane->text(), "Auto Scroll: OFF");
}

TEST_F(PlotWindow, StatusPanesKeepTheirPlaceAndShowTheirWholeText) {
    ShowPlot();
    Quiet();
    QLabel *panes[] = {plot->StatusPane, plot->RatePane, plot->ScrollPane};
    auto fits = [](QLabel *pane) {
        // Room for the text and a little space on either side of it, inside the frame.
        return pane->fontMetrics().horizontalAdvance(pane->text()) + 4 <=
               pane->width() - 2 * pane->frameWidth();
    };
    sampleCount = 28;
    chart.PlotTimerTimer2();
    QApplication::processEvents();
    QRect before[3];
    for (int i = 0; i < 3; ++i) {
        before[i] = panes[i]->geometry();
        EXPECT_TRUE(fits(panes[i])) << panes[i]->text().toStdString();
    }
    EXPECT_GE(plot->RatePane->width(), 90);
    EXPECT_GE(plot->ScrollPane->width(), 84);

    // Wider texts: auto-scroll off and a high datagram rate.
    plot->ToggleAutoScroll();
    sampleCount = 9999;
    chart.PlotTimerTimer2();
    chart.SetEnabled1(false);
    QApplication::processEvents();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(panes[i]->geometry(), before[i]) << i;
        EXPECT_TRUE(fits(panes[i])) << panes[i]->text().toStdString();
    }
}

// The first point shows at once, the rest of a burst together.
TEST_F(PlotWindow, ABurstOfPointsCostsTwoPaintsAtMost) {
    ShowPlot();
    Quiet();
    ASSERT_TRUE(WaitUntil([&] { return plot->RedrawCount() > 0; }));
    auto paints = [&] { return plot->RedrawCount() + plot->RepaintCount(); };
    const int before = paints();
    now = Noon + Sec;
    chart.PlotTimerTimer2();
    chart.SetEnabled1(false);
    chart.SetEnabled2(false);
    for (int i = 0; i < 1000; ++i)
        chart.PlotTimerTimer1();
    ASSERT_TRUE(WaitUntil([&] { return !plot->RedrawPending() && paints() > before; }));
    EXPECT_LE(paints(), before + 2);
}

namespace {
// What the window shows of the plot: its part of the window's backing store.
QImage OnScreen(TPlot &plot) {
    QPaintDevice *device = plot.backingStore() ? plot.backingStore()->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return {};
    const QRect area(plot.XYplot->mapTo(&plot, QPoint(0, 0)), plot.XYplot->size());
    return static_cast<QImage *>(device)->copy(area).convertToFormat(QImage::Format_RGB32);
}

// Counts the paints of a widget.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};
}  // namespace

// Points that change the picture repaint only the columns they touch, and what is on screen then
// equals the whole plot drawn afresh; points that change nothing repaint nothing.
TEST_F(PlotWindow, NewPointsRepaintOnlyWhatChanged) {
    ShowPlot();
    Quiet();
    PaintCounter counter;
    plot->XYplot->installEventFilter(&counter);
    now = Noon;
    chart.PlotTimerTimer2();
    chart.SetEnabled1(false);
    for (int i = 0; i < 3000; ++i) {
        sample = -80 + (i * 7919 % 61);
        chart.PlotTimerTimer1();
    }
    // A standing view that the next points fall into.
    chart.SetAutoScroll(false);
    chart.XAxis.Min = chart.Channel.LastX() - 100 * Sec;
    chart.XAxis.Span = 150 * Sec;
    // Runs a change and waits until what it asked to be redrawn or repainted is painted.
    auto settle = [&](const std::function<void()> &change) {
        const int redraws = plot->RedrawCount(), repaints = plot->RepaintCount();
        const int paints = counter.paints;
        change();
        EXPECT_TRUE(WaitUntil([&] { return !plot->RedrawPending(); }));
        if (plot->RedrawCount() != redraws || plot->RepaintCount() != repaints) {
            EXPECT_TRUE(WaitUntil([&] { return counter.paints > paints; }));
        }
    };
    settle([&] { chart.ShiftYUp(); });
    const int redraws = plot->RedrawCount();
    int quiet = 0;
    for (int step = 0; step < 120; ++step) {
        const int repaints = plot->RepaintCount();
        sample = -80 + (step * 7919 % 61);
        settle([&] { chart.PlotTimerTimer1(); });
        quiet += plot->RepaintCount() == repaints;
        const QImage shown = OnScreen(*plot);
        ASSERT_FALSE(shown.isNull());
        const QImage fresh = plot->XYplot->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown, fresh) << "after point " << step;
    }
    EXPECT_EQ(plot->RedrawCount(), redraws);  // the axes stood: no whole redraw
    EXPECT_GT(quiet, 0);

    // Points beyond the right edge, with auto-scroll off, change nothing on screen.
    settle([&] { chart.SetXViewByMouse(chart.Channel.LastX() - 200 * Sec, 150 * Sec); });
    const int before = plot->RedrawCount() + plot->RepaintCount();
    for (int i = 0; i < 50; ++i)
        settle([&] { chart.PlotTimerTimer1(); });
    EXPECT_EQ(plot->RedrawCount() + plot->RepaintCount(), before);
}

// Watching a steady reading, the chart wakes the program about once a pixel column rather than
// at every tick; a reading that changes within the rows the newest column already coloured
// waits for the next column too, and one that leaves them wakes it at the next tick.
TEST_F(PlotWindow, ASteadyReadingWakesTheProgramOncePerColumn) {
    qint64 clock = 0;
    ShowTicking(clock);
    int wakes = 0;
    while (chart.Channel.Count() < 200) {
        ASSERT_TRUE(WaitUntil([&] { return !plot->RedrawPending(); }));
        const qint64 due = chart.Clock().WakeDueMs();
        ASSERT_GT(due, clock) << "after " << chart.Channel.Count() << " points";
        clock = due;
        chart.Clock().CatchUp();
        ++wakes;
    }
    const double perColumn = 150.0 * 40 / plot->XYplot->axisRect()->width();
    EXPECT_LE(wakes, int(200 / perColumn) + 5) << perColumn << " ticks a column";
    ASSERT_TRUE(WaitUntil([&] { return !plot->RedrawPending(); }));
    const qint64 columnWake = chart.Clock().WakeDueMs();
    EXPECT_GT(columnWake, clock + 25);
    sample = -60 + 1e-6;
    chart.SampleChanged();
    EXPECT_EQ(chart.Clock().WakeDueMs(), columnWake);
    // The next tick, or the end of the redraw interval when the last redraw is more recent.
    sample = -30;
    chart.SampleChanged();
    const std::optional<qint64> nextRedraw = plot->XYplot->Pacer().NextRedrawMs();
    ASSERT_TRUE(nextRedraw.has_value());
    EXPECT_EQ(chart.Clock().WakeDueMs(), std::max(clock + 25, *nextRedraw));
    EXPECT_LE(*nextRedraw, clock + plot->XYplot->Pacer().IntervalMs());
}

// Soon after a redraw the chart spends no wake-up of its own on points: a reading that takes
// ticks changing nothing starts no wait for a redraw; a tick that changes the picture wakes the
// program once, when the redraw interval is over, and is drawn then; and a wake-up set for a
// tick that a reading took meanwhile is dropped until the redraw asks for the next.
TEST_F(PlotWindow, TicksSoonAfterARedrawCostNoWakeUpsOfTheirOwn) {
    qint64 clock = 0;
    ShowTicking(clock);
    ASSERT_TRUE(WaitUntil([&] { return !plot->RedrawPending(); }));
    auto shown = [&] { return plot->RedrawCount() + plot->RepaintCount(); };
    // Wakes as the sample clock asked, after what waits for the redraw interval is drawn (as
    // the event loop would); true when that wake-up drew, at once.
    auto wake = [&] {
        if (!WaitUntil([&] { return !plot->RedrawPending(); }) || chart.Clock().WakeDueMs() < 0)
            return false;
        const int before = shown();
        clock = chart.Clock().WakeDueMs();
        chart.Clock().CatchUp();
        return shown() > before && !plot->RedrawPending();
    };

    // Once the trace runs level, the steady reading's wake-ups each start a new column, and
    // the next tick retraces it.
    for (int i = 0; i < 100 && chart.Channel.Count() < 20; ++i)
        wake();
    ASSERT_GE(chart.Channel.Count(), 20);
    bool drew = false;
    for (int i = 0; i < 50 && !drew; ++i)
        drew = wake();
    ASSERT_TRUE(drew);
    int before = shown();
    clock += 25;
    chart.SampleChanged();  // the same reading again: the tick is taken
    EXPECT_FALSE(plot->RedrawPending());
    EXPECT_EQ(shown(), before);
    EXPECT_GT(chart.Clock().WakeDueMs(), clock);

    // A reading that leaves the coloured rows 5 ms after a redraw.
    ASSERT_TRUE(wake());
    const qint64 drawnAt = clock;
    clock = drawnAt + 5;
    sample = -90;
    chart.SampleChanged();
    // Never sooner than the redraw interval, nor than the next reading is expected.
    const int interval = plot->XYplot->Pacer().IntervalMs();
    EXPECT_GE(chart.Clock().WakeDueMs(), drawnAt + interval);
    before = shown();
    EXPECT_TRUE(wake());
    EXPECT_EQ(shown(), before + 1);

    // It changes again; its tick is taken by a reading before the wake-up for it.
    clock += 2;
    sample = -10;
    chart.SampleChanged();
    const qint64 due = chart.Clock().WakeDueMs();
    ASSERT_GT(due, clock + 10);  // the redraw interval is longer than a tick
    const qint64 redrawDue = clock - 2 + interval;
    clock = redrawDue - ChartPacer::RedrawSlackMs - 1;
    chart.SampleChanged();
    EXPECT_TRUE(plot->RedrawPending());  // for the rest of the interval
    ASSERT_TRUE(WaitUntil([&] { return !plot->RedrawPending(); }));
    EXPECT_GT(chart.Clock().WakeDueMs(), clock);
    // A reading that comes a moment before the next redraw is due, with a tick of a new
    // reading to show, is drawn in its own pass.
    const qint64 redrawn = clock;
    clock += 2;
    sample = -130;  // below every row the column's run has coloured
    chart.SampleChanged();
    before = shown();
    clock = redrawn + interval - ChartPacer::RedrawSlackMs;
    chart.SampleChanged();
    EXPECT_FALSE(plot->RedrawPending());
    EXPECT_EQ(shown(), before + 1);

    // Without the window the sample clock waits for no redraw interval.
    plot.reset();
    sample = -50;
    chart.SampleChanged();
    EXPECT_EQ(chart.Clock().WakeDueMs(), clock + 25 - (clock % 25));
}

TEST_F(PlotWindow, PrintsTheChartToAPdf) {
    ShowPlot();
    Quiet();
    now = Noon + Sec;
    chart.PlotTimerTimer2();
    for (int i = 0; i < 4000; ++i) {
        sample = -60 + (i % 50);
        chart.PlotTimerTimer1();
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("chart.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    TPlot::PreparePrinter(printer);
    ASSERT_TRUE(plot->PrintChart(printer));

    const QString text = PdfText(file);
    EXPECT_TRUE(text.contains("Forward Power")) << text.toStdString();
    EXPECT_TRUE(text.contains("dBm"));
    EXPECT_TRUE(text.contains(QRegularExpression("12:0\\d:\\d\\d"))) << text.toStdString();
    EXPECT_EQ(PdfInfo(file, "Title"), "Dorv Meter Chart");
    EXPECT_EQ(PdfInfo(file, "Pages"), "1");
    const QRegularExpressionMatch size =
        QRegularExpression("([\\d.]+) x ([\\d.]+)").match(PdfInfo(file, "Page size"));
    ASSERT_TRUE(size.hasMatch());
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble());  // landscape
    // The trace is in the page, not only the axes.
    const QString png = dir.filePath(QStringLiteral("chart.png"));
    ASSERT_TRUE(RenderPdfPage(file, 1, png, 50));
    KeepSample(png);
    const QImage page(png);
    ASSERT_FALSE(page.isNull());
    int red = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 120 && c.blue() < 120;
        }
    EXPECT_GT(red, 50);
}

// "Print" opens the print dialog modal to the chart window and returns at once; the dialog's
// answer prints, or not, later. A failure is shown the same way, with the window usable.
TEST_F(PlotWindow, PrintDialogAnswersLater) {
    ShowPlot();
    Quiet();
    now = Noon + Sec;
    chart.PlotTimerTimer2();
    for (int i = 0; i < 400; ++i)
        chart.PlotTimerTimer1();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        const char *name;
        QString file;
        bool accept;
        bool printed;
        bool error;
    } cases[] = {
        {"cancelled", dir.filePath(QStringLiteral("cancelled.pdf")), false, false, false},
        {"accepted", dir.filePath(QStringLiteral("printed.pdf")), true, true, false},
        {"unwritable", dir.filePath(QStringLiteral("no/such/folder/x.pdf")), true, false, true},
    };
    for (const auto &c : cases) {
        plot->Printer().setOutputFormat(QPrinter::PdfFormat);
        plot->Printer().setOutputFileName(c.file);
        plot->Print1Click();
        auto *dialog = plot->findChild<QPrintDialog *>();
        ASSERT_NE(dialog, nullptr) << c.name;
        ASSERT_TRUE(WaitUntil([&] { return dialog->isVisible(); })) << c.name;
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal) << c.name;
        EXPECT_EQ(plot->Printer().docName(), "Dorv Meter Chart");
        // Answered as the dialog answers (done() reports it without reading its fields back).
        dialog->done(c.accept ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(QFile::exists(c.file), c.printed) << c.name;
        if (c.printed) {
            EXPECT_EQ(PdfInfo(c.file, "Pages"), "1");
        }
        QMessageBox *box = plot->findChild<QMessageBox *>();
        ASSERT_EQ(box != nullptr, c.error) << c.name;
        if (box) {
            ASSERT_TRUE(WaitUntil([&] { return box->isVisible(); }));
            EXPECT_TRUE(box->text().startsWith("Error Printing : ")) << box->text().toStdString();
            EXPECT_EQ(box->windowModality(), Qt::WindowModal);
            box->accept();
            ASSERT_TRUE(WaitUntil([&] { return plot->findChild<QMessageBox *>() == nullptr; }));
        }
        ASSERT_TRUE(WaitUntil([&] { return plot->findChild<QPrintDialog *>() == nullptr; }));
    }
}

// "Settings" opens the chart settings dialog modal to the chart window and returns at once.
TEST_F(PlotWindow, SettingsOpenWithoutAnEventLoopOfTheirOwn) {
    ShowPlot();
    plot->Settings1->trigger();
    EXPECT_TRUE(plot->PlotDlg->isVisible());
    EXPECT_EQ(plot->PlotDlg->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(chart.Enabled2());  // sampling goes on meanwhile
    QTest::mouseClick(plot->PlotDlg->OKbtn, Qt::LeftButton);
    EXPECT_FALSE(plot->PlotDlg->isVisible());
}
