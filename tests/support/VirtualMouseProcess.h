#pragma once
// A virtual-mouse process driven through its standard input; the lines it
// writes on standard output are collected as they come (Qt events carry them,
// so wait with waitFor).

#include "tests/support/ProgramSandbox.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <utility>

namespace vux::test {

// The line the virtual mouse logs for a feature report that begins with the
// bytes of head ("07 10 01 01"), zeros after them up to length bytes.
inline QString featureLine(const char* head, int length = 9) {
    QStringList bytes = QString::fromLatin1(head).split(' ');
    while (bytes.size() < length)
        bytes << "00";
    return "feature " + bytes.join(' ');
}

class VirtualMouseProcess {
public:
    static constexpr int kDeadlineMs = 30000;

    VirtualMouseProcess(const QString& program, const QProcessEnvironment& env,
                        const QStringList& args = {}) {
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            while (process_.canReadLine())
                lines_.push_back(QString::fromUtf8(process_.readLine()).trimmed());
        });
        QObject::connect(&process_, &QProcess::readyReadStandardError,
                         [this] { errors_ += QString::fromUtf8(process_.readAllStandardError()); });
        process_.start(program, args);
    }
    ~VirtualMouseProcess() {
        if (process_.state() != QProcess::NotRunning) {
            send("quit");
            if (!process_.waitForFinished(5000))
                process_.kill();
            process_.waitForFinished(5000);
        }
    }
    VirtualMouseProcess(const VirtualMouseProcess&) = delete;
    VirtualMouseProcess& operator=(const VirtualMouseProcess&) = delete;

    void send(const QString& command) {
        process_.write((command + "\n").toUtf8());
        process_.waitForBytesWritten(5000);
    }

    const QStringList& lines() const { return lines_; }
    // What it wrote on standard error so far.
    const QString& errors() const { return errors_; }
    QStringList features() const { return lines_.filter(QRegularExpression("^feature ")); }
    bool waitForFeatures(qsizetype count) {
        return waitFor([&] { return features().size() >= count; }, kDeadlineMs);
    }
    // "ready" once per plug; false also when the process ended first.
    bool waitForReady(int times = 1) {
        return waitFor(
                   [&] {
                       return lines_.count("ready") >= times ||
                              process_.state() == QProcess::NotRunning;
                   },
                   kDeadlineMs) &&
               lines_.count("ready") >= times;
    }
    // The hidraw nodes a kernel-device mouse reported at its last plug.
    QStringList hidrawNodes() const {
        QStringList last, current;
        for (const QString& line : lines_) {
            if (line.startsWith("hidraw "))
                current << line.mid(7);
            else if (line == "ready")
                last = std::exchange(current, {});
        }
        return last;
    }
    QProcess& process() { return process_; }

private:
    QProcess process_;
    QStringList lines_;
    QString errors_;
};

} // namespace vux::test
