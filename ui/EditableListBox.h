#pragma once
// A list whose selected line can be edited in place: the character code 1
// (Ctrl+A) opens a small editor over the line; Enter, a focus loss, scrolling
// or resizing keep the typed text, Escape drops it. It knows nothing of what
// the lines mean: it tells its owner when a line was replaced and when an edit
// ended.

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

namespace vux {

class CEditableListBox;

class CEditHelper final : public QLineEdit {
    Q_OBJECT
public:
    CEditHelper(CEditableListBox& list, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CEditableListBox& list_;
    // Enter or Escape pressed in this editor; the release of a key pressed
    // elsewhere (the Enter that chose "Edit delay" in a menu) ends nothing.
    int pressedKey_ = 0;
};

class CEditableListBox final : public QListWidget {
    Q_OBJECT
public:
    static constexpr char16_t kEditTrigger = 1;

    explicit CEditableListBox(QWidget* parent = nullptr);

    // A character received by the list: the code 1 opens the editor on the selected line.
    void receiveCharacter(char16_t code);
    void beginEdit();
    void endEdit(bool keep);

    int editIndex() const { return editIndex_; }
    CEditHelper* editor() const { return edit_; }

signals:
    // Line index's text was replaced; oldText is what it held.
    void lineReplaced(int index, const QString& oldText);
    // An edit of line index ended, kept or cancelled.
    void editEnded(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<CEditHelper> edit_;
    int editIndex_ = -1;
    char16_t editTrigger_ = 0;
};

} // namespace vux
