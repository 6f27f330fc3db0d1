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
#include <utility>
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
    // What a file of the sandbox holds; "<missing>" when it cannot be read.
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

// One profile of a config.ini written by a test; the defaults are the
// mouse's own buttons, DPI level 1 of four enabled, light off, fire time 80.
struct ProfileIni {
    std::array<int, 8> buttons{1, 2, 3, 4, 5, 11, 12, 13}; // K1..K8
    int wheel = 0;                                         // WHEEL_STATUS
    int dpiLevel = 0;
    std::array<int, 4> dpi{1, 2, 3, 4};
    std::array<int, 4> dpiEnabled{1, 1, 1, 1};
    int light = 0;        // LED_STATUS
    int pointerSpeed = 5; // DPI_SPEED
    int wheelSpeed = 2;
    int fireTime = 80;
};

// Two profiles that differ in everything the mouse hears: buttons 4 and 5
// swapped, DPI level 2 with level 3 disabled, a steady light, fire time 80 ms
// (report byte 0a)...
inline const ProfileIni kSteadyLightProfile{
    .buttons = {1, 2, 3, 5, 4, 11, 12, 13}, .dpiLevel = 1, .dpiEnabled = {1, 1, 0, 1}, .light = 2};
// ...and the wheel switched, DPI level 3 with levels 2 and 4 disabled, a
// fast-cycling light, other speeds, fire time 240 ms (1e).
inline const ProfileIni kCyclingLightProfile{.buttons = {1, 2, 3, 4, 5, 14, 15, 16},
                                             .wheel = 1,
                                             .dpiLevel = 2,
                                             .dpi = {0, 1, 4, 2},
                                             .dpiEnabled = {1, 0, 1, 0},
                                             .light = 1,
                                             .pointerSpeed = 4,
                                             .wheelSpeed = 6,
                                             .fireTime = 240};

// The lines of a profile's section, without its header.
QByteArray profileLines(const ProfileIni& profile);
// A config.ini in the language of verSel (1 English, 0 Chinese) with profile 1
// in force and a section "ConfigN" for each profile N given.
QByteArray configIni(const std::vector<std::pair<int, ProfileIni>>& profiles, int verSel = 1);
// The config.ini at path without its profile of the last apply ("Config6"),
// which every start then stores; empty when it has none.
QByteArray withoutAppliedProfile(const QString& path);

// An English config.ini holding profile 1 alone, in force: buttons 1..8 with
// the function codes given, the other values the defaults of ProfileIni.
QByteArray englishProfileConfig(const std::array<int, 8>& buttons);

} // namespace vux::test
