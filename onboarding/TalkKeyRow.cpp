/*
 * Stacks a label, a shortcut field and an error line, and keeps the error line in step with the
 * shared capture. The constructor subscribes to the capture's changes, and showError reads its
 * current refusal afresh on each of them.
 */
#include "onboarding/TalkKeyRow.h"

#include "onboarding/OnboardingPalette.h"
#include "services/L.h"
#include "ui/components/ShortcutField.h"
#include "ui/looks/PaletteText.h"

#include <QVBoxLayout>

namespace quillon::onboarding {

TalkKeyRow::TalkKeyRow(input::ShortcutCapture& capture, QWidget* parent)
    : QWidget(parent)
    , m_capture(capture)
{
    setObjectName(QStringLiteral("onb.talkKey"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, kAbove, 0, 0);
    layout->setSpacing(kSpacing);
    const QString label = L(QStringLiteral("onb.fn.keyLabel"));
    auto* title =
        new ui::PaletteText(label, {.size = kLabelSize, .colour = palette::kInkMuted}, this);
    title->setAccessibleName(label);
    layout->addWidget(title);
    m_field = new ui::ShortcutField(input::ShortcutKind::talk, ui::ShortcutField::Size::large,
                                    capture, this);
    m_field->setAccessibleName(label);
    layout->addWidget(m_field, 0, Qt::AlignLeading);
    m_error = new ui::PaletteText(
        QString(),
        {.size = kErrorSize, .colour = palette::kAccent, .lines = ui::TextStyle::Lines::wrapped},
        this);
    // The layout already puts kSpacing between field and error, so this adds just the difference
    // to kErrorAbove; with both at 6 it is 0.
    layout->addSpacing(kErrorAbove - kSpacing);
    layout->addWidget(m_error);
    m_captureChanges = m_capture.observe([this] { showError(); });
    // Picks up a refusal that stood before the observer was added. Both calls need m_error to
    // exist.
    showError();
}

std::optional<QString> TalkKeyRow::shownError() const
{
    // isHidden reflects the explicit setVisible in showError, so the answer holds even while the
    // row itself is not on screen.
    if (m_error->isHidden())
        return std::nullopt;
    return m_error->text();
}

void TalkKeyRow::showError()
{
    const std::optional<input::ShortcutCapture::Refusal>& error = m_capture.error();
    const bool shown = error && error->kind == input::ShortcutKind::talk;
    m_error->setText(shown ? error->text : QString());
    m_error->setAccessibleName(m_error->text());
    m_error->setVisible(shown);
}

} // namespace quillon::onboarding
