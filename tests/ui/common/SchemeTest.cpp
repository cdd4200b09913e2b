// One scheme per window: "Colours: Light" or "Dark" gives every window of the program that
// scheme's palette, on which every text reads (4.5:1) and every line and focus mark shows (3:1);
// "System" gives the desktop's palette back.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <functional>

#include "support/Contrast.h"
#include "support/EveryWindow.h"
#include "support/MainFixture.h"
#include "ui/alarms/AlarmListWindow.h"
#include "ui/alarms/AlarmsDialog.h"
#include "ui/chart/ChartPlot.h"
#include "ui/chart/ChartSettingsDialog.h"
#include "ui/chart/ChartWindow.h"
#include "ui/dialogs/MonitorDialog.h"
#include "ui/dialogs/RadioListDialog.h"
#include "ui/dialogs/SettingsDialog.h"
#include "ui/meter/LevelMeter.h"
#include "ui/meter/MeterPanel.h"
#include "ui/meter/MeterWindow.h"
#include "ui/reports/OpNotesWindow.h"
#include "ui/reports/SnapshotWindow.h"

namespace {

// The controls of a window that show words to the user, each with what it says.
QList<QWidget *> TextControls(QWidget *window) {
    QList<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->width() < 2 || w->height() < 2) continue;
        // A control that cannot be used now may be dimmer than its text ought to be.
        if (!w->isEnabled()) continue;
        if (w->window() != window) continue;  // a window of its own (a dialog of the window)
        // The line edits inside spin boxes and lists are measured with their box.
        if (qobject_cast<QAbstractSpinBox *>(w->parentWidget()) ||
            qobject_cast<QComboBox *>(w->parentWidget()))
            continue;
        bool words = false;
        if (auto *l = qobject_cast<QLabel *>(w))
            words = !l->text().trimmed().isEmpty();
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            words = !b->text().isEmpty();
        else if (auto *c = qobject_cast<QComboBox *>(w))
            words = !c->currentText().isEmpty();
        else if (auto *s = qobject_cast<QAbstractSpinBox *>(w))
            words = !s->text().isEmpty();
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            words = !e->text().isEmpty() || !e->placeholderText().isEmpty();
        else if (auto *t = qobject_cast<QPlainTextEdit *>(w))
            words = !t->toPlainText().isEmpty();
        else if (auto *t = qobject_cast<QTextEdit *>(w))
            words = !t->toPlainText().isEmpty();
        else if (auto *v = qobject_cast<QAbstractItemView *>(w))
            words = v->model() && v->model()->rowCount() > 0;
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            words = !g->title().isEmpty();
        else if (qobject_cast<QMenuBar *>(w))
            words = true;
        else if (auto *bar = qobject_cast<QStatusBar *>(w))
            words = !bar->currentMessage().isEmpty();
        if (words) out.append(w);
    }
    return out;
}

bool IsDark(const QColor &c) {
    return RelativeLuminance(c) < 0.2;
}
}  // namespace

// The palette itself: each text role on the background it is drawn on, and the highlight that
// marks the focus and the selection against the surfaces it is drawn on.
TEST(Scheme, ThePalettesTextsReadAndItsHighlightShows) {
    for (const ColorScheme &s : {ColorScheme::Light(), ColorScheme::Dark()}) {
        SCOPED_TRACE(s.dark ? "dark" : "light");
        const QPalette p = s.Palette();
        EXPECT_EQ(IsDark(p.color(QPalette::Window)), s.dark);
        EXPECT_EQ(IsDark(p.color(QPalette::Base)), s.dark);
        using R = QPalette::ColorRole;
        const std::pair<R, R> texts[] = {
            {R::WindowText, R::Window},
            {R::WindowText, R::Button},
            {R::Text, R::Base},
            {R::Text, R::AlternateBase},
            {R::ButtonText, R::Button},
            {R::ButtonText, R::Window},
            {R::HighlightedText, R::Highlight},
            {R::PlaceholderText, R::Base},
            {R::ToolTipText, R::ToolTipBase},
            {R::Link, R::Base},
            {R::LinkVisited, R::Base},
            {R::BrightText, R::Dark},
            {R::Text, R::Light},  // the notes' box
        };
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
            for (const auto &[fore, back] : texts)
                EXPECT_GE(ContrastRatio(p.color(g, fore), p.color(g, back)), 4.5)
                    << int(g) << ": role " << int(fore) << " on " << int(back);
        for (R surface : {R::Window, R::Base, R::Button})
            EXPECT_GE(ContrastRatio(p.color(R::Highlight), p.color(surface)), 3.0)
                << "highlight on role " << int(surface);
    }
}

