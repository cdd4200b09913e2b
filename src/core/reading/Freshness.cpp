#include "reading/Freshness.h"

#include <algorithm>

#include "meters/MeterRecords.h"

Freshness::Freshness() {
    monotonic_.start();
    Clock = [this] { return monotonic_.elapsed(); };
}

qint64 Freshness::StaleAfterMs(qint32 fps) {
    if (fps <= 0) return UnknownRateStaleMs;
    return std::max(MinStaleMs, PeriodsToStale * 1000 / qint64(fps));
}

void Freshness::Restart(const TMeterRec *meter) {
    arrivals_ = meter ? meter->Arrivals : 0;
    lastValueMs_ = Clock();
    stale_ = false;
}

bool Freshness::Check(const TMeterRec *meter) {
    if (!meter) {
        const bool changed = stale_;
        stale_ = false;
        return changed;
    }
    const bool wasStale = stale_;
    if (meter->Arrivals != arrivals_) {
        arrivals_ = meter->Arrivals;
        lastValueMs_ = Clock();
        stale_ = false;
    } else {
        const qint64 silentMs = Clock() - lastValueMs_;
        stale_ = silentMs > StaleAfterMs(meter->Fps);
        // The time of day is looked up once, when it is shown: reading the local time costs a
        // look at the time zone each time, and values arrive many times a second.
        if (stale_ && !wasStale) lastValueTime_ = WallClock().addMSecs(-silentMs);
    }
    return stale_ != wasStale;
}
