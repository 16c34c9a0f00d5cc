#pragma once
// While a request the user answers outside the onboarding window is pending (the sound settings
// opened for a refused microphone), whether the pages hint that it opened on another display.
// Every 0.5 s it looks for the settings window; after 2.5 s with two displays or more the hint is
// on when the settings window is on another display than the onboarding window, or when none
// showed at all after 6 s (2.5 s for a request of the desktop's own, which shows no window of its
// own to find). It ends when the request is answered, at a step change and when the window
// closes. Main executor only.

#include "core/Timer.h"

#include <QRectF>

#include <functional>
#include <optional>
#include <vector>

namespace quillon::onboarding {

class PromptWatch
{
public:
    static constexpr double kTickSeconds = 0.5;
    static constexpr double kElsewhereAfterSeconds = 2.5;
    static constexpr double kNoWindowElsewhereAfterSeconds = 6;

    enum class Kind {
        desktopPrompt, // a question of the desktop's own, answered in place
        request,       // a request that may bring up the settings
        settings,      // the settings themselves were opened
    };

    // What one tick sees of the desktop.
    struct Sight
    {
        double elapsed = 0;
        std::vector<QRectF> displays;
        std::optional<QRectF> settingsWindow;
        std::optional<QRectF> onboardingWindow;
    };

    // What the watch reads of the desktop and says to the pages.
    struct Desktop
    {
        std::function<std::vector<QRectF>()> displays;
        // The frame of the settings window the request opens, when it shows.
        std::function<std::optional<QRectF>()> settingsWindow;
        std::function<std::optional<QRectF>()> onboardingWindow;
    };

    // The hint's value for what one tick saw; `settingsSeen` is whether a settings window was
    // seen in the watch so far.
    static bool elsewhere(Kind kind, const Sight& sight, bool settingsSeen);

    PromptWatch(Desktop desktop, std::function<void(bool elsewhere)> setElsewhere);

    // Starts watching afresh; `answered` ends the watch once it holds.
    void start(Kind kind, std::function<bool()> answered);
    // Ends the watch and the hint.
    void stop();
    bool watching() const { return m_timer.isActive(); }

private:
    void tick();
    void say(bool elsewhere);

    Desktop m_desktop;
    std::function<void(bool)> m_setElsewhere;
    Kind m_kind = Kind::settings;
    std::function<bool()> m_answered;
    double m_startedAt = 0;
    bool m_settingsSeen = false;
    bool m_elsewhere = false;
    Timer m_timer;
};

// The display holding the larger part of the frame; none when it lies on none.
std::optional<int> displayContaining(const std::vector<QRectF>& displays, const QRectF& frame);

} // namespace quillon::onboarding
