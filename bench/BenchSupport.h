// Helpers shared by the benchmark programs.
#pragma once

#include <QByteArray>

// A meter datagram: the 28-byte header with class 0x8002, then `pairs` (number, raw) pairs
// numbered firstNumber, firstNumber + numberStep, ... with raw values rawBase + 37 k.
inline QByteArray BenchMeterDatagram(int pairs, int firstNumber, int numberStep, int rawBase) {
    QByteArray d(28, '\0');
    d[14] = char(0x80);
    d[15] = char(0x02);
    for (int k = 0; k < pairs; ++k) {
        const int number = firstNumber + k * numberStep;
        const int raw = rawBase + 37 * k;
        d.append(char(number >> 8)).append(char(number & 0xFF));
        d.append(char((raw >> 8) & 0xFF)).append(char(raw & 0xFF));
    }
    return d;
}
