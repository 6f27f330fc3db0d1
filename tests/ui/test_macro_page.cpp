// The macro page's controls under Qt's offscreen platform: the in-place line
// editor, the lists filled on opening, the context menu's commands, the delay
// editor, recording through a fake key capture and the macro file dialogs.

#include "ui/MacroPage.h"

#include "macros/MacroFile.h"
#include "platform/input/KeyCapture.h"
#include "state/AppState.h"
#include "tests/ui/FakeKeyCapture.h"
#include "tests/ui/WidgetApp.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace vux {
namespace {

// Every fixture calls this from a member initialiser declared before its QWidget members, so the
// application exists before any widget is built, as Qt requires.
QApplication& app() {
    return test::widgetApp();
}

// The event is delivered synchronously through sendEvent, so the widget has handled it before the
// call returns and no event loop has to run; text carries the typed character, such as QChar(1)
// for Ctrl+A.
void key(QWidget* w, QEvent::Type type, int k, const QString& text = {},
         Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(type, k, mods, text);
    QApplication::sendEvent(w, &e);
}
// A press followed by its release, because the editor reacts to releases as well as presses (see
// the test of a release that arrives alone).
void pressAndRelease(QWidget* w, int k, const QString& text = {}) {
    key(w, QEvent::KeyPress, k, text);
    key(w, QEvent::KeyRelease, k, text);
}

// --- The in-place line editor ------------------------------------------------

class LineEditor : public ::testing::Test {
protected:
    // Thirty lines, "    0ms" to "    29ms", in a list only 100 pixels high, so the list can
    // scroll; row 3 is current, so the editor opens over "    3ms".
    void SetUp() override {
        window.resize(300, 300);
        list = new CEditableListBox(&window);
        list->setGeometry(0, 0, 200, 100);
        for (int i = 0; i < 30; ++i)
            list->addItem(QStringLiteral("    %1ms").arg(i));
        list->setCurrentRow(3);
        window.show();
        // Both signals are written into notices as text, so one comparison checks which signals
        // came, with what arguments and in what order; for example index 3 and old text "    3ms"
        // give "replaced 3     3ms".
        QObject::connect(list, &CEditableListBox::lineReplaced, [this](int i, const QString& old) {
            notices.push_back(QStringLiteral("replaced %1 %2").arg(i).arg(old));
        });
        QObject::connect(list, &CEditableListBox::editEnded,
                         [this](int i) { notices.push_back(QStringLiteral("ended %1").arg(i)); });
    }
    // Selects everything and inserts over it, so the editor ends up holding exactly text, as it
    // would after typing over a full selection.
    void type(const QString& text) {
        list->editor()->selectAll();
        list->editor()->insert(text);
    }

    // Declared before window so that the application is built first and destroyed last.
    QApplication& application = app();
    QWidget window;
    CEditableListBox* list = nullptr;
    QStringList notices;
};

// Any other character is ignored; the trigger opens the editor on the current row with its whole
// text selected, 2 pixels taller than the line above and below.
TEST_F(LineEditor, CharacterOneOpensTheEditorOverTheSelectedLineOthersDoNot) {
    list->receiveCharacter(u'x');
    EXPECT_EQ(list->editor(), nullptr);
    list->receiveCharacter(CEditableListBox::kEditTrigger);
    ASSERT_NE(list->editor(), nullptr);
    EXPECT_EQ(list->editIndex(), 3);
    EXPECT_EQ(list->editor()->text(), QStringLiteral("    3ms"));
    EXPECT_EQ(list->editor()->selectedText(), QStringLiteral("    3ms"));
    const QRect line = list->visualItemRect(list->item(3));
    EXPECT_EQ(list->editor()->geometry(), line.adjusted(0, -2, 0, 2));
}

// Ctrl+A carries the character code 1 as its text, and a key press into the list with that text
// opens the editor just as receiveCharacter(1) does.
TEST_F(LineEditor, CtrlATypedIntoTheListOpensIt) {
    key(list, QEvent::KeyPress, Qt::Key_A, QString(QChar(1)), Qt::ControlModifier);
    EXPECT_NE(list->editor(), nullptr);
}

// Enter commits the text: the editor closes, row and count stay the same, and lineReplaced,
// carrying the old text, comes before editEnded.
TEST_F(LineEditor, EnterReplacesTheLineAndTellsTheOldText) {
    list->receiveCharacter(1);
    type(QStringLiteral("250ms"));
    pressAndRelease(list->editor(), Qt::Key_Return);
    EXPECT_EQ(list->editor(), nullptr);
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("250ms"));
    EXPECT_EQ(list->currentRow(), 3);
    EXPECT_EQ(list->count(), 30);
    EXPECT_EQ(notices, (QStringList{"replaced 3     3ms", "ended 3"}));
}

