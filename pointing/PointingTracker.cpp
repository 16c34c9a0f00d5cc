/*
 * Each call of add() runs a sample through one fixed sequence: extend the trace, handle a jump or
 * an absent display, score the recent samples, smooth the score into a level, then start, extend
 * or end a gesture. Two histories feed this: m_samples is scored and is cleared at breaks, while
 * m_trace outlives those breaks so that approaches can still be found in it. An active approach
 * yields a Gate, which hides earlier samples from the score and demands a wiggle before a gesture
 * may start. Time comes from the samples alone, so held-back deliveries and lit spans advance when
 * a sample arrives.
 */
#include "pointing/PointingTracker.h"

#include "platform/Defaults.h"

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

using Sample = PointingTracker::Sample;

// Longer than kLongWindow, so a move that has left the scored samples can still be examined as an
// approach.
constexpr double kTraceRetention = 3.5;
// Two approaches whose starts differ by less than this are taken for the same move.
constexpr double kSameStart = 1e-9;

// A move at least this far and this fast is a jump (points, points per second).
constexpr double kJumpDistance = 150;
// At 60 samples a second the speed is the stricter test, since 15000 / 60 is 250 points in one
// step; the distance decides for steps under 10 ms.
constexpr double kJumpSpeed = 15000;
// The synthetic approach after a jump or a return is at least this long (points).
constexpr double kRestartApproachLength = 250;
// The time step of the first sample, and the longest one.
constexpr double kFirstTimeStep = 1.0 / 60;
constexpr double kLongestTimeStep = 0.1;
// The effective sensitivity: the setting scaled, and raised while a gesture is open.
constexpr double kSensitivityScale = 1.5;
constexpr double kPointingSensitivityBoost = 0.3;
// The long window scores with this factor, the short one with 1.
constexpr double kLongWindowFactor = 5.0 / 3;
// A sample whose short-window score reaches this is strong.
constexpr double kStrongScore = 0.2;
// A level below this is 0.
constexpr double kLevelFloor = 0.002;
// Armed again once the level falls below this, or the pointer is this far from the last centre.
constexpr double kRearmLevel = 0.3;
constexpr double kRearmDistance = 150;
// The end by motion: quiet is less than 6 points over the last 0.25 s; rested is quiet, 0.5 s
// into the gesture, over at least 10 samples; leaving for 0.2 s or settling for 0.1 s ends it too.
constexpr double kQuietWindow = 0.25;
constexpr double kQuietPath = 6;
constexpr double kRestAfter = 0.5;
constexpr std::size_t kRestSamples = 10;
constexpr double kLeftFor = 0.2;
constexpr double kSettledFor = 0.1;
// Lit while the last strong sample is this recent; the first lit moment holds the light this long.
constexpr double kLitAfterStrong = 0.3;
constexpr double kFirstLitHold = 0.4;
// A held-back gesture is delivered this long after its start.
constexpr double kHeldBackSeconds = 0.15;

// The samples of a time-ordered run from the first one at or after `from`.
std::span<const Sample> samplesFrom(std::span<const Sample> run, double from)
{
    const auto first =
        std::find_if(run.begin(), run.end(), [from](const Sample& s) { return s.t >= from; });
    return run.subspan(static_cast<size_t>(first - run.begin()));
}

// The result is a view into the run, so it dies when the underlying vector is changed. A sample
// exactly `seconds` old is included.
std::span<const Sample> samplesWithin(std::span<const Sample> run, double now, double seconds)
{
    const auto first =
        std::find_if(run.begin(), run.end(), [=](const Sample& s) { return now - s.t <= seconds; });
    return run.subspan(static_cast<size_t>(first - run.begin()));
}

// Relies on time order: it stops at the first sample young enough to keep and erases what lies
// before it.
template<typename T> void dropOlderThan(std::vector<T>& run, double now, double seconds)
{
    const auto first =
        std::find_if(run.begin(), run.end(), [=](const T& s) { return !(now - s.t > seconds); });
    run.erase(run.begin(), first);
}

double sampleLength(std::span<const Sample> run)
{
    return pathLengthOf(run.begin(), run.end(), [](const Sample& s) { return s.p; });
}

