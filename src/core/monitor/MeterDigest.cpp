/*
 * Sums up each watched meter's values in a slot of acc_, indexed by meter number, for two
 * independent readers. The session's catalogue signals decide what is watched: a reset clears
 * everything and rebinds, a change takes only the changed batch, and a completion rebinds.
 * MeterUpdated feeds a slot. TakePeriod drains the period fields, while LatestOf and ScrapeTaken
 * read and restart the scrape maximum separately.
 */
#include "monitor/MeterDigest.h"

#include "radio/RadioSession.h"

MeterDigest::MeterDigest(RadioSession &session, QObject *parent)
    : QObject(parent), session_(session) {
    clock_.start();
    connect(&session_, &RadioSession::CatalogueReset, this, [this] {
        Reset();
        Bind();
    });
    connect(&session_, &RadioSession::CatalogueChanged, this, &MeterDigest::TakeBatch);
    connect(&session_, &RadioSession::CatalogueCompleted, this, &MeterDigest::Bind);
    Bind();
}

MeterDigest::~MeterDigest() {
    // Unwatched here so the stream holds no reference to this object once it is gone.
    session_.Stream.Unwatch(this);
}

double MeterDigest::ValueOf(const TMeterRec &rec) {
    // An entry never given a scale reads as unscaled rather than as inf or nan.
    return rec.RawValue / (rec.Scale != 0.0 ? rec.Scale : 1.0);
}

void MeterDigest::Reset() {
    acc_.clear();
}

void MeterDigest::Bind() {
    // All watches are dropped first and renewed below, so a meter that is no longer described is
    // not left watched.
    session_.Stream.Unwatch(this);
    const MeterTable &table = session_.Meters;
    acc_.resize(size_t(qMax(0, table.count())));
    // Meter numbers start at 1; slot 0 is never watched.
    for (int m = 1; m < table.count(); ++m) {
        if (table[m].Name.isEmpty()) {
            acc_[size_t(m)] = Acc();  // not (or no longer) described
            continue;
        }
        session_.Stream.Watch(m, this);
    }
}

void MeterDigest::TakeBatch() {
    const std::vector<int> &batch = session_.CatalogueBatch();
    if (batch.empty()) {
        Bind();
        return;
    }
    // Just the meters the batch changed: a radio describing thousands costs each once.
    const MeterTable &table = session_.Meters;
    if (acc_.size() < size_t(table.count())) acc_.resize(size_t(table.count()));
    for (const int m : batch) {
        if (!table.contains(m)) continue;
        if (table[m].Name.isEmpty())
            acc_[size_t(m)] = Acc();  // no longer described
        else
            session_.Stream.Watch(m, this);
    }
}

void MeterDigest::MeterUpdated(int meter) {
    const MeterTable &table = session_.Meters;
    // A meter beyond acc_ (described after the last resize) is ignored until TakeBatch or Bind
    // grows the vector.
    if (!table.contains(meter) || size_t(meter) >= acc_.size()) return;
    const double v = ValueOf(table[meter]);
    Acc &a = acc_[size_t(meter)];
    a.has = true;
    a.last = v;
    // The first value of a period seeds min and max and resets sum, since TakePeriod zeroes only
    // count; values 2 then 4 give mean 3.
    if (a.count == 0) {
        a.min = a.max = v;
        a.sum = 0.0;
    } else {
        a.min = qMin(a.min, v);
        a.max = qMax(a.max, v);
    }
    a.sum += v;
    ++a.count;
    // The scrape maximum has its own flag, cleared by ScrapeTaken, so it runs independently of the
    // period count.
    a.scrapeMax = a.scrapeHas ? qMax(a.scrapeMax, v) : v;
    a.scrapeHas = true;
    lastUpdateMs_ = clock_.elapsed();
}

QDateTime MeterDigest::LastUpdate() const {
    if (lastUpdateMs_ < 0) return {};
    // Example: a value 1500 ms ago on the steady clock gives the wall-clock time now minus 1500
    // ms.
    return Now().addMSecs(lastUpdateMs_ - clock_.elapsed());
}

std::vector<MeterDigest::Period> MeterDigest::TakePeriod() {
    std::vector<Period> out;
    for (size_t m = 0; m < acc_.size(); ++m) {
        Acc &a = acc_[m];
        if (a.count == 0) continue;
        out.push_back({int(m), a.last, a.min, a.max, a.sum / a.count, a.count});
        // Only count is zeroed; last and has stay for LatestOf, and min, max and sum are reseeded
        // by the next value.
        a.count = 0;
    }
    return out;
}

bool MeterDigest::LatestOf(int meter, Latest &out) const {
    if (meter < 0 || size_t(meter) >= acc_.size() || !acc_[size_t(meter)].has) return false;
    const Acc &a = acc_[size_t(meter)];
    out.last = a.last;
    out.maxSinceScrape = a.scrapeHas ? a.scrapeMax : a.last;
    return true;
}

void MeterDigest::ScrapeTaken() {
    for (Acc &a : acc_)
        a.scrapeHas = false;
}
