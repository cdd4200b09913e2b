#include "chart/ChartCsv.h"

#include <QDateTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "chart/ChartChannel.h"
#include "chart/DayTime.h"

namespace {

constexpr qint64 MsPerMinute = 60000;
constexpr qint64 MsPerDayInt = 86400000;
// Day number of 1970-01-01, the start of ms since 1970.
constexpr qint64 UnixEpochDay = 25569;
// Offsets lie within -12 h .. +14 h: a local time names an instant within this of itself.
constexpr qint64 ZoneReachMs = 14 * 3600 * 1000LL;
// The longest line: time, comma, the longest float, CR LF.
constexpr int MaxLine = 24 + 1 + 16 + 2;

qint64 FloorDiv(qint64 a, qint64 b) {
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

char *Digits(char *p, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + value % 10);
        value /= 10;
    }
    return p + width;
}

// Year, month and day of a count of days since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(qint64 z, qint64 &y, int &m, int &d) {
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    if (m <= 2) ++y;
}

// "yyyy-MM-ddTHH:mm:" of a minute since 1970; empty outside the years 1..9999.
QByteArray MinuteText(qint64 utcMinute) {
    const qint64 days = FloorDiv(utcMinute, 1440);
    const int minuteOfDay = int(utcMinute - days * 1440);
    qint64 y = 0;
    int m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    if (y < 1 || y > 9999) return {};
    QByteArray text(17, Qt::Uninitialized);
    char *p = text.data();
    p = Digits(p, int(y), 4);
    *p++ = '-';
    p = Digits(p, m, 2);
    *p++ = '-';
    p = Digits(p, d, 2);
    *p++ = 'T';
    p = Digits(p, minuteOfDay / 60, 2);
    *p++ = ':';
    p = Digits(p, minuteOfDay % 60, 2);
    *p++ = ':';
    return text;
}

// A header field: quoted when it holds a delimiter, a quote or edge spaces.
QByteArray CsvField(QString text) {
    for (QChar &c : text)
        if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
    if (!text.isEmpty() && QStringLiteral("=+-@").contains(text.front()))
        text.prepend(u'\'');  // no formula in a spreadsheet that opens the file
    QByteArray field = text.toUtf8();
    if (field.contains(',') || field.contains('"') || field.startsWith(' ') ||
        field.endsWith(' ')) {
        field.replace("\"", "\"\"");
        field = '"' + field + '"';
    }
    return field;
}

}  // namespace

UtcClock::UtcClock(std::function<int(qint64)> offsetAt) : offsetAt_(std::move(offsetAt)) {
    if (!offsetAt_)
        offsetAt_ = [](qint64 utcMs) {
            return QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime).offsetFromUtc();
        };
}

qint64 UtcClock::OffsetMsForLocal(qint64 localMs) const {
    // The offsets in force before and after any change near this wall time: the one that
    // names this wall time, the earlier if both do, the earlier also if neither does.
    const qint64 before = offsetAt_(localMs - ZoneReachMs) * 1000LL;
    if (offsetAt_(localMs - before) * 1000LL == before) return before;
    const qint64 after = offsetAt_(localMs + ZoneReachMs) * 1000LL;
    if (offsetAt_(localMs - after) * 1000LL == after) return after;
    return before;
}

qint64 UtcClock::UtcMs(double day) {
    const qint64 localMs = std::llround(day * MsPerDay) - UnixEpochDay * MsPerDayInt;
    const qint64 minute = FloorDiv(localMs, MsPerMinute);
    if (!cached_ || minute != minute_) {
        offsetMs_ = OffsetMsForLocal(minute * MsPerMinute);
        minute_ = minute;
        cached_ = true;
    }
    return localMs - offsetMs_;
}

bool AppendIsoUtc(QByteArray &out, qint64 utcMs) {
    const QByteArray minute = MinuteText(FloorDiv(utcMs, MsPerMinute));
    if (minute.isEmpty()) return false;
    const int ms = int(utcMs - FloorDiv(utcMs, MsPerMinute) * MsPerMinute);
    char tail[7];
    Digits(tail, ms / 1000, 2);
    tail[2] = '.';
    Digits(tail + 3, ms % 1000, 3);
    tail[6] = 'Z';
    out.append(minute).append(tail, 7);
    return true;
}

QByteArray CsvHeader(const QString &meter, const QString &units) {
    QString name = meter.trimmed();
    if (name.isEmpty()) name = QStringLiteral("Value");
    if (!units.trimmed().isEmpty()) name += QStringLiteral(" (") + units.trimmed() + u')';
    return "Time (UTC)," + CsvField(name) + "\r\n";
}

ChartCsvWriter::ChartCsvWriter(SeqRange range, double xLo, double xHi,
                               std::function<int(qint64)> offsetAt)
    : next_(range.from), end_(range.to), xLo_(xLo), xHi_(xHi), clock_(std::move(offsetAt)) {}

void ChartCsvWriter::AppendMinute(qint64 utcMinute) {
    minute_ = utcMinute;
    minuteText_ = MinuteText(utcMinute);
}

qint64 ChartCsvWriter::Write(const ChartChannel &ch, qint64 maxPoints, QByteArray &out) {
    constexpr qint64 ChunkMask = ChartChannel::ChunkPoints - 1;
    const qint64 stop = std::min(end_, next_ + std::max<qint64>(0, maxPoints));
    const qint64 looked = stop - next_;
    const qint64 start = out.size();
    out.resize(start + looked * MaxLine);
    char *p = out.data() + start;
    while (next_ < stop) {
        const qint64 chunkEnd = std::min(stop, (next_ | ChunkMask) + 1);
        const double *x = ch.XData(next_);
        const float *y = ch.YData(next_);
        const qint64 n = chunkEnd - next_;
        for (qint64 k = 0; k < n; ++k) {
            if (!(x[k] >= xLo_ && x[k] <= xHi_)) continue;
            if (std::isfinite(x[k]) && std::fabs(x[k]) < 3.0e6) {
                const qint64 utc = clock_.UtcMs(x[k]);
                const qint64 minute = FloorDiv(utc, MsPerMinute);
                if (minute != minute_ || minuteText_.isEmpty()) AppendMinute(minute);
                if (!minuteText_.isEmpty()) {
                    const int ms = int(utc - minute * MsPerMinute);
                    std::memcpy(p, minuteText_.constData(), 17);
                    p = Digits(p + 17, ms / 1000, 2);
                    *p++ = '.';
                    p = Digits(p, ms % 1000, 3);
                    *p++ = 'Z';
                }
            }
            *p++ = ',';
            // A gap (no reading then) keeps its row with the value left empty.
            if (!ChartChannel::IsGap(y[k])) p = std::to_chars(p, p + 16, y[k]).ptr;
            *p++ = '\r';
            *p++ = '\n';
            ++lines_;
        }
        next_ = chunkEnd;
    }
    out.resize(p - out.constData());
    return looked;
}
