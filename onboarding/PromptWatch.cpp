/*
 * A repeating timer samples the desktop and turns each sample into a yes or no hint, passed on
 * only when it changes. start() clears what the last watch left and arms the timer; each tick
 * first asks whether the request was answered, then gathers a Sight for elsewhere() to judge. That
 * a settings window was seen is remembered from tick to tick until the next start().
 */
#include "onboarding/PromptWatch.h"

#include "core/Clock.h"

namespace quillon::onboarding {

namespace {

double area(const QRectF& rect)
{
    // Frames that do not meet intersect in an empty rectangle, which counts as no area.
    return rect.isEmpty() ? 0 : rect.width() * rect.height();
}

} // namespace

std::optional<int> displayContaining(const std::vector<QRectF>& displays, const QRectF& frame)
{
    std::optional<int> best;
    double bestArea = 0;
    for (int index = 0; index < int(displays.size()); ++index) {
        const double shared = area(displays[index].intersected(frame));
        // Strictly larger: on a tie the earlier display stays, and without overlap the result
        // stays empty.
        if (shared > bestArea) {
            bestArea = shared;
            best = index;
        }
    }
    return best;
}

bool PromptWatch::elsewhere(Kind kind, const Sight& sight, bool settingsSeen)
{
    if (sight.elapsed < kElsewhereAfterSeconds || sight.displays.size() < 2)
        return false;
    // A question of the desktop's own still unanswered is taken to be on the other display.
    if (kind == Kind::desktopPrompt)
        return true;
    if (!sight.settingsWindow) {
        // A window that was seen and has gone gives no hint. One never seen gives it from 2.5 s
        // for a request, from 6 s for settings.
        if (settingsSeen)
            return false;
        return kind == Kind::request || sight.elapsed >= kNoWindowElsewhereAfterSeconds;
    }
    if (!sight.onboardingWindow)
        return false;
    const std::optional<int> settingsDisplay =
        displayContaining(sight.displays, *sight.settingsWindow);
    const std::optional<int> windowDisplay =
        displayContaining(sight.displays, *sight.onboardingWindow);
    return settingsDisplay && windowDisplay && *settingsDisplay != *windowDisplay;
}

PromptWatch::PromptWatch(Desktop desktop, std::function<void(bool elsewhere)> setElsewhere)
    : m_desktop(std::move(desktop))
    , m_setElsewhere(std::move(setElsewhere))
{
}

void PromptWatch::start(Kind kind, std::function<bool()> answered)
{
    // Turns off a hint still showing from the previous watch before its state is overwritten.
    stop();
    m_kind = kind;
    m_answered = std::move(answered);
    m_settingsSeen = false;
    m_startedAt = currentClock().uptime();
    // The timer belongs to the watch, so no tick outlives it.
    m_timer = Timer::repeating(mainExecutor(), Seconds(kTickSeconds), [this] { tick(); });
}

void PromptWatch::stop()
{
    m_timer.cancel();
    say(false);
}

void PromptWatch::tick()
{
    // Asked before the desktop is read, so an answered request never raises the hint on its last
    // tick.
    if (m_answered && m_answered()) {
        stop();
        return;
    }
    Sight sight{.elapsed = currentClock().uptime() - m_startedAt,
                .displays = m_desktop.displays ? m_desktop.displays() : std::vector<QRectF>{},
                .settingsWindow =
                    m_desktop.settingsWindow ? m_desktop.settingsWindow() : std::nullopt,
                .onboardingWindow =
                    m_desktop.onboardingWindow ? m_desktop.onboardingWindow() : std::nullopt};
    if (sight.settingsWindow)
        m_settingsSeen = true;
    say(elsewhere(m_kind, sight, m_settingsSeen));
}

void PromptWatch::say(bool elsewhere)
{
    if (elsewhere == m_elsewhere)
        return;
    // Stored before the callback runs, so a call back into the watch from there compares with the
    // new value.
    m_elsewhere = elsewhere;
    if (m_setElsewhere)
        m_setElsewhere(elsewhere);
}

} // namespace quillon::onboarding
