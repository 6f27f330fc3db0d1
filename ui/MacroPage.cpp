/*
 * Builds and drives the macro page of the main window through MacroPage, a QObject the window owns
 * and that registers itself in state.macroPage. It creates four controls from the skin layout,
 * forwards their signals to a MacroEditor made fresh from the shared state on each call, and
 * supplies the control access that editor calls back into, with ListSink for the event list.
 * Recording takes keys either from a KeyCapture grab or, when none starts, from an
 * application-wide event filter over keys typed into the program's own windows; both feed takeKey.
 * The free functions at the end are the main window's entry points. Most do nothing until a page
 * exists. settleMacros stops any recording and asks about unsaved changes before macros are
 * replaced or left.
 */
#include "ui/MacroPage.h"

#include "macros/MacroFile.h"
#include "platform/input/KeyCapture.h"
#include "state/AppState.h"
#include "ui/MenuItemPainter.h"
#include "ui/ProgramMessage.h"
#include "ui/VuxMenu.h"
#include "ui/WindowSystem.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>

namespace vux {

namespace {

// Control ids, kept as object names so that tests and tools find the controls.
const char* const kRepeatEditName = "repeatEdit"; // 10004
const char* const kNameEditName = "nameEdit";     // 10000
const char* const kMacroListName = "macroList";   // 10001
const char* const kEventsListName = "eventsList"; // 10002

// The skin's colours for the controls: white text on black.
const QString kControlStyle =
    QStringLiteral("QLineEdit, QListWidget { background: black; color: white; border: 0; }"
                   "QLineEdit:disabled { color: #808080; }"
                   "QListWidget::item:selected { background: #0078d7; color: white; }");

// Shown at most once per page, when recording falls back to window keys.
QString windowKeysHint(bool english) {
    return english ? QStringLiteral("The keyboard cannot be taken from the whole desktop here. "
                                    "The recording takes the keys typed into this window.")
                   : QStringLiteral("无法从整个桌面录制按键，只录制在本窗口中输入的按键。");
}

struct UnsavedQuestion {
    QString text, save, discard, cancel;
};

// The question's text and its three button labels, in English or Chinese.
UnsavedQuestion unsavedQuestion(bool english) {
    if (english)
        return {QStringLiteral("The macros have changes that are not saved. Save them?"),
                QStringLiteral("Save"), QStringLiteral("Don't Save"), QStringLiteral("Cancel")};
    return {QStringLiteral("宏有未保存的更改。是否保存？"), QStringLiteral("保存"),
            QStringLiteral("不保存"), QStringLiteral("取消")};
}

QString unwritableMessage(bool english) {
    return english ? QStringLiteral("The macros could not be written to this file.")
                   : QStringLiteral("无法写入此宏文件。");
}

// The message kind of a key typed into the window; Alt held makes a system key.
int32_t windowKeyKind(const QKeyEvent& event) {
    // Alt+A pressed gives kSysKeyDownMessage, a plain A released gives kKeyUpMessage; Alt or F10
    // alone are system keys too.
    const bool down = event.type() == QEvent::KeyPress;
    const bool system = event.modifiers() & Qt::AltModifier || event.key() == Qt::Key_Alt ||
                        event.key() == Qt::Key_F10;
    if (system)
        return down ? kSysKeyDownMessage : kSysKeyUpMessage;
    return down ? kKeyDownMessage : kKeyUpMessage;
}

// Grabbed keys and window keys thus reach takeKey with the same kind values and record alike.
static_assert(kCapturedKeyDown == kKeyDownMessage && kCapturedKeyUp == kKeyUpMessage &&
              kCapturedSysKeyDown == kSysKeyDownMessage && kCapturedSysKeyUp == kSysKeyUpMessage);

// List lines as the skin's menus draw their items: the selected line as the
// framed gradient, the others as white text on the list's black.
class SkinListDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Only the display text is drawn; icons and other roles are ignored.
        const QString text = index.data(Qt::DisplayRole).toString();
        if (option.state & QStyle::State_Selected) {
            paintMenuItem(*painter, option.rect, {.text = text, .selected = true});
            return;
        }
        // save and restore keep the pen change from leaking into the next line's painting.
        painter->save();
        painter->setPen(kItemTextColor);
        painter->drawText(option.rect.adjusted(kItemTextIndent, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }
};

// Both file dialogs show only .dat files.
const QString kMacroFileFilter = QStringLiteral("All Files(*.dat) (*.dat)");

} // namespace

MacroPage::MacroPage(AppState& state, QWidget* window)
    : QObject(window), state_(state), window_(window) {
    // The page is parented to the window, so Qt deletes it with the window.
    state_.macroPage = this;
    // The three hooks default to the real pop-up menu, program message and message box; anything
    // assigning them takes over those steps.
    chooseMenuItem = [this](QPoint at) { return chooseFromContextMenu(at); };
    messageSink = [this](const QString& text) { showProgramMessage(window_, text); };
    askUnsavedMacros = [this] { return askWithMessageBox(); };
}

UnsavedMacrosChoice MacroPage::askWithMessageBox() {
    const UnsavedQuestion q = unsavedQuestion(state_.shell.isEnglish != 0);
    QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), q.text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window_);
    box.setObjectName(QStringLiteral("unsavedMacrosQuestion"));
    box.button(QMessageBox::Save)->setText(q.save);
    box.button(QMessageBox::Discard)->setText(q.discard);
    box.button(QMessageBox::Cancel)->setText(q.cancel);
    // Enter saves and Escape cancels.
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return UnsavedMacrosChoice::Save;
    case QMessageBox::Discard:
        return UnsavedMacrosChoice::Discard;
    // Any other result, such as closing the box, counts as Cancel.
    default:
        return UnsavedMacrosChoice::Cancel;
    }
}

