/*
 * Measures how long the event loop goes without serving a 10 ms precise timer. Each tick logs any
 * lateness above StallMs and keeps the largest, which the destructor reports.
 */
#include "base/EventLoopWatch.h"

#include <QLoggingCategory>
#include <algorithm>

Q_LOGGING_CATEGORY(lcStall, "dorv.stall", QtWarningMsg)

void EventLoopWatch::StartIfWanted(QObject *parent) {
    if (lcStall().isInfoEnabled()) new EventLoopWatch(parent);
}

EventLoopWatch::EventLoopWatch(QObject *parent) : QObject(parent) {
    tick_.setTimerType(Qt::PreciseTimer);
    tick_.setInterval(TickMs);
    connect(&tick_, &QTimer::timeout, this, &EventLoopWatch::Tick);
    clock_.start();
    tick_.start();
}

EventLoopWatch::~EventLoopWatch() {
    qCInfo(lcStall) << "longest hold of the event loop:" << longest_ << "ms";
}

void EventLoopWatch::Tick() {
    const qint64 now = clock_.elapsed();
    // This is the lateness beyond the interval. Ticks at 10 and 130 ms give 130 − 10 − 10 = 110
    // ms, which is above StallMs and so is logged.
    const qint64 held = now - last_ - TickMs;
    last_ = now;
    longest_ = std::max(longest_, held);
    if (held > StallMs) qCInfo(lcStall) << "the event loop was held for" << held << "ms";
}
