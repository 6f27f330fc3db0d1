#pragma once
// The whole application state: one object, owned by the application and passed
// by reference. A test builds a fresh one.

#include "device/DeviceLink.h"
#include "device/EventMailbox.h"
#include "macros/MacroEditorState.h"
#include "macros/MacroTable.h"
#include "settings/ProfileSettings.h"
#include "state/FunctionMenuState.h"
#include "state/IndicatorFlags.h"
#include "state/ShellState.h"
#include "state/ViewState.h"

#include <array>
#include <atomic>
#include <functional>

namespace vux {

namespace hid {
class HidBackend;
}
class InputInjector;
class KeyboardLayout;
class DesktopSettings;
class Clock;
class ProcessLauncher;
class RealtimeScheduling;
class ScreenSaver;
class MacroPage;
class BackgroundTasks;

// The platform services the subsystems talk to. Not owned: the program wires the
// real backends, a test wires fakes that record what they were asked to do.
struct PlatformServices {
    hid::HidBackend* hid = nullptr;
    InputInjector* injector = nullptr;
    DesktopSettings* desktop = nullptr;
    Clock* clock = nullptr;
    ProcessLauncher* launcher = nullptr;
    RealtimeScheduling* realtime = nullptr;   // for the reader and the executor
    ScreenSaver* screenSaver = nullptr;       // the session's, for the lock function
    KeyboardLayout* keyboardLayout = nullptr; // for recording and key names; UI thread only
    // Where calls that may wait on another process go (the lock, real-time
    // requests); without it they run on the caller's thread.
    BackgroundTasks* background = nullptr;
};

// Settings that a change stores at once, outside an apply.
enum class UnsavedSetting {
    DpiLevel, // the level the mouse's DPI buttons chose
    Language, // the interface language
};

// Calls from workers into the window. They are set before any worker starts and
// never change afterwards; each one only queues work for the UI thread.
struct UiHooks {
    std::function<void()> requestRepaint; // repaint the whole main window
    std::function<void()> startBlink;     // start a blink worker (the prompt of the hand-over)
    std::function<void()> startAnimation; // start an animation worker (the light-mode preview)
    std::function<void()>
        profileNotStored; // an apply could not write config.ini: tell the user once
    // A setting could not be written to config.ini; called once per run and setting.
    std::function<void(UnsavedSetting)> settingNotSaved;
};

struct AppState {
    ShellState shell;
    ProfileSettings profile;
    DerivedSettings derived;
    DeviceLink link;
    EventMailbox mailbox;
    IndicatorFlags indicator;
    MacroTable macros;
    MacroEditorState macroEditor; // UI thread only
    // The macro page's controls and key capture while the window has them; not
    // owned (the window owns it), UI thread only.
    MacroPage* macroPage = nullptr;
    MainViewState view;
    FunctionMenuState menus;
    UiHooks hooks;
    PlatformServices platform;

    // Whether the user was told that a setting could not be saved, one per setting.
    std::array<std::atomic<bool>, 2> unsavedTold{};

    void requestRepaint() const {
        if (hooks.requestRepaint)
            hooks.requestRepaint();
    }
    // A failed save of a setting is told the first time only: the user learns it
    // once, not at every press of a button.
    void tellNotSaved(UnsavedSetting what) {
        if (!unsavedTold[static_cast<std::size_t>(what)].exchange(true) && hooks.settingNotSaved)
            hooks.settingNotSaved(what);
    }
};

} // namespace vux
