#pragma once
// What the macro page's recorder and editor remember between two user actions.
// Touched by the UI thread only.

#include "macros/KeyNames.h"
#include "macros/MacroTable.h"

#include <array>
#include <cstdint>

namespace vux {

inline constexpr int kHeldKeyCapacity = 9;

struct MacroEditorState {
    // Recorder
    bool recording = false;
    int32_t recSlot = 0;     // macro being recorded
    int32_t recCount = 0;    // events stored in this recording
    int32_t lastMessage = 0; // kind and key of the last keyboard message taken
    int32_t lastKey = 0;
    std::array<uint8_t, kHeldKeyCapacity>
        heldKeys{}; // pressed and not yet released, in press order
    int32_t heldCount = 0;
    int32_t lastEventTime = 0; // millisecond of the UTC day at the previous key message
    EventLineCounters lines;   // presses and releases listed

    // Editor
    int32_t shownMacro = -1;    // the macro whose events the event list shows
    int32_t selectedLine = 0;   // the event line selected whenever the list is rebuilt
    int32_t menuMacro = 0;      // the macro the context-menu commands act on
    int32_t menuLine = -1;      // event-list selection at the last right click
    int32_t menuEvent = 0;      // menuLine / 2
    int32_t eventLineCount = 0; // event-list lines at the last right click

    // The macros as the user's macro file holds them (last loaded or saved),
    // to tell unsaved edits.
    MacroSet savedMacros;
};

} // namespace vux
