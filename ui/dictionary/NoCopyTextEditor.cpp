/*
 * Joins a NoCopyTextView to the text fields' chrome: a click on the chrome focuses the view, and
 * the view's focus sets the ring one turn of the event loop later. Edits by the user leave as
 * textEdited, while setText() raises m_settingText so that its own change is not reported.
 */
#include "ui/dictionary/NoCopyTextEditor.h"

#include "ui/dictionary/NoCopyTextView.h"
#include "ui/looks/Fonts.h"

#include <QPointer>
#include <QTimer>

namespace quillon {

namespace {
constexpr int kMargin = 10;
}

NoCopyTextEditor::NoCopyTextEditor(double size, double radius, const QString& accessibilityLabel,
                                   QWidget* parent)
    : FieldChrome(radius, {}, parent)
    , m_view(new NoCopyTextView)
{
    setFocusAction([this] { m_view->setFocus(Qt::MouseFocusReason); });
    setContent(m_view, QMargins(kMargin, kMargin, kMargin, kMargin));
    setFontSize(size);
    if (!accessibilityLabel.isEmpty())
        m_view->setAccessibleName(accessibilityLabel);

    // The ring changes after the focus change has finished, never inside it.
    m_view->onFocusChange = [editor = QPointer<NoCopyTextEditor>(this)](bool focused) {
        // The editor is both the timer's context and a guarded pointer, so a report still waiting
        // when it is destroyed is dropped.
        QTimer::singleShot(0, editor, [editor, focused] {
            if (editor)
                editor->setFocused(focused);
        });
    };
    connect(m_view, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_settingText)
            emit textEdited(m_view->toPlainText());
    });
}

NoCopyTextEditor::~NoCopyTextEditor()
{
    // The view loses its focus while the children are torn down, when this editor is no longer
    // an editor: it must not report to it then.
    m_view->onFocusChange = nullptr;
}

QString NoCopyTextEditor::text() const
{
    return m_view->toPlainText();
}

void NoCopyTextEditor::setText(const QString& text)
{
    // Equal text returns early, which also keeps the undo history that setPlainText() would clear.
    if (m_view->toPlainText() == text)
        return;
    const QTextCursor before = m_view->textCursor();
    const int start = before.selectionStart();
    const int end = before.selectionEnd();
    m_settingText = true;
    m_view->setPlainText(text);
    m_settingText = false;
    const int length = int(text.size());
    QTextCursor after = m_view->textCursor();
    // The old selection is fitted to the new text: with 5 characters, a selection from 3 to 9
    // becomes 3 to 5, and one that started at 7 leaves the caret at 0.
    if (start > length) {
        after.setPosition(0);
    } else {
        after.setPosition(start);
        after.setPosition(std::min(end, length), QTextCursor::KeepAnchor);
    }
    m_view->setTextCursor(after);
}

void NoCopyTextEditor::setFontSize(double size)
{
    const QFont font = ui::resized(m_view->font(), size);
    if (font != m_view->font())
        m_view->setFont(font);
}

} // namespace quillon
