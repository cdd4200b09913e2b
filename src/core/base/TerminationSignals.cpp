/*
 * Turns SIGTERM, SIGINT and SIGHUP into a call of handle from the event loop. The handler writes
 * one byte into a socket pair, a QSocketNotifier on the other end wakes the loop, and OnSignal
 * drains the bytes and calls handle. On other systems no handler is installed.
 */
#include "base/TerminationSignals.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#if defined(Q_OS_UNIX)
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#endif

Q_LOGGING_CATEGORY(lcSignals, "dorv.ui.signals")

#if defined(Q_OS_UNIX)
namespace {
// A signal handler may only write to a descriptor; the event loop reads the other end.
int SignalPipe[2] = {-1, -1};

// Only write is called here, since little else may run inside a signal handler.
extern "C" void OnTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(SignalPipe[0], &byte, 1);
}
}  // namespace
#endif

TerminationSignals::TerminationSignals(std::function<void()> handle, QObject *parent)
    : QObject(parent), handle_(std::move(handle)) {
#if defined(Q_OS_UNIX)
    // Without the pair, no handler is installed and the signals keep their default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, SignalPipe) != 0) {
        qCWarning(lcSignals) << "no signal pipe: the program ends at once on SIGTERM";
        return;
    }
    notifier_ = new QSocketNotifier(SignalPipe[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::OnSignal);
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls interrupted by the signal resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
#endif
}

TerminationSignals::~TerminationSignals() {
#if defined(Q_OS_UNIX)
    if (!notifier_) return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    // The default actions come back before the descriptors close, so a late signal never writes to
    // a closed one.
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
    delete notifier_;
    ::close(SignalPipe[0]);
    ::close(SignalPipe[1]);
    SignalPipe[0] = SignalPipe[1] = -1;
#endif
}

void TerminationSignals::OnSignal() {
#if defined(Q_OS_UNIX)
    char bytes[16];
    // Several signals that arrive before this read are drained together, up to 16 bytes per read,
    // and may give a single call of handle.
    [[maybe_unused]] const ssize_t n = ::read(SignalPipe[1], bytes, sizeof bytes);
#endif
    if (handle_) handle_();
}
