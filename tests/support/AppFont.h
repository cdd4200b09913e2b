// The program's font for the length of a test: the design's small face, or a large desktop font.
#pragma once

#include <QApplication>
#include <QFont>

struct ScopedAppFont {
    explicit ScopedAppFont(const QFont &font) : before(QApplication::font()) {
        QApplication::setFont(font);
    }
    ~ScopedAppFont() { QApplication::setFont(before); }
    ScopedAppFont(const ScopedAppFont &) = delete;
    ScopedAppFont &operator=(const ScopedAppFont &) = delete;

    QFont before;
};
