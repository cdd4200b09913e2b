/*
 * Builds the topic names and JSON payloads that the publisher sends: topics under the prefix and
 * the radio's serial, meter and alarm state payloads, and Home Assistant discovery topics and
 * configs. Text from the radio goes through one of two encodings. TopicLevel percent-encodes every
 * byte outside the RFC 3986 unreserved set, so "/", "+" and "#" can never form extra levels or
 * wildcards. DiscoveryId keeps only letters, digits and "-", and writes any other byte as "_" plus
 * two hex digits. MeterIdentities gives duplicate meters distinct numbers, and the publisher
 * builds both state and discovery topics from its records so that they agree.
 */
#include "monitor/MqttTopics.h"

#include <QSet>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "alarms/AlarmRule.h"
#include "base/Version.h"

namespace {
// The RFC 3986 unreserved characters; "%" is not among them, so an escape in TopicLevel output can
// never also be a literal byte.
bool Unreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Narrower than Unreserved: "_" is left out because it leads the escapes, so "_" in an id always
// starts an escape and different inputs give different ids.
bool IdByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Writes the lead and the byte as two uppercase hex digits, high nibble first: "/" with lead "%"
// gives "%2F".
void AppendHex(QByteArray &out, char lead, unsigned char c) {
    static const char digits[] = "0123456789ABCDEF";
    out.append(lead);
    out.append(digits[c >> 4]);
    out.append(digits[c & 15]);
}

// Maps each byte to one character, so ids and topics made only of ASCII come through unchanged.
QString Latin1(QByteArrayView bytes) {
    return QString::fromLatin1(bytes.data(), bytes.size());
}

QJsonValue Number(double v) {
    // JSON has no infinities or NaN; a value that is none of them is sent as null.
    return std::isfinite(v) ? QJsonValue(v) : QJsonValue();
}

QString IsoTime(const QDateTime &t) {
    // Converted to UTC first, so every timestamp sent has the same offset and carries
    // milliseconds.
    return t.toUTC().toString(Qt::ISODateWithMs);
}

QJsonObject Device(const TRadioRec &radio, const QByteArray &serial) {
    QJsonObject d;
    // The identifier uses the raw serial behind the prefix, while NodeId uses the escaped one.
    d[QLatin1String("identifiers")] = QJsonArray{Latin1("dorvmeter_" + serial)};
    const QString nickname = radio.nickname.text();
    const QString model = radio.model.text();
    QString name = nickname;
    // The device name falls back from the nickname to the model and then to "Radio"; the model and
    // software version appear only when known.
    if (name.isEmpty()) name = (model.isEmpty() ? QStringLiteral("Radio") : model);
    d[QLatin1String("name")] = name;
    if (!model.isEmpty()) d[QLatin1String("model")] = model;
    d[QLatin1String("serial_number")] = Latin1(serial);
    if (!radio.version.isEmpty()) d[QLatin1String("sw_version")] = radio.version.text();
    return d;
}

QJsonObject Origin() {
    return QJsonObject{{QLatin1String("name"), QStringLiteral("Dorv Meter")},
                       {QLatin1String("sw_version"), QLatin1String(FileVersionText)}};
}

// The serial is escaped here because it becomes a single topic level and part of every unique_id.
QByteArray NodeId(const QByteArray &serial) {
    return "dorvmeter_" + DiscoveryId(serial);
}

QByteArray MeterId(const TMeterRec &m) {
    // Each part is escaped before the "_" joins, so the separators stay unambiguous: source "A",
    // name "B_C" and number "1" give "A_B_5FC_1".
    return DiscoveryId(m.Source.view()) + '_' + DiscoveryId(m.Name.view()) + '_' +
           DiscoveryId(m.Number.view());
}

}  // namespace

QByteArray TopicLevel(QByteArrayView text) {
    QByteArray out;
    // Reserves only the unescaped size; each escaped byte grows the output by two more.
    out.reserve(text.size());
    for (const char c : text) {
        if (Unreserved(c))
            out.append(c);
        else
            AppendHex(out, '%', static_cast<unsigned char>(c));
    }
    return out;
}

QByteArray DiscoveryId(QByteArrayView text) {
    QByteArray out;
    out.reserve(text.size());
    for (const char c : text) {
        if (IdByte(c))
            out.append(c);
        else
            AppendHex(out, '_', static_cast<unsigned char>(c));
    }
    return out;
}

