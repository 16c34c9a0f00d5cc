/*
 * Both press events go through one setter that drops repeats, so the observer hears real changes
 * only.
 */
#include "onboarding/PagePress.h"

namespace quillon::onboarding {

bool& PagePress::previewPressed()
{
    static bool pressed = false;
    return pressed;
}

PagePress::PagePress()
    : m_shown(previewPressed())
{
}

void PagePress::pressed(Where where)
{
    if (where == Where::outsidePage)
        return;
    m_hide.cancel();
    setShown(true);
}

void PagePress::released()
{
    if (!m_shown)
        return;
    // A second release 2 s after the first hides the badge 5.5 s after the first.
    m_hide = Timer::once(mainExecutor(), kHideAfter, [this] { setShown(false); });
}

void PagePress::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (onChange)
        onChange();
}

} // namespace quillon::onboarding
