/*
 * Computes WCAG contrast between colours and builds the two fixed schemes, light and dark. It also
 * builds the application palette that goes with each scheme. For picks a scheme from the user's
 * choice or, for System, from the luminance of the desktop's window colour; ChoiceOf turns the
 * stored integer into that choice. ReadableShade uses the same contrast measure to darken or
 * lighten a user's colour until it reads on a chart background.
 */
#include "ui/common/ColorScheme.h"

#include <algorithm>
#include <cmath>

namespace {
// Below this, a trace is hard to follow against the chart's background.
constexpr double TraceMinContrast = 3.0;

// Undoes sRGB gamma for one channel in 0..1: a straight line below 0.04045, the power curve above
// it. For example, 0.5 becomes ((0.5+0.055)/1.055)^2.4, about 0.214.
double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}
}  // namespace

double RelativeLuminance(const QColor &c) {
    // Converting first lets an HSL shade from ReadableShade, or a colour of any other spec, give
    // its red, green and blue.
    const QColor rgb = c.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

double ContrastRatio(const QColor &a, const QColor &b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // The 0.05 offsets keep the ratio finite on black: white on black gives 1.05/0.05 = 21, and
    // any colour on itself gives 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableShade(const QColor &colour, const QColor &background) {
    if (ContrastRatio(colour, background) >= TraceMinContrast) return colour;
    // Same hue, lightness moved away from the background's until it reads.
    const bool lightBackground = RelativeLuminance(background) > 0.18;
    QColor shade = colour.toHsl();
    // Steps of 16 over at most 20 passes cover the whole 0..255 lightness range, so the shade can
    // reach black or white. Black on a background above 0.18 gives at least 0.23/0.05 = 4.6, and
    // white on one at or below it gives at least 1.05/0.23 ≈ 4.6. The loop therefore ends on a
    // shade that reads at 3:1.
    for (int step = 0; step < 20 && ContrastRatio(shade, background) < TraceMinContrast; ++step) {
        const int l = shade.lightness();
        shade.setHsl(shade.hslHue(), shade.hslSaturation(),
                     lightBackground ? qMax(0, l - 16) : qMin(255, l + 16));
    }
    return shade.toRgb();
}

// Every field is set, so no colour keeps QColor's invalid default; dark = false makes Palette
// build the light roles.
ColorScheme ColorScheme::Light() {
    ColorScheme s;
    s.dark = false;
    s.readoutBackground = Qt::white;
    s.readoutText = Qt::black;
    s.staleText = QColor(0x76, 0x76, 0x76);  // dimmed, yet still 4.5:1 on white
    s.gaugeRim = QColor(0xf0, 0xf0, 0xf0);
    s.gaugeRimLight = Qt::white;
    s.gaugeRimShadow = QColor(0x69, 0x69, 0x69);
    s.gaugeFace = Qt::white;
    s.gaugeInk = Qt::black;
    s.needle = Qt::black;
    s.focusMark = QColor(0x00, 0x50, 0xb4);  // 7.5:1 on the face, and not the ink's black
    s.captionText = Qt::black;
    s.chartBackground = Qt::white;
    s.chartGrid = QColor(64, 128, 128);
    s.chartAxis = QColor(0x6e, 0x6e, 0x6e);  // grey, yet a line that shows (5:1)
    s.chartText = Qt::black;
    s.scrollOn = QColor(0, 128, 0);
    s.scrollOff = QColor(0, 0, 255);
    s.statusBackground = Qt::white;
    s.alarm = QColor(0xc0, 0x00, 0x00);  // 6.5:1 on white, 5.7:1 on the caption band
    return s;
}

ColorScheme ColorScheme::Dark() {
    ColorScheme s;
    s.dark = true;
    s.readoutBackground = QColor(0x1e, 0x1e, 0x1e);
    s.readoutText = QColor(0xf2, 0xf2, 0xf2);
    s.staleText = QColor(0x94, 0x94, 0x94);
    s.gaugeRim = QColor(0x3a, 0x3a, 0x3a);
    s.gaugeRimLight = QColor(0x5a, 0x5a, 0x5a);
    s.gaugeRimShadow = QColor(0x10, 0x10, 0x10);
    s.gaugeFace = QColor(0x22, 0x22, 0x22);
    s.gaugeInk = QColor(0xe6, 0xe6, 0xe6);
    s.needle = QColor(0xff, 0xc8, 0x3c);  // amber: the needle stands out from the scale
    s.focusMark = QColor(0x7c, 0xb0, 0xff);
    s.captionText = QColor(0xf0, 0xf0, 0xf0);
    s.chartBackground = QColor(0x1a, 0x1a, 0x1a);
    s.chartGrid = QColor(0x3e, 0x6e, 0x6e);
    s.chartAxis = QColor(0xa0, 0xa0, 0xa0);
    s.chartText = QColor(0xe6, 0xe6, 0xe6);
    s.scrollOn = QColor(0x5c, 0xd6, 0x5c);
    s.scrollOff = QColor(0x7c, 0xb0, 0xff);
    s.statusBackground = QColor(0x1e, 0x1e, 0x1e);
    s.alarm = QColor(0xff, 0x8a, 0x8a);  // 5:1 on the caption band, 7:1 on face and panel
    return s;
}

QPalette ColorScheme::Palette() const {
    struct Roles {
        QColor window, windowText, base, alternateBase, text, button, buttonText, light, midlight,
            mid, darkRole, shadow, highlight, highlightedText, link, linkVisited, toolTipBase,
            toolTipText, placeholder, disabledText;
    };
    // The light one is close to the usual desktop's; the dark one keeps the same distances.
    const Roles r =
        dark ? Roles{QColor(0x2d, 0x2d, 0x2d), QColor(0xf0, 0xf0, 0xf0), QColor(0x1e, 0x1e, 0x1e),
                     QColor(0x26, 0x26, 0x26), QColor(0xf0, 0xf0, 0xf0), QColor(0x3a, 0x3a, 0x3a),
                     QColor(0xf0, 0xf0, 0xf0), QColor(0x5a, 0x5a, 0x5a), QColor(0x4a, 0x4a, 0x4a),
                     QColor(0x26, 0x26, 0x26), QColor(0x1a, 0x1a, 0x1a), QColor(0x00, 0x00, 0x00),
                     QColor(0x4a, 0x9c, 0xf0), QColor(0x00, 0x00, 0x00), QColor(0x7c, 0xb0, 0xff),
                     QColor(0xc8, 0x9c, 0xff), QColor(0x3a, 0x3a, 0x3a), QColor(0xf0, 0xf0, 0xf0),
                     QColor(0xa8, 0xa8, 0xa8), QColor(0x8c, 0x8c, 0x8c)}
             : Roles{QColor(0xef, 0xef, 0xef), QColor(0x00, 0x00, 0x00), QColor(0xff, 0xff, 0xff),
                     QColor(0xf5, 0xf5, 0xf5), QColor(0x00, 0x00, 0x00), QColor(0xef, 0xef, 0xef),
                     QColor(0x00, 0x00, 0x00), QColor(0xff, 0xff, 0xff), QColor(0xe3, 0xe3, 0xe3),
                     QColor(0xa0, 0xa0, 0xa0), QColor(0x76, 0x76, 0x76), QColor(0x00, 0x00, 0x00),
                     QColor(0x00, 0x50, 0xb4), QColor(0xff, 0xff, 0xff), QColor(0x00, 0x50, 0xb4),
                     QColor(0x6a, 0x1b, 0x9a), QColor(0xff, 0xff, 0xdc), QColor(0x00, 0x00, 0x00),
                     QColor(0x6b, 0x6b, 0x6b), QColor(0x76, 0x76, 0x76)};
    // Qt's nine-colour constructor fills every colour group from these; BrightText is white in
    // both schemes and has no entry in Roles.
    QPalette p(r.windowText, r.button, r.light, r.darkRole, r.mid, r.text, QColor(Qt::white),
               r.base, r.window);
    // A role set without a group is set in every group, so these calls must come before the
    // Disabled overrides below, or they would undo them.
    p.setColor(QPalette::Midlight, r.midlight);
    p.setColor(QPalette::Shadow, r.shadow);
    p.setColor(QPalette::ButtonText, r.buttonText);
    p.setColor(QPalette::AlternateBase, r.alternateBase);
    p.setColor(QPalette::Highlight, r.highlight);
    p.setColor(QPalette::HighlightedText, r.highlightedText);
    p.setColor(QPalette::Link, r.link);
    p.setColor(QPalette::LinkVisited, r.linkVisited);
    p.setColor(QPalette::ToolTipBase, r.toolTipBase);
    p.setColor(QPalette::ToolTipText, r.toolTipText);
    p.setColor(QPalette::PlaceholderText, r.placeholder);
    // A disabled control's words stay legible, dimmer than an enabled one's.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, r.disabledText);
    // A disabled selection takes the mid colour, so it no longer stands out as the enabled
    // highlight does.
    p.setColor(QPalette::Disabled, QPalette::Highlight, r.mid);
    return p;
}

ColorScheme ColorScheme::For(ColourChoice choice, const QPalette &desktop) {
    switch (choice) {
        case ColourChoice::Light:
            return Light();
        case ColourChoice::Dark:
            return Dark();
        case ColourChoice::System:
        default:
            // The cut-off is 0.2: a #2d2d2d window gives about 0.026 and picks Dark, an #efefef
            // one about 0.86 and picks Light. A choice value outside the named ones lands here
            // too.
            return RelativeLuminance(desktop.color(QPalette::Window)) < 0.2 ? Dark() : Light();
    }
}

ColourChoice ColorScheme::ChoiceOf(qint32 setting) {
    // Only 1 and 2 name a scheme; 0 and any other stored number give System.
    return setting == 1   ? ColourChoice::Light
           : setting == 2 ? ColourChoice::Dark
                          : ColourChoice::System;
}
