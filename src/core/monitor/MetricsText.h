// The radio in Prometheus' text exposition format: one family per quantity in its base unit
// (power in watts, whether the radio reads it in dBm or W; temperatures in degrees Celsius),
// labelled by the radio's serial number and the meter's source, name and number, with the
// latest value and the maximum since the last scrape; then the connection's state, the time of
// the last value and the datagrams received.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

class AlarmEngine;
class MeterDigest;
class RadioSession;

// How a unit of the radio is published: the family's quantity and base unit, and the factor
// and offset (or, for dBm, the conversion to watts) that bring a value there.
struct MetricFamily {
    const char *name;  // "dorvmeter_power_watts"
    const char *help;
    enum class Convert { None, DbmToWatts, FahrenheitToCelsius, PerMinuteToHertz } convert;
};
// The family of a meter's unit; the catch-all "dorvmeter_meter_value" (with a unit label) for a
// unit that has none.
const MetricFamily &MetricFamilyOf(QByteArrayView unit);
double ToBaseUnit(const MetricFamily &family, double value);

// A label value with '\', '"' and line feeds escaped.
QByteArray MetricLabelValue(QByteArrayView text);
// A sample value as Prometheus reads it ("NaN", "+Inf", shortest exact decimal otherwise).
QByteArray MetricNumber(double value);

// The whole page; the maxima start again afterwards (digest.ScrapeTaken()). alarms may be null.
QByteArray RenderMetrics(const RadioSession &session, MeterDigest &digest,
                         const AlarmEngine *alarms);
