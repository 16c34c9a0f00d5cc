/*
 * Wraps a plain text view in a rounded frame that reacts to hover and focus. The view holds the
 * text, while this widget paints the frame around it and passes focus requests on. User edits
 * leave through textEdited, whereas text set by the program does not, so an owner can write a
 * value back without hearing an echo.
 */
#include "ui/NoCopyTextEditor.h"

#include "ui/NoCopyTextView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace quillon {

namespace {
constexpr int kMargin = 10;
}

NoCopyTextEditor::NoCopyTextEditor(double size, double radius, const QString& accessibilityLabel,
                                   QWidget* parent)
    : QWidget(parent)
    , m_view(new NoCopyTextView(this))
    , m_radius(radius)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(m_view);
    setAttribute(Qt::WA_Hover);
    setFontSize(size);
    if (!accessibilityLabel.isEmpty())
        m_view->setAccessibleName(accessibilityLabel);

    // The ring changes after the focus change has finished, never inside it.
    m_view->onFocusChange = [editor = QPointer<NoCopyTextEditor>(this)](bool focused) {
        // The editor is both the timer's context and a guarded pointer, so a pending change is
        // dropped if the editor goes away.
        QTimer::singleShot(0, editor, [editor, focused] {
            if (editor && editor->m_focused != focused) {
                editor->m_focused = focused;
                editor->update();
            }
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
    // Setting equal text again would reset the cursor and the undo history for nothing.
    if (m_view->toPlainText() == text)
        return;
    const QTextCursor before = m_view->textCursor();
    const int start = before.selectionStart();
    const int end = before.selectionEnd();
    // setPlainText() emits textChanged; the flag keeps that from being reported as a user's edit.
    m_settingText = true;
    m_view->setPlainText(text);
    m_settingText = false;
    const int length = int(text.size());
    QTextCursor after = m_view->textCursor();
    // Keeps the selection where the new text allows. With five characters, a selection from 3 to 8
    // becomes 3 to 5, while one starting at 8 collapses to position 0.
    if (start > length) {
        after.setPosition(0);
    } else {
        // The first call places the anchor and the second extends from it, so the cursor ends up
        // at the selection's end.
        after.setPosition(start);
        after.setPosition(std::min(end, length), QTextCursor::KeepAnchor);
    }
    m_view->setTextCursor(after);
}

void NoCopyTextEditor::setFontSize(double size)
{
    QFont font = m_view->font();
    if (font.pointSizeF() != size) {
        font.setPointSizeF(size);
        m_view->setFont(font);
    }
}

void NoCopyTextEditor::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath chrome;
    // The focus ring is 2.5 wide and reaches 1.25 beyond the path, so an inset of 1.5 keeps it
    // from being clipped.
    chrome.addRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), m_radius, m_radius);
    const QPalette& colors = palette();
    painter.fillPath(chrome, m_hovered ? colors.alternateBase() : colors.base());
    const bool ring = m_focused;
    painter.setPen(QPen(ring ? colors.color(QPalette::Highlight) : colors.color(QPalette::Mid),
                        ring ? 2.5 : 1.0));
    painter.drawPath(chrome);
}

// Handles presses on the margin around the view, so that clicking the frame also starts editing.
void NoCopyTextEditor::mousePressEvent(QMouseEvent* event)
{
    requestFocus();
    event->accept();
}

void NoCopyTextEditor::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void NoCopyTextEditor::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void NoCopyTextEditor::requestFocus()
{
    m_view->setFocus(Qt::MouseFocusReason);
}

} // namespace quillon
