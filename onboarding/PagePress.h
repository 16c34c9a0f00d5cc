#pragma once
// Whether the try page shows its press badge: a press of the left button inside the page shows
// it at once and cancels a pending hide; a release anywhere while it shows hides it 3.5 s later,
// unless another press or release comes first. The onboarding preview starts pages pressed.
// Headless; main thread.

#include "core/Timer.h"

#include <functional>

namespace quillon::onboarding {

class PagePress
{
public:
    static constexpr Seconds kHideAfter{3.5};
    // Set by the onboarding preview's "--pressed": pages start with the badge shown.
    static bool& previewPressed();

    PagePress();
    bool shown() const { return m_shown; }

    enum class Where { insidePage, outsidePage };
    void pressed(Where where);
    void released();

    // Told whenever `shown` changes.
    std::function<void()> onChange;

private:
    void setShown(bool shown);

    bool m_shown;
    Timer m_hide; // the pending hide; replacing it cancels the one before
};

} // namespace quillon::onboarding
