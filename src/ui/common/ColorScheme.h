// The colours of the readout, the gauge and the chart: one small scheme, light or dark, taken
// from the desktop's palette or chosen in the settings ("Colours"). Text and needle stand out
// from their background by at least 4.5 to 1 in both, lines and focus marks by 3 to 1. A scheme
// chosen in the settings also gives the whole program its palette, so no window keeps the
// desktop's other one.
#pragma once

#include <QColor>
#include <QPalette>

// The "Colours" setting.
enum class ColourChoice : qint32 { System = 0, Light = 1, Dark = 2 };

struct ColorScheme {
    bool dark = false;
    QColor readoutBackground;
    QColor readoutText;
    QColor staleText;  // a reading that has had no new value for too long
    QColor gaugeRim;   // the raised frame and the band under the pivot
    QColor gaugeRimLight;
    QColor gaugeRimShadow;
    QColor gaugeFace;
    QColor gaugeInk;  // scale line, ticks, labels
    QColor needle;
    QColor focusMark;  // the frame that shows the keyboard is on the gauge
    QColor captionText;
    QColor chartBackground;
    QColor chartGrid;
    QColor chartAxis;
    QColor chartText;
    QColor scrollOn;   // "Auto Scroll: ON"
    QColor scrollOff;  // "Auto Scroll: OFF"
    QColor statusBackground;
    QColor alarm;  // a meter in alarm: its limits on the scale, its needle and readout

    static ColorScheme Light();
    static ColorScheme Dark();
    // The scheme a choice gives on a desktop with this palette (System: dark when the palette's
    // window colour is dark).
    static ColorScheme For(ColourChoice choice, const QPalette &desktop);
    static ColourChoice ChoiceOf(qint32 setting);

    // The application's palette for this scheme: every text role reads on the background it is
    // drawn on, and the highlight (selections, the style's focus frames) stands out from the
    // window, the boxes and the buttons.
    QPalette Palette() const;
};

// WCAG 2 relative luminance and contrast ratio (1 to 21).
double RelativeLuminance(const QColor &c);
double ContrastRatio(const QColor &a, const QColor &b);

// A colour of the user's (the chart trace) as drawn on background: itself when it stands out
// enough, else a shade of it, darker on a light background and lighter on a dark one, that does.
QColor ReadableShade(const QColor &colour, const QColor &background);
