// Whether the meter on show still gets values: a reading whose meter has had no new value for
// longer than four of its update periods (and at least 2 s) is stale, so that a frozen readout
// never passes for a live one.
#pragma once

#include <QElapsedTimer>
#include <QTime>
#include <functional>

struct TMeterRec;

class Freshness {
public:
    static constexpr qint64 MinStaleMs = 2000;
    static constexpr int PeriodsToStale = 4;
    // A meter that declares no rate ("fps" 0) may be sent only now and then.
    static constexpr qint64 UnknownRateStaleMs = 10000;

    Freshness();

    // The monotonic clock in ms and the wall clock; tests set them.
    std::function<qint64()> Clock;
    std::function<QTime()> WallClock = [] { return QTime::currentTime(); };

    // How long a meter of this rate may go without a value before its reading is stale.
    static qint64 StaleAfterMs(qint32 fps);

    // Starts watching a meter afresh (a new meter on show, a new connection): fresh from now.
    void Restart(const TMeterRec *meter);
    // Looks at the meter's count of values; returns true when the stale state changed.
    bool Check(const TMeterRec *meter);
    bool Stale() const { return stale_; }
    // While stale: the time of day of the last new value (or of the restart).
    QTime LastValueTime() const { return lastValueTime_; }

private:
    QElapsedTimer monotonic_;
    quint32 arrivals_ = 0;
    qint64 lastValueMs_ = 0;
    QTime lastValueTime_;
    bool stale_ = false;
};
