/*
 * Edits one list line in place through a line editor laid over it. Keys reach the list's
 * keyPressEvent, and code 1 (Ctrl+A) passes through receiveCharacter to beginEdit, which opens a
 * CEditHelper on the current row. The helper calls endEdit on the release of Enter or Escape and
 * on focus loss, and scrolling or resizing the list also ends the edit, keeping its text. endEdit
 * replaces the item only when its text changed, then signals that the edit ended.
 */
#include "ui/EditableListBox.h"

#include <QKeyEvent>
#include <QScrollBar>

namespace vux {

CEditHelper::CEditHelper(CEditableListBox& list, QWidget* parent)
    : QLineEdit(parent), list_(list) {}

namespace {

// Return and the keypad's Enter are one key here.
int endingKey(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return Qt::Key_Return;
    return key == Qt::Key_Escape ? key : 0;
}

} // namespace

void CEditHelper::keyPressEvent(QKeyEvent* event) {
    if (const int key = endingKey(event->key()))
        pressedKey_ = key;
    QLineEdit::keyPressEvent(event);
}

// Acts on the release only if the same ending key was pressed in this editor and is not
// auto-repeating. pressedKey_ is cleared first; Return keeps the text and Escape drops it.
void CEditHelper::keyReleaseEvent(QKeyEvent* event) {
    const int key = endingKey(event->key());
    QLineEdit::keyReleaseEvent(event);
    if (key == 0 || key != pressedKey_ || event->isAutoRepeat())
        return;
    pressedKey_ = 0;
    list_.endEdit(key == Qt::Key_Return);
}

void CEditHelper::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    list_.endEdit(true);
}

CEditableListBox::CEditableListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void CEditableListBox::keyPressEvent(QKeyEvent* event) {
    // Any typed character is passed on, but only code 1 opens the editor. When the key carries no
    // text, Ctrl+A stands for code 1.
    const QString text = event->text();
    if (!text.isEmpty())
        receiveCharacter(text.at(0).unicode());
    else if (event->key() == Qt::Key_A && event->modifiers() & Qt::ControlModifier)
        receiveCharacter(kEditTrigger);
    if (edit_)
        return; // the key opened the editor; it is not a list command too
    QListWidget::keyPressEvent(event);
}

void CEditableListBox::receiveCharacter(char16_t code) {
    editTrigger_ = code;
    beginEdit();
}

// Opens only for code 1, an existing current row and no open editor. The editor sits 2 pixels
// beyond the row at top and bottom: a row at y 40, height 20 gives y 38, height 24.
void CEditableListBox::beginEdit() {
    if (editTrigger_ != kEditTrigger)
        return;
    editTrigger_ = 0;
    const int i = currentRow();
    QListWidgetItem* line = item(i);
    if (!line || edit_)
        return;
    const QRect r = visualItemRect(line).adjusted(0, -2, 0, 2);
    edit_ = new CEditHelper(*this, viewport());
    edit_->setObjectName(QStringLiteral("lineEditor"));
    edit_->setFrame(true);
    edit_->setFont(font());
    edit_->setGeometry(r);
    edit_->setText(line->text());
    edit_->selectAll();
    edit_->show();
    edit_->setFocus();
    editIndex_ = i;
}

void CEditableListBox::endEdit(bool keep) {
    if (!edit_)
        return;
    // Taken first: closing the editor moves the focus, which ends the edit again.
    CEditHelper* edit = edit_;
    edit_ = nullptr;
    const int index = editIndex_;
    // An unchanged text or an Escape emits only editEnded. A change deletes the old item, inserts
    // the new text at the same index and reselects it.
    if (keep && index != -1 && item(index) && item(index)->text() != edit->text()) {
        const QString old = item(index)->text();
        delete takeItem(index);
        insertItem(index, edit->text());
        setCurrentRow(index);
        emit lineReplaced(index, old);
    }
    editIndex_ = -1;
    edit->hide();
    // Deferred because endEdit can run inside the helper's own event handlers, where deleting it
    // at once would destroy the object mid-call.
    edit->deleteLater();
    emit editEnded(index);
}

void CEditableListBox::scrollContentsBy(int dx, int dy) {
    // Ended before the contents move, because the editor keeps the row's old geometry.
    endEdit(true);
    QListWidget::scrollContentsBy(dx, dy);
}

void CEditableListBox::resizeEvent(QResizeEvent* event) {
    QListWidget::resizeEvent(event);
    endEdit(true);
}

} // namespace vux
