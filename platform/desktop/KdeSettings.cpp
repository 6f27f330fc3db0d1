// KDE Plasma: wheel lines in kdeglobals (announced over D-Bus so running
// programs pick them up), the pointer speed through the X11 backend and kept in
// kcminputrc for the next session.
#include "platform/desktop/DesktopBackends.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace vux::desktop {

namespace {

// Tries the tool with suffix 6, then 5 (kwriteconfig6, then kwriteconfig5); the first that runs
// and exits 0 gives the output.
std::optional<QString> kdeTool(const char* base, const QStringList& args) {
    for (const char* version : {"6", "5"})
        if (auto out = runTool(QLatin1String(base) + QLatin1String(version), args))
            return out;
    return std::nullopt;
}

// Kept in kcminputrc for the next session; the running one is changed by the
// pointer backend.
bool setPointerSpeedOf(DesktopSettings* pointer, int speed) {
    // The speed is written as a libinput speed with two decimals, so speed 13 becomes 0.30. A
    // failed write is ignored, so the result rests on the pointer backend alone.
    kdeTool("kwriteconfig", {QStringLiteral("--file"), QStringLiteral("kcminputrc"),
                             QStringLiteral("--group"), QStringLiteral("Mouse"),
                             QStringLiteral("--key"), QStringLiteral("XLbInptPointerAcceleration"),
                             QString::number(libinputSpeedOf(speed), 'f', 2)});
    // With no pointer backend, the file is still written but false is returned.
    return pointer && pointer->setPointerSpeed(speed);
}

class KdeSettings : public DesktopSettings {
public:
    explicit KdeSettings(std::unique_ptr<DesktopSettings> pointer) : pointer_(std::move(pointer)) {}

    std::optional<int> pointerSpeed() override {
        // No pointer backend, as when there is no X display, means no speed.
        return pointer_ ? pointer_->pointerSpeed() : std::nullopt;
    }

    bool setPointerSpeed(int speed) override { return setPointerSpeedOf(pointer_.get(), speed); }

    std::optional<int> wheelScrollLines() override {
        // The default of 3 makes an absent key read as 3 lines; output that is not an integer, or
        // no working tool, gives nullopt.
        const auto text =
            kdeTool("kreadconfig", {QStringLiteral("--file"), QStringLiteral("kdeglobals"),
                                    QStringLiteral("--group"), QStringLiteral("KDE"),
                                    QStringLiteral("--key"), QStringLiteral("WheelScrollLines"),
                                    QStringLiteral("--default"), QStringLiteral("3")});
        bool ok = false;
        const int lines = text ? text->toInt(&ok) : 0;
        return ok ? std::optional<int>(lines) : std::nullopt;
    }

    bool setWheelScrollLines(int lines) override {
        // Returns false only when no tool version could write; the change signal is sent only
        // after the write.
        if (!kdeTool("kwriteconfig",
                     {QStringLiteral("--file"), QStringLiteral("kdeglobals"),
                      QStringLiteral("--group"), QStringLiteral("KDE"), QStringLiteral("--key"),
                      QStringLiteral("WheelScrollLines"), QString::number(lines)}))
            return false;
        // KGlobalSettings::notifyChange(SettingsChanged, SETTINGS_MOUSE)
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/KGlobalSettings"),
                                                         QStringLiteral("org.kde.KGlobalSettings"),
                                                         QStringLiteral("notifyChange"));
        signal << 3 << 0;
        // Sent without waiting for an answer, and its result is unchecked, so true follows from
        // the write alone.
        QDBusConnection::sessionBus().send(signal);
        return true;
    }

private:
    std::unique_ptr<DesktopSettings> pointer_;
};

// Plasma on Wayland: KWin carries both settings of the running session.
class KdeWaylandSettings : public DesktopSettings {
public:
    explicit KdeWaylandSettings(std::unique_ptr<DesktopSettings> kwin) : kwin_(std::move(kwin)) {}

    // kwin_ is used unchecked, so this backend needs a non-null inner backend, as
    // makeKWinInputSettings gives.
    std::optional<int> pointerSpeed() override { return kwin_->pointerSpeed(); }
    // Also keeps the speed in kcminputrc, since KWin reads that file only when it starts.
    bool setPointerSpeed(int speed) override { return setPointerSpeedOf(kwin_.get(), speed); }
    std::optional<int> wheelScrollLines() override { return kwin_->wheelScrollLines(); }
    bool setWheelScrollLines(int lines) override { return kwin_->setWheelScrollLines(lines); }

private:
    std::unique_ptr<DesktopSettings> kwin_;
};

} // namespace

std::unique_ptr<DesktopSettings> makeKdeWaylandSettings(std::unique_ptr<DesktopSettings> kwin) {
    return std::make_unique<KdeWaylandSettings>(std::move(kwin));
}

std::unique_ptr<DesktopSettings> makeKdeSettings(std::unique_ptr<DesktopSettings> pointer) {
    return std::make_unique<KdeSettings>(std::move(pointer));
}

} // namespace vux::desktop
