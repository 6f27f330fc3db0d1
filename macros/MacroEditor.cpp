/*
 * Connects the macro table to the macro page's controls. It fills the macro list and the event
 * list from table snapshots, maps right-click menu ids to event commands, and edits names, repeat
 * counts, events and delays in place. Writes to table slots happen under table_.lock, while
 * macroCount and selectedMacro are set outside it. Recording goes through a MacroRecorder built on
 * demand over the same table and state, and most edits return unchanged while editor_.recording is
 * set. rightClick must run before runCommand, because it records the macro, line and event the
 * menu acts on.
 */
#include "macros/MacroEditor.h"

#include "macros/MacroFile.h"
#include "platform/ini/IniFile.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>

namespace vux {

namespace {

// Each menu command has one id in the English menu and one in the Chinese menu; both ids map to
// the same command.
struct CommandId {
    int english;
    int chinese;
    EventCommand command;
};

constexpr std::array<CommandId, 14> kCommandIds{{
    {32802, 32817, {EventCommandKind::InsertBefore, kKeyMouseLeft, kActionDown}},
    {32803, 32818, {EventCommandKind::InsertBefore, kKeyMouseLeft, kActionUp}},
    {32804, 32820, {EventCommandKind::InsertBefore, kKeyMouseRight, kActionDown}},
    {32805, 32821, {EventCommandKind::InsertBefore, kKeyMouseRight, kActionUp}},
    {32806, 32823, {EventCommandKind::InsertBefore, kKeyMouseMiddle, kActionDown}},
    {32807, 32824, {EventCommandKind::InsertBefore, kKeyMouseMiddle, kActionUp}},
    {32809, 32829, {EventCommandKind::InsertAfter, kKeyMouseLeft, kActionDown}},
    {32810, 32830, {EventCommandKind::InsertAfter, kKeyMouseLeft, kActionUp}},
    {32811, 32831, {EventCommandKind::InsertAfter, kKeyMouseRight, kActionDown}},
    {32812, 32832, {EventCommandKind::InsertAfter, kKeyMouseRight, kActionUp}},
    {32813, 32833, {EventCommandKind::InsertAfter, kKeyMouseMiddle, kActionDown}},
    {32814, 32834, {EventCommandKind::InsertAfter, kKeyMouseMiddle, kActionUp}},
    {32780, 32835, {EventCommandKind::ModifyDelay}},
    {32781, 32836, {EventCommandKind::DeleteEvent}},
}};

// The characters a user sees in text (grapheme clusters).
qsizetype shownCharacters(const QString& text) {
    // For "a😀" the text is three UTF-16 units, but the finder stops at units 1 and 3, so the count
    // is two characters.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype n = 0;
    // toNextBoundary returns -1 once past the end, so the loop counts one boundary per character
    // after the start.
    while (finder.toNextBoundary() > 0)
        ++n;
    return n;
}

// The number at the start of a delay line ("    120ms"), clamped to a wait.
uint16_t delayOfLine(const QString& line) {
    // Only the text before "ms" is parsed; without "ms" the whole line is parsed. The clamp maps a
    // typed 70000 to 65535 and a negative value to 0.
    const qsizetype ms = line.indexOf(QStringLiteral("ms"));
    const int v = ini::wtoi(ms >= 0 ? line.left(ms) : line);
    return static_cast<uint16_t>(std::clamp(v, 0, 65535));
}

} // namespace

std::optional<EventCommand> eventCommandOfId(int id) {
    // A linear search; an id that is in neither menu gives nullopt.
    for (const CommandId& c : kCommandIds)
        if (c.english == id || c.chinese == id)
            return c.command;
    return std::nullopt;
}

// An empty result means the name is accepted. The checks run in this order: empty, too long, then
// already used.
QString macroNameProblem(const MacroTable& table, const QString& name, bool english) {
    if (name.isEmpty())
        return english ? QStringLiteral("Type a name for the macro first.")
                       : QStringLiteral("请先输入宏名称。");
    // kMacroNameUnits includes the terminator, so a name may be at most kMacroNameUnits - 1 UTF-16
    // units long.
    if (name.size() >= kMacroNameUnits) {
        const int limit = kMacroNameUnits - 1;
        // The limit is in UTF-16 units: say so when the name has characters that take two.
        if (shownCharacters(name) == name.size())
            return english ? QStringLiteral("A macro name has at most %1 characters.").arg(limit)
                           : QStringLiteral("宏名称最多 %1 个字符。").arg(limit);
        return english ? QStringLiteral("A macro name has room for %1 characters, and emoji and "
                                        "some other characters take two: this name needs %2.")
                             .arg(limit)
                             .arg(name.size())
                       : QStringLiteral(
                             "宏名称最多 %1 个字符，表情符号等字符各占两个：此名称需要 %2 个。")
                             .arg(limit)
                             .arg(name.size());
    }
    // Any result below macroCount counts as a match among the stored macros.
    if (findMacroByName(table, name) < table.macroCount)
        return english ? QStringLiteral("A macro with this name exists already; it is selected.")
                       : QStringLiteral("已有同名的宏，已选中它。");
    return {};
}

MacroEditor::MacroEditor(MacroTable& table, MacroEditorState& editor, MacroPageControls& page,
                         bool english, MillisecondOfDay clock)
    : table_(table), editor_(editor), page_(page), english_(english), clock_(std::move(clock)) {}

// Built afresh on each call over the editor's table, state, event list, language and clock, so
// whatever must last between calls has to live in editor_.
MacroRecorder MacroEditor::recorder() {
    return {table_, editor_, page_.eventLines(), english_, clock_};
}

int32_t MacroEditor::startupSelectedLine(const MacroTable& table) {
    const int m = table.selectedMacro;
    if (m < 0 || m >= kMacroTableSize)
        return 0;
    const int n = table.snapshot(m).eventCount;
    return n > 0 ? 2 * n - 2 : 0;
}

void MacroEditor::refillMacroList() {
    page_.clearMacroLines();
    const int count = table_.macroCount;
    {
        // Names are read under the lock, up to the count read before it was taken.
        std::lock_guard guard(table_.lock);
        for (int i = 0; i < count; ++i)
            page_.appendMacroLine(macroName(table_.slotAt(i)));
    }
    if (count == 0)
        return;
    // Keeps the stored selection inside the list: a selectedMacro of 7 with 5 lines becomes 4.
    table_.selectedMacro = std::clamp<int32_t>(table_.selectedMacro, 0, page_.macroLineCount() - 1);
    page_.selectMacroLine(table_.selectedMacro);
    macroSelectionChanged();
}

void MacroEditor::macroSelectionChanged() {
    int s = page_.macroSelection();
    // While recording runs, the macro being recorded stays selected, and the
    // event list shows its keys as they come.
    if (editor_.recording && s != editor_.recSlot) {
        s = editor_.recSlot;
        page_.selectMacroLine(s);
    }
    // This also rejects a selection of -1 (none) and a line past the stored macros.
    if (s < 0 || s >= table_.macroCount)
        return;
    table_.selectedMacro = s;
    page_.setNameText(page_.macroLine(s));
    refreshEventList(s);
}

void MacroEditor::refreshEventList(int macro) {
    // Clearing the counters together with the list keeps them matched to the lines refillled
    // below.
    editor_.lines = {};
    page_.clearEventLines();
    // shownMacro is set even for an out-of-range macro, such as the -1 from deleteMacro, so that
    // delayEdited's range check rejects it afterwards.
    editor_.shownMacro = macro;
    if (macro < 0 || macro >= kMacroTableSize)
        return;
    const MacroSlot m = table_.snapshot(macro);
    // The field shows this macro's count, also for a macro without events, so
    // that a save never gives it another macro's count.
    if (m.repeatEnabled == 1)
        page_.setRepeat(QString::number(m.repeatCount), true);
    else
        page_.setRepeat(QStringLiteral("1"), false);
    // The macro being recorded holds recCount events until the recording stops.
    const int n = editor_.recording && macro == editor_.recSlot ? editor_.recCount : m.eventCount;
    for (int i = 0; i < n; ++i)
        addEventLines(page_.eventLines(), editor_.lines, m, i, english_,
                      {.recording = editor_.recording, .selectedLine = editor_.selectedLine});
}

void MacroEditor::addMacro() {
    const QString name = page_.nameText();
    page_.focusMacroList();
    const int count = table_.macroCount;
    // The checks run in a fixed order: the table limit, then the name problem, then recording;
    // only then is the slot written.
    if (count >= kMacroMax)
        return;
    if (const QString problem = macroNameProblem(table_, name, english_); !problem.isEmpty()) {
        // For an empty name existing is count, so only the message shows; for a duplicate it is
        // the stored macro, which is then selected.
        const int existing = name.isEmpty() ? count : findMacroByName(table_, name);
        if (existing < count) {
            table_.selectedMacro = existing;
            page_.selectMacroLine(existing);
            // Its events and count are shown, so a save stores its own count.
            macroSelectionChanged();
        }
        page_.showMessage(problem);
        return;
    }
    if (editor_.recording)
        return; // the slot being recorded must keep its place
    {
        std::lock_guard guard(table_.lock);
        // The new slot at count is filled before macroCount is raised to include it.
        table_.slotAt(count) = newMacro(name);
    }
    table_.selectedMacro = count;
    page_.appendMacroLine(name);
    table_.macroCount = static_cast<int16_t>(count + 1);
    page_.selectMacroLine(count);
    refreshEventList(count);
}

void MacroEditor::deleteMacro() {
    const int count = table_.macroCount;
    if (page_.macroLineCount() == 0 || editor_.recording || count == 0)
        return;
    const int s = std::clamp(page_.macroSelection(), 0, count - 1);
    {
        std::lock_guard guard(table_.lock);
        // Entries after s move down one: with 4 macros, deleting entry 1 moves entries 2 and 3 to
        // 1 and 2 and clears entry 3, leaving a count of 3.
        for (int i = s; i < count - 1; ++i)
            table_.slotAt(i) = table_.slotAt(i + 1);
        table_.slotAt(count - 1) = MacroSlot{}; // an entry past the macros holds nothing
    }
    table_.macroCount = static_cast<int16_t>(count - 1);
    page_.removeMacroLine(s);
    // The selection moves to the entry before the deleted one, or stays at 0 when the first was
    // deleted.
    const int t = s <= 0 ? 0 : s - 1;
    table_.selectedMacro = t;
    if (page_.macroLineCount() > 0) {
        page_.selectMacroLine(t);
        page_.setNameText(page_.macroLine(t));
    } else {
        page_.setNameText({});
        page_.setRepeat(QStringLiteral("1"), false);
    }
    // -1 when the list is now empty: refreshEventList clears the list and stops.
    refreshEventList(page_.macroLineCount() > 0 ? t : -1);
}

bool MacroEditor::saveMacros(const QString& path) {
    // Returns true without writing the file while recording runs.
    if (editor_.recording)
        return true; // the macro being recorded is complete only when recording stops
    // The corrected field value becomes the selected macro's repeatCount before the file is
    // written.
    const uint16_t v = correctRepeatField();
    const int m = table_.selectedMacro;
    if (m >= 0 && m < table_.macroCount) {
        std::lock_guard guard(table_.lock);
        table_.slotAt(m).repeatCount = v;
    }
    return saveMacroFile(table_, path);
}

uint16_t MacroEditor::correctRepeatField() {
    const QString typed = page_.repeatText();
    const uint16_t v = validRepeatCount(ini::wtoi(typed));
    // The field is rewritten only when its text differs from the decimal form of the count kept,
    // so it always ends up showing what is stored.
    if (QString::number(v) != typed)
        page_.setRepeatText(QString::number(v));
    return v;
}

void MacroEditor::repeatFieldEdited() {
    const int m = table_.selectedMacro;
    if (editor_.recording || m < 0 || m >= table_.macroCount)
        return;
    const uint16_t v = correctRepeatField();
    std::lock_guard guard(table_.lock);
    MacroSlot& slot = table_.slotAt(m);
    // With repetition off the field shows 1 and the stored count waits for it to come back on.
    if (slot.repeatEnabled == 1)
        slot.repeatCount = v;
}

void MacroEditor::toggleRepeat() {
    const int m = table_.selectedMacro;
    if (editor_.recording || m < 0 || m >= table_.macroCount)
        return;
    std::lock_guard guard(table_.lock);
    MacroSlot& slot = table_.slotAt(m);
    if (slot.repeatEnabled == 0) {
        slot.repeatEnabled = 1;
        // Switching repetition on checks the stored count again; switching it off leaves
        // repeatCount untouched, and the field shows 1.
        slot.repeatCount = validRepeatCount(slot.repeatCount);
        page_.setRepeat(QString::number(slot.repeatCount), true);
    } else {
        slot.repeatEnabled = 0;
        page_.setRepeat(QStringLiteral("1"), false);
    }
}

// Returns true only when a recording starts; stopping a recording, or having no macros, returns
// false.
bool MacroEditor::toggleRecording() {
    page_.focusEventList();
    if (editor_.recording) {
        stopRecording();
        return false;
    }
    if (page_.macroLineCount() == 0)
        return false;
    // A selection of -1 (none) becomes entry 0.
    const int s = std::clamp(page_.macroSelection(), 0, page_.macroLineCount() - 1);
    recorder().start(s, page_.macroLine(s));
    page_.setRepeat(QStringLiteral("1"), false);
    page_.clearEventLines();
    editor_.shownMacro = s;
    return true;
}

void MacroEditor::stopRecording() {
    if (!editor_.recording)
        return;
    recorder().stop();
    // The list and its counters follow the committed macro, its last event selected.
    const int n = table_.snapshot(editor_.recSlot).eventCount;
    editor_.selectedLine = n > 0 ? 2 * n - 2 : 0;
    refreshEventList(editor_.recSlot);
}

bool MacroEditor::takeKey(int32_t kind, uint32_t key) {
    return recorder().take(kind, key);
}

bool MacroEditor::commandsAllowed() const {
    return !editor_.recording && editor_.menuMacro >= 0 && editor_.menuMacro < table_.macroCount;
}

bool MacroEditor::rightClick(int line, bool insideList) {
    editor_.selectedLine = line;
    page_.eventLines().setSelection(line);
    const int count = page_.eventLines().lineCount();
    editor_.eventLineCount = count;
    // The menu shows only inside the list, either on an existing line or when the list is empty.
    const bool show = insideList && (line < count || count == 0);
    editor_.menuLine = page_.eventSelection();
    editor_.menuMacro = std::min(page_.macroSelection(), kLastMenuMacro);
    editor_.menuEvent = editor_.menuLine / 2;
    return show;
}

bool MacroEditor::insertEvent(int macro, int pos, uint8_t keyCode, uint8_t action) {
    std::unique_lock guard(table_.lock);
    MacroSlot& m = table_.slotAt(macro);
    const int n = m.eventCount;
    if (n >= kEditorEventLimit) {
        // The lock is released before the message is shown, so the table is not held while it is
        // up.
        guard.unlock();
        page_.showMessage(overflowMessage());
        return false;
    }
    // A position from an older right click may lie past the events now there.
    pos = std::clamp(pos, 0, n);
    m.eventCount = static_cast<uint8_t>(n + 1);
    // Shifts events and their waits up from pos: with n = 3 and pos = 1, entries 2→3 and 1→2 move,
    // and the new event takes entry 1 with the default wait.
    for (int k = n; k > pos; --k) {
        m.events[k] = m.events[k - 1];
        m.delays[k] = m.delays[k - 1];
    }
    // The selected line moves down two lines, one event line and one delay line.
    editor_.selectedLine += 2;
    m.events[pos] = {keyCode, action};
    m.delays[pos] = kDefaultEventWaitMs;
    return true;
}

void MacroEditor::runCommand(const EventCommand& command) {
    if (!commandsAllowed())
        return;
    const int m = editor_.menuMacro;
    switch (command.kind) {
    case EventCommandKind::InsertBefore:
        insertEvent(m, editor_.menuEvent, command.keyCode, command.action);
        break;
    case EventCommandKind::InsertAfter:
        // In an empty list there is no event to insert after, so the new event becomes event 0 and
        // its line is selected.
        if (page_.eventLines().lineCount() == 0) {
            if (insertEvent(m, 0, command.keyCode, command.action))
                editor_.selectedLine = 0;
        } else {
            insertEvent(m, editor_.menuEvent + 1, command.keyCode, command.action);
        }
        break;
    case EventCommandKind::DeleteEvent: {
        std::lock_guard guard(table_.lock);
        MacroSlot& slot = table_.slotAt(m);
        const int count = slot.eventCount;
        // The menu's event may be gone since the right click, for example after an earlier delete.
        if (editor_.menuEvent >= count)
            break; // nothing under the click any more
        const int n = count - 1;
        slot.eventCount = static_cast<uint8_t>(n);
        for (int k = editor_.menuEvent; k < n; ++k) {
            slot.events[k] = slot.events[k + 1];
            slot.delays[k] = slot.delays[k + 1];
        }
        editor_.selectedLine = editor_.selectedLine > 2 ? editor_.selectedLine - 2 : 0;
        break;
    }
    case EventCommandKind::ModifyDelay:
        // Opens the line editor only on a delay line (odd and above 0); it returns before the list
        // is rebuilt, because nothing has changed yet.
        if (editor_.eventLineCount != 0 && editor_.selectedLine > 0 &&
            isDelayLine(editor_.selectedLine))
            page_.beginLineEdit();
        return;
    }
    refreshEventList(m);
}

void MacroEditor::delayEdited(int line) {
    const int m = editor_.shownMacro;
    if (editor_.recording || m < 0 || m >= table_.macroCount)
        return;
    if (line > 0 && isDelayLine(line) && line < page_.eventLines().lineCount()) {
        const uint16_t v = delayOfLine(page_.eventLine(line));
        std::lock_guard guard(table_.lock);
        MacroSlot& slot = table_.slotAt(m);
        if (eventOfLine(line) < slot.eventCount)
            slot.delays[eventOfLine(line)] = v;
    }
    // An event line keeps its event: the list is rebuilt from the table.
    if (line >= 0)
        editor_.selectedLine = line;
    // Rebuilding from the table also undoes any text typed over an event line or a rejected delay
    // line.
    refreshEventList(m);
}

} // namespace vux
