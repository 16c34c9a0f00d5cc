#pragma once

#include "pointing/Geometry.h"
#include "pointing/PointingGesture.h"

#include <QPointF>

#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace quillon {

// Turns a stream of pointer positions into pointing gestures: circling, shaking or wiggling
// the pointer over something. It keeps a smoothed pointing level, starts a gesture at an on
// threshold and ends it on an off threshold or a motion test. A fast straight move onto a
// target (an approach, a fling, a jump from another display) gates the level, so that the
// corrections after an overshoot are not taken for pointing. Positions are global screen
// points, times seconds on the caller's clock; the tracker never reads a clock. Main thread
// only; callbacks are called synchronously and must not call back into the tracker.
class PointingTracker
{
public:
    using Gesture = PointingGesture;

    struct Sample
    {
        double t;
        QPointF p;
    };

    struct GestureSample
    {
        double t;
        QPointF p;
        double w; // weight: the level when the sample was taken
    };

    // A fast, nearly straight move onto a target.
    struct Approach
    {
        double end;    // when the move reached its farthest point
        QPointF p;     // that point
        double length; // from the start of the move to p
        QPointF dir;   // unit direction
        double start;
        double speed;
    };

    struct Range
    {
        double lower;
        double upper;
    };

    // The tuning of the pointing score for one effective sensitivity.
    struct ScoreProfile
    {
        Range lengthRange;
        Range densityRange;
        Range reversalRange;
        double curlExponent;
    };

    enum class Axis { x, y };

    static constexpr double kWindow = 1.2;
    static constexpr double kLongWindow = 2.0;
    static constexpr double kOnThreshold = 0.4;
    static constexpr double kOffThreshold = 0.15;

    // Jump, return and approach handling; only the pointing diagnostics turn it off, to compare
    // with the behaviour without it.
    static inline bool approachGating = true;

    PointingTracker();

    // The saved sensitivity, 0...1, from "pointerSensitivity2" or the older "pointerSensitivity".
    static double savedSensitivity();

    // How an open gesture ends: by the tracker's own rules or an interruption of its owner, or
    // cut by a press or the stop of tracking.
    enum class Ending { ordinary, cut };
    struct FlushOptions
    {
        bool reset = false; // also forget the lit spans, the trace and the approach
        Ending ending = Ending::ordinary;
    };

    void add(QPointF p, double t, bool onDisplay);
    void flush(FlushOptions options);
    void commit(Ending ending, double at);
    bool isLit() const;

    double sensitivity = 0.5;
    std::function<void(double start, double end, QPointF center,
                       const std::vector<PathSample>& path)>
        onGesture;
    std::function<void(const Gesture&)> onPoint;
    std::function<void(double start, double end)> onUnshown;

    double level() const { return m_level; }
    bool isPointing() const { return m_isPointing; }
    std::optional<double> lastT() const { return m_lastT; }
    double lastStrongT() const { return m_lastStrongT; }
    double holdUntil() const { return m_holdUntil; }
    std::optional<double> lastOnsetT() const { return m_lastOnsetT; }

    // Pure measures over runs of samples.
    static ScoreProfile profile(double effectiveSensitivity);
    static double score(std::span<const Sample> samples, const ScoreProfile& profile,
                        double factor);
    static int reversals(const std::vector<double>& values, double hysteresis);
    static double balance(std::span<const Sample> samples, Axis axis);
    static std::vector<double> swings(const std::vector<double>& values, double hysteresis);
    static std::optional<QPointF> principalAxis(const std::vector<QPointF>& points);
    static double turning(const std::vector<QPointF>& points);
    static bool isWiggle(const std::vector<QPointF>& points, QPointF dir);
    static double pathLength(std::span<const GestureSample> g);
    static bool isCurling(std::span<const GestureSample> g, int from);
    static std::optional<double> settleTime(std::span<const GestureSample> g);
    static std::optional<Approach> approachCandidate(std::span<const Sample> trace);
    static std::optional<Approach> extendApproach(const Approach& candidate,
                                                  std::span<const Sample> trace);
    // The last sample of g that belongs to the gesture; s is the first after a straight lead-in.
    static int trimDeparture(std::span<const GestureSample> g, int s);

private:
    struct Gate
    {
        double cutoff;
        int traceFrom; // first trace sample of the wiggle test, or -1 for a test that fails
        QPointF dir;
    };

    // What extending the trace by a sample found.
    struct TraceStep
    {
        bool jumped = false;
        std::optional<Sample> previous;
    };

    // The steps of add(), in order.
    TraceStep extendTrace(QPointF p, double t);
    void restartAfterJump(QPointF p, double t, const std::optional<Sample>& previous);
    double advanceTime(double t);
    double effectiveSensitivity() const;
    void noteLeavingAndStrength(QPointF p, double t, double shortScore);
    void updateLevel(double target, double dt, bool gated, const ScoreProfile& scoring, double t);
    void extendGesture(QPointF p, double t);
    void updateLitSpans(double t);
    void deliverHeldBack(double t);

    std::optional<Gate> activeApproach(double t);
    void liftApproach();
    bool gateWiggles(const Gate& gate) const;
    bool isDeparting(double t) const;
    bool isLeaving(double t) const;
    bool isSettling(double t) const;
    void updateApproach(double t);
    bool startGesture(double t, QPointF p, std::span<const Sample> recent,
                      const std::optional<Gate>& gate);
    void deliver(const Gesture& gesture);

    double m_level = 0;
    bool m_isPointing = false;
    std::vector<Sample> m_samples;
    std::vector<Sample> m_trace;
    std::optional<Approach> m_approach;
    std::optional<Approach> m_candidate;
    double m_candidateSeen = -std::numeric_limits<double>::infinity();
    double m_liftedApproachEnd = -std::numeric_limits<double>::infinity();
    double m_shadowLevel = 0;
    bool m_wasGated = false;
    bool m_afterApproach = false;
    bool m_wasOffDisplay = false;
    std::vector<GestureSample> m_gesture;
    std::vector<double> m_gestureLen;
    double m_gestureStart = 0;
    std::optional<double> m_lastT;
    bool m_armed = true;
    std::optional<QPointF> m_lastCenter;
    double m_lastStrongT = 0;
    std::optional<Box> m_strongBox;
    std::optional<double> m_leavingSince;
    std::optional<double> m_slowSince;
    std::optional<double> m_lastOnsetT;
    std::vector<Range> m_shown;
    bool m_wasShowing = false;
    double m_holdUntil = -std::numeric_limits<double>::infinity();
    std::optional<Gesture> m_pending;
};

} // namespace quillon