MacroPage::~MacroPage() {
    // The window is going: the recording ends without asking it for a repaint or a title.
    recordingChanged = nullptr;
    // Safe when nothing is recording: endRecording only notifies for a recording that was running.
    endRecording();
    // Another page may have registered since; only this page's own entry is cleared.
    if (state_.macroPage == this)
        state_.macroPage = nullptr;
}

// The window argument is used only when no page exists yet; the constructor fills state.macroPage.
MacroPage& MacroPage::of(AppState& state, QWidget* window) {
    if (!state.macroPage)
        new MacroPage(state, window); // owned by the window
    return *state.macroPage;
}

MacroEditor MacroPage::editor() {
    // The editor is a value over the shared macros, the editor state, this page as its controls
    // and the language flag, built anew on every call.
    return {state_.macros, state_.macroEditor, *this, state_.shell.isEnglish != 0};
}

void MacroPage::createControls(const SkinLayout& layout, const SkinFonts& fonts) {
    // Calling it again replaces the controls rather than adding a second set.
    destroyControls();
    fonts_ = fonts;
    QWidget* parent = window_;
    auto makeEdit = [&](const char* name, const CornerRect& r) {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QLatin1String(name));
        edit->setAlignment(Qt::AlignCenter);
        edit->setFrame(false);
        // Positions come straight from the skin layout rectangles.
        edit->setGeometry(r.toQRect());
        return edit;
    };
    repeatEdit_ = makeEdit(kRepeatEditName, layout.repeatEditRect);
    nameEdit_ = makeEdit(kNameEditName, layout.nameEditRect);
    macroList_ = new QListWidget(parent);
    macroList_->setObjectName(QLatin1String(kMacroListName));
    macroList_->setGeometry(layout.macroListRect.toQRect());
    macroList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    eventsList_ = new CEditableListBox(parent);
    eventsList_->setObjectName(QLatin1String(kEventsListName));
    eventsList_->setGeometry(layout.eventListRect.toQRect());
    for (QWidget* w :
         std::initializer_list<QWidget*>{repeatEdit_, nameEdit_, macroList_, eventsList_}) {
        w->setStyleSheet(kControlStyle);
        w->show();
    }
    applyFont();
    // Only digits go in, and the count is held to 1..65535 once typed.
    repeatEdit_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,5}")), repeatEdit_));
    connect(repeatEdit_, &QLineEdit::editingFinished, this,
            [this] { editor().repeatFieldEdited(); });
    for (QListWidget* list : {macroList_.data(), static_cast<QListWidget*>(eventsList_.data())})
        list->setItemDelegate(new SkinListDelegate(list));
    // A cleared list reports row -1, which is ignored.
    connect(macroList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            editor().macroSelectionChanged();
    });
    // A finished in-place edit of an event line is handed over as a delay edit.
    connect(eventsList_, &CEditableListBox::editEnded, this,
            [this](int line) { editor().delayEdited(line); });
    eventsViewport_ = eventsList_->viewport();
    // Right clicks land on the viewport, not on the list itself, hence the filter there.
    eventsViewport_->installEventFilter(this);
}

