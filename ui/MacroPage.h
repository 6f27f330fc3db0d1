#pragma once
// The macro page's working area: the repeat and name fields, the macro list
// and the event list at the skin's rectangles, the editor behind them, the
// context menu of the event list, and the key capture of a recording. The
// controls exist while the page shows; the object lives as long as the window,
// so a recording goes on when the user leaves the page.

#include "macros/MacroEditor.h"
#include "ui/EditableListBox.h"
#include "ui/MainPainter.h"
#include "ui/SkinLayout.h"

#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QKeyEvent;

namespace vux {

struct AppState;
class KeyCapture;
class CVuxMenu;

// The user's answer to unsaved macro edits.
enum class UnsavedMacrosChoice { Save, Discard, Cancel };

class MacroPage final : public QObject, public MacroPageControls {
    Q_OBJECT
public:
    // Owned by window; registers itself in state.macroPage.
    MacroPage(AppState& state, QWidget* window);
    ~MacroPage() override;

    // The page's macro page object, made on first use.
    static MacroPage& of(AppState& state, QWidget* window);

    void createControls(const SkinLayout& layout, const SkinFonts& fonts);
    // The interface language changed: the controls take its font and the lists its texts.
    void languageChanged();
    void destroyControls();
    bool hasControls() const { return eventsList_ != nullptr; }

    MacroEditor editor();
    // Starts or stops recording, with the keyboard taken while it runs.
    void toggleRecording();
    // Ends a recording that runs: the events are committed and the keyboard given back.
    void stopRecording();

    QLineEdit* repeatEdit() const { return repeatEdit_; }
    QLineEdit* nameEdit() const { return nameEdit_; }
    QListWidget* macroList() const { return macroList_; }
    CEditableListBox* eventsList() const { return eventsList_; }

    // Right-button release at a point of the event list's viewport: the
    // context-menu step; the chosen command runs.
    void rightButtonReleased(QPoint viewportPoint);
    // The event list's context menu (the window's); without one the page loads its own.
    CVuxMenu* contextMenu = nullptr;
    // Picks a context-menu item at a screen point; the item's command id, or 0.
    std::function<int(QPoint globalPos)> chooseMenuItem;
    // Where the page's messages go: a message box of the window; a test records them.
    std::function<void(const QString&)> messageSink;
    // Asks what becomes of unsaved macro edits (Save / Discard / Cancel, in the
    // interface language); a test answers it.
    std::function<UnsavedMacrosChoice()> askUnsavedMacros;
    // Called whenever a recording starts or ends.
    std::function<void()> recordingChanged;
    // The key capture used for recordings; a test puts its own.
    void setKeyCapture(std::unique_ptr<KeyCapture> capture);

    // MacroPageControls
    void clearMacroLines() override;
    void appendMacroLine(const QString& text) override;
    void removeMacroLine(int line) override;
    int macroLineCount() const override;
    QString macroLine(int line) const override;
    int macroSelection() const override;
    void selectMacroLine(int line) override;
    void focusMacroList() override;
    QString nameText() const override;
    void setNameText(const QString& text) override;
    QString repeatText() const override;
    void setRepeatText(const QString& text) override;
    void setRepeatEnabled(bool enabled) override;
    EventListSink& eventLines() override { return sink_; }
    void clearEventLines() override;
    QString eventLine(int line) const override;
    int eventSelection() const override;
    void focusEventList() override;
    void beginLineEdit() override;
    void showMessage(const QString& text) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ListSink final : public EventListSink {
    public:
        explicit ListSink(MacroPage& page) : page_(page) {}
        void appendLine(const QString& text) override;
        int lineCount() const override;
        void setSelection(int line) override;
        void requestRepaint() override;
        QString typedText(uint8_t code) const override;

    private:
        MacroPage& page_;
    };

    void endRecording();
    UnsavedMacrosChoice askWithMessageBox();
    void applyFont();
    void takeKey(int32_t kind, uint8_t virtualKey);
    bool takeWindowKey(const QKeyEvent& event);
    int chooseFromContextMenu(QPoint globalPos);

    AppState& state_;
    QPointer<QWidget> window_;
    QPointer<QLineEdit> repeatEdit_;
    QPointer<QLineEdit> nameEdit_;
    QPointer<QListWidget> macroList_;
    QPointer<CEditableListBox> eventsList_;
    QPointer<QWidget> eventsViewport_;
    ListSink sink_{*this};
    std::unique_ptr<KeyCapture> capture_;
    bool captureTried_ = false;
    bool windowCapture_ = false; // keys typed into the window are taken
    bool windowHintShown_ = false;
    std::unique_ptr<CVuxMenu> ownMenu_;
    SkinFonts fonts_;
};

// The main window's calls into the page; they act on the page object the
// state names.

// The macro editor's state as the macro page shows it.
MacroPageStatus macroPageStatus(const AppState& state);

void createMacroControls(AppState& state, QWidget* window, const SkinLayout& layout,
                         const SkinFonts& fonts);
void destroyMacroControls(AppState& state);
void refillMacroList(AppState& state);
// The language switched: the macro page's controls take its font and the macro list is refilled.
void macroLanguageChanged(AppState& state);
// Before the macro table is replaced or the program ends: a recording that
// runs ends (what it took is kept), and with ask, unsaved macro edits are
// saved or dropped as the user answers. Returns false when the user cancelled
// (or the save failed): the table must then stay.
bool settleMacros(AppState& state, QWidget* window, bool ask);
// Returns true when a file was chosen and read and the macros replaced.
bool importMacros(AppState& state, QWidget* window);
void exportMacros(AppState& state, QWidget* window);
void addMacro(AppState& state);
void deleteMacro(AppState& state);
void toggleRecording(AppState& state);
void saveMacros(AppState& state);
void toggleRepeat(AppState& state);

} // namespace vux
