// Repaints the fast-changing parts of a widget together and at most about once a frame. A
// reading that changes with every meter datagram would otherwise post an update of each widget
// it shows in and wake the event loop once more to paint them; here the parts one reading
// changed are painted at once, in one pass sent to the screen together, and a reading that
// comes within a frame of the last paint waits for the next frame (the values stay exact; only
// paints are coalesced).
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <functional>
#include <optional>

class QWidget;

class FramePacer : public QObject {
    Q_OBJECT

public:
    // At most about 30 paints a second: a needle and digits still read as moving, and a faster
    // stream of readings costs no more paints.
    static constexpr int FrameIntervalMs = 33;
    // A paint this long after the last one is not held back to the frame: readings spaced a
    // little under a frame (a radio's 28 a second, with their jitter) cost no timer wake-ups.
    static constexpr int EarlyMs = 28;

    // Paints parts of host and its children; parented to host. Children painted through it must
    // not be opaque (WA_OpaquePaintEvent, an opaque filled background): Qt leaves an opaque
    // child's part out of its parent's repaint.
    explicit FramePacer(QWidget *host);

    // While one is alive, repaints are gathered and painted together when the last one ends.
    class Batch {
    public:
        explicit Batch(FramePacer *pacer);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;

    private:
        QPointer<FramePacer> pacer_;
    };

    // A steady clock in milliseconds; tests set it.
    std::function<qint64()> ClockMs;

    // Region (in widget's coordinates; widget is host or inside it) is to be painted again.
    void Repaint(QWidget *widget, const QRegion &region);
    // Paints whatever waits, now.
    void Flush();
    // Paints done by this pacer, and whether one waits for its frame (tests).
    int Paints() const { return paints_; }
    bool Waiting() const { return nextFrame_.isActive(); }

private:
    // Paints now when the last paint is old enough, else at the next frame.
    void Schedule();

    QWidget *host_;
    QRegion pending_;  // host's coordinates
    QTimer nextFrame_;
    QElapsedTimer clock_;
    std::optional<qint64> lastPaintMs_;
    int batches_ = 0;
    int paints_ = 0;
};

// Asks pacer to repaint region of widget, or the widget to update it when there is no pacer.
void RepaintSoon(const QPointer<FramePacer> &pacer, QWidget *widget, const QRegion &region);