QByteArray RadioTopic(const QByteArray &prefix, const QByteArray &serial) {
    // The prefix is used as given, and only the serial is encoded into one level.
    return prefix + '/' + TopicLevel(serial);
}

QByteArray SessionTopic(const QByteArray &prefix, const QByteArray &serial) {
    return RadioTopic(prefix, serial) + "/session";
}

QByteArray StatusTopic(const QByteArray &prefix, const QByteArray &serial) {
    return RadioTopic(prefix, serial) + "/status";
}

QByteArray MeterTopic(const QByteArray &prefix, const QByteArray &serial, const TMeterRec &m) {
    // Source "X", name "Y", number "1" under prefix "p" and serial "S1" give "p/S1/meter/X/Y/1".
    return RadioTopic(prefix, serial) + "/meter/" + TopicLevel(m.Source.view()) + '/' +
           TopicLevel(m.Name.view()) + '/' + TopicLevel(m.Number.view());
}

MeterIdentities::MeterIdentities(const MeterTable &table) {
    QSet<QByteArray> seen;
    for (int m = 1; m < table.count(); ++m) {
        const TMeterRec &rec = table[m];
        if (rec.Name.isEmpty()) continue;
        // The "\0" separators keep fields from running together, so ("ab", "c") and ("a", "bc")
        // stay different keys.
        const QByteArray key =
            rec.Source.bytes() + '\0' + rec.Name.bytes() + '\0' + rec.Number.bytes();
        if (seen.contains(key))
            renumbered_.insert(m, rec.Number.bytes() + '~' + QByteArray::number(m));
        else
            seen.insert(key);
    }
}

TMeterRec MeterIdentities::Of(const MeterTable &table, int meter) const {
    // Returns a copy, so the table is never changed; the index must come from the same table the
    // identities were built from.
    TMeterRec rec = table[meter];
    const auto it = renumbered_.constFind(meter);
    if (it != renumbered_.constEnd()) rec.Number = *it;
    return rec;
}

QByteArray AlarmTopic(const QByteArray &prefix, const QByteArray &serial, int n) {
    return RadioTopic(prefix, serial) + "/alarm/" + QByteArray::number(n);
}

