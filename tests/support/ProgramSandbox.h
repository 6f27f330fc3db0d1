#pragma once
// A private copy of the program for end-to-end tests: the executable copied
// into a fresh folder (the program finds its data beside itself), with its own
// runtime folder so it never meets another instance.

#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QTemporaryDir>

#include <memory>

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

// Runs a short command (xdotool, ...) and gives its standard output, trimmed;
// empty when it did not end within timeoutMs.
QString runCommand(const QString& program, const QStringList& args, int timeoutMs = 30000);

// Windows of the X server, through xdotool.
// The id of the visible window with this exact name, waiting for it.
QString findWindow(const QString& name);
// A window's position and size on the screen.
QRect windowGeometry(const QString& id);
// Points at a screen position (twice, a pixel apart, so that the window under
// it sees a motion of its own).
void pointAt(QPoint p);

// Waits until pred() holds, processing Qt events, for at most timeoutMs.
bool waitFor(const std::function<bool()>& pred, int timeoutMs);

} // namespace vux::test
