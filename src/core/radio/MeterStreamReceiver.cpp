#include "radio/MeterStreamReceiver.h"

#include <algorithm>

#include "radio/Datagram.h"

void MeterStreamReceiver::Watch(int meter, MeterWatcher *watcher) {
    if (meter < 1 || meter > MeterTable::MaxMeterNumber || !watcher) return;
    if (size_t(meter) >= watchers_.size()) watchers_.resize(size_t(meter) + 1);
    std::vector<MeterWatcher *> &list = watchers_[size_t(meter)].list;
    if (std::find(list.begin(), list.end(), watcher) != list.end()) return;
    if (list.empty()) ++watched_;
    list.push_back(watcher);
}

void MeterStreamReceiver::Unwatch(MeterWatcher *watcher) {
    for (Watchers &w : watchers_) {
        const auto it = std::find(w.list.begin(), w.list.end(), watcher);
        if (it == w.list.end()) continue;
        w.list.erase(it);
        if (w.list.empty()) --watched_;
    }
}

bool MeterStreamReceiver::OnUdpDataIn(const char *data, qsizetype length,
                                      QByteArrayView sourceAddress) {
    if (!IsMeterPacket(data, length)) return false;
    // No radio connected yet: nothing is the radio's, not even a sender without an address.
    if (RadioAddress.isEmpty() || sourceAddress != QByteArrayView(RadioAddress)) return false;

    const qsizetype pairs = (length - Datagram::MeterHeaderLength) / Datagram::MeterPairSize;
    for (qsizetype k = 0; k < pairs; ++k) {
        const int pos =
            static_cast<int>(Datagram::MeterHeaderLength + 1 + k * Datagram::MeterPairSize);
        const int number = ReadSmallintBE(data, pos);
        // Numbers of 0x8000 and above read negative: they have no entry and are skipped.
        if (number < 0) continue;
        if (number > table_.lastIndex()) table_.GrowForStream(number);
        TMeterRec &meter = table_[number];
        meter.RawValue = ReadSmallintBE(data, pos + 2);
        ++meter.Arrivals;
        if (watched_ > 0 && size_t(number) < watchers_.size()) {
            Watchers &w = watchers_[size_t(number)];
            if (!w.list.empty() && w.due != Accepted + 1) {
                w.due = Accepted + 1;  // a second pair of the same meter is told once
                due_.push_back(number);
            }
        }
    }
    ++SampleCount;
    ++Accepted;
    if (ReadingUpdate) ReadingUpdate();
    // By index: a watcher may start or stop watching while it is told.
    for (size_t i = 0; i < due_.size(); ++i) {
        const size_t meter = size_t(due_[i]);
        for (size_t k = 0; meter < watchers_.size() && k < watchers_[meter].list.size(); ++k)
            watchers_[meter].list[k]->MeterUpdated(int(meter));
    }
    due_.clear();
    return true;
}
