// The macro editor's commands on a small fixture: two macros, the first with
// three events, the second empty, shown through a fake page.

#include "macros/MacroEditor.h"

#include "FakeMacroPage.h"
#include "macros/MacroFile.h"
#include "platform/ini/IniFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace vux {
namespace {

using test::FakeMacroPage;

// Each menu command has one id per language, and command() picks the field for the language under
// test. Every command is looked up through eventCommandOfId, whatever the number.
struct Ids {
    int english;
    int chinese;
};
constexpr Ids kLeftDownBefore{32802, 32817};
constexpr Ids kRightUpBefore{32805, 32821};
constexpr Ids kLeftDownAfter{32809, 32829};
constexpr Ids kLeftUpAfter{32810, 32830};
constexpr Ids kMiddleDownAfter{32813, 32833};
constexpr Ids kModifyDelay{32780, 32835};
constexpr Ids kDeleteEvent{32781, 32836};

// A value-initialized slot. Entries past macroCount are compared with it byte for byte.
const MacroSlot kBlank{};

// One event as the tests write it: the key code, the action and the delay stored with it. The
// defaulted operator== compares the three members.
struct Ev {
    uint8_t key;
    uint8_t action;
    uint16_t delay;
    bool operator==(const Ev&) const = default;
};

class Editor : public ::testing::Test {
protected:
    // Builds Alpha with repeat count 4 and three events, and Beta empty with count 1. The start-up
    // line is stored in the state before refillMacroList fills the fake page, and the refill then
    // shows that line selected.
    Editor() {
        MacroSlot& alpha = table.slotAt(0);
        setMacroName(alpha, QStringLiteral("Alpha"));
        alpha.repeatCount = 4;
        put(alpha, {{'A', kActionDown, 50}, {'A', kActionUp, 70}, {'B', kActionDown, 30}});
        setMacroName(table.slotAt(1), QStringLiteral("Beta"));
        table.slotAt(1).repeatCount = 1;
        table.macroCount = 2;
        table.selectedMacro = 0;
        state.selectedLine = MacroEditor::startupSelectedLine(table);
        editor.refillMacroList();
    }

    // Sets eventCount and overwrites only the first events.size() events and delays. Later entries
    // keep whatever they held.
    static void put(MacroSlot& m, const std::vector<Ev>& events) {
        m.eventCount = static_cast<uint8_t>(events.size());
        for (std::size_t k = 0; k < events.size(); ++k) {
            m.events[k] = {events[k].key, events[k].action};
            m.delays[k] = events[k].delay;
        }
    }
    std::vector<Ev> events(int macro) const {
        const MacroSlot& m = table.slotAt(macro);
        std::vector<Ev> out;
        for (int k = 0; k < m.eventCount; ++k)
            out.push_back({m.events[k].keyCode, m.events[k].action, m.delays[k]});
        return out;
    }
    // Runs the command that the chosen language's menu id maps to.
    void command(Ids ids, bool english = true) {
        editor.runCommand(*eventCommandOfId(english ? ids.english : ids.chinese));
    }

