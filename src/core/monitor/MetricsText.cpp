/*
 * Renders a RadioSession's meters, connection state and alarm states as a Prometheus text page.
 * Each meter unit maps to one of the static MetricFamily entries, which names the family and picks
 * a conversion to its base unit. RenderMetrics groups the meters by family in the order of
 * Families and writes a gauge and a _max gauge for each. It then writes the radio-level series,
 * the alarm series and the build info, taking values from the digest and restarting its scrape
 * maxima on every render.
 */
#include "monitor/MetricsText.h"

#include <QLocale>
#include <cmath>
#include <vector>

#include "alarms/AlarmEngine.h"
#include "alarms/AlarmRule.h"
#include "base/Version.h"
#include "monitor/MeterDigest.h"
#include "monitor/MqttTopics.h"
#include "radio/RadioSession.h"

namespace {
using C = MetricFamily::Convert;

const MetricFamily Power{"dorvmeter_power_watts",
                         "Power a meter of the radio reads (dBm and W meters), in watts.", C::None};
// This entry shares Power's name and help, so dBm and W meters land in one family; only the
// conversion differs.
const MetricFamily PowerFromDbm{Power.name, Power.help, C::DbmToWatts};
const MetricFamily Voltage{"dorvmeter_voltage_volts", "Voltage a meter of the radio reads.",
                           C::None};
const MetricFamily Current{"dorvmeter_current_amperes", "Current a meter of the radio reads.",
                           C::None};
const MetricFamily Temperature{"dorvmeter_temperature_celsius",
                               "Temperature a meter of the radio reads, in degrees Celsius.",
                               C::None};
// This entry shares Temperature's name and help, so degC and degF meters form one family in
// Celsius.
const MetricFamily TemperatureFromF{Temperature.name, Temperature.help, C::FahrenheitToCelsius};
const MetricFamily Swr{"dorvmeter_swr_ratio", "Standing wave ratio a meter of the radio reads.",
                       C::None};
const MetricFamily Decibels{"dorvmeter_level_decibels",
                            "Relative level a meter of the radio reads, in dB.", C::None};
const MetricFamily Dbfs{"dorvmeter_level_dbfs",
                        "Level a meter of the radio reads, in dB relative to full scale.", C::None};
const MetricFamily Rotation{"dorvmeter_rotation_hertz",
                            "Rotation rate a meter of the radio reads (fans), in revolutions per "
                            "second (RPM / 60).",
                            C::PerMinuteToHertz};
const MetricFamily Other{"dorvmeter_meter_value",
                         "Value a meter of the radio reads, in the unit its label names.", C::None};

// Families in the order the page lists them.
const MetricFamily *const Families[] = {&Power,    &Voltage, &Current,  &Temperature, &Swr,
                                        &Decibels, &Dbfs,    &Rotation, &Other};

// The HELP and TYPE lines go once per family, directly before all of that family's samples.
void Header(QByteArray &out, const char *name, const char *help, const char *type) {
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
}

// A sample with no labels is written without braces.
void Sample(QByteArray &out, const QByteArray &name, const QByteArray &labels, double value) {
    out += name;
    if (!labels.isEmpty()) out += '{' + labels + '}';
    out += ' ';
    out += MetricNumber(value);
    out += '\n';
}

QByteArray Label(const char *name, QByteArrayView value) {
    return QByteArray(name) + "=\"" + MetricLabelValue(value) + '"';
}
}  // namespace

const MetricFamily &MetricFamilyOf(QByteArrayView unit) {
    // Units are compared lower-cased, so "dBm" and "DBM" both map to watts.
    const QByteArray u = unit.toByteArray().toLower();
    if (u == "dbm") return PowerFromDbm;
    if (u == "w" || u == "watts") return Power;
    if (u == "v" || u == "volts") return Voltage;
    if (u == "a" || u == "amps") return Current;
    if (u == "degc") return Temperature;
    if (u == "degf") return TemperatureFromF;
    if (u == "swr") return Swr;
    if (u == "db") return Decibels;
    if (u == "dbfs") return Dbfs;
    if (u == "rpm") return Rotation;
    return Other;
}

double ToBaseUnit(const MetricFamily &family, double v) {
    switch (family.convert) {
        case C::DbmToWatts:
            // Example: 30 dBm gives 10^0 = 1 W, and 43 dBm gives about 20 W.
            return std::pow(10.0, (v - 30.0) / 10.0);
        case C::FahrenheitToCelsius:
            // Example: 212 degF gives 100 degC.
            return (v - 32.0) * 5.0 / 9.0;
        case C::PerMinuteToHertz:
            // Example: 3000 RPM gives 50 Hz.
            return v / 60.0;
        case C::None:
        default:
            return v;
    }
}

