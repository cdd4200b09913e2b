/*
 * Gathers repaint regions of the host and its children into one host-coordinate region and paints
 * it in a single synchronous repaint. Repaint adds to the region and schedules a paint unless a
 * Batch is open. In that case the last Batch to end schedules instead.
 */
#include "ui/common/FramePacer.h"

#include <QWidget>
#include <utility>

FramePacer::FramePacer(QWidget *host) : QObject(host), host_(host) {
    clock_.start();
    ClockMs = [this] { return clock_.elapsed(); };
    nextFrame_.setSingleShot(true);
    nextFrame_.setTimerType(Qt::PreciseTimer);
    connect(&nextFrame_, &QTimer::timeout, this, &FramePacer::Flush);
}

FramePacer::Batch::Batch(FramePacer *pacer) : pacer_(pacer) {
    if (pacer_) ++pacer_->batches_;
}

FramePacer::Batch::~Batch() {
    if (!pacer_) return;
    if (--pacer_->batches_ == 0) pacer_->Schedule();
}

void FramePacer::Repaint(QWidget *widget, const QRegion &region) {
    if (region.isEmpty()) return;
    pending_ += widget == host_ ? region : region.translated(widget->mapTo(host_, QPoint()));
    if (batches_ == 0) Schedule();
}

void FramePacer::Schedule() {
    if (pending_.isEmpty() || nextFrame_.isActive()) return;  // the next frame paints it
    // With no paint yet, a whole frame counts as gone, so the region paints at once. A paint 10 ms
    // ago waits 23 ms; one 30 ms ago, or a negative gap from a clock set back, paints now.
    const qint64 since = lastPaintMs_ ? ClockMs() - *lastPaintMs_ : FrameIntervalMs;
    if (since >= EarlyMs || since < 0)
        Flush();
    else
        nextFrame_.start(int(FrameIntervalMs - since));
}

void FramePacer::Flush() {
    nextFrame_.stop();
    if (pending_.isEmpty()) return;
    const QRegion region = std::exchange(pending_, QRegion());
    // Stamped even when the host is hidden, so pacing counts from this moment; the region taken
    // above is dropped then.
    lastPaintMs_ = ClockMs();
    // Painted now, without a posted update and another turn of the event loop; a hidden or
    // frozen host paints nothing, as an update would not either.
    if (!host_->isVisible() || !host_->updatesEnabled()) return;
    ++paints_;
    host_->repaint(region);
}

void RepaintSoon(const QPointer<FramePacer> &pacer, QWidget *widget, const QRegion &region) {
    if (pacer)
        pacer->Repaint(widget, region);
    else
        widget->update(region);
}
