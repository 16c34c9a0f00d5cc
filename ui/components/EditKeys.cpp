/*
 * Turns a key press into the signature of an edit method, finds that method by name through Qt's
 * meta-object system, and lets a window do this for its key presses through an application-wide
 * event filter.
 */
#include "ui/components/EditKeys.h"

#include <QApplication>
#include <QMetaMethod>

namespace quillon {

namespace {

// Caps Lock in the X11 (and xkb) modifier state.
constexpr quint32 kLockMask = 0x2;

const char* editAction(const QKeyEvent& event)
{
    if (event.nativeModifiers() & kLockMask)
        return nullptr;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Modifiers are compared for equality, so Ctrl+Shift+X and Ctrl+Alt+Z both give no action.
    if (modifiers == (Qt::ControlModifier | Qt::ShiftModifier))
        return event.key() == Qt::Key_Z ? "redo()" : nullptr;
    if (modifiers != Qt::ControlModifier)
        return nullptr;
    switch (event.key()) {
    case Qt::Key_X:
        return "cut()";
    case Qt::Key_C:
        return "copy()";
    case Qt::Key_V:
        return "paste()";
    case Qt::Key_A:
        return "selectAll()";
    case Qt::Key_Z:
        return "undo()";
    default:
        return nullptr;
    }
}

} // namespace

bool performEditKey(const QKeyEvent& event)
{
    const char* action = editAction(event);
    if (!action)
        return false;
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        const QMetaObject* meta = widget->metaObject();
        // Finds only methods known to the meta-object, such as slots, under exactly this
        // signature. The nearest match ends the search, even if invoking it fails.
        const int index = meta->indexOfMethod(action);
        if (index >= 0)
            return meta->method(index).invoke(widget, Qt::DirectConnection);
    }
    return false;
}

EditingWindow::EditingWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    // The filter sees events of the whole application, hence the window check in eventFilter.
    qApp->installEventFilter(this);
}

bool EditingWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this)
        return performEditKey(*static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

} // namespace quillon