void MacroPage::applyFont() {
    const QFont& font = state_.shell.isEnglish != 0 ? fonts_.main : fonts_.han;
    // The QPointers become null once their controls are deleted, hence the checks.
    for (QWidget* w :
         std::initializer_list<QWidget*>{repeatEdit_, nameEdit_, macroList_, eventsList_})
        if (w)
            w->setFont(font);
}

void MacroPage::languageChanged() {
    applyFont();
    editor().refillMacroList();
}

void MacroPage::destroyControls() {
    // The filter is removed while the viewport still exists.
    if (eventsViewport_)
        eventsViewport_->removeEventFilter(this);
    // The order of the window: repeat field, name field, macro list, event list.
    for (QWidget* w :
         std::initializer_list<QWidget*>{repeatEdit_, nameEdit_, macroList_, eventsList_})
        delete w;
}

// Two roles: right releases on the event list and, during window capture, every key the
// application receives.
bool MacroPage::eventFilter(QObject* watched, QEvent* event) {
    if (eventsViewport_ && watched == eventsViewport_.data() &&
        event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        if (!state_.macroEditor.recording)
            rightButtonReleased(static_cast<QMouseEvent*>(event)->position().toPoint());
        // The right release is consumed even while recording, when it does nothing.
        return true;
    }
    // takeWindowKey always returns true, so while window capture is on no key reaches any widget.
    if (windowCapture_ &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        return takeWindowKey(*static_cast<QKeyEvent*>(event));
    return QObject::eventFilter(watched, event);
}

void MacroPage::rightButtonReleased(QPoint at) {
    if (!eventsList_)
        return;
    const QModelIndex index = eventsList_->indexAt(at);
    const int count = eventsList_->count();
    // A click on empty space below the lines gives the line count, one past the last line; on an
    // empty list that is 0.
    const int line = index.isValid() ? index.row() : (count == 0 ? 0 : count);
    const bool inside = eventsList_->viewport()->rect().contains(at);
    MacroEditor e = editor();
    // The editor decides from line and position whether the menu appears at all.
    if (!e.rightClick(line, inside))
        return;
    const int id = chooseMenuItem(eventsList_->viewport()->mapToGlobal(at));
    // A command runs only when eventCommandOfId maps the chosen id to one.
    if (const auto command = eventCommandOfId(id))
        e.runCommand(*command);
}

int MacroPage::chooseFromContextMenu(QPoint globalPos) {
    // A menu set from outside wins; otherwise an own menu is kept and reloaded in the current
    // language each time.
    CVuxMenu* menu = contextMenu;
    if (!menu) {
        if (!ownMenu_)
            ownMenu_ = std::make_unique<CVuxMenu>();
        ownMenu_->load(state_.shell.isEnglish != 0 ? kContextMenuEnglish : kContextMenuChinese);
        menu = ownMenu_.get();
    }
    int chosen = 0;
    // The temporary connection writes into a local, so it is dropped right after the blocking
    // exec, before chosen goes out of scope.
    const QMetaObject::Connection taken =
        connect(menu, &CVuxMenu::commandTriggered, this, [&chosen](int id) { chosen = id; });
    menu->popup()->exec(globalPos);
    disconnect(taken);
    // 0 when the menu was closed without a choice.
    return chosen;
}

void MacroPage::setKeyCapture(std::unique_ptr<KeyCapture> capture) {
    capture_ = std::move(capture);
    // Marks the capture as tried so toggleRecording never replaces it; a null capture means window
    // keys.
    captureTried_ = true;
}

void MacroPage::toggleRecording() {
    // false means the editor was recording and has now stopped.
    if (!editor().toggleRecording()) {
        stopRecording();
        return;
    }
    if (recordingChanged)
        recordingChanged();
    // The native grab is tried once per page; a failure is not retried on later recordings.
    if (!captureTried_) {
        // Native Wayland windows send their keys to no X server: a grab on
        // XWayland beside them would succeed and take nothing.
        if (!onWayland())
            capture_ = makeX11KeyCapture();
        captureTried_ = true;
    }
    auto sink = [this](int32_t kind, uint8_t vk) { takeKey(kind, vk); };
    // With a grab that started, keys arrive through sink and the window filter stays off.
    if (capture_ && capture_->start(sink))
        return;
    // No grab of the whole keyboard: the keys typed into the window are taken,
    // once the user has been told (the hint's own keys are not recorded).
    if (!windowHintShown_) {
        windowHintShown_ = true;
        showMessage(windowKeysHint(state_.shell.isEnglish != 0));
    }
    windowCapture_ = true;
    // Installed on the application, so keys typed into any of the program's windows are seen, not
    // only the page's.
    qApp->installEventFilter(this);
}

void MacroPage::stopRecording() {
    // stopRecording adds a repaint; endRecording alone is what the destructor uses.
    endRecording();
    state_.requestRepaint();
}

void MacroPage::endRecording() {
    // Read before the editor stops, so recordingChanged fires only when a recording ended.
    const bool wasRecording = state_.macroEditor.recording;
    editor().stopRecording();
    if (capture_)
        capture_->stop();
    if (windowCapture_) {
        windowCapture_ = false;
        qApp->removeEventFilter(this);
    }
    if (wasRecording && recordingChanged)
        recordingChanged();
}

void MacroPage::takeKey(int32_t kind, uint8_t virtualKey) {
    // Keys still delivered after the recording ended are dropped.
    if (state_.macroEditor.recording)
        editor().takeKey(kind, virtualKey);
}

bool MacroPage::takeWindowKey(const QKeyEvent& event) {
    // Only keys typed into the program's own windows reach here at all.
    // On X11 and Wayland alike Qt gives the key's keysym and its keycode (Linux key + 8).
    const quint32 code = event.nativeScanCode();
    // Keycode 38 gives Linux key 30; codes below 8 give 0.
    const uint16_t linuxKey = code >= 8 ? static_cast<uint16_t>(code - 8) : 0;
    KeyboardLayout* layout = state_.platform.keyboardLayout;
    const uint8_t vk = layout != nullptr ? layout->recordedVirtualKey(linuxKey)
                                         : recordedVirtualKey(linuxKey, nullptr, 0);
    // Unmapped keys (0) and auto-repeat releases are dropped; repeat presses are kept, so a held
    // key records several downs and one up.
    if (vk != 0 && !(event.isAutoRepeat() && event.type() == QEvent::KeyRelease))
        takeKey(windowKeyKind(event), vk);
    return true;
}

// MacroPageControls ---------------------------------------------------------

void MacroPage::clearMacroLines() {
    if (macroList_) {
        // QSignalBlocker keeps these programmatic changes from firing currentRowChanged and so
        // calling back into the editor.
        const QSignalBlocker quiet(macroList_);
        macroList_->clear();
    }
}
void MacroPage::appendMacroLine(const QString& text) {
    if (macroList_) {
        const QSignalBlocker quiet(macroList_);
        macroList_->addItem(text);
    }
}
void MacroPage::removeMacroLine(int line) {
    if (macroList_) {
        const QSignalBlocker quiet(macroList_);
        // takeItem hands over ownership; an out-of-range line yields null, and deleting null does
        // nothing.
        delete macroList_->takeItem(line);
    }
}
int MacroPage::macroLineCount() const {
    return macroList_ ? macroList_->count() : 0;
}
QString MacroPage::macroLine(int line) const {
    const QListWidgetItem* item = macroList_ ? macroList_->item(line) : nullptr;
    return item ? item->text() : QString();
}
int MacroPage::macroSelection() const {
    // -1 both when nothing is selected and when there are no controls.
    return macroList_ ? macroList_->currentRow() : -1;
}
void MacroPage::selectMacroLine(int line) {
    if (macroList_) {
        const QSignalBlocker quiet(macroList_);
        macroList_->setCurrentRow(line);
    }
}
void MacroPage::focusMacroList() {
    if (macroList_)
        macroList_->setFocus();
}
QString MacroPage::nameText() const {
    return nameEdit_ ? nameEdit_->text() : QString();
}
void MacroPage::setNameText(const QString& text) {
    if (nameEdit_)
        nameEdit_->setText(text);
}
QString MacroPage::repeatText() const {
    return repeatEdit_ ? repeatEdit_->text() : QString();
}
void MacroPage::setRepeatText(const QString& text) {
    if (repeatEdit_)
        repeatEdit_->setText(text);
}
void MacroPage::setRepeatEnabled(bool enabled) {
    if (repeatEdit_)
        repeatEdit_->setEnabled(enabled);
}
void MacroPage::clearEventLines() {
    if (eventsList_) {
        // Any in-place edit is ended, with false, before the lines go.
        eventsList_->endEdit(false);
        eventsList_->clear();
    }
}
QString MacroPage::eventLine(int line) const {
    const QListWidgetItem* item = eventsList_ ? eventsList_->item(line) : nullptr;
    return item ? item->text() : QString();
}
int MacroPage::eventSelection() const {
    return eventsList_ ? eventsList_->currentRow() : -1;
}
void MacroPage::focusEventList() {
    if (eventsList_)
        eventsList_->setFocus();
}
void MacroPage::beginLineEdit() {
    // Starts an in-place edit by feeding the list its trigger character as if typed.
    if (eventsList_)
        eventsList_->receiveCharacter(CEditableListBox::kEditTrigger);
}
void MacroPage::showMessage(const QString& text) {
    // Without a sink the message is dropped.
    if (messageSink)
        messageSink(text);
}

// ListSink is the editor's view of the event list; each call is a no-op without the list.
void MacroPage::ListSink::appendLine(const QString& text) {
    if (page_.eventsList_)
        page_.eventsList_->addItem(text);
}
int MacroPage::ListSink::lineCount() const {
    return page_.eventsList_ ? page_.eventsList_->count() : 0;
}
void MacroPage::ListSink::setSelection(int line) {
    if (CEditableListBox* list = page_.eventsList_) {
        // A line out of range clears the selection instead of failing.
        list->setCurrentRow(line >= 0 && line < list->count() ? line : -1);
        if (QListWidgetItem* item = list->currentItem())
            list->scrollToItem(item);
    }
}
void MacroPage::ListSink::requestRepaint() {
    page_.state_.requestRepaint();
}
QString MacroPage::ListSink::typedText(uint8_t code) const {
    KeyboardLayout* layout = page_.state_.platform.keyboardLayout;
    // Empty when no keyboard layout is known.
    return layout != nullptr ? QString::fromStdString(layout->typedText(code)) : QString();
}

// The macro page's entry points of the main window ---------------------------

MacroPageStatus macroPageStatus(const AppState& state) {
    const MacroEditorState& e = state.macroEditor;
    // Read from the shared state, so it holds before any controls exist.
    return {e.recording, e.lines.downLines, e.lines.upLines};
}

void createMacroControls(AppState& state, QWidget* window, const SkinLayout& layout,
                         const SkinFonts& fonts) {
    if (window)
        MacroPage::of(state, window).createControls(layout, fonts);
}

void destroyMacroControls(AppState& state) {
    if (state.macroPage)
        state.macroPage->destroyControls();
}

void refillMacroList(AppState& state) {
    if (state.macroPage)
        state.macroPage->editor().refillMacroList();
}

bool settleMacros(AppState& state, QWidget* window, bool ask) {
    // With a window the page is created if needed; without one only an existing page is settled.
    MacroPage* page = window ? &MacroPage::of(state, window) : state.macroPage;
    if (!page)
        return true;
    page->stopRecording();
    // ask false stops the recording but never asks, and always allows going on.
    if (!ask)
        return true;
    if (page->hasControls())
        page->editor().repeatFieldEdited();
    if (!macrosEdited(state))
        return true;
    switch (page->askUnsavedMacros()) {
    case UnsavedMacrosChoice::Save:
        // Saves to the current macro file; only a successful write marks the macros saved.
        if (!saveMacroFile(state.macros, state.shell.macroFilePath.get())) {
            page->showMessage(unwritableMessage(state.shell.isEnglish != 0));
            return false; // nothing may be lost that could not be kept
        }
        markMacrosSaved(state);
        return true;
    case UnsavedMacrosChoice::Discard:
        return true;
    case UnsavedMacrosChoice::Cancel:
        break;
    }
    // false only on Cancel or a failed save: the caller must keep the current macros.
    return false;
}

void macroLanguageChanged(AppState& state) {
    if (state.macroPage)
        state.macroPage->languageChanged();
}

bool importMacros(AppState& state, QWidget* window) {
    if (!window)
        return false;
    MacroPage& page = MacroPage::of(state, window);
    // A recording takes the keyboard, which the file dialog needs.
    page.stopRecording();
    QFileDialog dialog(window, QString(), state.shell.appFolder, kMacroFileFilter);
    dialog.setObjectName(QStringLiteral("importMacrosDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // A cancelled dialog changes nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString path = dialog.selectedFiles().constFirst();
    const MacroFileRead read = readMacroFile(path, MacroFileCheck::Whole);
    // An unreadable or damaged file is reported and the current macros stay as they are.
    if (read.status != MacroFileStatus::Loaded) {
        page.showMessage(macroFileMessage(read.status, path, state.shell.isEnglish != 0, true));
        return false;
    }
    // Asked only after the file proved good, so a bad file never raises the unsaved question.
    if (!settleMacros(state, window, true))
        return false;
    // Replaced only when the import succeeded, which is also the only true result.
    state.macros.replace(read.macros);
    return true;
}

void exportMacros(AppState& state, QWidget* window) {
    if (!window)
        return;
    QFileDialog dialog(window, QString(), state.shell.appFolder, kMacroFileFilter);
    dialog.setObjectName(QStringLiteral("exportMacrosDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("dat"));
    dialog.setOption(QFileDialog::ReadOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Writes a copy elsewhere; the macros are not marked saved, as the macro file itself is
    // unchanged.
    if (!saveMacroFile(state.macros, dialog.selectedFiles().constFirst()))
        MacroPage::of(state, window).showMessage(unwritableMessage(state.shell.isEnglish != 0));
}

// No page yet means no controls, so nothing happens.
void addMacro(AppState& state) {
    if (state.macroPage)
        state.macroPage->editor().addMacro();
}

void deleteMacro(AppState& state) {
    if (state.macroPage)
        state.macroPage->editor().deleteMacro();
}

void toggleRecording(AppState& state) {
    if (state.macroPage)
        state.macroPage->toggleRecording();
    // Repainted even when no page exists.
    state.requestRepaint();
}

void saveMacros(AppState& state) {
    MacroPage* page = state.macroPage;
    // The macro being recorded is whole only when the recording stops.
    if (!page || state.macroEditor.recording)
        return;
    // The editor saves to the current macro file path; failure leaves the macros marked as edited.
    if (page->editor().saveMacros(state.shell.macroFilePath.get()))
        markMacrosSaved(state);
    else
        page->showMessage(unwritableMessage(state.shell.isEnglish != 0));
}

void toggleRepeat(AppState& state) {
    // Repainted whether or not a page exists.
    if (state.macroPage)
        state.macroPage->editor().toggleRepeat();
    state.requestRepaint();
}

} // namespace vux
