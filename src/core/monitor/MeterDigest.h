// Every meter of the radio, summed up between two looks: the latest value, the minimum, maximum
// and mean since the last period, and the maximum since the last scrape. Publishers send a few
// numbers a period instead of every value the radio streams.
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <vector>

#include "radio/MeterStreamReceiver.h"

class RadioSession;
struct TMeterRec;

class MeterDigest : public QObject, public MeterWatcher {
    Q_OBJECT

public:
    explicit MeterDigest(RadioSession &session, QObject *parent = nullptr);
    ~MeterDigest() override;

    // One meter over one period.
    struct Period {
        int meter = 0;  // its number in the meter table
        double last = 0.0, min = 0.0, max = 0.0, mean = 0.0;
        quint32 count = 0;  // values in the period
    };
    // The meters that had values since the last call, and a new period begins.
    std::vector<Period> TakePeriod();

    // One meter as a scrape sees it.
    struct Latest {
        double last = 0.0;
        double maxSinceScrape = 0.0;  // the latest value when none came since the last scrape
    };
    // Whether meter has had a value since the radio described it; latest and max go to out.
    bool LatestOf(int meter, Latest &out) const;
    // A scrape has taken the maxima: they start again from the next value.
    void ScrapeTaken();

    // The wall-clock time of the last value of any meter; null before the first.
    QDateTime LastUpdate() const;
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTimeUtc(); };

    // The scaled value of a meter record, as the gauge reads it.
    static double ValueOf(const TMeterRec &rec);

    // Watches every meter the radio has described (done on every catalogue change; tests call it).
    void Bind();
    // The session's batch of changed meters taken alone (the whole table when not known).
    void TakeBatch();

    void MeterUpdated(int meter) override;

private:
    struct Acc {
        bool has = false;  // a value since the radio described the meter
        double last = 0.0;
        double min = 0.0, max = 0.0, sum = 0.0;
        quint32 count = 0;  // in the period
        double scrapeMax = 0.0;
        bool scrapeHas = false;
    };
    void Reset();

    RadioSession &session_;
    std::vector<Acc> acc_;  // by meter number
    // When the last value came, on a steady clock: the wall clock is read only when asked,
    // not for each of the hundreds of values a second.
    QElapsedTimer clock_;
    qint64 lastUpdateMs_ = -1;
};