QByteArray MeterStatePayload(const TMeterRec &meter, const MeterPeriodValues &v) {
    QJsonObject o;
    // Non-finite values become null through Number, while count is sent as an integer.
    o[QLatin1String("value")] = Number(v.last);
    o[QLatin1String("unit")] = meter.Units.text();
    o[QLatin1String("min")] = Number(v.min);
    o[QLatin1String("max")] = Number(v.max);
    o[QLatin1String("mean")] = Number(v.mean);
    o[QLatin1String("count")] = qint64(v.count);
    if (v.time.isValid()) o[QLatin1String("time")] = IsoTime(v.time);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray AlarmStatePayload(const AlarmRule &rule, const AlarmEngine::Status &s) {
    QJsonObject o;
    o[QLatin1String("state")] = QLatin1String(AlarmStateWord(s.state));
    o[QLatin1String("condition")] = QLatin1String(AlarmConditionWord(s.condition));
    o[QLatin1String("meter")] = rule.MeterText();
    o[QLatin1String("source")] = Latin1(rule.Source);
    o[QLatin1String("name")] = Latin1(rule.Name);
    o[QLatin1String("number")] = Latin1(rule.Number);
    // "value" and "limit" are always present, as null when there is none; the thresholds and times
    // appear only when set.
    o[QLatin1String("value")] = s.hasValue ? Number(s.value) : QJsonValue();
    o[QLatin1String("limit")] = s.limit ? Number(*s.limit) : QJsonValue();
    if (rule.Above) o[QLatin1String("above")] = Number(*rule.Above);
    if (rule.Below) o[QLatin1String("below")] = Number(*rule.Below);
    if (s.raisedAt) o[QLatin1String("raised")] = IsoTime(*s.raisedAt);
    if (s.acknowledgedAt) o[QLatin1String("acknowledged")] = IsoTime(*s.acknowledgedAt);
    if (s.clearedAt) o[QLatin1String("cleared")] = IsoTime(*s.clearedAt);
    // The value is not current while none comes.
    if (s.radioLost || s.noData) o[QLatin1String("data")] = s.radioLost ? "radio lost" : "no data";
    if (s.shelved) o[QLatin1String("shelved")] = true;
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

HaMeterKind HaKindOf(QByteArrayView unit) {
    // The match ignores case and returns the canonical unit: "WATTS" gives device class "power"
    // and unit "W".
    const QByteArray u = unit.toByteArray();
    const QByteArray lower = u.toLower();
    if (lower == "dbm" || lower == "db") return {"signal_strength", lower == "dbm" ? "dBm" : "dB"};
    if (lower == "w" || lower == "watts") return {"power", "W"};
    if (lower == "v" || lower == "volts") return {"voltage", "V"};
    if (lower == "a" || lower == "amps") return {"current", "A"};
    if (lower == "degc")
        return {"temperature",
                "\xc2\xb0"
                "C"};
    if (lower == "degf")
        return {"temperature",
                "\xc2\xb0"
                "F"};
    // Unknown units get no device class and keep their original spelling.
    return {{}, u};
}

QByteArray MeterDiscoveryTopic(const QByteArray &discoveryPrefix, const QByteArray &serial,
                               const TMeterRec &meter) {
    // The object id is MeterId, so duplicate meters need the numbers from MeterIdentities, or
    // their configs would share one topic.
    return discoveryPrefix + "/sensor/" + NodeId(serial) + '/' + MeterId(meter) + "/config";
}

QByteArray MeterDiscoveryPayload(const QByteArray &prefix, const TRadioRec &radio,
                                 const QByteArray &serial, const TMeterRec &meter) {
    const HaMeterKind kind = HaKindOf(meter.Units.view());
    QJsonObject o;
    QString name = meter.Description.text().trimmed();
    // Without a description, the name is "source name number", with simplified() collapsing the
    // spaces left by empty parts.
    if (name.isEmpty())
        name = QString::fromLatin1(meter.Source.bytes() + ' ' + meter.Name.bytes() + ' ' +
                                   meter.Number.bytes())
                   .simplified();
    o[QLatin1String("name")] = name;
    o[QLatin1String("unique_id")] = Latin1(NodeId(serial) + '_' + MeterId(meter));
    // State and attributes share one topic; the template picks "value", and the remaining fields
    // become attributes.
    o[QLatin1String("state_topic")] = Latin1(MeterTopic(prefix, serial, meter));
    o[QLatin1String("value_template")] = QStringLiteral("{{ value_json.value }}");
    o[QLatin1String("json_attributes_topic")] = Latin1(MeterTopic(prefix, serial, meter));
    if (!kind.unit.isEmpty())
        o[QLatin1String("unit_of_measurement")] = QString::fromUtf8(kind.unit);
    if (!kind.deviceClass.isEmpty())
        o[QLatin1String("device_class")] = QLatin1String(kind.deviceClass);
    o[QLatin1String("state_class")] = QStringLiteral("measurement");
    o[QLatin1String("availability_topic")] = Latin1(StatusTopic(prefix, serial));
    o[QLatin1String("payload_available")] = QLatin1String(OnlinePayload);
    o[QLatin1String("payload_not_available")] = QLatin1String(OfflinePayload);
    o[QLatin1String("device")] = Device(radio, serial);
    o[QLatin1String("origin")] = Origin();
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray AlarmDiscoveryTopic(const QByteArray &discoveryPrefix, const QByteArray &serial, int n) {
    // Alarm rules appear as binary sensors, one per rule number.
    return discoveryPrefix + "/binary_sensor/" + NodeId(serial) + "/alarm_" +
           QByteArray::number(n) + "/config";
}

QByteArray AlarmDiscoveryPayload(const QByteArray &prefix, const TRadioRec &radio,
                                 const QByteArray &serial, int n, const AlarmRule &rule) {
    QJsonObject o;
    o[QLatin1String("name")] = QStringLiteral("Alarm %1 (%2)").arg(n).arg(rule.MeterText());
    o[QLatin1String("unique_id")] = Latin1(NodeId(serial) + "_alarm_" + QByteArray::number(n));
    o[QLatin1String("state_topic")] = Latin1(AlarmTopic(prefix, serial, n));
    o[QLatin1String("value_template")] =
        QStringLiteral("{{ 'ON' if value_json.state in ['raised', 'acknowledged'] else 'OFF' }}");
    o[QLatin1String("json_attributes_topic")] = Latin1(AlarmTopic(prefix, serial, n));
    o[QLatin1String("device_class")] = QStringLiteral("problem");
    o[QLatin1String("availability_topic")] = Latin1(StatusTopic(prefix, serial));
    o[QLatin1String("device")] = Device(radio, serial);
    o[QLatin1String("origin")] = Origin();
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
