#include "meters/MeterStatusParser.h"

#include <QLoggingCategory>
#include <utility>

#include "base/TextUtil.h"

namespace {
Q_LOGGING_CATEGORY(lcMeters, "dorv.meters")

constexpr QByteArrayView StatusMarker = "|meter";
constexpr QByteArrayView RemovedWord = "removed";

bool SameText(QByteArrayView a, QByteArrayView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The meter number before the first '.', 0 when it is not an integer (or there is no '.').
int MeterNumberOf(QByteArrayView item) {
    const qsizetype dot = item.indexOf('.');
    qint32 n = 0;
    if (dot < 0 || !ParseInt32(item.first(dot), n)) return 0;
    return n;
}

// Applies one attribute to the entry; false when a HI or LOW value is not a number.
bool ApplyAttribute(MeterTable &table, int number, QByteArrayView key, QByteArrayView value,
                    const OverrideTable &overrides, double apiVersionNumber) {
    TMeterRec &e = table[number];
    if (SameText(key, "NAM")) {
        e.Name = value;
    } else if (SameText(key, "SRC")) {
        if (value.endsWith('-')) value.chop(1);
        e.Source = value;
    } else if (SameText(key, "NUM")) {
        e.Number = value;
    } else if (SameText(key, "DESC")) {
        e.Description = value;
    } else if (SameText(key, "UNIT")) {
        const double scale = ScaleForUnit(value, apiVersionNumber);
        if (scale != 0.0) e.Scale = scale;
        // Stored as the radio spells it; the scale match alone ignores letter case.
        e.Units = overrides.OverrideUnits(table, number, "UNIT", value);
    } else if (SameText(key, "HI") || SameText(key, "LOW")) {
        const bool high = SameText(key, "HI");
        bool ok = false;
        const qint32 v = overrides.OverrideRange(table, number, high ? "HI" : "LOW", value, &ok);
        if (!ok) return false;
        (high ? e.High : e.Low) = v;
    } else if (SameText(key, "FPS")) {
        // Only how stale a reading may look depends on it, so a bad rate reads as none.
        qint32 fps = 0;
        e.Fps = ParseInt32(TrimControl(value), fps) && fps > 0 ? fps : 0;
    }
    return true;
}
}  // namespace

double ScaleForUnit(QByteArrayView unit, double apiVersionNumber) {
    if (SameText(unit, "DBM") || SameText(unit, "DBFS") || SameText(unit, "SWR") ||
        SameText(unit, "DB"))
        return 128.0;
    if (SameText(unit, "AMPS")) return 256.0;
    if (SameText(unit, "DEGF")) return 64.0;
    if (SameText(unit, "VOLTS")) return apiVersionNumber <= 1.2 ? 1000.0 : 256.0;
    if (SameText(unit, "DEGC")) return apiVersionNumber < 1.1 ? 1.0 : 64.0;
    return 0.0;
}

StatusResult ParseMeterStatus(QByteArrayView line, MeterTable &table,
                              const OverrideTable &overrides, double apiVersionNumber,
                              QByteArrayList &tokenList, std::vector<int> *touched) {
    const auto touch = [touched](int n) {
        if (touched && (touched->empty() || touched->back() != n)) touched->push_back(n);
    };
    if (!line.contains(StatusMarker)) return StatusResult::NotStatus;

    SplitDelimited('#', line, tokenList);
    const qsizetype count = tokenList.size();
    bool refused = false;  // counted once a line
    for (qsizetype i = 0; i < count; ++i) {
        QByteArray &item = tokenList[i];

        // The radio's status prefix, the marker and the blank after it.
        const qsizetype marker = item.indexOf(StatusMarker);
        if (marker >= 0) item.remove(0, marker + StatusMarker.size() + 1);

        const qsizetype removed = item.indexOf(RemovedWord);
        if (removed >= 0) {
            qint32 gone = 0;
            if (!ParseInt32(QByteArrayView(item).first(removed), gone)) gone = 0;
            if (table.contains(gone)) touch(gone);
            table.ClearMeter(gone);
        }

        if (item.isEmpty() || item[0] < '1' || item[0] > '9' || !item.contains('=')) continue;

        const int number = MeterNumberOf(item);
        // Beyond what the stream can address: nothing to store it in.
        if (number > table.lastIndex() && !table.GrowForStatus(number)) {
            if (!std::exchange(refused, true)) ++table.Refused;
            continue;
        }
        if (!table.contains(number)) continue;

        QByteArrayView rest(item);
        const qsizetype dot = rest.indexOf('.');
        if (dot >= 0) rest = rest.sliced(dot + 1);
        const qsizetype eq = rest.indexOf('=');
        // Without '=' after the number there is no key; only the chart range below applies.
        const QByteArrayView key = eq >= 0 ? rest.first(eq) : QByteArrayView();
        const QByteArrayView value = eq >= 0 ? rest.sliced(eq + 1) : QByteArrayView();

        if (!ApplyAttribute(table, number, key, value, overrides, apiVersionNumber)) {
            qCDebug(lcMeters) << "meter status value is not a number, line dropped from item" << i
                              << ":" << line;
            return StatusResult::Failed;
        }

        touch(number);
        TMeterRec &e = table[number];
        e.ChartYSpan = static_cast<double>(qint64(e.High) - qint64(e.Low));
        e.ChartYMin = e.Low;
    }
    return StatusResult::Parsed;
}
