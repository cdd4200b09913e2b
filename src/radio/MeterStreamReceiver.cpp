#include "radio/MeterStreamReceiver.h"

#include "radio/Datagram.h"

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
    }
    ++SampleCount;
    ++Accepted;
    if (ReadingUpdate) ReadingUpdate();
    return true;
}