double approachStep(double target, double level, double dt)
{
    // Rises faster than it falls. Towards a target of 1 the level goes from 0 to the on threshold
    // of 0.4 in about 0.04 s; towards 0 it takes about 0.57 s to sink from 1 to 0.15. The
    // exponential makes this independent of the sample rate while the target holds.
    const double tau = target > level ? 0.08 : 0.3;
    const double k = std::exp(-dt / tau);
    return level + (1 - k) * (target - level);
}

} // namespace

PointingTracker::PointingTracker()
    : sensitivity(savedSensitivity())
{
}

double PointingTracker::savedSensitivity()
{
    const auto store = platform::settings();
    const QVariant current = store->object(QStringLiteral("pointerSensitivity2"));
    if (platform::Defaults::isNumber(current)) {
        const double v = current.toDouble();
        // NaN is caught first because std::clamp would pass it through.
        return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
    }
    // The older setting: a number up to 1.5, or a word.
    const QVariant legacy = store->object(QStringLiteral("pointerSensitivity"));
    if (platform::Defaults::isNumber(legacy)) {
        const double v = legacy.toDouble();
        // The division cancels kSensitivityScale: an old 0.6 is stored as 0.4, and
        // effectiveSensitivity() turns it back into 0.6. NaN and negative numbers fail the
        // comparison and give 0.
        return v >= 0 ? std::min(v, 1.0) / 1.5 : 0;
    }
    // The words map to effective sensitivities of 0, 0.5 and 1. An unknown word falls through to
    // the default of 0.5.
    if (const auto word = store->string(QStringLiteral("pointerSensitivity"))) {
        if (*word == u"low")
            return 0;
        if (*word == u"medium")
            return 1.0 / 3;
        if (*word == u"high")
            return 2.0 / 3;
    }
    return 0.5;
}

void PointingTracker::add(QPointF p, double t, bool onDisplay)
{
    // Samples off the display extend the trace too, so a return has a previous position to measure
    // the move from.
    const TraceStep traced = extendTrace(p, t);
    if (!onDisplay) {
        // Default options keep the level, the trace and a held-back gesture. The sample is still
        // appended below, so off the display the run restarts with it each time.
        flush({});
        m_wasOffDisplay = true;
    } else if (approachGating && (traced.jumped || m_wasOffDisplay)) {
        restartAfterJump(p, t, traced.previous);
    }
    if (approachGating)
        updateApproach(t);
    // Must follow the flush and the restart above: both end an open gesture at m_lastT, which
    // still has to be the time of the previous sample there.
    const double dt = advanceTime(t);
    m_samples.push_back({t, p});
    dropOlderThan(m_samples, t, kLongWindow);

    // An open gesture is not gated, so an approach can delay a start but does not hide samples
    // once pointing has begun.
    const std::optional<Gate> gate = m_isPointing ? std::nullopt : activeApproach(t);
    const std::span<const Sample> all(m_samples);
    const std::span<const Sample> src = gate ? samplesFrom(all, gate->cutoff) : all;
    const std::span<const Sample> recent = samplesWithin(src, t, kWindow);
    const ScoreProfile scoring = profile(effectiveSensitivity());
    const double shortScore = score(recent, scoring, 1.0);
    const double target = std::max(shortScore, score(src, scoring, kLongWindowFactor));

    noteLeavingAndStrength(p, t, shortScore);
    updateLevel(target, dt, gate.has_value(), scoring, t);
    if (!m_armed) {
        // startGesture() disarms, so a level that stays high after a gesture ends cannot start
        // another at the same spot.
        m_armed =
            m_level < kRearmLevel || !m_lastCenter || distance(p, *m_lastCenter) > kRearmDistance;
    }
    if (m_armed && !m_isPointing && m_level >= kOnThreshold && !recent.empty() &&
        (!gate || gateWiggles(*gate))) {
        if (!startGesture(t, p, recent, gate))
            return; // over before it could be shown
    }
    if (m_isPointing)
        extendGesture(p, t);
    updateLitSpans(t);
    deliverHeldBack(t);
}

