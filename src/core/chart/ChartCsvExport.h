// Saves chart points to a CSV file a slice at a time, between the other events of the GUI
// thread, so that the window stays responsive and the sampling goes on while millions of points
// are written. The file is written beside its final name and takes that name only when it is
// complete: cancelling or failing leaves whatever was there before.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSaveFile>
#include <QString>
#include <memory>

#include "chart/ChartCsv.h"

class ChartChannel;
class QTimer;

class ChartCsvExport : public QObject {
    Q_OBJECT

public:
    enum class Outcome { Saved, Cancelled, Failed };

    explicit ChartCsvExport(const ChartChannel &channel, QObject *parent = nullptr);
    ~ChartCsvExport() override;

    // Starts writing the points [from, to) whose x lies within [xLo, xHi] (in day numbers),
    // under a header naming the meter and its unit. False, with the reason in Error(), when the
    // file cannot be opened or an export is running already; otherwise Finished follows, from
    // a later slice, once.
    bool Start(const QString &path, SeqRange range, double xLo, double xHi, const QString &meter,
               const QString &units);
    // Stops the running export; the file is left as it was before it started.
    void Cancel();
    bool Running() const { return file_ != nullptr; }
    QString Error() const { return error_; }
    // Points looked at so far and in all: the progress.
    qint64 PointsDone() const;
    qint64 PointsTotal() const { return total_; }

    // Time spent writing per slice before the event loop gets its turn again.
    int SliceMs = 10;
    // The local time zone's offset, seconds east of UTC at an instant; the system's unless set.
    std::function<int(qint64)> OffsetAt;

    // Writes one slice; the export's own zero-interval timer calls it, tests may call it too.
    void Step();

signals:
    void Progress(qint64 done, qint64 total);
    void Finished(ChartCsvExport::Outcome outcome, const QString &error);

private:
    void Finish(Outcome outcome, QString error);  // a copy: it may be writeError_ itself
    // Writes for up to SliceMs; false when the file refused the text (writeError_ says why).
    bool WriteSlice();
    bool Flush();
    // Has the disk take what was written so far, and lets go what it took long ago.
    void WriteBack();
    // Makes what was written lasting on the disk; false when nothing was left to do.
    bool Settle();

    const ChartChannel &channel_;
    std::unique_ptr<QSaveFile> file_;
    std::unique_ptr<ChartCsvWriter> writer_;
    QTimer *timer_ = nullptr;
    QByteArray buffer_;
    quint64 generation_ = 0;
    qint64 begin_ = 0;
    qint64 total_ = 0;
    qint64 written_ = 0;    // bytes written to the file
    qint64 startedTo_ = 0;  // asked to go to the disk up to here
    qint64 settledTo_ = 0;  // lasting on the disk and let go from memory up to here
    QString error_;
    QString writeError_;
};
