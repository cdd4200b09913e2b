// Collects the regions a widget is asked to paint, as an event filter installed on it, and shows
// the window it is in as the screen has it: for tests of what a repaint covers.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "support/TestSupport.h"

class PaintRegions : public QObject {
public:
    QRegion painted;
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent *>(e)->region();
            ++paints;
        }
        return false;
    }
    void Restart() {
        painted = QRegion();
        paints = 0;
    }
    // Waits until the window is exposed (and active, when asked: taking the focus paints it whole
    // once more) and the watched widget has painted, lets whatever else showing queued paint,
    // and collects afresh from there.
    bool AwaitShown(QWidget &window, bool active = false) {
        if (active) window.activateWindow();
        const bool painted = QTest::qWaitForWindowExposed(&window) &&
                             (!active || QTest::qWaitForWindowActive(&window)) &&
                             WaitUntil([this] { return paints > 0; });
        QCoreApplication::processEvents();
        Restart();
        return painted;
    }
};

// The window as the screen shows it, once what is queued has painted.
inline QImage ScreenOf(QWidget &window) {
    QCoreApplication::processEvents();
    return window.screen()->grabWindow(window.winId()).toImage();
}