PointingTracker::TraceStep PointingTracker::extendTrace(QPointF p, double t)
{
    TraceStep step;
    if (!m_trace.empty()) {
        step.previous = m_trace.back();
        const double d = distance(p, step.previous->p);
        const double dt = t - step.previous->t;
        // The dt test rules out a division by zero and a clock that steps back. For example, 260
        // points in 1/60 s is 15600 points per second and a jump; 160 points in that time is 9600
        // and is not.
        step.jumped = d >= kJumpDistance && dt > 0 && d / dt >= kJumpSpeed;
    }
    m_trace.push_back({t, p});
    dropOlderThan(m_trace, t, kTraceRetention);
    return step;
}

void PointingTracker::restartAfterJump(QPointF p, double t, const std::optional<Sample>& previous)
{
    // A jump or a return from another display starts afresh, gated as if by an approach.
    if (m_isPointing)
        commit(Ending::ordinary, m_lastT.value_or(t));
    m_samples.clear();
    m_level = 0;
    m_armed = true;
    m_wasOffDisplay = false;
    QPointF dir(1, 0);
    double moved = 0;
    // Without a previous sample, or with no movement, the direction stays (1, 0), which avoids
    // dividing by zero.
    if (previous) {
        moved = distance(previous->p, p);
        if (moved > 0)
            dir = (p - previous->p) / moved;
    }
    // A jump of 160 points is recorded with length 250, one of 1000 with 1000. The start of 0
    // differs from that of a real candidate, so updateApproach() may replace this approach with
    // one that ends no earlier.
    m_approach = Approach{t, p, std::max(moved, kRestartApproachLength), dir, 0, 0};
}

double PointingTracker::advanceTime(double t)
{
    double dt = kFirstTimeStep;
    if (m_lastT) {
        const double d = t - *m_lastT;
        // A step back in time freezes the level for one sample. The cap keeps a long pause from
        // moving the level by more than a 0.1 s step would.
        dt = (d < 0 || std::isnan(d)) ? 0 : std::min(d, kLongestTimeStep);
    }
    m_lastT = t;
    return dt;
}

double PointingTracker::effectiveSensitivity() const
{
    double s = std::clamp(sensitivity, 0.0, 1.0) * kSensitivityScale;
    // A setting of 0.5 gives 0.75, and 1.0 while pointing. A setting of 0.9 gives 1.35 both times:
    // the outer max stops the cap of 1 from lowering it.
    if (m_isPointing)
        s = std::max(s, std::min(s + kPointingSensitivityBoost, 1.0));
    return s;
}

void PointingTracker::noteLeavingAndStrength(QPointF p, double t, double shortScore)
{
    // m_leavingSince marks the start of an unbroken run; a single sample that is not leaving
    // restarts the count.
    if (isLeaving(t)) {
        if (!m_leavingSince)
            m_leavingSince = t;
    } else {
        m_leavingSince.reset();
    }
    if (m_isPointing && !m_leavingSince && shortScore >= kStrongScore) {
        m_lastStrongT = t;
        // A departing pointer must not enlarge the box, or the box would follow it out and
        // isLeaving() would not see it go.
        if (m_strongBox && !isDeparting(t))
            m_strongBox->include(p);
    }
}

void PointingTracker::updateLevel(double target, double dt, bool gated, const ScoreProfile& scoring,
                                  double t)
{
    m_level = approachStep(target, m_level, dt);
    // Exponential decay never quite reaches 0, so the tail is cut off here.
    if (m_level < kLevelFloor)
        m_level = 0;
    if (!gated) {
        // When the gate lifts between gestures, the level catches up with the shadow at once, and
        // add() can start a gesture on this very sample.
        if (m_wasGated && !m_isPointing)
            m_level = std::max(m_level, m_shadowLevel);
        m_shadowLevel = m_level;
    } else {
        // Keep the level the ungated samples would give, so nothing is lost when the gate lifts.
        const double ungated = std::max(score(samplesWithin(m_samples, t, kWindow), scoring, 1.0),
                                        score(m_samples, scoring, kLongWindowFactor));
        m_shadowLevel = approachStep(ungated, m_shadowLevel, dt);
    }
    m_wasGated = gated;
}

