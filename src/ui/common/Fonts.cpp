/*
 * Builds the program's two fonts, each with an ordered list of fallback families and a style hint
 * for when none is installed, and scales against a 9-point desktop font.
 */
#include "ui/common/Fonts.h"

#include <QGuiApplication>
#include <QStringList>

QFont TahomaFont(int points) {
    QFont f(QStringLiteral("Tahoma"), points);
    f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"),
                   QStringLiteral("Arial"), QStringLiteral("Sans Serif")});
    f.setStyleHint(QFont::SansSerif);
    return f;
}

QFont CourierFont(int points) {
    QFont f(QStringLiteral("Courier New"), points);
    f.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                   QStringLiteral("Cousine"), QStringLiteral("DejaVu Sans Mono"),
                   QStringLiteral("Monospace")});
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    return f;
}

double DesktopFontScale() {
    constexpr double UsualPoints = 9.0;
    constexpr double UsualPixels = 12.0;  // the same at 96 dots per inch
    const QFont desktop = QGuiApplication::font();
    // pointSizeF is -1 for a font sized in pixels, so the pixel size is tried next: 10.5 points
    // gives 1.17, 16 pixels 1.33, and neither gives 1.
    if (desktop.pointSizeF() > 0) return desktop.pointSizeF() / UsualPoints;
    if (desktop.pixelSize() > 0) return desktop.pixelSize() / UsualPixels;
    return 1.0;
}
