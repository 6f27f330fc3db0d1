/*
 * Implements the editor's page interface in memory, so tests can set the fields directly and then
 * inspect the lists, the selections, the message log and the edit count. The macro selection and
 * the event selection each fall back to -1 whenever they would point past the end of their list.
 * The repeat field starts as "1" and disabled.
 */
#pragma once
// The macro page's four controls as plain lists and strings, recording what the
// editor asked of them.

#include "macros/MacroEditor.h"

#include <QStringList>

namespace vux::test {

class FakeMacroPage final : public MacroPageControls {
public:
    void clearMacroLines() override {
        macros.clear();
        macroSel = -1;
    }
    void appendMacroLine(const QString& text) override { macros.append(text); }
    // Lines after the removed one move up by one. The selection is cleared only when it now falls
    // past the end, so a selection at a lower index keeps its number.
    void removeMacroLine(int line) override {
        macros.removeAt(line);
        if (macroSel >= macros.size())
            macroSel = -1;
    }
    int macroLineCount() const override { return static_cast<int>(macros.size()); }
    QString macroLine(int line) const override { return macros.value(line); }
    int macroSelection() const override { return macroSel; }
    // An index at or past the end, such as one beyond the last line, selects nothing. A negative
    // index is stored as given.
    void selectMacroLine(int line) override { macroSel = line < macros.size() ? line : -1; }

    QString nameText() const override { return name; }
    void setNameText(const QString& text) override { name = text; }
    QString repeatText() const override { return repeat; }
    void setRepeatText(const QString& text) override { repeat = text; }
    void setRepeatEnabled(bool enabled) override { repeatEnabled = enabled; }

    EventListSink& eventLines() override { return events; }
    // The line texts and the selection are reset together, as a list control would do when it is
    // emptied.
    void clearEventLines() override {
        events.lines.clear();
        events.selection = -1;
    }
    QString eventLine(int line) const override { return events.lines.value(line); }
    // The sink's own selection is reported as -1 once the lines shrink below it. A selection set
    // through eventLines() therefore never names a line that is gone.
    int eventSelection() const override {
        return events.selection < events.lines.size() ? events.selection : -1;
    }
    // Only counts the calls, so tests can see whether Modify Delay opened an in-place edit.
    void beginLineEdit() override { ++lineEditsBegun; }
    void showMessage(const QString& text) override { messages.append(text); }

    QStringList macros;
    int macroSel = -1;
    QString name;
    // Matches the text that the editor writes for a count of one.
    QString repeat = QStringLiteral("1");
    bool repeatEnabled = false;
    StringListSink events;
    int lineEditsBegun = 0;
    QStringList messages;
};

} // namespace vux::test
