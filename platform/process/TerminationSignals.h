#pragma once
// SIGTERM, SIGINT and SIGHUP as a Qt signal on the thread that owns the
// watcher, so that the program can end through its own close sequence instead
// of dying with a macro key held down.

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace vux {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; only one watcher may exist at a time. While it
    // lives, the three signals no longer end the process by themselves.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    // The number of the signal that arrived (once per arrival).
    void terminationRequested(int signalNumber);

private:
    void drain();

    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace vux
