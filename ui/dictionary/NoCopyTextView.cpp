/*
 * Takes typed and pasted text but refuses the usual ways a selection leaves a text edit. Copy and
 * cut beep, whether they come as keys or as slots, a press inside the selection collapses it
 * before the base class can start a drag, and the context menu is filtered by action name. Behind
 * all of these, createMimeDataFromSelection() hands out empty data. Focus changes are passed on
 * after the base class has handled them.
 */
#include "ui/dictionary/NoCopyTextView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

namespace quillon {

namespace {

// The standard menu's actions that bring text in or edit in place.
const QStringList kAllowedActions = {
    QStringLiteral("edit-undo"),   QStringLiteral("edit-redo"),  QStringLiteral("edit-paste"),
    QStringLiteral("edit-delete"), QStringLiteral("select-all"),
};

bool takesTextOut(const QKeyEvent* event)
{
    return event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut);
}

} // namespace

NoCopyTextView::NoCopyTextView(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setUndoRedoEnabled(true);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    setBackgroundVisible(false);
}

void NoCopyTextView::copy()
{
    QApplication::beep();
}

void NoCopyTextView::cut()
{
    QApplication::beep();
}

QMimeData* NoCopyTextView::createMimeDataFromSelection() const
{
    // Whatever asks for the selection's data (a clipboard, the X11 selection, a drag) gets none.
    return new QMimeData;
}

bool NoCopyTextView::event(QEvent* event)
{
    // Claim copy and cut before any application shortcut can act on the selection.
    if (event->type() == QEvent::ShortcutOverride && takesTextOut(static_cast<QKeyEvent*>(event))) {
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press instead
        // of a shortcut; keyPressEvent() then beeps and swallows it.
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void NoCopyTextView::keyPressEvent(QKeyEvent* event)
{
    if (takesTextOut(event)) {
        QApplication::beep();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void NoCopyTextView::mousePressEvent(QMouseEvent* event)
{
    // A press inside the selection would start dragging it out; it places the caret instead.
    if (event->button() == Qt::LeftButton && textCursor().hasSelection()) {
        const int position = cursorForPosition(event->position().toPoint()).position();
        const QTextCursor selection = textCursor();
        // The range is half open: with 2 to 6 selected, a press at 2 or 5 collapses the selection
        // and a press at 6 does not. The base class runs afterwards and finds nothing to drag.
        if (position >= selection.selectionStart() && position < selection.selectionEnd()) {
            QTextCursor caret = selection;
            caret.setPosition(position);
            setTextCursor(caret);
        }
    }
    QPlainTextEdit::mousePressEvent(event);
}

QMenu* NoCopyTextView::createFilteredContextMenu()
{
    QMenu* menu = createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        // Actions are told apart by object name, so a separator or any action without a listed
        // name goes, as does every submenu. actions() returns a copy of the list, which is why
        // removing inside the loop does not upset it.
        if (action->menu() || !kAllowedActions.contains(action->objectName())) {
            menu->removeAction(action);
            if (action->parent() == menu)
                action->deleteLater();
        }
    }
    if (menu->actions().isEmpty()) {
        delete menu;
        return nullptr;
    }
    return menu;
}

void NoCopyTextView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createFilteredContextMenu();
    if (!menu)
        return;
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void NoCopyTextView::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    if (onFocusChange)
        onFocusChange(true);
}

void NoCopyTextView::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (onFocusChange)
        onFocusChange(false);
}

} // namespace quillon
