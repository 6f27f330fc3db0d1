#include "engine/MacroPlayer.h"

#include "platform/Clock.h"
#include "platform/input/InputInjector.h"
#include "platform/input/KeyMap.h"
#include "state/AppState.h"

#include <algorithm>
#include <array>
#include <chrono>

namespace vux {

namespace {

constexpr std::array<uint8_t, 18> kExtendedKeys{33, 34, 35, 36, 37,  38,  39,  40,  44,
                                                45, 46, 91, 93, 111, 144, 161, 163, 165};

struct FixedScan {
    uint8_t vk;
    uint8_t scan;
};
constexpr std::array<FixedScan, 3> kFixedScanCodes{{{44, 0x37}, {19, 0x45}, {91, 0x5B}}};

struct MouseFlags {
    uint32_t down;
    uint32_t up;
};

MouseFlags mouseFlagsOf(uint8_t keyCode) {
    if (keyCode == kKeyMouseLeft)
        return {kMouseLeftDown, kMouseLeftUp};
    if (keyCode == kKeyMouseRight)
        return {kMouseRightDown, kMouseRightUp};
    return {kMouseMiddleDown, kMouseMiddleUp}; // 242..255
}

// A wake-up this late means the thread was held up (a stalled machine): the
// following delays count from now instead of replaying the backlog as a burst.
constexpr auto kMaxCatchUp = std::chrono::milliseconds(50);

// The key or button an event acts on: every code from 242 up is the middle
// button, so all of them are one held input.
uint8_t inputOf(uint8_t keyCode) {
    return std::min(keyCode, kKeyMouseMiddle);
}

void sendInput(uint8_t input, bool down, InputInjector& injector) {
    if (input >= kKeyMouseLeft) {
        const MouseFlags flags = mouseFlagsOf(input);
        injector.mouseEvent(down ? flags.down : flags.up);
        return;
    }
    uint32_t flags = isExtendedMacroKey(input) ? kKeyEventExtendedKey : 0;
    if (!down)
        flags |= kKeyEventKeyUp;
    injector.keybdEvent(input, macroScanCode(input), flags);
}

void inject(const MacroEvent& event, InputInjector& injector, HeldInputs& held) {
    if (event.action != kActionDown && event.action != kActionUp)
        return;
    const bool down = event.action == kActionDown;
    const uint8_t input = inputOf(event.keyCode);
    sendInput(input, down, injector);
    if (down)
        held.pressed(input);
    else
        held.released(input);
}

} // namespace

void HeldInputs::pressed(uint8_t input) {
    for (std::size_t i = 0; i < count_; ++i)
        if (inputs_[i] == input)
            return;
    if (count_ < inputs_.size())
        inputs_[count_++] = input;
}

void HeldInputs::released(uint8_t input) {
    for (std::size_t i = 0; i < count_; ++i)
        if (inputs_[i] == input) {
            std::copy(inputs_.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                      inputs_.begin() + static_cast<std::ptrdiff_t>(count_),
                      inputs_.begin() + static_cast<std::ptrdiff_t>(i));
            --count_;
            return;
        }
}

uint8_t macroScanCode(uint8_t vk) {
    for (const FixedScan& f : kFixedScanCodes)
        if (f.vk == vk)
            return f.scan;
    return virtualKeyToScanCode(vk);
}

bool isExtendedMacroKey(uint8_t vk) {
    return std::find(kExtendedKeys.begin(), kExtendedKeys.end(), vk) != kExtendedKeys.end();
}

namespace {

// Plays the repetitions; false when a stop request or the program's end cut
// the playback short.
bool playRepetitions(const MacroSlot& macro, int32_t repetitions, const PlaybackContext& context,
                     HeldInputs& held) {
    // Either stop ends the wait of the current delay at once: a delay can be
    // more than a minute long.
    std::stop_source stopped;
    const auto stopNow = [&stopped] { stopped.request_stop(); };
    const std::stop_callback onProgramEnd(context.stop, stopNow);
    const std::stop_callback onStopRequest(context.stopRequest.token(), stopNow);
    const std::stop_token stop = stopped.get_token();
    // Delays are counted from absolute deadlines, so the time spent injecting
    // and waking up does not add up over a long macro.
    Clock::TimePoint deadline = context.clock.now();
    for (int32_t r = 0; r < repetitions; ++r) {
        for (int k = 0; k < macro.eventCount; ++k) {
            inject(macro.events[k], context.injector, held);
            deadline += std::chrono::milliseconds(macro.delays[k]);
            if (!context.clock.sleepUntil(deadline, stop))
                return false;
            const Clock::TimePoint now = context.clock.now();
            if (now - deadline > kMaxCatchUp)
                deadline = now;
        }
        if (stop.stop_requested())
            return false;
    }
    return true;
}

} // namespace

void playMacroSlot(const MacroSlot& macro, bool holdMode, const PlaybackContext& context) {
    int32_t repetitions = 1;
    if (holdMode)
        repetitions = kHoldModeRepetitions;
    else if (macro.repeatEnabled != 0)
        repetitions = macro.repeatCount;

    HeldInputs held;
    if (playRepetitions(macro, repetitions, context, held))
        return;
    // Cut short (a second press, the release in hold mode, the program ending
    // or the mouse unplugged): let go of what the macro still holds, last
    // pressed first. On X11 and Wayland a held key repeats, and a key left
    // down swallows the next press of it.
    held.releaseAll([&](uint8_t input) { sendInput(input, false, context.injector); });
}

void playMacro(AppState& state, int index, std::stop_token stop) {
    if (!state.platform.injector || !state.platform.clock)
        return;
    const MacroSlot macro = state.macros.snapshot(index);
    // Hold mode is the applied profile's, the one whose buttons the mouse reports.
    const bool holdMode = state.derived.applied.settings.macroMode.load() != 0;
    playMacroSlot(macro, holdMode,
                  PlaybackContext{*state.platform.injector, *state.platform.clock,
                                  state.mailbox.stopRequest, stop});
}

} // namespace vux
