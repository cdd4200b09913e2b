// Windows colour values (0x00BBGGRR, 255 is pure red) to and from QColor.
#pragma once

#include <QColor>

inline QColor ColorFromWin(qint32 value) {
    const quint32 v = quint32(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

inline qint32 WinFromColor(const QColor &color) {
    const QColor c = color.toRgb();
    return qint32(quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16));
}
