/*
 * Records keyboard messages into a macro slot. start resets the recording state and seeds the
 * slot, take turns each accepted press or release into the next event and its event-list lines,
 * and stop sets the slot's event count. Events are written into the slot as they arrive, but
 * eventCount changes only at stop. Waits are measured in UTC milliseconds of the day, carried
 * between calls in the editor state's lastEventTime.
 */
#include "macros/MacroRecorder.h"

#include "macros/MacroFile.h"

#include <QDateTime>
#include <QTime>

#include <algorithm>

namespace vux {

int32_t utcMillisecondOfDay() {
    return QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay();
}

// Example: a last message just before midnight and a current one just after give a negative
// difference, and adding a day's milliseconds turns it into the short real wait. Long pauses are
// cut to kElapsedCapMs.
int32_t elapsedMs(MacroEditorState& editor, int32_t nowMsOfDay) {
    int32_t d = nowMsOfDay - editor.lastEventTime;
    editor.lastEventTime = nowMsOfDay;
    if (d < 0)
        d += kMillisecondsPerDay;
    return std::min(d, kElapsedCapMs);
}

void MacroRecorder::start(int slot, const QString& name) {
    editor.heldCount = 0;
    editor.heldKeys.fill(0);
    editor.recSlot = slot;
    editor.lines = {};
    editor.recCount = 0;
    {
        std::lock_guard guard(table.lock);
        MacroSlot& m = table.slotAt(slot);
        // The recorded slot starts as a copy of the table's last slot; its name and repeat
        // settings are then overwritten.
        m = table.slotAt(kMacroTableSize - 1);
        setMacroName(m, name);
        m.repeatEnabled = 0;
        m.repeatCount = 1;
    }
    table.selectedMacro = slot;
    editor.recording = true;
}

void MacroRecorder::stop() {
    editor.recording = false;
    std::lock_guard guard(table.lock);
    // Events written by take become part of the macro only when this count is set.
    table.slotAt(editor.recSlot).eventCount = static_cast<uint8_t>(editor.recCount);
}

bool MacroRecorder::take(int32_t kind, uint32_t key) {
    const bool down = isKeyDownMessage(kind);
    if (!editor.recording || (!down && !isKeyUpMessage(kind)))
        return false;
    auto remember = [&] {
        editor.lastMessage = kind;
        editor.lastKey = static_cast<int32_t>(key);
    };
    // The same message again is the auto-repeat of a held key.
    if (kind == editor.lastMessage && static_cast<int32_t>(key) == editor.lastKey) {
        remember();
        return false;
    }
    if (editor.recCount >= kRecordedEventLimit) {
        remember();
        return false;
    }
    const uint8_t code = static_cast<uint8_t>(key & 0xFF);
    auto held = editor.heldKeys.begin();
    auto heldEnd = held + editor.heldCount;
    if (down) {
        // Presses beyond the limit, or beyond the keys that can be held at once, are refused.
        if (editor.lines.downLines >= kRecordedPressLimit || editor.heldCount >= kHeldKeyCapacity)
            return false;
        *heldEnd = code;
        ++editor.heldCount;
    } else {
        auto found = std::find(held, heldEnd, code);
        if (found == heldEnd)
            return false; // its press was not recorded
        std::copy(found + 1, heldEnd, found);
        --editor.heldCount;
        editor.heldKeys[static_cast<std::size_t>(editor.heldCount)] = 0;
    }
    // The clock is read only for recorded events, so each wait runs from the previous recorded
    // event.
    const int32_t waited = elapsedMs(editor, clock());
    const int index = editor.recCount;
    MacroSlot copy;
    {
        std::lock_guard guard(table.lock);
        MacroSlot& m = table.slotAt(editor.recSlot);
        m.events[index] = {code, down ? kActionDown : kActionUp};
        // The wait before this event is stored as the previous event's delay. The newest event
        // gets kDefaultEventWaitMs until the next event overwrites it, and the first event writes
        // no delay.
        if (index > 0) {
            m.delays[index - 1] = static_cast<uint16_t>(waited);
            m.delays[index] = kDefaultEventWaitMs;
        }
        copy = m;
    }
    // The list lines are built from the copy, outside the lock.
    addEventLines(list, editor.lines, copy, index, english,
                  {.recording = true, .selectedLine = editor.selectedLine});
    ++editor.recCount;
    remember();
    return true;
}

} // namespace vux
