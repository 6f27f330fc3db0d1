/*
 * Turns SIGTERM, SIGINT and SIGHUP into the terminationRequested Qt signal through a self-pipe.
 * The handler writes each signal's number as one byte. A QSocketNotifier on the read end calls
 * drain on the owning thread, which emits once per byte. The pipe and the installed flag are
 * process-wide, so only the first live watcher installs anything. Its destructor restores default
 * handling and frees the slot for a later watcher.
 */
#include "platform/process/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace vux {

namespace {

// The self-pipe: the handler writes the signal number, the notifier reads it on
// the UI thread. Only async-signal-safe calls happen in the handler.
std::array<int, 2> pipeFds{-1, -1};
std::atomic<bool> installed{false};

constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

extern "C" void onTerminationSignal(int signalNumber) {
    // errno is saved and restored so that the interrupted code never sees the write's errno.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe means the UI thread already has requests to read.
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
    errno = saved;
}

void setHandler(int signalNumber, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls interrupted by one of these signals resume instead of failing
    // with EINTR elsewhere in the program.
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (installed.exchange(true)) {
        std::fputs("TerminationSignals: a second watcher is not installed\n", stderr);
        return;
    }
    if (::pipe2(pipeFds.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("TerminationSignals: pipe2");
        installed = false;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(pipeFds[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::drain);
    for (int s : kSignals)
        setHandler(s, onTerminationSignal);
}

TerminationSignals::~TerminationSignals() {
    if (!notifier_)
        return;
    // Default handling comes back before the pipe closes, so no handler is left writing to a
    // closed descriptor.
    for (int s : kSignals)
        setHandler(s, SIG_DFL);
    notifier_.reset();
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds = {-1, -1};
    installed = false;
}

void TerminationSignals::drain() {
    unsigned char byte = 0;
    // The read end is non-blocking, so the loop ends when the pipe is empty instead of waiting.
    while (::read(pipeFds[0], &byte, 1) == 1)
        emit terminationRequested(byte);
}

} // namespace vux
