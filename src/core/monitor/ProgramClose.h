// How either program ends: the radio unsubscribed ("unsub meter all" the last command, its reply
// or deadline awaited), station monitoring's goodbye ("offline" to the broker) sent, then
// Finished, once. A deadline ends the wait whatever is still under way, so a radio or broker
// that never answers cannot keep the program from ending.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class RadioSession;
class StationMonitor;

class ProgramClose : public QObject {
    Q_OBJECT

public:
    // Longer than the radio's reply time-out, so an unanswered unsubscription still ends it.
    static constexpr int DefaultDeadlineMs = 8000;

    // monitor: the station monitoring running at the close, or null; asked at Begin, since the
    // desktop program starts and stops monitoring while it runs.
    ProgramClose(RadioSession &session, std::function<StationMonitor *()> monitor,
                 QObject *parent = nullptr);

    // Starts the close (later calls change nothing).
    void Begin();
    bool Closing() const { return begun_; }
    void SetDeadlineMs(int ms) { deadline_.setInterval(ms); }

Q_SIGNALS:
    // The session closed and the monitor stopped, or the deadline came: the program may end.
    void Finished();

private:
    void Check();
    void Finish();

    RadioSession &session_;
    std::function<StationMonitor *()> monitor_;
    StationMonitor *stopping_ = nullptr;
    QTimer deadline_;
    bool begun_ = false;
    bool sessionClosed_ = false;
    bool finished_ = false;
};