void PointingTracker::extendGesture(QPointF p, double t)
{
    const double step = m_gesture.empty() ? 0 : distance(p, m_gesture.back().p);
    // m_gestureLen[i] is the path length from the first gesture sample to m_gesture[i]. Both
    // vectors must grow together; isSettling() gives up if their sizes differ.
    m_gestureLen.push_back((m_gestureLen.empty() ? 0 : m_gestureLen.back()) + step);
    m_gesture.push_back({t, p, m_level});

    const std::span<const Sample> last = samplesWithin(m_samples, t, kQuietWindow);
    const bool quiet = sampleLength(last) < kQuietPath;
    if (isSettling(t)) {
        if (!m_slowSince)
            m_slowSince = t;
    } else {
        m_slowSince.reset();
    }
    // The sample count keeps a sparse stream from passing for rest: 10 samples in 0.25 s takes
    // about 40 a second.
    const bool rested = t - m_gestureStart > kRestAfter && last.size() >= kRestSamples && quiet;
    const bool left = m_leavingSince && t - *m_leavingSince >= kLeftFor;
    const bool settled = m_slowSince && t - *m_slowSince >= kSettledFor;
    if (rested || left || settled) {
        commit(Ending::ordinary, t);
        // After an end by motion the old samples could lift the level again at once, so the next
        // gesture has to be built from new movement. An end by the off threshold keeps them, as
        // the level is already low.
        m_samples.clear();
        m_level = 0;
        m_armed = true;
    } else if (m_level < kOffThreshold) {
        commit(Ending::ordinary, t);
    }
}

void PointingTracker::updateLitSpans(double t)
{
    // m_lastT is set here, because add() calls advanceTime() earlier for the same sample.
    const bool showing = m_isPointing && *m_lastT - m_lastStrongT < kLitAfterStrong;
    if (showing) {
        if (m_shown.empty()) {
            // startGesture() empties m_shown, so this branch runs at the first lit sample of a
            // gesture. Later gaps open a new span without renewing the hold.
            m_holdUntil = t + kFirstLitHold;
            m_shown.push_back({t, t});
        } else if (!m_wasShowing) {
            m_shown.push_back({t, t});
        } else {
            // The max keeps a span from ending before it begins if time steps back.
            m_shown.back().upper = std::max(m_shown.back().lower, t);
        }
    }
    m_wasShowing = showing;
}

void PointingTracker::deliverHeldBack(double t)
{
    // The wait counts from the start of the gesture, not its end, so one that already lasted 0.15
    // s goes out at this check.
    if (m_pending && t - m_pending->start >= kHeldBackSeconds) {
        const Gesture held = *m_pending;
        m_pending.reset();
        deliver(held);
    }
}

bool PointingTracker::startGesture(double t, QPointF p, std::span<const Sample> recent,
                                   const std::optional<Gate>& gate)
{
    // Skips the idle lead-in: the gesture starts at the last sample before the pointer is more
    // than 3 points from the first. With distances of 0, 1, 2 and 5 that is index 2. `recent` must
    // not be empty, which add() checks.
    size_t startIdx = 0;
    for (size_t i = 0; i < recent.size(); ++i) {
        if (distance(recent[i].p, recent.front().p) > 3) {
            startIdx = std::max<size_t>(i, 1) - 1;
            break;
        }
    }
    const double startT = recent[startIdx].t;
    const bool still = sampleLength(samplesWithin(recent, t, 0.15)) < 4;
    std::vector<GestureSample> candidate;
    // The samples carry no level of their own, so the ones before the onset get a fixed weight of
    // 0.5.
    for (size_t i = startIdx; i < recent.size(); ++i)
        candidate.push_back({recent[i].t, recent[i].p, 0.5});
    const std::optional<double> settle = settleTime(candidate);
    if (still || (settle && t - *settle > 0.15)) {
        // The pointer has come to rest before the laser could show the pointing.
        m_samples.clear();
        m_level = 0;
        if (onUnshown)
            onUnshown(startT, settle.value_or(t));
        return false;
    }
    m_isPointing = true;
    m_armed = false;
    m_lastOnsetT = t;
    if (gate) {
        // From now on add() scores without a gate, so the samples of the approach itself have to
        // go. This erase invalidates `recent`, a view into m_samples; what is needed from it was
        // copied to `candidate` above.
        std::erase_if(m_samples, [cutoff = gate->cutoff](const Sample& s) { return s.t < cutoff; });
    }
    m_afterApproach = gate.has_value();
    m_gestureStart = startT;
    m_gesture = std::move(candidate);
    // Rebuilds the running length for the samples taken over, starting from 0 at the first.
    m_gestureLen.assign(1, 0.0);
    for (size_t i = 1; i < m_gesture.size(); ++i)
        m_gestureLen.push_back(m_gestureLen.back() + distance(m_gesture[i - 1].p, m_gesture[i].p));
    m_lastStrongT = t;
    Box box;
    box.include(p);
    for (const GestureSample& g : m_gesture)
        box.include(g.p);
    m_strongBox = box;
    m_shown.clear();
    return true;
}