QByteArray MetricLabelValue(QByteArrayView text) {
    QByteArray out;
    out.reserve(text.size());
    for (const char c : text) {
        // The backslash is escaped along with the others so that an escape sequence already in the
        // text is not read back as one.
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

QByteArray MetricNumber(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
    // Uses the shortest digits that read back to the same double, so 0.1 prints as "0.1".
    return QByteArray::number(v, 'g', QLocale::FloatingPointShortest);
}

QByteArray RenderMetrics(const RadioSession &session, MeterDigest &digest,
                         const AlarmEngine *alarms) {
    QByteArray out;
    out.reserve(8192);
    // Falls back to the serial in the session's status when no radio is connected, so the
    // radio-level series keep their label.
    QByteArray serial = session.ConnectedSerial();
    if (serial.isEmpty()) serial = session.status().radio.serial.bytes();
    // Radio texts are Latin-1 bytes; the page is UTF-8.
    const auto utf8 = [](const QByteArray &b) { return QString::fromLatin1(b).toUtf8(); };
    const QByteArray radio = Label("radio", utf8(serial));
    const bool connected = session.state() == RadioSession::State::Connected;

    // The meters, only while their values stream: a lost radio's series go stale in Prometheus
    // rather than repeating the last value.
    if (connected) {
        struct Row {
            QByteArray labels;
            double last, max;
        };
        // Rows are collected per family index first, so each family's samples can follow its
        // single header.
        std::vector<std::vector<Row>> rows(std::size(Families));
        const MeterTable &table = session.Meters;
        const MeterIdentities identities(table);
        for (int m = 1; m < table.count(); ++m) {
            MeterDigest::Latest latest;
            // A described meter with no value yet is left out rather than shown as 0.
            if (table[m].Name.isEmpty() || !digest.LatestOf(m, latest)) continue;
            const TMeterRec rec = identities.Of(table, m);
            const MetricFamily &family = MetricFamilyOf(rec.Units.view());
            size_t f = 0;
            // Families are matched by name, not address, because PowerFromDbm and TemperatureFromF
            // are not in Families. The loop stops at the last index, so a name found nowhere lands
            // in Other.
            while (f + 1 < std::size(Families) && Families[f]->name != family.name)
                ++f;
            QByteArray labels = radio + ',' + Label("source", utf8(rec.Source.bytes())) + ',' +
                                Label("name", utf8(rec.Name.bytes())) + ',' +
                                Label("number", utf8(rec.Number.bytes()));
            // Only the catch-all family carries a unit label; in the other families the unit is
            // implied by the family name.
            if (&family == &Other) labels += ',' + Label("unit", utf8(rec.Units.bytes()));
            // The latest value and the scrape maximum both go through the same conversion, so a
            // dBm meter's maximum is also in watts.
            rows[f].push_back({labels, ToBaseUnit(family, latest.last),
                               ToBaseUnit(family, latest.maxSinceScrape)});
        }
        for (size_t f = 0; f < std::size(Families); ++f) {
            if (rows[f].empty()) continue;
            const QByteArray name = Families[f]->name;
            Header(out, name.constData(), Families[f]->help, "gauge");
            for (const Row &r : rows[f])
                Sample(out, name, r.labels, r.last);
            // Each family gets a companion family with "_max" appended, for example
            // dorvmeter_power_watts_max, carrying the same labels.
            const QByteArray max = name + "_max";
            const QByteArray maxHelp =
                QByteArray("Highest value since the last scrape of ") + name.constData() + '.';
            Header(out, max.constData(), maxHelp.constData(), "gauge");
            for (const Row &r : rows[f])
                Sample(out, max, r.labels, r.max);
        }
    }
    // This call runs even when disconnected, so maxima gathered before a loss do not carry into a
    // later scrape.
    digest.ScrapeTaken();

    // The radio-level series need the radio label, so they are left out when no serial is known.
    if (!serial.isEmpty()) {
        Header(out, "dorvmeter_radio_connected",
               "Whether the radio is connected and its meters subscribed (1) or not (0).", "gauge");
        Sample(out, "dorvmeter_radio_connected", radio, connected ? 1 : 0);
        if (digest.LastUpdate().isValid()) {
            Header(out, "dorvmeter_last_update_timestamp_seconds",
                   "When the radio last sent a meter value, in seconds since the epoch.", "gauge");
            Sample(out, "dorvmeter_last_update_timestamp_seconds", radio,
                   digest.LastUpdate().toMSecsSinceEpoch() / 1000.0);
        }
        Header(out, "dorvmeter_datagrams_received_total",
               "Meter datagrams taken from the radio since the program started.", "counter");
        Sample(out, "dorvmeter_datagrams_received_total", radio, double(session.Stream.Accepted));
    }

    if (alarms && alarms->count() > 0 && !serial.isEmpty()) {
        const QList<AlarmRule> &rules = alarms->Rules();
        // Each rule adds one sample to both families, so two buffers keep each family's samples
        // together under its header.
        QByteArray active, unacknowledged;
        for (int i = 0; i < rules.size(); ++i) {
            const AlarmEngine::Status s = alarms->StatusOf(i);
            const QByteArray labels = radio + ',' + Label("rule", QByteArray::number(rules[i].Id)) +
                                      ',' + Label("source", utf8(rules[i].Source)) + ',' +
                                      Label("name", utf8(rules[i].Name)) + ',' +
                                      Label("number", utf8(rules[i].Number));
            Sample(active, "dorvmeter_alarm_active", labels,
                   s.state == AlarmState::Raised || s.state == AlarmState::Acknowledged ? 1 : 0);
            Sample(unacknowledged, "dorvmeter_alarm_unacknowledged", labels,
                   s.state == AlarmState::Raised || s.state == AlarmState::Cleared ? 1 : 0);
        }
        Header(out, "dorvmeter_alarm_active", "Whether the alarm rule's condition holds.", "gauge");
        out += active;
        Header(out, "dorvmeter_alarm_unacknowledged",
               "Whether the alarm waits for the operator's acknowledgement.", "gauge");
        out += unacknowledged;
    }

    Header(out, "dorvmeter_build_info", "The program's version.", "gauge");
    // The value is always 1; the version travels in the label.
    Sample(out, "dorvmeter_build_info", Label("version", FileVersionText), 1);
    return out;
}
