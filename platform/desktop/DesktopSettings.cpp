/*
 * Maps the Windows pointer speeds 1..20 to libinput's acceleration range and to core pointer
 * multipliers, and runs small settings tools under a time limit. It also picks a backend from the
 * session's environment. makeDesktopSettings tries GNOME, then KDE on Wayland or X11, then plain
 * X11, and ends with a backend whose queries all fail.
 */
#include "platform/desktop/DesktopBackends.h"

#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vux {

namespace desktop {

double libinputSpeedOf(int windowsSpeed) {
    // Linear around speed 10: 10 gives 0, 1 gives -0.9, and 20 gives 1.
    return std::clamp((windowsSpeed - 10) / 10.0, -1.0, 1.0);
}

int windowsSpeedOfLibinput(double speed) {
    // The inverse, rounded: 0.33 gives lround(13.3) = 13.
    return std::clamp(static_cast<int>(std::lround(speed * 10.0 + 10.0)), 1, 20);
}

// The nearest table entry wins, with the lower speed kept on a tie. For example, 3/2 = 48/32 is
// entry 11, which is speed 12. A denominator of 0 or less gives the middle speed, 10.
int windowsSpeedOfMultiplier(int numerator, int denominator) {
    if (denominator <= 0)
        return 10;
    const double wanted = static_cast<double>(numerator) / denominator;
    int best = 10;
    double bestDistance = 1e9;
    for (std::size_t i = 0; i < kSpeedNumerators.size(); ++i) {
        const double d =
            std::fabs(static_cast<double>(kSpeedNumerators[i]) / kSpeedDenominator - wanted);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i) + 1;
        }
    }
    return best;
}

std::optional<QString> runTool(const QString& program, const QStringList& args) {
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(path, args);
    // A tool still running after 3 s is killed and then waited on for up to 1 s more.
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    // A crash or a nonzero exit counts as failure; trimming drops the tool's trailing newline.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

namespace {

class NoSettings : public DesktopSettings {
public:
    std::optional<int> pointerSpeed() override { return std::nullopt; }
    bool setPointerSpeed(int) override { return false; }
    std::optional<int> wheelScrollLines() override { return std::nullopt; }
    bool setWheelScrollLines(int) override { return false; }
};

} // namespace

std::unique_ptr<DesktopSettings> makeNoSettings() {
    return std::make_unique<NoSettings>();
}

} // namespace desktop

std::unique_ptr<DesktopSettings> makeDesktopSettings() {
    using namespace desktop;
    const QString session = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper();
    // A GNOME session without the schema falls through to the checks below.
    if (session.contains(QLatin1String("GNOME")))
        if (auto gnome = makeGnomeSettings())
            return gnome;
    if (session.contains(QLatin1String("KDE"))) {
        const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
                             !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
        // A KDE session always gets a KDE backend, even when its inner backend is null.
        if (wayland)
            return makeKdeWaylandSettings(makeKWinInputSettings());
        return makeKdeSettings(makeX11Settings());
    }
    if (auto x11 = makeX11Settings())
        return x11;
    return makeNoSettings();
}

} // namespace vux
