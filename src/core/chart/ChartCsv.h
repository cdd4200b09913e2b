// Chart points as CSV text: a header line naming the meter and its unit, then one line per point
// with its time in UTC (ISO 8601, to the millisecond) and its reading.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "chart/ChartTrace.h"

class ChartChannel;

// Local day numbers to UTC: the zone's offset is looked up once a minute of local time, since
// offsets change only on whole minutes. A repeated local hour (clocks going back) is taken at
// its first offset; a skipped one (clocks going forward) at the offset after the change.
class UtcClock {
public:
    // offsetAt: seconds east of UTC in force at an instant (ms since 1970, UTC); the system's
    // zone unless given.
    explicit UtcClock(std::function<int(qint64)> offsetAt = {});
    // ms since 1970, UTC, of a local day number rounded to the millisecond.
    qint64 UtcMs(double day);

private:
    qint64 OffsetMsForLocal(qint64 localMs) const;

    std::function<int(qint64)> offsetAt_;
    qint64 minute_ = 0;
    qint64 offsetMs_ = 0;
    bool cached_ = false;
};

// "Time (UTC)" and a column named after the meter and its unit, as one CSV line. Texts that
// come from the radio are quoted as CSV requires, line breaks become spaces, and a leading
// character that a spreadsheet would take for a formula is escaped with an apostrophe.
QByteArray CsvHeader(const QString &meter, const QString &units);

// Appends "yyyy-MM-ddTHH:mm:ss.zzzZ" for ms since 1970 (UTC) to out; false (nothing appended)
// outside the years 1 to 9999.
bool AppendIsoUtc(QByteArray &out, qint64 utcMs);

// Writes the lines of points [from, to) whose x lies within [xLo, xHi], a slice at a time.
class ChartCsvWriter {
public:
    ChartCsvWriter(SeqRange range, double xLo, double xHi,
                   std::function<int(qint64)> offsetAt = {});

    // Appends the lines of up to maxPoints further points to out. The points must still be
    // held (the caller checks the ring first). Returns the points looked at.
    qint64 Write(const ChartChannel &channel, qint64 maxPoints, QByteArray &out);

    // The next point to write, and the end of the range.
    qint64 Next() const { return next_; }
    qint64 End() const { return end_; }
    bool Done() const { return next_ >= end_; }
    qint64 LinesWritten() const { return lines_; }

private:
    void AppendMinute(qint64 utcMinute);

    qint64 next_;
    qint64 end_;
    double xLo_;
    double xHi_;
    UtcClock clock_;
    qint64 lines_ = 0;
    // The "yyyy-MM-ddTHH:mm:" of the last minute written.
    qint64 minute_ = 0;
    QByteArray minuteText_;
};
