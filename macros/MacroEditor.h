#pragma once
// The macro editor of the macro page: macros added, deleted and saved by name,
// repeat mode, recording, and the events of a macro edited through the event
// list's context menu and its in-place delay editor. It works on the macro
// table in memory; only saving writes a file. The page's four controls are
// reached through MacroPageControls, so the rules run against a plain fake.

#include "macros/MacroEditorState.h"
#include "macros/MacroRecorder.h"
#include "macros/MacroTable.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace vux {

inline constexpr int kEditorEventLimit = 254;
inline constexpr int kLastMenuMacro = 11;

// The four controls of the macro page as the editor uses them. Selecting a
// line through this interface never counts as the user's selection.
class MacroPageControls {
public:
    virtual ~MacroPageControls() = default;

    // macroList
    virtual void clearMacroLines() = 0;
    virtual void appendMacroLine(const QString& text) = 0;
    virtual void removeMacroLine(int line) = 0;
    virtual int macroLineCount() const = 0;
    virtual QString macroLine(int line) const = 0;
    virtual int macroSelection() const = 0; // -1 when none
    virtual void selectMacroLine(int line) = 0;
    virtual void focusMacroList() {}

    // nameEdit and repeatEdit
    virtual QString nameText() const = 0;
    virtual void setNameText(const QString& text) = 0;
    virtual QString repeatText() const = 0;
    virtual void setRepeatText(const QString& text) = 0;
    virtual void setRepeatEnabled(bool enabled) = 0;
    void setRepeat(const QString& text, bool enabled) {
        setRepeatText(text);
        setRepeatEnabled(enabled);
    }

    // eventsList; its sink's setSelection selects nothing for a line past the end
    virtual EventListSink& eventLines() = 0;
    virtual void clearEventLines() = 0;
    virtual QString eventLine(int line) const = 0;
    virtual int eventSelection() const = 0; // -1 when none
    virtual void focusEventList() {}
    // Opens the in-place editor on the selected line.
    virtual void beginLineEdit() = 0;

    // A message box owned by the main window.
    virtual void showMessage(const QString& text) = 0;
};

// What a context-menu item does.
enum class EventCommandKind { InsertBefore, InsertAfter, ModifyDelay, DeleteEvent };
struct EventCommand {
    EventCommandKind kind;
    uint8_t keyCode = 0;
    uint8_t action = 0;
};
// The command of a menu item id of either language's context menu.
std::optional<EventCommand> eventCommandOfId(int id);

inline QString overflowMessage() {
    return QStringLiteral("Overflow!!!");
}

class MacroEditor {
public:
    MacroEditor(MacroTable& table, MacroEditorState& editor, MacroPageControls& page, bool english,
                MillisecondOfDay clock = utcMillisecondOfDay);

    void refillMacroList();
    // The user selected a line of the macro list.
    void macroSelectionChanged();
    void refreshEventList(int macro);

    void addMacro();
    void deleteMacro();
    // Stores the repeat count (corrected into 1..65535) and writes the table to
    // path. Returns false when the file could not be written.
    bool saveMacros(const QString& path);
    void toggleRepeat();
    // The user finished typing a repeat count: the field shows it within
    // 1..65535, and with repetition on it is the macro's count.
    void repeatFieldEdited();
    // Starts or stops recording into the selected macro; returns whether
    // recording runs now.
    bool toggleRecording();
    // Stops a recording that runs, committing what was recorded.
    void stopRecording();
    // A keyboard message from the key source while recording runs.
    bool takeKey(int32_t kind, uint32_t key);

    // Right-button release over the event list at line (from the list's
    // first line, past the end allowed); returns whether the menu opens.
    bool rightClick(int line, bool insideList);
    void runCommand(const EventCommand& command);
    // Adds an event at pos of macro; refused with "Overflow!!!" on a full macro.
    bool insertEvent(int macro, int pos, uint8_t keyCode, uint8_t action);
    // The in-place editor closed on line (kept or cancelled): a delay line's
    // number becomes that wait, clamped to 0..65535.
    void delayEdited(int line);

    // The line selected at start-up: the last event of the selected macro.
    static int32_t startupSelectedLine(const MacroTable& table);

private:
    bool commandsAllowed() const;
    // The field's count corrected into 1..65535 and shown so.
    uint16_t correctRepeatField();
    MacroRecorder recorder();

    MacroTable& table_;
    MacroEditorState& editor_;
    MacroPageControls& page_;
    bool english_;
    MillisecondOfDay clock_;
};

// The hint shown when a name cannot become a macro; empty when it can.
QString macroNameProblem(const MacroTable& table, const QString& name, bool english);

} // namespace vux
