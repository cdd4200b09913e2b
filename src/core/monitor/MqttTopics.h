// The topics and payloads of station monitoring over MQTT: a status topic per radio, a state
// topic per meter and per alarm rule, and Home Assistant's discovery configs. Plain functions of
// the records, so the wire format is tested without a broker.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>

#include "alarms/AlarmEngine.h"
#include "meters/MeterRecords.h"
#include "meters/MeterTable.h"

struct AlarmRule;

// One topic level from a radio's text: every byte but letters, digits and "-._~" as %XX, so
// that "+13.8A" or "NR/ANF" stays one level and never becomes a wildcard, and a level never
// starts with the '$' of the broker's own topics.
QByteArray TopicLevel(QByteArrayView text);
// An id that Home Assistant takes in a discovery topic (letters, digits, '-' and '_' only):
// every other byte, and '_' itself, as _XX, so that two different texts never share an id.
QByteArray DiscoveryId(QByteArrayView text);

// The radio's own folder of topics: "<prefix>/<serial>".
QByteArray RadioTopic(const QByteArray &prefix, const QByteArray &serial);
// "<radio topic>/status": "online" or "offline", retained.
QByteArray StatusTopic(const QByteArray &prefix, const QByteArray &serial);
// "<radio topic>/session": what is known of the session, in words (SessionWords).
QByteArray SessionTopic(const QByteArray &prefix, const QByteArray &serial);
// "<radio topic>/meter/<source>/<name>/<number>".
QByteArray MeterTopic(const QByteArray &prefix, const QByteArray &serial, const TMeterRec &meter);

// Meters that share source, name and number (some radios report duplicates) are told apart
// wherever they are published: the first (lowest meter number) keeps its number, each later one
// is numbered "<number>~<its meter number>" in topics, discovery configs and metric labels.
class MeterIdentities {
public:
    explicit MeterIdentities(const MeterTable &table);
    // The meter as it is published: its record, the number changed for a later duplicate.
    TMeterRec Of(const MeterTable &table, int meter) const;

private:
    QHash<int, QByteArray> renumbered_;
};
// "<radio topic>/alarm/<n>" for the rule numbered n (its section "Alarm<n>" in the settings file).
QByteArray AlarmTopic(const QByteArray &prefix, const QByteArray &serial, int n);

inline constexpr char OnlinePayload[] = "online";
inline constexpr char OfflinePayload[] = "offline";

// What one meter did over a period.
struct MeterPeriodValues {
    double last = 0.0, min = 0.0, max = 0.0, mean = 0.0;
    quint32 count = 0;
    QDateTime time;  // the end of the period
};
// {"value":..,"unit":"..","min":..,"max":..,"mean":..,"count":..,"time":"...Z"}
QByteArray MeterStatePayload(const TMeterRec &meter, const MeterPeriodValues &values);

// {"state":"raised","condition":"above","meter":"TX SWR 0","value":..,"limit":..,...}
QByteArray AlarmStatePayload(const AlarmRule &rule, const AlarmEngine::Status &status);

// How Home Assistant should see a meter: its device class and the unit in HA's spelling, where
// one fits; otherwise no class and the radio's unit.
struct HaMeterKind {
    QByteArray deviceClass;  // empty: none fits
    QByteArray unit;
};
HaMeterKind HaKindOf(QByteArrayView radioUnit);

// "<discovery prefix>/sensor/dorvmeter_<serial id>/<meter id>/config" and its retained config.
QByteArray MeterDiscoveryTopic(const QByteArray &discoveryPrefix, const QByteArray &serial,
                               const TMeterRec &meter);
QByteArray MeterDiscoveryPayload(const QByteArray &prefix, const TRadioRec &radio,
                                 const QByteArray &serial, const TMeterRec &meter);
// The same for alarm rule n, as a problem sensor that is on while the alarm's condition holds.
QByteArray AlarmDiscoveryTopic(const QByteArray &discoveryPrefix, const QByteArray &serial, int n);
QByteArray AlarmDiscoveryPayload(const QByteArray &prefix, const TRadioRec &radio,
                                 const QByteArray &serial, int n, const AlarmRule &rule);
