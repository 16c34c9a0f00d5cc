#include "onboarding/PracticeField.h"

#include "onboarding/OnboardingPalette.h"
#include "services/L.h"
#include "ui/looks/Fonts.h"

#include <QKeyEvent>
#include <QScrollBar>

namespace quillon::onboarding {

PracticeField::PracticeField(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setAccessibleName(L("onb.dict.field"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    // The composer's fill shows through. No style sheet: it would reach the labels laid over
    // the field and fix their ink.
    viewport()->setAutoFillBackground(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    setFont(ui::resized(font(), 13));
    // The text flush with the field's sides and 4 points below its top: the document's margin is
    // the same on every side, so the room above and below is the viewport's.
    document()->setDocumentMargin(0);
    setViewportMargins(0, kTextInset, 0, kTextInset);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_settingText && onEdited)
            onEdited(toPlainText());
    });
}

void PracticeField::showText(const QString& text)
{
    if (text == toPlainText())
        return;
    m_settingText = true;
    setPlainText(text);
    m_settingText = false;
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
}

void PracticeField::paintEvent(QPaintEvent* event)
{
    // The ink of the window's appearance, which may differ from the one the field was made in.
    if (const QColor ink = palette::kInk.in(*window()); palette().color(QPalette::Text) != ink) {
        QPalette colours = palette();
        colours.setColor(QPalette::Text, ink);
        setPalette(colours);
    }
    QPlainTextEdit::paintEvent(event);
}

void PracticeField::keyPressEvent(QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && !(event->modifiers() & Qt::ShiftModifier)) {
        if (onSend)
            onSend();
        event->accept();
        return;
    }
    if (isReturn) {
        // Shift-Return is a line break, which the edit would otherwise not take with Shift.
        insertPlainText(QStringLiteral("\n"));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace quillon::onboarding