TEST_F(LineEditor, TheReleaseOfAKeyPressedBeforeTheEditorOpenedEndsNothing) {
    // "Edit delay" chosen with Enter in the menu: the editor opens on the press
    // and the release comes to it.
    for (int k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        list->receiveCharacter(1);
        // A release with no press seen by the editor must leave it open; otherwise the Enter that
        // chose the menu item would close the editor at once.
        key(list->editor(), QEvent::KeyRelease, k);
        ASSERT_NE(list->editor(), nullptr) << k;
        type(QStringLiteral("12"));
        pressAndRelease(list->editor(), Qt::Key_Return);
        EXPECT_EQ(list->editor(), nullptr);
    }
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("12"));
}

// Escape throws the typed "999" away, and Enter on an unchanged "    3ms" replaces nothing, so
// neither round emits lineReplaced, only editEnded.
TEST_F(LineEditor, EscapeOrAnUnchangedTextOnlyTellsTheEnd) {
    list->receiveCharacter(1);
    type(QStringLiteral("999"));
    pressAndRelease(list->editor(), Qt::Key_Escape);
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("    3ms"));
    list->receiveCharacter(1);
    pressAndRelease(list->editor(), Qt::Key_Enter);
    EXPECT_EQ(notices, (QStringList{"ended 3", "ended 3"}));
}

// Scrolling the list closes the editor, but the typed text is kept as the line's new text rather
// than being dropped.
TEST_F(LineEditor, ScrollingKeepsTheTypedText) {
    list->receiveCharacter(1);
    type(QStringLiteral("77"));
    list->scrollToBottom();
    EXPECT_EQ(list->editor(), nullptr);
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("77"));
}

// --- The macro page ------------------------------------------------------------

using test::FakeCapture;

