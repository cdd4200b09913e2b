// A watch on the event loop for whoever measures the program: with the logging category
// "dorv.stall" on (QT_LOGGING_RULES="dorv.stall.info=true"), every time the loop was held for
// longer than StallMs is logged, and the longest hold when the program ends. Off, it costs
// nothing: no timer runs.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class EventLoopWatch : public QObject {
    Q_OBJECT

public:
    static constexpr int TickMs = 10;
    static constexpr int StallMs = 100;

    // Starts watching when the category is on; parent owns the watch.
    static void StartIfWanted(QObject *parent);
    ~EventLoopWatch() override;

private:
    explicit EventLoopWatch(QObject *parent);
    void Tick();

    QTimer tick_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};
