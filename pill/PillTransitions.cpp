/*
 * Works out how the pill's moving pieces look at a given second. follow compares the model with
 * what it saw last and notes, for each piece that changed, the time, the amount it started from
 * and its animation; frame blends from these notes without changing them, so it can be asked for
 * any moment. Copies of earlier models are kept so that a leaving pill or bubble can still be
 * drawn once the model has moved on. moving tells whether some piece has yet to settle.
 */
#include "pill/PillTransitions.h"

#include "core/Spring.h"

#include <algorithm>

namespace quillon::pill {

namespace {

using Kind = PillPhase::Kind;


// A spring may run past its target, which an opacity can't.
double clamped(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// Needs both conditions, so the badge goes when the recording ends even if the count stays.
bool badgeShown(const PillModel& model)
{
    return model.phase.kind == Kind::recording && model.captures > 0;
}

} // namespace

double Animation::settleTime() const
{
    switch (curve) {
    case Curve::none:
        return 0;
    case Curve::easeInOut:
    case Curve::easeOut:
        return duration;
    case Curve::spring:
        return Spring{duration, damping}.settleTime();
    }
    return 0;
}

double Animation::progress(double age) const
{
    // Has to come first: a change without animation settles at 0 and so is complete at age 0, and
    // a duration of 0 never reaches the divisions below.
    if (age >= settleTime())
        return 1;
    if (age <= 0)
        return 0;
    if (curve == Curve::easeInOut) {
        const double f = age / duration;
        // Slow at both ends: a quarter of the way in time gives about 0.16, half gives 0.5.
        return f * f * (3 - 2 * f);
    }
    if (curve == Curve::easeOut) {
        const double f = age / duration;
        // Fast at first: half the time gives 0.75.
        return 1 - (1 - f) * (1 - f);
    }
    return Spring{duration, damping}.progress(age);
}

Animation phaseAnimation()
{
    return Animation::spring(0.32, 0.86);
}

double phaseEntranceSettle()
{
    return phaseAnimation().settleTime();
}

Animation hoverAnimation()
{
    return Animation::spring(0.26, 0.9);
}

Animation capturesAnimation(bool reduceMotion)
{
    return reduceMotion ? Animation::easeInOut(0.15) : Animation::spring(0.3, 0.82);
}

Animation captionAnimation()
{
    return Animation::easeInOut(0.2);
}

Animation levelsAnimation()
{
    return Animation::easeOut(0.1);
}

// Going from 0.4 to gone, half the progress gives 0.2. The result may leave the range 0 to 1 under
// a spring.
double PillTransitions::Presence::amount(double seconds) const
{
    const double target = present ? 1 : 0;
    return from + (target - from) * animation.progress(seconds - changedAt);
}

void PillTransitions::Presence::set(bool shown, double seconds, Animation under)
{
    // Calls that repeat the present state must not restart a movement under way.
    if (shown == present)
        return;
    // A piece turning back half way starts from where it stands.
    from = amount(seconds);
    // Changed after the line above, since amount reads the old target, time and animation.
    present = shown;
    changedAt = seconds;
    animation = under;
}

// With the start equal to the target, amount gives the same value at any time.
void PillTransitions::Presence::rest(bool shown)
{
    present = shown;
    from = shown ? 1 : 0;
    animation = {};
}

bool PillTransitions::Presence::moving(double seconds) const
{
    return seconds - changedAt < animation.settleTime();
}

// The bubble moves under the animation of the value that brought or took it: the caption's own
// while recording, else the hovering or the phase.
Animation PillTransitions::bubbleAnimation(const PillModel& shownBy, const Seen& before) const
{
    // Relies on follow having put the new values in m_seen already.
    const bool phaseChanged = !(before.phase == m_seen.phase);
    const bool hoverChanged = before.hovering != m_seen.hovering;
    if (shownBy.phase.kind == Kind::recording && before.captionAbsent != m_seen.captionAbsent)
        return captionAnimation();
    // A hint that leaves because recording starts, with the hovering unchanged, falls through to
    // the phase's spring.
    if (shownBy.phase.kind == Kind::idle && hoverChanged)
        return hoverAnimation();
    if (phaseChanged)
        return phaseAnimation();
    if (hoverChanged)
        return hoverAnimation();
    return {};
}

void PillTransitions::follow(const PillModel& model, bool bubbleShown, double seconds,
                             bool reduceMotion)
{
    m_reduceMotion = reduceMotion;
    // Kept before m_seen is overwritten; the comparisons further down need both.
    const Seen before = m_seen;
    m_seen = {model.phase, model.hovering, !model.captureCaption.has_value(), model.captures};
    if (model.levels != m_levelsTo) {
        // Bars on their way go on from where they stand.
        m_levelsFrom = m_started ? levelsAt(seconds) : model.levels;
        // Set after levelsAt has run, which reads the old goal and time.
        m_levelsTo = model.levels;
        m_levelsAt = seconds;
    }
    if (m_started && before.phase.kind != model.phase.kind) {
        // m_lastModel is still the model of the previous call here, as it is replaced just below.
        m_leavingPill = m_lastModel;
        m_leavingAt = seconds;
    }
    m_lastModel = std::make_shared<PillModel>(model);
    if (!m_started) {
        // What the pill shows when it first appears is simply there.
        m_started = true;
        m_bubble.rest(bubbleShown);
        m_badge.rest(badgeShown(model));
        m_hover.rest(model.hovering);
        if (bubbleShown)
            m_bubbleModel = std::make_shared<PillModel>(model);
        return;
    }
    if (bubbleShown != m_bubble.present) {
        // A bubble that leaves is judged by the model that last showed it, because the present one
        // may be in another phase already.
        const PillModel& shownBy = bubbleShown || !m_bubbleModel ? model : *m_bubbleModel;
        m_bubble.set(bubbleShown, seconds, bubbleAnimation(shownBy, before));
    }
    // Refreshed while the bubble is shown, then left alone, so that the leaving bubble keeps its
    // last content.
    if (bubbleShown)
        m_bubbleModel = std::make_shared<PillModel>(model);
    m_hover.set(model.hovering, seconds, hoverAnimation());

    // A changed count takes precedence over a changed phase when both come in one call.
    const bool capturesChanged = before.captures != model.captures;
    const Animation badgeAnimation =
        capturesChanged ? capturesAnimation(reduceMotion)
                        : (!(before.phase == model.phase) ? phaseAnimation() : Animation());
    m_badge.set(badgeShown(model), seconds, badgeAnimation);
    // From 1 to 2 the digits roll; from 0 to 1 there is no earlier number on show and the badge
    // itself comes in. A call with the count unchanged lets a running roll go on, unless motion is
    // reduced.
    if (capturesChanged && before.captures > 0 && badgeShown(model) && !reduceMotion) {
        m_roll = DigitRoll{QString::number(before.captures), QString::number(model.captures), 0};
        m_rollAt = seconds;
    } else if (capturesChanged || reduceMotion) {
        m_roll.reset();
    }
}

std::vector<double> PillTransitions::levelsAt(double seconds) const
{
    const double progress = levelsAnimation().progress(seconds - m_levelsAt);
    // Lists of different length can't be blended bar by bar, so the newest is shown at once.
    if (progress >= 1 || m_levelsFrom.size() != m_levelsTo.size())
        return m_levelsTo;
    std::vector<double> levels(m_levelsTo.size());
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i] = m_levelsFrom[i] + (m_levelsTo[i] - m_levelsFrom[i]) * progress;
    return levels;
}

PiecesFrame PillTransitions::frame(double seconds) const
{
    PiecesFrame frame;
    frame.levels = levelsAt(seconds);
    // Before the first follow the hover stays empty, and the view draws the model's own.
    if (m_started)
        frame.hover = m_hover.amount(seconds);
    if (m_leavingPill && seconds - m_leavingAt < phaseEntranceSettle()) {
        frame.leavingPill = m_leavingPill;
        // A moment before the change counts as age 0.
        frame.leavingPillAge = std::max(seconds - m_leavingAt, 0.0);
    }
    const double bubble = m_bubble.amount(seconds);
    // The hint and the bottom caption slide; the caption only fades under reduced motion, and a
    // side bubble always only fades.
    auto bubbleLook = [&](const PillModel& shownBy, double amount) {
        // At an amount of 0.25 the bubble stands 3 points low. The drop isn't clamped as the
        // opacity is, so a spring passing 1 lifts it slightly above its place.
        PieceLook look;
        look.opacity = clamped(amount);
        const bool bottom = shownBy.dock == PillDock::bottom;
        const bool hint = shownBy.phase.kind == Kind::idle;
        if (bottom && (hint || !m_reduceMotion))
            look.drop = kBubbleSlide * (1 - amount);
        return look;
    };
    if (m_bubble.present) {
        if (m_bubbleModel)
            frame.bubble = bubbleLook(*m_bubbleModel, bubble);
    } else if (m_bubbleModel && m_bubble.moving(seconds)) {
        frame.leavingBubble = m_bubbleModel;
        frame.leavingLook = bubbleLook(*m_bubbleModel, bubble);
    }
    const double badge = m_badge.amount(seconds);
    // Halfway in, the scale is 0.4 + 0.6 * 0.5 = 0.7; under reduced motion it stays 1.
    frame.badge.opacity = clamped(badge);
    if (!m_reduceMotion)
        frame.badge.scale = kBadgeEntranceScale + (1 - kBadgeEntranceScale) * badge;
    // A roll is kept only while motion isn't reduced, hence the fixed false. Its progress is
    // worked out here, not read from m_roll.
    if (m_roll && seconds - m_rollAt < capturesAnimation(false).settleTime())
        frame.countRoll = DigitRoll{m_roll->from, m_roll->to,
                                    capturesAnimation(false).progress(seconds - m_rollAt)};
    return frame;
}

// Repeats the time limits used in frame. A piece added there needs its term here too, or this
// could report rest while the piece still moves.
bool PillTransitions::moving(double seconds) const
{
    return m_bubble.moving(seconds) || m_badge.moving(seconds) || m_hover.moving(seconds) ||
           (m_leavingPill && seconds - m_leavingAt < phaseEntranceSettle()) ||
           seconds - m_levelsAt < levelsAnimation().settleTime() ||
           (m_roll && seconds - m_rollAt < capturesAnimation(false).settleTime());
}

} // namespace quillon::pill