class Page : public ::testing::Test {
protected:
    // Slot 0 holds a Q press and release with a 45 ms wait after the first event, shown as a delay
    // line between them. Slot 1 is empty. markMacrosSaved makes the fixture start with no unsaved
    // edits, which the tests of asking rely on.
    void SetUp() override {
        state.shell.isEnglish = 1;
        state.shell.appFolder = dir.path();
        state.shell.macroFilePath = dir.filePath(QStringLiteral("Macro_EN.dat"));
        MacroSlot& a = state.macros.slotAt(0);
        setMacroName(a, QStringLiteral("Alpha"));
        a.eventCount = 2;
        a.events[0] = {'Q', kActionDown};
        a.events[1] = {'Q', kActionUp};
        a.delays[0] = 45;
        a.repeatCount = 1;
        setMacroName(state.macros.slotAt(1), QStringLiteral("Beta"));
        state.macros.macroCount = 2;
        state.macros.selectedMacro = 0;
        state.macroEditor.selectedLine = MacroEditor::startupSelectedLine(state.macros);
        markMacrosSaved(state);
        layout.repeatEditRect = {10, 10, 60, 30};
        layout.nameEditRect = {10, 40, 160, 60};
        layout.macroListRect = {10, 70, 160, 300};
        layout.eventListRect = {200, 70, 400, 300};
        window.resize(500, 400);
        window.show();
        open();
    }
    // Builds the controls and fills them. The hooks send hints into messages and make the
    // unsaved-macros question count itself in asked and return answer, so no modal box ever waits
    // for a user.
    void open() {
        createMacroControls(state, &window, layout, fonts);
        page().messageSink = [this](const QString& text) { messages << text; };
        page().askUnsavedMacros = [this] {
            ++asked;
            return answer;
        };
        refillMacroList(state);
    }
    MacroPage& page() { return *state.macroPage; }
    // The texts of every line, top to bottom, so a whole list is compared in one step.
    QStringList lines(QListWidget* list) const {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // The fake reports whether it is granted a grab and keeps liveCaptures up to date. The page
    // takes ownership, so the returned reference is usable only while the page keeps that capture.
    FakeCapture& useCapture(bool grants) {
        auto capture = std::make_unique<FakeCapture>(grants, &liveCaptures);
        FakeCapture& ref = *capture;
        page().setKeyCapture(std::move(capture));
        return ref;
    }
    // Runs action while a file dialog opens, and answers it with path (empty: cancel).
    template <class Action> void withFileDialog(const QString& path, Action action) {
        // The zero-time timer runs inside the event loop the modal dialog starts once action opens
        // it; if no file dialog is the active modal widget, the assertion fails inside the lambda
        // and the dialog is left open.
        QTimer::singleShot(0, [path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(path);
            static_cast<QDialog*>(dialog)->accept();
        });
        action();
    }

    QApplication& application = app();
    // QTemporaryDir removes the folder and every file the tests write into it when the fixture
    // ends.
    QTemporaryDir dir;
    AppState state;
    SkinLayout layout;
    SkinFonts fonts;
    QWidget window;
    QStringList messages;
    int asked = 0;
    // Discard by default, so a test that does not set answer goes on without saving.
    UnsavedMacrosChoice answer = UnsavedMacrosChoice::Discard;
    int liveCaptures = 0;
};

// At start-up the current event line is the last event line, index 2: Q down, the 45 ms delay
// line, then Q up.
TEST_F(Page, OpeningShowsTheMacrosAtTheSkinsRectangles) {
    EXPECT_EQ(page().macroList()->geometry(), layout.macroListRect.toQRect());
    EXPECT_EQ(page().eventsList()->geometry(), layout.eventListRect.toQRect());
    EXPECT_EQ(page().nameEdit()->geometry(), layout.nameEditRect.toQRect());
    EXPECT_EQ(page().repeatEdit()->geometry(), layout.repeatEditRect.toQRect());
    EXPECT_EQ(lines(page().macroList()), (QStringList{"Alpha", "Beta"}));
    EXPECT_EQ(page().macroList()->currentRow(), 0);
    EXPECT_EQ(page().nameEdit()->text(), QStringLiteral("Alpha"));
    EXPECT_EQ(lines(page().eventsList()), (QStringList{"[↓]Q", "    45ms", "[↑]Q"}));
    EXPECT_EQ(page().eventsList()->currentRow(), 2); // the last event, as at start-up
    const QPalette colours = page().eventsList()->palette();
    EXPECT_EQ(colours.color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(colours.color(QPalette::Text), QColor(Qt::white));
}

// Choosing a row updates the selected macro in the state, not only the list. After
// destroyMacroControls the page object is still there but has no controls, and no list widgets
// remain under the window.
TEST_F(Page, ChoosingAMacroShowsItsEventsAndLeavingThePageRemovesTheControls) {
    page().macroList()->setCurrentRow(1);
    EXPECT_EQ(state.macros.selectedMacro, 1);
    EXPECT_EQ(page().nameEdit()->text(), QStringLiteral("Beta"));
    EXPECT_EQ(page().eventsList()->count(), 0);
    destroyMacroControls(state);
    EXPECT_FALSE(page().hasControls());
    EXPECT_TRUE(window.findChildren<QListWidget*>().isEmpty());
}

TEST_F(Page, TheContextMenusCommandInsertsAButtonPress) {
    int menus = 0;
    // The hook stands in for the popup and returns a command id directly, so the command runs
    // without a menu being shown.
    page().chooseMenuItem = [&](QPoint) {
        ++menus;
        return 32809; // insert after: left button press
    };
    QListWidget* list = page().eventsList();
    page().rightButtonReleased(list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(lines(list), (QStringList{"[↓]Q", "    45ms", "[↑]Q", "    0ms", "[↓]Left_Key"}));
    EXPECT_EQ(state.macros.slotAt(0).eventCount, 3);
}

TEST_F(Page, TheSkinDrawnContextMenuOfTheLanguageCarriesTheCommand) {
    for (const bool english : {true, false}) {
        state.shell.isEnglish = english ? 1 : 0;
        const int deleteId = english ? 32781 : 32836;
        QTimer::singleShot(0, [deleteId] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (QAction* action : menu->actions())
                if (action->data().toInt() == deleteId) {
                    action->trigger();
                    menu->close();
                    return;
                }
            FAIL() << "no delete item";
        });
        QListWidget* list = page().eventsList();
        page().rightButtonReleased(list->visualItemRect(list->item(0)).center());
    }
    EXPECT_EQ(state.macros.slotAt(0).eventCount, 0);
    EXPECT_EQ(page().eventsList()->count(), 0);
}

TEST_F(Page, ModifyDelayEditsTheLineInPlaceAndStoresTheClampedWait) {
    page().chooseMenuItem = [](QPoint) { return 32780; };
    QListWidget* list = page().eventsList();
    page().rightButtonReleased(list->visualItemRect(list->item(1)).center());
    QLineEdit* editor = page().eventsList()->editor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    editor->insert(QStringLiteral("99999ms"));
    pressAndRelease(editor, Qt::Key_Return);
    // 99999 is clamped to 65535 when stored, and the line is redrawn from the stored value with
    // its four-space indent.
    EXPECT_EQ(int{state.macros.slotAt(0).delays[0]}, 65535);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("    65535ms"));
}

// Three captured keys give 3 event lines and 2 delay lines between them: 5 lines, with the last
// one, index 4, current. Two of the events are presses, so downLines is 2. With the grab granted,
// no hint is sent.
TEST_F(Page, RecordingTakesKeysFromTheCaptureAndGivesTheKeyboardBack) {
    FakeCapture& capture = useCapture(true);
    toggleRecording(state);
    EXPECT_TRUE(state.macroEditor.recording);
    EXPECT_EQ(capture.starts, 1);
    capture.type(kCapturedKeyDown, 'H');
    capture.type(kCapturedKeyUp, 'H');
    capture.type(kCapturedKeyDown, 13);
    EXPECT_EQ(page().eventsList()->count(), 5);
    EXPECT_EQ(page().eventsList()->currentRow(), 4);
    EXPECT_EQ(macroPageStatus(state).downLines, 2);
    toggleRecording(state);
    EXPECT_FALSE(state.macroEditor.recording);
    EXPECT_EQ(capture.stops, 1);
    EXPECT_EQ(state.macros.slotAt(0).eventCount, 3);
    EXPECT_TRUE(messages.isEmpty());
}

// Leaving the page does not stop a recording, so the 'A' is still counted. Deleting the page ends
// the recording, releases the capture (liveCaptures back to 0) and stores the recorded event in
// slot 0.
TEST_F(Page, ARecordingOutlivesThePageButNotTheWindow) {
    FakeCapture& capture = useCapture(true);
    toggleRecording(state);
    destroyMacroControls(state);
    capture.type(kCapturedKeyDown, 'A');
    EXPECT_EQ(state.macroEditor.recCount, 1);
    delete state.macroPage; // as when the window goes
    EXPECT_EQ(liveCaptures, 0);
    EXPECT_FALSE(state.macroEditor.recording);
    EXPECT_EQ(state.macros.slotAt(0).eventCount, 1);
}

// When the grab is refused, recording still starts with one hint. Keys typed into the window are
// then taken by the page instead of reaching the name field, and they are recorded with the
// upper-case key code 'K'. After recording stops, typing reaches the field again.
TEST_F(Page, WithoutAGrabTheKeysTypedIntoTheWindowAreTakenWithAHint) {
    useCapture(false);
    toggleRecording(state);
    ASSERT_TRUE(state.macroEditor.recording);
    EXPECT_EQ(messages.size(), 1);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, 45 /* KEY_K + 8 */, 'k', 0,
                   QStringLiteral("k"));
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_K, Qt::NoModifier, 45, 'k', 0, QStringLiteral("k"));
    QApplication::sendEvent(page().nameEdit(), &down);
    QApplication::sendEvent(page().nameEdit(), &up);
    EXPECT_EQ(page().nameEdit()->text(), QStringLiteral("Alpha")); // the key was taken
    toggleRecording(state);
    EXPECT_EQ(state.macros.slotAt(0).eventCount, 2);
    EXPECT_EQ(state.macros.slotAt(0).events[0].keyCode, 'K');
    pressAndRelease(page().nameEdit(), Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(page().nameEdit()->text(), QStringLiteral("Alphax")); // typing works again
}

