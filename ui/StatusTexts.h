#pragma once
// The header's status line and the record button's caption in both languages.
// The skin generator lays its rows out for these very texts, so they live in
// this header of their own, which needs nothing but Qt's strings.

#include <QString>

namespace vux {

// The status line for the current hand-over state: the driver runs, or the
// user is asked to click the marked button, whose number blinks (it is
// replaced by blanks while blinkOn is false).
inline QString statusText(bool english, bool driverActive, int firstHostButton, bool blinkOn) {
    if (driverActive)
        return english ? QStringLiteral("Driver running...") : QStringLiteral("驱动运行中...");
    const QString n = blinkOn ? QString::number(firstHostButton)
                              : (english ? QStringLiteral("  ") : QStringLiteral(" "));
    return english ? QStringLiteral("Setup done: click mouse button [") + n +
                         QStringLiteral("] to start the driver")
                   : QStringLiteral("配置完成，请点击鼠标第[") + n + QStringLiteral("]键运行驱动");
}

// The caption of the record button: stop while recording, record otherwise.
inline QString recordCaption(bool english, bool recording) {
    if (recording)
        return english ? QStringLiteral("Stop") : QStringLiteral("停止");
    return english ? QStringLiteral("Record") : QStringLiteral("录制");
}

} // namespace vux