    MacroTable table;
    MacroEditorState state;
    FakeMacroPage page;
    int32_t now = 0;
    // Declared after table, state, page and now, so those members are constructed before the
    // editor that refers to them. The clock lambda reads now, so tests move time by assigning it
    // before each key.
    MacroEditor editor{table, state, page, true, [this] { return now; }};
};

TEST_F(Editor, OpeningThePageListsTheMacrosAndTheSelectedOnesEvents) {
    EXPECT_EQ(page.macros, (QStringList{"Alpha", "Beta"}));
    EXPECT_EQ(page.macroSel, 0);
    EXPECT_EQ(page.name, QStringLiteral("Alpha"));
    EXPECT_EQ(page.events.lines, (QStringList{"[↓]A", "    50ms", "[↑]A", "    70ms", "[↓]B"}));
    EXPECT_EQ(state.selectedLine, 4); // the last event line at start-up
    EXPECT_EQ(page.events.selection, 4);
}

// line is the list line clicked, expected holds the events afterwards, and selectedLine is where
// the selection must land.
struct InsertCase {
    int line;
    Ids ids;
    std::vector<Ev> expected;
    int selectedLine;
};

TEST_F(Editor, InsertsBeforeAndAfterOnEventAndDelayLines) {
    const std::vector<Ev> start = events(0);
    const std::vector<InsertCase> cases{
        {0, kLeftDownBefore, {{240, 1, 30}, {'A', 1, 50}, {'A', 2, 70}, {'B', 1, 30}}, 2},
        {1, kRightUpBefore, {{241, 2, 30}, {'A', 1, 50}, {'A', 2, 70}, {'B', 1, 30}}, 3},
        {2, kLeftDownBefore, {{'A', 1, 50}, {240, 1, 30}, {'A', 2, 70}, {'B', 1, 30}}, 4},
        {4, kMiddleDownAfter, {{'A', 1, 50}, {'A', 2, 70}, {'B', 1, 30}, {242, 1, 30}}, 6},
        {3, kLeftUpAfter, {{'A', 1, 50}, {'A', 2, 70}, {240, 2, 30}, {'B', 1, 30}}, 5},
        {0, kLeftDownAfter, {{'A', 1, 50}, {240, 1, 30}, {'A', 2, 70}, {'B', 1, 30}}, 2},
    };
    for (bool english : {true, false}) {
        for (const InsertCase& c : cases) {
            put(table.slotAt(0), start);
            editor.refreshEventList(0);
            ASSERT_TRUE(editor.rightClick(c.line, true));
            command(c.ids, english);
            EXPECT_EQ(events(0), c.expected) << "line " << c.line;
            EXPECT_EQ(state.selectedLine, c.selectedLine) << "line " << c.line;
            // Four events make 2×4−1 = 7 lines.
            EXPECT_EQ(page.events.lines.size(), 7);
            EXPECT_EQ(page.events.selection, c.selectedLine);
        }
    }
}

TEST_F(Editor, InsertAfterOnAnEmptyMacroGivesOneLine) {
    page.selectMacroLine(1);
    editor.macroSelectionChanged();
    ASSERT_TRUE(page.events.lines.isEmpty());
    ASSERT_TRUE(editor.rightClick(0, true)); // the menu opens on an empty list
    command(kLeftDownAfter);
    EXPECT_EQ(page.events.lines, QStringList{"[↓]Left_Key"});
    EXPECT_EQ(state.selectedLine, 0);
    EXPECT_EQ(events(1), (std::vector<Ev>{{240, 1, 30}}));
}

TEST_F(Editor, TheMenuOpensOnlyOverLinesOfTheList) {
    EXPECT_FALSE(editor.rightClick(5, true)); // past the last line
    EXPECT_EQ(state.menuLine, -1);
    EXPECT_EQ(state.menuEvent, 0);
    EXPECT_FALSE(editor.rightClick(1, false));
    EXPECT_TRUE(editor.rightClick(4, true));
    EXPECT_EQ(state.menuEvent, 2);
}

TEST_F(Editor, DeleteRemovesTheEventWithItsWait) {
    editor.rightClick(3, true); // the delay after event 1
    command(kDeleteEvent);
    EXPECT_EQ(events(0), (std::vector<Ev>{{'A', 1, 50}, {'B', 1, 30}}));
    EXPECT_EQ(state.selectedLine, 1);
    editor.rightClick(0, true);
    command(kDeleteEvent, false);
    editor.rightClick(0, true);
    command(kDeleteEvent);
    EXPECT_TRUE(events(0).empty());
    EXPECT_TRUE(page.events.lines.isEmpty());
    editor.rightClick(0, true);
    command(kDeleteEvent); // nothing left to delete
    EXPECT_EQ(table.slotAt(0).eventCount, 0);
}

TEST_F(Editor, ModifyDelayOpensTheEditorOnDelayLinesOnly) {
    editor.rightClick(2, true);
    command(kModifyDelay);
    EXPECT_EQ(page.lineEditsBegun, 0);
    editor.rightClick(3, true);
    command(kModifyDelay);
    EXPECT_EQ(page.lineEditsBegun, 1);
}

TEST_F(Editor, ATypedDelayIsStoredClamped) {
    struct Case {
        const char* typed;
        uint16_t stored;
    };
    const std::vector<Case> cases{{"250ms", 250},         {"250", 250},      {"abc", 0},
                                  {"  12 ms", 12},        {"-5", 0},         {"70000", 65535},
                                  {"99999999999", 65535}, {"65535ms", 65535}};
    for (const Case& c : cases) {
        editor.rightClick(3, true);
        page.events.lines[3] = QString::fromUtf8(c.typed);
        editor.delayEdited(3);
        EXPECT_EQ(int{table.slotAt(0).delays[1]}, c.stored) << c.typed;
        EXPECT_EQ(page.events.lines[3], delayLineText(c.stored));
    }
}

// Leaving a delay line's text unchanged keeps the wait. Editing an event line restores its event
// text and touches no delay.
TEST_F(Editor, ACancelledEditOrAnEditedEventLineChangesNoWait) {
    const std::vector<Ev> before = events(0);
    editor.rightClick(1, true);
    editor.delayEdited(1); // Escape: the line kept its text
    page.events.lines[2] = QStringLiteral("0");
    editor.delayEdited(2); // Ctrl+A on an event line
    EXPECT_EQ(events(0), before);
    EXPECT_EQ(page.events.lines[2], QStringLiteral("[↑]A"));
}

// With 253 events, the insert ahead of event 0 reaches 254 without a message. The next insert
// shows overflowMessage and leaves every byte of the slot as it was.
TEST_F(Editor, AFullMacroRefusesInsertsWithOverflow) {
    MacroSlot& m = table.slotAt(0);
    m.eventCount = 253;
    editor.refreshEventList(0);
    editor.rightClick(0, true);
    command(kLeftDownBefore);
    EXPECT_EQ(m.eventCount, 254);
    EXPECT_TRUE(page.messages.isEmpty());
    const MacroSlot before = m;
    editor.rightClick(0, true);
    command(kLeftDownAfter);
    EXPECT_EQ(page.messages, QStringList{overflowMessage()});
    EXPECT_EQ(std::memcmp(&before, &m, sizeof m), 0);
}

// With no macro line selected, each command leaves table.entries unchanged byte for byte. During a
// recording, the event commands, deleteMacro and toggleRepeat must change nothing either, and the
// count stays 2.
TEST_F(Editor, CommandsTouchNothingWithoutAMacroOrWhileRecording) {
    const auto before = table.entries;
    page.clearMacroLines(); // no macro selected
    editor.rightClick(0, true);
    for (Ids ids : {kLeftDownBefore, kLeftDownAfter, kDeleteEvent, kModifyDelay})
        command(ids);
    EXPECT_EQ(std::memcmp(&before, &table.entries, sizeof before), 0);
    // Puts the list back directly so that toggleRecording finds Alpha selected.
    page.macros = {"Alpha", "Beta"};
    page.macroSel = 0;
    ASSERT_TRUE(editor.toggleRecording());
    const auto recordingStart = table.entries;
    editor.rightClick(0, true);
    for (Ids ids : {kLeftDownBefore, kLeftDownAfter, kDeleteEvent})
        command(ids);
    editor.deleteMacro();
    editor.toggleRepeat();
    EXPECT_EQ(std::memcmp(&recordingStart, &table.entries, sizeof table.entries), 0);
    EXPECT_EQ(table.macroCount, 2);
    editor.toggleRecording();
}

// saveMacros corrects the repeat field before writing. 0 and text that does not parse become 1,
// values over 65535 become 65535, and the corrected count is written back into the field as well
// as into Alpha.
TEST_F(Editor, SaveCorrectsTheRepeatCountAndReloadsByteForByte) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Macro_EN.dat"));
    struct Case {
        const char* typed;
        uint16_t stored;
        const char* shown;
    };
    for (const Case& c : std::vector<Case>{
             {"0", 1, "1"}, {"abc", 1, "1"}, {"70000", 65535, "65535"}, {"12", 12, "12"}}) {
        page.repeat = QString::fromUtf8(c.typed);
        ASSERT_TRUE(editor.saveMacros(path));
        EXPECT_EQ(int{table.slotAt(0).repeatCount}, c.stored) << c.typed;
        EXPECT_EQ(page.repeat, QString::fromUtf8(c.shown));
    }
    // A delay slot that Beta never uses. The reload is compared with memcmp over whole slots, so
    // even unused entries must survive the file.
    table.slotAt(1).delays[254] = 0xBEEF;
    ASSERT_TRUE(editor.saveMacros(path));
    MacroTable loaded;
    ASSERT_TRUE(loadMacroFile(loaded, path));
    ASSERT_EQ(loaded.macroCount, 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(std::memcmp(&loaded.slotAt(i), &table.slotAt(i), sizeof(MacroSlot)), 0) << i;
    // A path inside a folder that does not exist makes saveMacros return false.
    EXPECT_FALSE(editor.saveMacros(dir.filePath(QStringLiteral("missing/folder/x.dat"))));
}

// A new name is appended and selected with an empty event list. An empty name, a 20-character name
// and an existing name are each refused with exactly one message, and the table stays unchanged
// byte for byte.
TEST_F(Editor, AddTakesNewNamesAndRefusesEmptyLongAndDuplicateOnesWithAHint) {
    page.name = QStringLiteral("Gamma");
    editor.addMacro();
    EXPECT_EQ(page.macros, (QStringList{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(table.macroCount, 3);
    EXPECT_EQ(page.macroSel, 2);
    EXPECT_TRUE(page.events.lines.isEmpty());
    EXPECT_TRUE(page.messages.isEmpty());

    const auto before = table.entries;
    for (const QString& name : {QString(), QString(20, QChar('x')), QStringLiteral("Alpha")}) {
        page.messages.clear();
        page.name = name;
        editor.addMacro();
        EXPECT_EQ(page.messages.size(), 1) << name.toStdString();
        EXPECT_EQ(table.macroCount, 3);
    }
    EXPECT_EQ(page.macroSel, 0); // the existing name is selected
    EXPECT_EQ(std::memcmp(&before, &table.entries, sizeof before), 0);

    // 19 characters is the longest name accepted, and it is stored whole.
    page.name = QString(19, QChar('y'));
    editor.addMacro();
    EXPECT_EQ(macroName(table.slotAt(3)), page.name);
    // Names from M4 upward fill the table to kMacroMax. One more add is refused, leaving the count
    // and slot 12's name unchanged.
    for (int i = 4; i < kMacroMax; ++i) {
        page.name = QStringLiteral("M%1").arg(i);
        editor.addMacro();
    }
    ASSERT_EQ(table.macroCount, kMacroMax);
    page.name = QStringLiteral("Thirteen");
    editor.addMacro();
    EXPECT_EQ(table.macroCount, kMacroMax);
    EXPECT_EQ(table.slotAt(12).name[0], 0); // the blank entry stays blank
}

TEST_F(Editor, DeletingSelectsTheLineAboveAndEmptiesTheFieldsAtTheEnd) {
    page.selectMacroLine(0);
    editor.deleteMacro();
    EXPECT_EQ(page.macros, QStringList{"Beta"});
    EXPECT_EQ(page.macroSel, 0);
    EXPECT_EQ(page.name, QStringLiteral("Beta"));
    EXPECT_EQ(macroName(table.slotAt(0)), QStringLiteral("Beta"));
    EXPECT_EQ(table.slotAt(1).eventCount, 0);
    editor.deleteMacro();
    EXPECT_TRUE(page.macros.isEmpty());
    EXPECT_TRUE(page.name.isEmpty());
    EXPECT_EQ(page.repeat, QStringLiteral("1"));
    EXPECT_FALSE(page.repeatEnabled);
    EXPECT_EQ(table.macroCount, 0);
    editor.deleteMacro(); // an empty list: nothing happens
    EXPECT_EQ(table.macroCount, 0);
}

// Turning repeat on shows Alpha's stored count, 4, and enables the field. Turning it off shows 1
// and disables the field.
TEST_F(Editor, RepeatModeShowsTheStoredCountOrOne) {
    editor.toggleRepeat();
    EXPECT_EQ(table.slotAt(0).repeatEnabled, 1);
    EXPECT_EQ(page.repeat, QStringLiteral("4"));
    EXPECT_TRUE(page.repeatEnabled);
    editor.toggleRepeat();
    EXPECT_EQ(table.slotAt(0).repeatEnabled, 0);
    EXPECT_EQ(page.repeat, QStringLiteral("1"));
    EXPECT_FALSE(page.repeatEnabled);
}

// Starting a recording empties the list, turns repetition off and shows a count of 1. A key's
// delay is the clock difference to the next key, here 1080 − 1000 = 80. The last event receives 30
// when the recording stops, and the name is kept.
TEST_F(Editor, RecordingFillsTheSelectedMacroAndItsList) {
    table.slotAt(0).repeatEnabled = 1;
    now = 1000;
    ASSERT_TRUE(editor.toggleRecording());
    EXPECT_TRUE(page.events.lines.isEmpty());
    EXPECT_EQ(page.repeat, QStringLiteral("1"));
    EXPECT_FALSE(page.repeatEnabled);
    editor.takeKey(kKeyDownMessage, 'H');
    now = 1080;
    editor.takeKey(kKeyUpMessage, 'H');
    EXPECT_EQ(page.events.lines, (QStringList{"[↓]H", "    80ms", "[↑]H"}));
    EXPECT_FALSE(editor.toggleRecording());
    EXPECT_EQ(events(0), (std::vector<Ev>{{'H', 1, 80}, {'H', 2, 30}}));
    EXPECT_EQ(macroName(table.slotAt(0)), QStringLiteral("Alpha"));
    EXPECT_EQ(table.slotAt(0).repeatEnabled, 0);
}

// The paths by which a macro could be lost or mixed up, each as an action
// sequence on the editor and its recorder (clock injected) and the macro
// table and file it must leave.
struct DataPaths {
    // Wires an editor exactly as the fixture does, plus a temporary folder for files. The
    // constructor fills the page as opening it would.
    DataPaths() { editor.refillMacroList(); }

    // Macro i of a file of count macros named prefix1..: the last one has 16
    // events and repeats 250 times.
    static MacroSlot fileMacro(const QString& prefix, int i, int count) {
        // Every macro except the last is plain newMacro with its name. The last one gets
        // repetition on, a count of 250, and 16 events that press and release A through H, 40 ms
        // apart.
        MacroSlot m = newMacro(prefix + QString::number(i + 1));
        if (i == count - 1) {
            m.repeatEnabled = 1;
            m.repeatCount = 250;
            m.eventCount = 16;
            for (int k = 0; k < 16; ++k) {
                m.events[k] = {static_cast<uint8_t>('A' + k / 2), k % 2 ? kActionUp : kActionDown};
                m.delays[k] = 40;
            }
        }
        return m;
    }
    // Writes count macros named prefix1 onward with the program's own writer and returns the
    // file's path.
    QString file(const QString& name, int count, const QString& prefix) {
        MacroTable t;
        for (int i = 0; i < count; ++i)
            t.slotAt(i) = fileMacro(prefix, i, count);
        t.macroCount = static_cast<int16_t>(count);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(saveMacroFile(t, path));
        return path;
    }
    void load(const QString& path) {
        editor.stopRecording(); // as every replacement of the table does first
        // The load result is not checked here; each case checks the table and the list instead.
        loadMacroFile(table, path);
        editor.refillMacroList();
    }
    void add(const QString& name) {
        page.name = name;
        editor.addMacro();
    }
    void select(int line) {
        page.selectMacroLine(line);
        editor.macroSelectionChanged();
    }
    // Leaving the macro page and coming back.
    void revisit() {
        page.clearMacroLines();
        page.clearEventLines();
        editor.refillMacroList();
    }
    // Each press comes 100 after the previous step and is released 50 later. A recorded down
    // therefore gets a delay of 50, and an up followed by another key gets 100.
    void type(uint32_t key) {
        now += 100;
        editor.takeKey(kKeyDownMessage, key);
        now += 50;
        editor.takeKey(kKeyUpMessage, key);
    }
    // The entry line of macro i in the saved file.
    QString saved(int i) {
        const QString path = dir.filePath("Macro_EN.dat");
        EXPECT_TRUE(editor.saveMacros(path));
        // Reads key i of the Macros section of the saved file, allowing kMacroLineLength + 1
        // characters.
        return ini::readString(path, "Macros", QString::number(i), kMacroLineLength + 1);
    }

    QTemporaryDir dir;
    MacroTable table;
    MacroEditorState state;
    FakeMacroPage page;
    int32_t now = 0;
    MacroEditor editor{table, state, page, true, [this] { return now; }};
};

MacroSlot withRepeat(MacroSlot m, uint8_t enabled, uint16_t count) {
    m.repeatEnabled = enabled;
    m.repeatCount = count;
    return m;
}

// Like put, but starting from newMacro's defaults.
MacroSlot recorded(const QString& name, const std::vector<Ev>& events) {
    MacroSlot m = newMacro(name);
    m.eventCount = static_cast<uint8_t>(events.size());
    for (std::size_t k = 0; k < events.size(); ++k) {
        m.events[k] = {events[k].key, events[k].action};
        m.delays[k] = events[k].delay;
    }
    return m;
}

// Each case runs its actions on a fresh DataPaths. It then checks the chosen entry byte for byte,
// the event list shown, and that every entry from macroCount up to kMacroTableSize equals kBlank.
TEST(DataPaths, NoPathLosesOrMixesAMacro) {
    struct Case {
        const char* what;
        std::function<void(DataPaths&)> actions;
        int macro;             // the entry checked, in the table and in the saved file
        MacroSlot expected;    // what it holds
        QStringList listShown; // the event list afterwards
    };
    const std::vector<Case> cases{
        {"a new macro after a table of more macros",
         [](DataPaths& d) {
             // Loading 6 macros and then 5 must blank the sixth entry. New6 then lands in slot 5
             // as a fresh macro, with nothing left from E6's count of 250 or its 16 events.
             d.load(d.file("en.dat", 6, "E"));
             d.load(d.file("cn.dat", 5, "C"));
             d.add("New6");
             d.revisit();
         },
         5,
         newMacro("New6"),
         {}},
        {"a new macro after a file of no macros",
         [](DataPaths& d) {
             d.load(d.file("en.dat", 6, "E"));
             // Importing a file of no macros reports Loaded and leaves no macros, so New1 takes
             // slot 0.
             ASSERT_EQ(importMacroFile(d.table, d.file("none.dat", 0, "N")),
                       MacroFileStatus::Loaded);
             d.editor.refillMacroList();
             d.add("New1");
         },
         0,
         newMacro("New1"),
         {}},
        {"a new macro in the place of a deleted one",
         [](DataPaths& d) {
             // Deleting E2 and adding Again must give slot 1 a fresh macro, not E2's repetition
             // and events.
             d.load(d.file("en.dat", 2, "E"));
             d.select(1);
             d.editor.deleteMacro();
             d.add("Again");
         },
         1,
         newMacro("Again"),
         {}},
        {"repetition turned on for a new macro",
         [](DataPaths& d) {
             d.add("Fresh");
             d.editor.toggleRepeat();
             EXPECT_EQ(d.page.repeat, QStringLiteral("1"));
         },
         0,
         withRepeat(newMacro("Fresh"), 1, 1),
         {}},
        {"a count of 0 typed with repetition on",
         [](DataPaths& d) {
             // repeatFieldEdited corrects a typed 0 to 1 in both the field and the macro.
             d.add("Zero");
             d.editor.toggleRepeat();
             d.page.repeat = QStringLiteral("0");
             d.editor.repeatFieldEdited();
             EXPECT_EQ(d.page.repeat, QStringLiteral("1"));
         },
         0,
         withRepeat(newMacro("Zero"), 1, 1),
         {}},
        {"an existing name typed while another macro shows",
         [](DataPaths& d) {
             d.load(d.file("en.dat", 3, "E"));
             d.add("E1"); // selects E1; E3's count of 250 must not follow it
         },
         0,
         DataPaths::fileMacro("E", 0, 3),
         {}},
        {"a count above the limit typed with repetition on",
         [](DataPaths& d) {
             d.add("Many");
             d.editor.toggleRepeat();
             // The typed 70000 is clamped to 65535 in both the field and the macro.
             d.page.repeat = QStringLiteral("70000");
             d.editor.repeatFieldEdited();
             EXPECT_EQ(d.page.repeat, QStringLiteral("65535"));
         },
         0,
         withRepeat(newMacro("Many"), 1, 65535),
         {}},
        {"a recording ended before another table is loaded",
         [](DataPaths& d) {
             // A recording into E2 is running when a 3-macro table is loaded. C3 must match its
             // file exactly. The list shown afterwards holds C3's 16 events.
             d.load(d.file("en.dat", 2, "E"));
             d.select(1);
             ASSERT_TRUE(d.editor.toggleRecording());
             d.type('Q');
             d.load(d.file("cn.dat", 3, "C"));
             d.type('E'); // keys after the load reach no macro
         },
         2,
         DataPaths::fileMacro("C", 2, 3), // the other table's macro, untouched
         {"[↓]A", "    40ms", "[↑]A", "    40ms", "[↓]B", "    40ms", "[↑]B", "    40ms",
          "[↓]C", "    40ms", "[↑]C", "    40ms", "[↓]D", "    40ms", "[↑]D", "    40ms",
          "[↓]E", "    40ms", "[↑]E", "    40ms", "[↓]F", "    40ms", "[↑]F", "    40ms",
          "[↓]G", "    40ms", "[↑]G", "    40ms", "[↓]H", "    40ms", "[↑]H"}},
        {"the page left and revisited while recording",
         [](DataPaths& d) {
             d.add("Rec");
             ASSERT_TRUE(d.editor.toggleRecording());
             d.type('Q');
             d.revisit();
             EXPECT_EQ(d.page.events.lines, (QStringList{"[↓]Q", "    50ms", "[↑]Q"}));
             EXPECT_EQ(d.state.lines.downLines, 1);
             EXPECT_EQ(d.state.lines.upLines, 1);
             d.select(-1); // another click keeps the recorded macro selected
             EXPECT_EQ(d.page.macroSel, 0);
             d.type('W');
             d.editor.toggleRecording();
             // An insert after the last line lands after the recorded events.
             ASSERT_TRUE(d.editor.rightClick(6, true));
             d.editor.runCommand(*eventCommandOfId(32809));
         },
         0,
         recorded("Rec", {{'Q', 1, 50}, {'Q', 2, 100}, {'W', 1, 50}, {'W', 2, 30}, {240, 1, 30}}),
         {"[↓]Q", "    50ms", "[↑]Q", "    100ms", "[↓]W", "    50ms", "[↑]W", "    30ms",
          "[↓]Left_Key"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataPaths d;
        c.actions(d);
        const MacroSlot got = d.table.snapshot(c.macro);
        EXPECT_EQ(std::memcmp(&got, &c.expected, sizeof got), 0);
        EXPECT_EQ(d.page.events.lines, c.listShown);
        // The saved file line is compared with encodeMacroLine of the expected slot only when the
        // checked entry is the one selected on the page.
        if (d.page.macroSel == c.macro)
            EXPECT_EQ(d.saved(c.macro), encodeMacroLine(c.expected));
        for (int i = d.table.macroCount; i < kMacroTableSize; ++i) {
            const MacroSlot past = d.table.snapshot(i);
            EXPECT_EQ(std::memcmp(&past, &kBlank, sizeof past), 0) << "entry " << i;
        }
    }
}

// An editor built without a clock argument, on an empty table. toggleRecording returns false and
// the state stays not recording.
TEST(EditorWithoutMacros, RecordDoesNothing) {
    MacroTable table;
    MacroEditorState state;
    FakeMacroPage page;
    MacroEditor editor{table, state, page, true};
    editor.refillMacroList();
    EXPECT_FALSE(editor.toggleRecording());
    EXPECT_FALSE(state.recording);
}

} // namespace
} // namespace vux
