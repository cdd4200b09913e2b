/*
 * Maps a reading range onto the dial's sweep. GaugeAngle places the needle, and GaugeTicks lays
 * ticks at equal angle steps from the minimum's end, labelling each major tick through GaugeLabel.
 */
#include "reading/GaugeScale.h"

#include <algorithm>
#include <cmath>

double GaugeAngle(double minimum, double maximum, double value, const GaugeScaleLayout &layout) {
    const double start = 90.0 + layout.sweep / 2.0;
    const double span = maximum - minimum;
    // The negated test also rejects a NaN span. With the default 120° sweep, such a needle rests
    // at 150°.
    if (!(span > 0.0) || !std::isfinite(span) || std::isnan(value)) return start;
    const double fraction = std::clamp((value - minimum) / span, 0.0, 1.0);
    return start - fraction * layout.sweep;
}

QString GaugeLabel(double value, int decimals) {
    const double unit = std::pow(10.0, -decimals);
    // Values that round to zero show without a sign.
    if (std::fabs(value) < unit / 2.0) value = 0.0;
    return QString::number(value, 'f', decimals);
}

QVector<GaugeTick> GaugeTicks(double minimum, double maximum, const GaugeScaleLayout &layout) {
    QVector<GaugeTick> ticks;
    const int majors = qMax(2, layout.majorTicks);
    const int minors = qMax(0, layout.minorPerStep);
    // Majors are held at 2 or more, so steps is never zero. The defaults give (5 - 1) x (4 + 1) =
    // 20 steps: 21 ticks, with majors at i = 0, 5, 10, 15 and 20.
    const int steps = (majors - 1) * (minors + 1);
    ticks.reserve(steps + 1);
    for (int i = 0; i <= steps; ++i) {
        GaugeTick t;
        const double fraction = double(i) / steps;
        // The ends are exact, whatever rounding the interpolation has.
        t.value = i == steps ? maximum : minimum + (maximum - minimum) * fraction;
        t.angle = 90.0 + layout.sweep / 2.0 - fraction * layout.sweep;
        t.major = i % (minors + 1) == 0;
        if (t.major) t.label = GaugeLabel(t.value, layout.labelDecimals);
        ticks.append(t);
    }
    return ticks;
}