// The file has a valid header and count, but its one entry cannot be loaded. The import fails with
// a single hint and leaves both macros and their names as they were.
TEST_F(Page, ADamagedImportLeavesTheMacrosAndSaysSo) {
    const QString bad = dir.filePath(QStringLiteral("bad.dat"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Macros]\r\nmacroNum=1\r\n0=123\r\n");
    f.close();
    bool loaded = true;
    withFileDialog(bad, [&] { loaded = importMacros(state, &window); });
    EXPECT_FALSE(loaded);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(state.macros.macroCount, 2);
    EXPECT_EQ(macroName(state.macros.slotAt(0)), QStringLiteral("Alpha"));
}

// The export is given a path with no extension, and the written file has ".dat" added. Adding
// Gamma afterwards makes an unsaved edit, so the import asks once (Discard here) and then restores
// the two exported macros.
TEST_F(Page, ExportThenImportRestoresTheMacros) {
    const QString path = dir.filePath(QStringLiteral("mine"));
    withFileDialog(path, [&] { exportMacros(state, &window); });
    ASSERT_TRUE(QFile::exists(path + QStringLiteral(".dat")));
    page().nameEdit()->setText(QStringLiteral("Gamma"));
    addMacro(state);
    ASSERT_EQ(state.macros.macroCount, 3);
    bool loaded = false;
    withFileDialog(path + QStringLiteral(".dat"), [&] { loaded = importMacros(state, &window); });
    ASSERT_TRUE(loaded);
    EXPECT_EQ(asked, 1); // the added macro was not saved
    // The import changes the table only; the list shows the loaded names after it is refilled.
    refillMacroList(state);
    EXPECT_EQ(lines(page().macroList()), (QStringList{"Alpha", "Beta"}));
    EXPECT_TRUE(messages.isEmpty());
}

// A repeat count of 0 is corrected to 1 in the field itself when saving, and the written file
// loads back with both macros.
TEST_F(Page, SaveCorrectsTheRepeatCountInTheFieldAndWritesTheFile) {
    page().repeatEdit()->setText(QStringLiteral("0"));
    saveMacros(state);
    EXPECT_EQ(page().repeatEdit()->text(), QStringLiteral("1"));
    MacroTable loaded;
    ASSERT_TRUE(loadMacroFile(loaded, state.shell.macroFilePath.get()));
    EXPECT_EQ(loaded.macroCount, 2);
}

// Before every case the file is removed and the table marked saved, so the cases do not affect
// each other. The name carries the current macro count so that each added macro gets a new name.
TEST_F(Page, UnsavedEditsAreAskedAboutOnceAndTheAnswerHolds) {
    const QString file = state.shell.macroFilePath.get();
    struct Case {
        bool edit;
        bool ask;
        UnsavedMacrosChoice answer;
        bool goesOn; // the caller may replace the table or end the program
        bool saved;  // the file holds the edit
    };
    const Case cases[] = {
        {false, true, UnsavedMacrosChoice::Cancel, true, false}, // nothing to ask about
        {true, true, UnsavedMacrosChoice::Save, true, true},
        {true, true, UnsavedMacrosChoice::Discard, true, false},
        {true, true, UnsavedMacrosChoice::Cancel, false, false},
        {true, false, UnsavedMacrosChoice::Cancel, true, false}, // a signal or the session's end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.edit << c.ask << int(c.answer));
        QFile::remove(file);
        markMacrosSaved(state);
        asked = 0;
        answer = c.answer;
        if (c.edit) {
            page().macroList()->setCurrentRow(1);
            page().nameEdit()->setText(QStringLiteral("Gamma%1").arg(state.macros.macroCount));
            addMacro(state);
        }
        // settleMacros returns false only when an edit exists, asking is allowed and the answer is
        // Cancel. With asking not allowed it neither asks nor saves, and the edit stays unsaved.
        EXPECT_EQ(settleMacros(state, &window, c.ask), c.goesOn);
        EXPECT_EQ(asked, c.edit && c.ask ? 1 : 0);
        EXPECT_EQ(QFile::exists(file), c.saved);
        EXPECT_EQ(macrosEdited(state), c.edit && !c.saved);
    }
    EXPECT_TRUE(messages.isEmpty());
}

// toggleRepeat is an edit of its own, so the table is marked saved again; only the typed count
// then counts as an edit.
TEST_F(Page, ATypedRepeatCountIsAnEditAndStaysWithinItsRange) {
    toggleRepeat(state);
    markMacrosSaved(state);
    QLineEdit* field = page().repeatEdit();
    field->setFocus();
    field->selectAll();
    // The field refuses letters: of "7x" only "7" goes in.
    QTest::keyClicks(field, QStringLiteral("7x"));
    EXPECT_EQ(field->text(), QStringLiteral("7")); // letters do not go in
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(int{state.macros.slotAt(0).repeatCount}, 7);
    answer = UnsavedMacrosChoice::Cancel;
    // The stored 7 makes the table edited, so settling asks once, and Cancel stops it.
    EXPECT_FALSE(settleMacros(state, &window, true));
    EXPECT_EQ(asked, 1);
    // A typed 0 is raised to 1 on Return, both in the field and in the slot.
    field->setText(QStringLiteral("0"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), QStringLiteral("1"));
    EXPECT_EQ(int{state.macros.slotAt(0).repeatCount}, 1);
}

// recordingChanged counts transitions, so starting the recording makes it 1. The release of H is
// recorded while the page is closed, and the reopened page shows press, delay and release.
TEST_F(Page, ARecordingEndsBeforeTheMacrosAreReplacedAndShowsWhenThePageComesBack) {
    FakeCapture& capture = useCapture(true);
    int changes = 0;
    page().recordingChanged = [&] { ++changes; };
    toggleRecording(state);
    EXPECT_EQ(changes, 1);
    capture.type(kCapturedKeyDown, 'H');
    destroyMacroControls(state); // another page
    capture.type(kCapturedKeyUp, 'H');
    open();
    const QStringList shown = lines(page().eventsList());
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], QStringLiteral("[↓]H"));
    EXPECT_EQ(shown[2], QStringLiteral("[↑]H"));
    EXPECT_EQ(macroPageStatus(state).downLines, 1);
    EXPECT_EQ(macroPageStatus(state).upLines, 1);
    page().recordingChanged = [&] { ++changes; };
    // Settling without asking ends the recording first: the capture stops once, a second change is
    // reported, and the slot keeps the two events. Keys typed later are no longer recorded.
    EXPECT_TRUE(settleMacros(state, &window, false));
    EXPECT_FALSE(state.macroEditor.recording);
    EXPECT_EQ(capture.stops, 1);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(state.macros.slotAt(0).eventCount, 2);
    capture.type(kCapturedKeyDown, 'J'); // the keyboard is given back
    EXPECT_EQ(state.macros.slotAt(0).eventCount, 2);
}

