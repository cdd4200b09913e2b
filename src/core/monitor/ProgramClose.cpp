/*
 * Closing runs as a small state machine. Begin starts the deadline, stops whatever monitor is
 * running then and closes the session. Each completion (session Closed, monitor Stopped or
 * destroyed) calls Check, which calls Finish once the session is closed and no monitor is still
 * stopping. The deadline calls Finish regardless, and finished_ keeps Finished to a single
 * emission.
 */
#include "monitor/ProgramClose.h"

#include <QLoggingCategory>

#include "monitor/StationMonitor.h"
#include "radio/RadioSession.h"

Q_LOGGING_CATEGORY(lcClose, "dorv.close")

ProgramClose::ProgramClose(RadioSession &session, std::function<StationMonitor *()> monitor,
                           QObject *parent)
    : QObject(parent), session_(session), monitor_(std::move(monitor)) {
    deadline_.setSingleShot(true);
    deadline_.setInterval(DefaultDeadlineMs);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        qCWarning(lcClose) << "ending without waiting longer for the radio or the broker";
        Finish();
    });
    connect(&session_, &RadioSession::Closed, this, [this] {
        sessionClosed_ = true;
        Check();
    });
}

void ProgramClose::Begin() {
    if (begun_) return;
    begun_ = true;
    deadline_.start();
    // "offline" to the broker first: it goes out while the radio is being unsubscribed.
    stopping_ = monitor_ ? monitor_() : nullptr;
    if (stopping_) {
        connect(stopping_, &StationMonitor::Stopped, this, &ProgramClose::Check);
        // A monitor deleted before emitting Stopped counts as stopped, so the close never waits on
        // a dangling pointer.
        connect(stopping_, &QObject::destroyed, this, [this] {
            stopping_ = nullptr;
            Check();
        });
        stopping_->Stop();
    }
    session_.Close();
    Check();
}

void ProgramClose::Check() {
    if (!begun_ || !sessionClosed_) return;
    // The goodbye to the broker is still going out; its Stopped signal calls Check again.
    if (stopping_ && stopping_->Stopping()) return;
    Finish();
}

void ProgramClose::Finish() {
    if (finished_) return;
    finished_ = true;
    deadline_.stop();
    emit Finished();
}
