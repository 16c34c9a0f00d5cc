#pragma once
// The pieces of the pill that come and go while the pill itself stays: the bubble above or
// beside it (the hint, the capture caption, a side text) and the capture badge; the rolling
// digits of the capture count, the waveform's bars easing to each new level and the hovering
// (the round buttons brightening, the idle handle giving way to the start button). Each change
// moves under the animation of the model value whose change brought it: the phase, the hovering,
// the captures or whether there is a caption. Under reduced motion the caption only fades, the
// badge fades without growing and the digits change at once; the hint slides whatever the setting.
// Followed on an animation clock in seconds, so a test can stop it at any moment. Main thread only.

#include "pill/PillModel.h"

#include <memory>
#include <optional>
#include <vector>

namespace quillon::pill {

// An animation of one model value: a spring given by its response and damping fraction, or an
// ease in and out over a duration, or none (the change shows at once).
struct Animation
{
    enum class Curve { none, spring, easeInOut, easeOut };
    Curve curve = Curve::none;
    double duration = 0; // a spring's response, an ease's length
    double damping = 1;  // a spring's damping fraction

    static Animation spring(double response, double damping)
    {
        return {Curve::spring, response, damping};
    }
    static Animation easeInOut(double duration) { return {Curve::easeInOut, duration}; }
    static Animation easeOut(double duration) { return {Curve::easeOut, duration}; }

    // How far the change has come `age` seconds after it began: 0 at the start, exactly 1 once
    // settled; a spring may pass 1 on its way.
    double progress(double age) const;
    // When the change has settled.
    double settleTime() const;
};

Animation phaseAnimation();
Animation hoverAnimation();
Animation capturesAnimation(bool reduceMotion);
Animation captionAnimation();
// Every change of the audio levels.
Animation levelsAnimation();

// How a piece that comes or goes is drawn: its opacity, how far below its place it stands and
// its scale about its centre.
struct PieceLook
{
    double opacity = 1;
    double drop = 0;
    double scale = 1;
};

// A new phase's pill comes in by fading while growing from 0.85, anchored at the bottom centre
// (docked at the bottom) or the centre (at a side), under the phase's spring; the pill of the
// phase before goes the opposite way meanwhile. A new text of the same phase is no new pill.
// How long the entrance takes to settle.
double phaseEntranceSettle();

// The hint and the caption come in from 4 points below their place and leave towards it; a badge
// grows from 0.4.
inline constexpr double kBubbleSlide = 4;
inline constexpr double kBadgeEntranceScale = 0.4;

// The capture count rolling upward from one number to the next.
struct DigitRoll
{
    QString from;
    QString to;
    double progress = 1;
};

// What the pieces look like at one moment.
struct PiecesFrame
{
    PieceLook bubble;
    // A bubble on its way out, drawn from the model as it last showed it.
    std::shared_ptr<const PillModel> leavingBubble;
    PieceLook leavingLook;
    PieceLook badge;
    std::optional<DigitRoll> countRoll;
    // The waveform's levels on their way to the newest; empty: draw the model's.
    std::vector<double> levels;
    // How far the hovering has come, 0 not hovering to 1 hovering (a spring may pass either);
    // none: draw the model's.
    std::optional<double> hover;
    // The pill of the phase before, on its way out, and how long ago the phase changed.
    std::shared_ptr<const PillModel> leavingPill;
    double leavingPillAge = 0;
};

class PillTransitions
{
public:
    // Notes what came, went or changed since the last call, `seconds` on the animation clock.
    // `bubbleShown`: the model shows a bubble (the view's layout decides).
    void follow(const PillModel& model, bool bubbleShown, double seconds, bool reduceMotion);
    PiecesFrame frame(double seconds) const;
    // Whether some piece is still on its way.
    bool moving(double seconds) const;

private:
    // One piece's way in or out: from the amount it had when the change began towards 1 (there)
    // or 0 (gone).
    struct Presence
    {
        bool present = false;
        double from = 0;
        double changedAt = 0;
        Animation animation;
        double amount(double seconds) const;
        void set(bool shown, double seconds, Animation under);
        // There or gone, at rest.
        void rest(bool shown);
        bool moving(double seconds) const;
    };
    struct Seen
    {
        PillPhase phase;
        bool hovering = false;
        bool captionAbsent = true;
        int captures = 0;
    };
    Animation bubbleAnimation(const PillModel& shownBy, const Seen& before) const;

    bool m_started = false;
    bool m_reduceMotion = false;
    Seen m_seen;
    Presence m_bubble;
    std::shared_ptr<const PillModel> m_bubbleModel; // the model as it last showed the bubble
    Presence m_badge;
    Presence m_hover;
    std::optional<DigitRoll> m_roll;
    double m_rollAt = 0;
    std::shared_ptr<const PillModel> m_lastModel; // as of the last call
    std::shared_ptr<const PillModel> m_leavingPill;
    double m_leavingAt = 0;
    std::vector<double> m_levelsFrom;
    std::vector<double> m_levelsTo;
    double m_levelsAt = 0;
    std::vector<double> levelsAt(double seconds) const;
};

} // namespace quillon::pill
