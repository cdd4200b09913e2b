#include "ui/common/Fonts.h"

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
