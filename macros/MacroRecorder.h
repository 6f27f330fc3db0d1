#pragma once
// The macro recorder: keyboard messages taken while recording runs become the
// events and delays of one macro, with the time between them measured on the
// millisecond of the UTC day.

#include "macros/MacroEditorState.h"
#include "macros/MacroTable.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace vux {

// Keyboard message kinds, numbered as the key source delivers them.
inline constexpr int32_t kKeyDownMessage = 0x100;
inline constexpr int32_t kKeyUpMessage = 0x101;
inline constexpr int32_t kSysKeyDownMessage = 0x104; // with Alt held, or F10
inline constexpr int32_t kSysKeyUpMessage = 0x105;

constexpr bool isKeyDownMessage(int32_t kind) {
    return kind == kKeyDownMessage || kind == kSysKeyDownMessage;
}
constexpr bool isKeyUpMessage(int32_t kind) {
    return kind == kKeyUpMessage || kind == kSysKeyUpMessage;
}

inline constexpr int kRecordedEventLimit = 216;
inline constexpr int kRecordedPressLimit = 108;
inline constexpr uint16_t kDefaultEventWaitMs = 30; // the wait after the newest event
inline constexpr int32_t kMillisecondsPerDay = 86'400'000;
inline constexpr int32_t kElapsedCapMs = 65535;

// The millisecond of the current UTC day (0..86 399 999).
using MillisecondOfDay = std::function<int32_t()>;
int32_t utcMillisecondOfDay();

// Milliseconds since the previous call (across midnight), at most 65535.
int32_t elapsedMs(MacroEditorState& editor, int32_t nowMsOfDay);

struct MacroRecorder {
    MacroTable& table;
    MacroEditorState& editor;
    EventListSink& list; // the event list of the macro page
    bool english = true;
    MillisecondOfDay clock = utcMillisecondOfDay;

    // Clears macro slot for a new recording, keeping name, and starts taking keys.
    void start(int slot, const QString& name);
    // Commits the recorded events to the macro.
    void stop();
    // One keyboard message while recording runs. Returns true when it was stored
    // as an event; auto-repeats, presses beyond the limits and releases of keys
    // whose press was not recorded are dropped.
    bool take(int32_t kind, uint32_t key);
};

} // namespace vux
