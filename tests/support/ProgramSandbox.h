#pragma once
// A private copy of the program for end-to-end tests: the executable copied
// into a fresh folder (the program finds its data beside itself), with its own
// runtime folder so it never meets another instance.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace vux::test {

class ProgramSandbox {
public:
    // programPath: the built VUX_GMouse.
    explicit ProgramSandbox(const QString& programPath);
    ~ProgramSandbox();

    QString folder() const { return dir_.path(); }
    QString programPath() const { return folder() + "/VUX_GMouse"; }
    QString runtimeFolder() const { return runtime_.path(); }
    QString configPath() const { return folder() + "/config.ini"; }

    void writeFile(const QString& relativePath, const QByteArray& bytes) const;
    QByteArray readFile(const QString& relativePath) const;
    // Copies a file or a whole folder into the sandbox.
    void copyIn(const QString& source, const QString& relativePath) const;
    // Copies the data delivered beside the built program (skins, macro files).
    void copyDeliveredData() const;

    // Environment for a process of the sandbox: its runtime folder, offscreen Qt.
    QProcessEnvironment environment() const;
    // The same, offscreen, and with no desktop whose pointer settings the run
    // could change.
    QProcessEnvironment headlessEnvironment() const;

    // Starts a process of the program; owned by the sandbox, killed at the end.
    QProcess& start(const QStringList& args = {}, const QProcessEnvironment& env = {});

private:
    QString builtFolder_;
    QTemporaryDir dir_;
    QTemporaryDir runtime_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

// What a short command did: its exit code (-1 when it did not start, crashed
// or did not end in time and was killed), its standard output, trimmed, and
// its standard error.
struct CommandResult {
    int exitCode = -1;
    QString out;
    QString err;
    bool ok() const { return exitCode == 0; }
};

// Runs a short command (xdotool, a probe, ...) and waits up to timeoutMs.
CommandResult runCommand(const QString& program, const QStringList& args, int timeoutMs = 30000);

// Waits up to timeoutMs for process to end; true also when it had already
// ended (and been reaped by the event loop) before the call.
bool waitForExit(QProcess& process, int timeoutMs);

// Waits until pred() holds, processing Qt events, for at most timeoutMs.
bool waitFor(const std::function<bool()>& pred, int timeoutMs);

// An English config.ini holding profile 1 alone, in force: buttons 1..8 with
// the function codes given, every DPI level enabled, light off, fire time 80.
QByteArray englishProfileConfig(const std::array<int, 8>& buttons);

} // namespace vux::test
