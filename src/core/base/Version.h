// The program's version, from the one definition in the top-level CMakeLists.txt.
#pragma once

#include <QString>

// Four parts, as the About box shows it ("1.2.0.30").
inline constexpr char FileVersionText[] = DORV_VERSION;
// Major and minor, as the window captions and reports show it ("1.2").
inline constexpr char ProductVersionText[] = DORV_PRODUCT_VERSION;

// "Dorv Meter V1.2" followed by suffix: the captions and report titles that carry the version.
inline QString VersionedTitle(const char *suffix) {
    return QStringLiteral("Dorv Meter V") + QLatin1String(ProductVersionText) +
           QLatin1String(suffix);
}
// The same with a word of the user's language after a space ("Dorv Meter V1.2 Alarme").
inline QString VersionedTitle(const QString &word) {
    return VersionedTitle(" ") + word;
}
