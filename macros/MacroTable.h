#pragma once
// The macro table: up to twelve macros of the language's macro file. The UI
// thread edits it while the executor plays from it, so the slots sit behind a
// lock and the player works on a copy of its slot.

#include "platform/Relaxed.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace vux {

inline constexpr int kMacroEventCapacity = 255;
inline constexpr int kMacroTableSize = 13; // 12 macros and one blank entry
inline constexpr int kMacroMax = 12;
inline constexpr uint8_t kKeyMouseLeft = 240;
inline constexpr uint8_t kKeyMouseRight = 241;
inline constexpr uint8_t kKeyMouseMiddle = 242;
inline constexpr uint8_t kActionDown = 1;
inline constexpr uint8_t kActionUp = 2;
// A macro plays once, or repeatCount times with repetition on; 0 would play nothing.
inline constexpr int kRepeatCountMin = 1;
inline constexpr int kRepeatCountMax = 65535;

constexpr uint16_t validRepeatCount(int count) {
    return static_cast<uint16_t>(std::clamp(count, kRepeatCountMin, kRepeatCountMax));
}

#pragma pack(push, 1)
struct MacroEvent {
    uint8_t keyCode;
    uint8_t action;
};

// One macro, byte for byte as the macro file stores it (little-endian).
struct MacroSlot {
    char16_t name[20];
    uint8_t repeatEnabled;
    uint16_t repeatCount;
    uint8_t eventCount;
    MacroEvent events[kMacroEventCapacity];
    uint16_t delays[kMacroEventCapacity];
};
#pragma pack(pop)

static_assert(sizeof(MacroSlot) == 1064);
static_assert(offsetof(MacroSlot, repeatEnabled) == 40);
static_assert(offsetof(MacroSlot, repeatCount) == 41);
static_assert(offsetof(MacroSlot, eventCount) == 43);
static_assert(offsetof(MacroSlot, events) == 44);
static_assert(offsetof(MacroSlot, delays) == 554);

// Macros as a value: entries 0..count-1 of a table, or what a macro file holds.
struct MacroSet {
    int16_t count = 0;
    std::array<MacroSlot, kMacroMax> entries{};
};

// Whether two sets hold the same macros as the user sees and the player plays
// them: names, repeat settings, events and their waits. Bytes past a macro's
// events play no part.
inline bool sameMacros(const MacroSet& a, const MacroSet& b) {
    if (a.count != b.count)
        return false;
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::clamp<int>(a.count, 0, kMacroMax));
         ++i) {
        const MacroSlot& x = a.entries[i];
        const MacroSlot& y = b.entries[i];
        const std::size_t n = x.eventCount;
        if (std::memcmp(&x, &y, offsetof(MacroSlot, events)) != 0 ||
            std::memcmp(x.events, y.events, n * sizeof(MacroEvent)) != 0 ||
            std::memcmp(x.delays, y.delays, n * sizeof(uint16_t)) != 0)
            return false;
    }
    return true;
}

struct MacroTable {
    // Guards entries; hold it only to copy or change entries, never while playing.
    mutable std::mutex lock;
    std::array<MacroSlot, kMacroTableSize> entries{};
    Relaxed<int16_t> macroCount;
    Relaxed<int32_t> selectedMacro;

    // Entry i, for a caller that holds lock.
    MacroSlot& slotAt(int i) { return entries.at(static_cast<std::size_t>(i)); }
    const MacroSlot& slotAt(int i) const { return entries.at(static_cast<std::size_t>(i)); }

    // A copy of slot i taken under the lock.
    MacroSlot snapshot(int i) const {
        std::lock_guard guard(lock);
        return entries.at(static_cast<std::size_t>(i));
    }

    // The macros in use, copied under the lock.
    MacroSet contents() const {
        MacroSet set;
        std::lock_guard guard(lock);
        set.count = static_cast<int16_t>(std::clamp<int>(macroCount, 0, kMacroMax));
        std::copy_n(entries.begin(), set.count, set.entries.begin());
        return set;
    }

    // Every entry replaced: the set's macros, and blank entries after them, so
    // that a macro added later starts from nothing. The last macro is selected.
    void replace(const MacroSet& set) {
        const int count = std::clamp<int>(set.count, 0, kMacroMax);
        std::lock_guard guard(lock);
        for (int i = 0; i < kMacroTableSize; ++i)
            entries[static_cast<std::size_t>(i)] =
                i < count ? set.entries[static_cast<std::size_t>(i)] : MacroSlot{};
        macroCount = static_cast<int16_t>(count);
        selectedMacro = count >= 1 ? count - 1 : 0;
    }
};

} // namespace vux