void PointingTracker::updateApproach(double t)
{
    if (auto found = approachCandidate(m_trace)) {
        // The same start means the same move seen again with more samples, so its highest speed is
        // kept.
        if (m_candidate && std::abs(found->start - m_candidate->start) < kSameStart)
            found->speed = std::max(found->speed, m_candidate->speed);
        m_candidate = found;
        m_candidateSeen = t;
    } else if (!m_candidate) {
        return;
    }
    // A candidate lives on for 1 s after it was last found, so its end can still be extended while
    // the pointer slows down.
    if (t - m_candidateSeen > 1.0) {
        m_candidate.reset();
        return;
    }
    const std::optional<Approach> extended = extendApproach(*m_candidate, m_trace);
    // The trace still holds a move after its gate was lifted. Requiring a later end stops that
    // move from gating again.
    if (!extended || !(extended->end > m_liftedApproachEnd))
        return;
    // For the same move, the end shifts only after more than 30 points of progress along its
    // direction: 20 points keep the old cutoff, 40 move it. Small corrections thus cannot keep
    // postponing the cutoff.
    if (!m_approach) {
        m_approach = extended;
    } else if (extended->end >= m_approach->end &&
               (std::abs(m_approach->start - m_candidate->start) >= kSameStart ||
                dot(extended->p - m_approach->p, m_candidate->dir) > 30)) {
        m_approach = extended;
    }
}

std::optional<PointingTracker::Gate> PointingTracker::activeApproach(double t)
{
    if (!m_approach)
        return std::nullopt;
    if (t - m_approach->end > 2.0) {
        liftApproach();
        return std::nullopt;
    }
    const auto first = std::find_if(m_trace.begin(), m_trace.end(),
                                    [this](const Sample& s) { return s.t >= m_approach->end; });
    // With nothing in the trace since the end there is nothing to test, and -1 makes gateWiggles()
    // refuse the start.
    if (first == m_trace.end())
        return Gate{m_approach->end, -1, m_approach->dir};
    Box box;
    for (auto it = first; it != m_trace.end(); ++it)
        box.include(it->p);
    // The room for corrections grows with the move: 150 points up to a length of 250, then 60
    // percent, such as 240 for a length of 400.
    if (std::max(box.width(), box.height()) > std::max(150.0, 0.6 * m_approach->length)) {
        liftApproach(); // the pointer has moved on
        return std::nullopt;
    }
    return Gate{m_approach->end, static_cast<int>(first - m_trace.begin()), m_approach->dir};
}

void PointingTracker::liftApproach()
{
    // Requires m_approach to be set. The end and the start are read before the reset, and the
    // candidate of the same move goes too, so updateApproach() does not extend it again.
    m_liftedApproachEnd = m_approach->end;
    if (m_candidate && std::abs(m_candidate->start - m_approach->start) < kSameStart)
        m_candidate.reset();
    m_approach.reset();
}

bool PointingTracker::gateWiggles(const Gate& gate) const
{
    // The trace is unchanged between building the gate and the onset of the same sample.
    if (gate.traceFrom < 0)
        return false;
    std::vector<QPointF> points;
    for (size_t i = static_cast<size_t>(gate.traceFrom); i < m_trace.size(); ++i)
        points.push_back(m_trace[i].p);
    return isWiggle(points, gate.dir);
}

bool PointingTracker::isDeparting(double t) const
{
    const std::span<const Sample> tail = samplesWithin(m_samples, t, 0.3);
    if (tail.empty())
        return false;
    const double chord = distance(tail.front().p, tail.back().p);
    // Compares the direct distance with the path over the last 0.3 s. 200 points along a path of
    // 210 is departing; 130 along a curving path of 400 is not.
    return chord > 120 && chord > 0.85 * sampleLength(tail);
}

