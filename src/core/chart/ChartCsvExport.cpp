#include "chart/ChartCsvExport.h"

#include <QTimer>
#include <algorithm>

#if defined(Q_OS_LINUX)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "chart/ChartChannel.h"

namespace {
// Points written between looks at the clock.
constexpr qint64 PointsPerBatch = 4096;
// Text gathered before it goes to the file.
constexpr qsizetype FlushBytes = 1 << 20;
// Made lasting on the disk at once: a sync costs about what the file grew by since the last
// one (its block maps as well as its data). 16 MB held the window for 20 ms usually and 57 ms
// once in three runs here; 4 MB for 13 to 16 ms, and no slower overall.
constexpr qint64 SettleBytes = 4 * FlushBytes;
}  // namespace

ChartCsvExport::ChartCsvExport(const ChartChannel &channel, QObject *parent)
    : QObject(parent), channel_(channel), timer_(new QTimer(this)) {
    timer_->setInterval(0);
    connect(timer_, &QTimer::timeout, this, &ChartCsvExport::Step);
}

// An unfinished file goes with its QSaveFile, unnamed.
ChartCsvExport::~ChartCsvExport() = default;

qint64 ChartCsvExport::PointsDone() const {
    return writer_ ? writer_->Next() - begin_ : 0;
}

bool ChartCsvExport::Start(const QString &path, SeqRange range, double xLo, double xHi,
                           const QString &meter, const QString &units) {
    if (Running()) {
        error_ = tr("a save is running already");
        return false;
    }
    error_.clear();
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly)) {
        error_ = file->errorString();
        return false;
    }
    range.from = std::max(range.from, channel_.HeadSeq());
    range.to = std::max(range.from, std::min(range.to, channel_.TailSeq()));
    file_ = std::move(file);
    writer_ = std::make_unique<ChartCsvWriter>(range, xLo, xHi, OffsetAt);
    generation_ = channel_.Generation();
    begin_ = range.from;
    total_ = range.to - range.from;
    buffer_ = CsvHeader(meter, units);
    written_ = startedTo_ = settledTo_ = 0;
    // The first slice at once, before a sample tick can push the oldest point out of a full
    // ring; later slices run far ahead of the ring's head. The outcome is always reported
    // later, from a slice of the timer's.
    WriteSlice();
    timer_->start();
    return true;
}

void ChartCsvExport::Cancel() {
    if (Running()) Finish(Outcome::Cancelled, {});
}

void ChartCsvExport::Step() {
    if (!Running()) return;
    if (!writeError_.isEmpty()) {
        Finish(Outcome::Failed, writeError_);
        return;
    }
    if (!writer_->Done()) {
        // Sequence numbers hold only within one numbering of the ring, and only for points it
        // still holds: the ring is never read where it let go.
        if (channel_.Generation() != generation_) {
            Finish(Outcome::Failed, tr("the chart was cleared while its points were being saved"));
            return;
        }
        if (channel_.HeadSeq() > writer_->Next()) {
            Finish(Outcome::Failed,
                   tr("points left the chart's buffer (it was made smaller) before they were "
                      "saved"));
            return;
        }
        if (WriteSlice()) emit Progress(PointsDone(), total_);
        return;
    }
    // The last part is made lasting in a slice of its own, so that the commit's sync and
    // rename find little left to wait for.
    if (!Flush()) {
        Finish(Outcome::Failed, writeError_);
        return;
    }
    if (Settle()) return;
    if (!file_->commit()) {
        Finish(Outcome::Failed, writeError_.isEmpty() ? file_->errorString() : writeError_);
        return;
    }
    emit Progress(total_, total_);
    Finish(Outcome::Saved, {});
}

bool ChartCsvExport::WriteSlice() {
    QElapsedTimer clock;
    clock.start();
    do {
        writer_->Write(channel_, PointsPerBatch, buffer_);
        if (buffer_.size() >= FlushBytes && !Flush()) return false;
    } while (!writer_->Done() && clock.elapsed() < SliceMs);
    return true;
}

bool ChartCsvExport::Flush() {
    // A short write is tried again for the rest, which then fails with the system's reason.
    for (qsizetype at = 0; at < buffer_.size();) {
        const qint64 n = file_->write(buffer_.constData() + at, buffer_.size() - at);
        if (n <= 0) {
            writeError_ = file_->errorString();  // reported by the next slice
            if (writeError_.isEmpty()) writeError_ = tr("the file could not be written");
            return false;
        }
        at += n;
        written_ += n;
    }
    buffer_.resize(0);  // keeps its room for the next slice
    WriteBack();
    return true;
}

void ChartCsvExport::WriteBack() {
#if defined(Q_OS_LINUX)
    // A large file written at full speed fills memory with pages the disk has yet to take:
    // then the system holds a write until it catches up (a stall of the window), and the
    // commit's sync waits for all of it, and for the file's block maps, at once (0.7 s for
    // 1.5 GB here). Here the disk is asked to take each part as soon as it is written,
    // without waiting, and every so often what it took is made lasting and let go from
    // memory, so that each wait is short and little is left for the commit.
    if (!file_->flush()) return;  // the device's own buffer reaches the file first
    const int fd = file_->handle();
    if (fd < 0 || written_ <= startedTo_) return;
    ::sync_file_range(fd, startedTo_, written_ - startedTo_, SYNC_FILE_RANGE_WRITE);
    startedTo_ = written_;
    if (written_ - settledTo_ >= SettleBytes) Settle();
#endif
}

bool ChartCsvExport::Settle() {
#if defined(Q_OS_LINUX)
    const int fd = file_->handle();
    if (fd < 0 || settledTo_ >= written_) return false;
    // What the commit's sync would otherwise do for the whole file at once, in parts.
    if (!file_->flush() || ::fdatasync(fd) != 0) return false;  // the commit reports it
    ::posix_fadvise(fd, settledTo_, written_ - settledTo_, POSIX_FADV_DONTNEED);
    settledTo_ = written_;
    return true;
#else
    return false;
#endif
}

void ChartCsvExport::Finish(Outcome outcome, QString error) {
    timer_->stop();
    if (outcome != Outcome::Saved) file_->cancelWriting();
    file_.reset();
    writer_.reset();
    buffer_ = QByteArray();
    writeError_.clear();
    error_ = error;
    emit Finished(outcome, error);
}