// The sizes 14 and 12 tell the two fonts apart. open() runs again so the controls are built with
// these fonts, and the switches go both ways, from Chinese to English and back.
TEST_F(Page, TheControlsTakeTheFontOfTheLanguageOnEverySwitch) {
    fonts.main.setPixelSize(14);
    fonts.han.setPixelSize(12);
    fonts.han.setFamily(QStringLiteral("WenQuanYi Micro Hei"));
    open();
    for (const bool english : {false, true, false}) {
        state.shell.isEnglish = english ? 1 : 0;
        macroLanguageChanged(state);
        const QFont& want = english ? fonts.main : fonts.han;
        for (QWidget* w : std::initializer_list<QWidget*>{page().repeatEdit(), page().nameEdit(),
                                                          page().macroList(), page().eventsList()})
            EXPECT_EQ(w->font().pixelSize(), want.pixelSize()) << english;
    }
}

TEST_F(Page, AddRefusesATooLongNameWithAHint) {
    // Twenty-five characters exceed the limit, and the hint names the limit, 19.
    page().nameEdit()->setText(QString(25, QChar('n')));
    addMacro(state);
    EXPECT_EQ(state.macros.macroCount, 2);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("19")));
    // Ten emoji are twenty of the units counted: the hint says so.
    page().nameEdit()->setText(QStringLiteral("😀").repeated(10));
    addMacro(state);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], QStringLiteral("A macro name has room for 19 characters, and emoji and "
                                          "some other characters take two: this name needs 20."));
}

} // namespace
} // namespace vux