// Screenshots of every window in both schemes: each window takes the scheme's palette, and
// every control with words on it is of the scheme's shade and has words that read.
TEST(Scheme, EveryWindowTakesTheChosenSchemeAndItsTextsRead) {
    const QPalette desktop = QApplication::palette();
    for (const int choice : {1, 2}) {
        const bool dark = choice == 2;
        SCOPED_TRACE(dark ? "dark" : "light");
        MeterShown f;
        TMain &m = *f.main;
        m.Config.Set(SettingKey::Colours, choice);
        const QPalette scheme = m.Panel->Colours().Palette();
        EXPECT_EQ(m.Panel->Colours().dark, dark);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window), scheme.color(QPalette::Window));
        EXPECT_EQ(QApplication::palette().color(QPalette::Text), scheme.color(QPalette::Text));
        for (const ProgramWindow &w : EveryWindow) {
            SCOPED_TRACE(w.name);
            QWidget *window = w.show(m);
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(WaitUntil([&] { return window->isVisible(); }));
            // Qt tells the windows of a new palette through their event queues.
            EXPECT_TRUE(WaitUntil([&] { return window->palette() == scheme; }));
            QCoreApplication::sendPostedEvents();  // the layouts of a window just opened
            const QImage shot = window->grab().toImage();
            const QList<QWidget *> controls = TextControls(window);
            EXPECT_FALSE(controls.isEmpty());
            for (QWidget *c : controls) {
                // A message of the status bar is not drawn over another text.
                if (auto *bar = qobject_cast<QStatusBar *>(c)) {
                    for (QLabel *l : bar->findChildren<QLabel *>())
                        EXPECT_FALSE(l->isVisible() && !l->text().isEmpty())
                            << l->text().toStdString() << " under "
                            << bar->currentMessage().toStdString();
                }
                const QRect area(c->mapTo(window, QPoint(0, 0)), c->size());
                const QColor background = Background(shot, area);
                const std::string what =
                    std::string(c->metaObject()->className()) + " " + c->objectName().toStdString();
                EXPECT_EQ(IsDark(background), dark)
                    << what << " on " << background.name().toStdString();
                EXPECT_GE(DrawnContrast(shot, area), 4.5) << what;
            }
            if (window != &m) window->hide();
        }
    }
    // System: the desktop's palette again, and the windows with it.
    MeterShown f;
    f.main->Config.Set(SettingKey::Colours, 2);
    f.main->Config.Set(SettingKey::Colours, 0);
    EXPECT_EQ(QApplication::palette(), desktop);
    EXPECT_TRUE(WaitUntil([&] {
        return f.main->SetupDlg->palette().color(QPalette::Window) ==
               desktop.color(QPalette::Window);
    }));
    EXPECT_EQ(f.main->Panel->Colours().dark, IsDark(desktop.color(QPalette::Window)));
}

namespace {
// The contrast to background of a line drawn along from-to (on one row or one column, give or
// take a pixel): the colour most of that row or column has, so that the grid lines crossing it
// do not count.
double LineContrast(const QImage &img, QPoint from, QPoint to, const QColor &background) {
    double best = 1.0;
    const bool row = from.y() == to.y();
    for (int off = -1; off <= 1; ++off) {
        const QPoint shift = row ? QPoint(0, off) : QPoint(off, 0);
        const QRect line = QRect(from + shift, to + shift).normalized();
        best = std::max(best, ContrastRatio(QColor(Colours(img, line).first()), background));
    }
    return best;
}
}  // namespace

// The lines and marks of the chart and the gauge, as drawn: the axes and the gauge's focus
// frame stand out from their backgrounds by 3:1.
TEST(Scheme, TheChartsAxesAndTheGaugesFocusMarkShow) {
    for (const int choice : {1, 2}) {
        SCOPED_TRACE(choice == 1 ? "light" : "dark");
        MeterShown f;
        TMain &m = *f.main;
        m.Config.Set(SettingKey::Colours, choice);
        const ColorScheme &s = m.Panel->Colours();
        m.Chart1Click();
        ASSERT_TRUE(WaitUntil([&] { return m.Plot->isVisible(); }));
        ChartPlot *plot = m.Plot->XYplot;
        const QImage chart = plot->grab().toImage();
        const QRect axes = plot->axisRect()->rect();
        // Halfway along each axis' base line, away from the grid's and the labels' pixels.
        const QPoint bottomMid(axes.center().x(), axes.bottom() + 1);
        EXPECT_GE(LineContrast(chart, bottomMid - QPoint(20, 0), bottomMid + QPoint(20, 0),
                               s.chartBackground),
                  3.0);
        const QPoint leftMid(axes.left(), axes.center().y());
        EXPECT_GE(LineContrast(chart, leftMid - QPoint(0, 20), leftMid + QPoint(0, 20),
                               s.chartBackground),
                  3.0);
        EXPECT_GE(ContrastRatio(plot->xAxis->basePen().color(), s.chartBackground), 3.0);
        EXPECT_GE(ContrastRatio(plot->yAxis->basePen().color(), s.chartBackground), 3.0);

        // The gauge, without and with the keyboard on it: what changed is the focus mark.
        m.activateWindow();
        ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &m; }));
        LevelMeter *gauge = m.LevelMeterGauge;
        m.MaxBtn->setFocus();
        const QImage before = gauge->grab().toImage();
        QTest::keyClick(m.MaxBtn, Qt::Key_Tab);  // the next stop is the gauge
        ASSERT_TRUE(gauge->hasFocus());
        const QImage after = gauge->grab().toImage();
        ASSERT_EQ(before.size(), after.size());
        QHash<QRgb, int> mark, under;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (before.pixel(x, y) != after.pixel(x, y)) {
                    ++mark[after.pixel(x, y) & 0xFFFFFF];
                    ++under[before.pixel(x, y) & 0xFFFFFF];
                }
        ASSERT_GT(mark.size(), 0) << "no focus mark";
        const auto most = [](const QHash<QRgb, int> &count) {
            return QColor(
                std::max_element(count.keyValueBegin(), count.keyValueEnd(), [](auto a, auto b) {
                    return a.second < b.second;
                })->first);
        };
        EXPECT_GE(ContrastRatio(most(mark), most(under)), 3.0)
            << most(mark).name().toStdString() << " on " << most(under).name().toStdString();
    }
}