bool PointingTracker::isLeaving(double t) const
{
    if (!m_isPointing || !m_strongBox || m_samples.empty() || !isDeparting(t))
        return false;
    // A box whose larger side is 400 gets a margin of 100 points; below 240 the minimum of 60
    // applies.
    const double margin =
        std::max(0.25 * std::max(m_strongBox->width(), m_strongBox->height()), 60.0);
    return !m_strongBox->grownBy(margin).contains(m_samples.back().p);
}

bool PointingTracker::isSettling(double t) const
{
    const int n = static_cast<int>(m_gesture.size());
    if (!(t - m_gestureStart > 0.8) || !m_lastOnsetT || !(t - *m_lastOnsetT >= 0.4) || n < 12 ||
        static_cast<int>(m_gestureLen.size()) != n)
        return false;
    // j becomes the last sample more than 0.4 s old. It splits the gesture into an earlier part,
    // up to j, and a recent part from r on.
    int j = -1;
    for (int i = n - 2; i >= 0; --i) {
        if (t - m_gesture[static_cast<size_t>(i)].t > 0.4) {
            j = i;
            break;
        }
    }
    if (j < 0)
        return false;
    const int r = j + 1;
    if (r == 1 || n - r < 10)
        return false;
    const auto at = [this](int i) { return m_gesture[static_cast<size_t>(i)].t; };
    const auto lengthAt = [this](int i) { return m_gestureLen[static_cast<size_t>(i)]; };
    const double before = at(j) - at(0);
    const double span = at(n - 1) - at(r);
    if (!(before >= 0.3) || !(span >= 0.3))
        return false;
    // The recent speed must drop below 15 percent of the earlier average, capped at 100 points per
    // second. After 400 points in 1 s the limit is 60; after 900 in 1.2 s it would be 112.5, so
    // 100 applies. Slow movement that still curls does not count as settling.
    const double reference = 0.15 * lengthAt(j) / before;
    const double now = (lengthAt(n - 1) - lengthAt(r)) / span;
    return now < std::min(reference, 100.0) && !isCurling(m_gesture, r);
}

bool PointingTracker::isLit() const
{
    // The time of the last sample stands for now, so the answer does not change until another
    // sample or a flush. The hold can outlast the gesture.
    const double now = m_lastT.value_or(0);
    if (m_isPointing && now - m_lastStrongT < kLitAfterStrong)
        return true;
    return m_holdUntil > now;
}

void PointingTracker::flush(FlushOptions options)
{
    const bool final = options.ending == Ending::cut;
    m_samples.clear();
    if (m_isPointing)
        commit(options.ending, m_lastT.value_or(0));
    // An ordinary flush stops here. A cut goes on to end the light and drop a held-back gesture,
    // reporting it through onUnshown; a reset also forgets the history below.
    if (!options.reset && !final)
        return;
    m_holdUntil = -std::numeric_limits<double>::infinity();
    if (m_pending) {
        const Gesture dropped = *m_pending;
        m_pending.reset();
        if (onUnshown)
            onUnshown(dropped.start, dropped.end);
    }
    if (!options.reset)
        return;
    m_level = 0;
    // Forgetting the last time lets the next sample start on a new time base with kFirstTimeStep.
    // The times kept below are cleared for the same reason: an old m_liftedApproachEnd could block
    // every approach on a clock that starts lower.
    m_lastT.reset();
    m_shown.clear();
    m_wasShowing = false;
    m_trace.clear();
    m_approach.reset();
    m_wasOffDisplay = false;
    m_candidate.reset();
    m_candidateSeen = -std::numeric_limits<double>::infinity();
    m_liftedApproachEnd = -std::numeric_limits<double>::infinity();
}

void PointingTracker::deliver(const Gesture& gesture)
{
    // Both callbacks are optional, and onGesture runs before onPoint.
    if (onGesture)
        onGesture(gesture.start, gesture.end, gesture.center, gesture.path);
    if (onPoint)
        onPoint(gesture);
}

} // namespace quillon
