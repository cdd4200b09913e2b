// Turns SIGTERM, SIGINT and SIGHUP into an ordinary close of the program from the event loop, so
// that the radio is unsubscribed as on any other close instead of the process just vanishing.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT

public:
    // Only one may exist; handle runs from the event loop after each signal.
    explicit TerminationSignals(std::function<void()> handle, QObject *parent = nullptr);
    ~TerminationSignals() override;

private:
    void OnSignal();

    std::function<void()> handle_;
    QSocketNotifier *notifier_ = nullptr;
};
