#pragma once
// The dictate page's talk key: its label above a large shortcut field that records a new talk
// key in place, and below it the capture's refusal while it concerns the talk key.

#include "input/ShortcutCapture.h"
#include "services/Notifications.h"

#include <QWidget>

namespace quillon::ui {
class PaletteText;
class ShortcutField;
} // namespace quillon::ui

namespace quillon::onboarding {

class TalkKeyRow : public QWidget
{
public:
    static constexpr int kAbove = 20;
    static constexpr int kSpacing = 6;
    static constexpr int kErrorAbove = 6;
    static constexpr double kLabelSize = 13;
    static constexpr double kErrorSize = 12;

    explicit TalkKeyRow(input::ShortcutCapture& capture = input::shortcutCapture(),
                        QWidget* parent = nullptr);

    ui::ShortcutField* field() const { return m_field; }
    // The refusal shown now; none while hidden.
    std::optional<QString> shownError() const;

private:
    void showError();

    input::ShortcutCapture& m_capture;
    ui::ShortcutField* m_field;
    ui::PaletteText* m_error;
    NotificationObservation m_captureChanges;
};

} // namespace quillon::onboarding
