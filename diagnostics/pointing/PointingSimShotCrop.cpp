/*
 * Checks the screenshot crop and the drawn trail that PostProcessor derives from a pointing event.
 * Hand-made trails go from cropCases to checkCrop, which tests points that must lie inside the
 * crop with a margin and points that must stay outside. checkCircleCrop instead lets a fresh
 * PointingTracker record a simulated circle and builds the event from its first gesture, while
 * checkEarlyTrail covers a trail that is over before its event starts. Positions are worked out in
 * pixels and converted by entry and pointing, because events hold fractions of the screen.
 */
#include "diagnostics/pointing/PointingSimShotCrop.h"

#include "diagnostics/pointing/PointingSim.h"
#include "pointing/Geometry.h"
#include "pointing/PointingTracker.h"
#include "session/PostProcessor.h"

#include <cmath>
#include <numbers>

namespace quillon::diagnostics {

namespace {

constexpr double kScreenWidth = 1920;
constexpr double kScreenHeight = 1080;
constexpr double kTwoPi = 2 * std::numbers::pi;

// Builds one trail sample from a time and a pixel position: (960, 540) is stored as 0.5 and 0.5.
// pixels() reverses this and drops the time.
std::vector<double> entry(double t, double x, double y)
{
    return {t, x / kScreenWidth, y / kScreenHeight};
}

QPointF pixels(const std::vector<double>& e)
{
    return {e[1] * kScreenWidth, e[2] * kScreenHeight};
}

InputEvent pointing(double t, QPointF position, double end, std::vector<std::vector<double>> path)
{
    InputEvent event;
    event.kind = InputEvent::Kind::point;
    event.t = t;
    event.x = position.x() / kScreenWidth;
    event.y = position.y() / kScreenHeight;
    event.endT = end;
    event.path = std::move(path);
    return event;
}

std::vector<std::vector<double>> arrowPath()
{
    std::vector<std::vector<double>> path;
    // The level part, from (200, 600) to (600, 600) between 0.5 s and 1.0 s.
    for (int i = 0; i <= 10; ++i)
        path.push_back(entry(0.5 + 0.05 * i, 200 + 40 * i, 600));
    // Climbs from the corner to the tip: k = 16 gives x = 600 + 400 and y = 600 − 100, reached at
    // 1.8 s.
    for (int k = 1; k <= 16; ++k)
        path.push_back(entry(1 + 0.05 * k, 600 + 25 * k, 600 - 6.25 * k));
    // The two barbs, each drawn out from the tip (1000, 500) and back; the last two samples rest
    // on the tip.
    for (const auto& [t, x, y] : {std::tuple{1.85, 1000.0, 500.0},
                                  {1.9, 960.0, 480.0},
                                  {1.95, 1000.0, 500.0},
                                  {2.0, 975.0, 535.0},
                                  {2.05, 1000.0, 500.0},
                                  {2.1, 1000.0, 500.0}})
        path.push_back(entry(t, x, y));
    return path;
}

std::vector<std::vector<double>> wanderPath()
{
    std::vector<std::vector<double>> path;
    // 61 samples over 3 s: a swing of 30 px either way on a drift of 60 px per second, so that the
    // middle of the swing moves from x = 900 to x = 1080.
    for (int i = 0; i <= 60; ++i) {
        const double t = 0.05 * i;
        path.push_back(entry(t, 900 + 30 * std::sin(5 * std::numbers::pi * t) + 60 * t,
                             500 + 10 * std::sin(2.6 * std::numbers::pi * t)));
    }
    return path;
}

// The edges count as inside. A positive inset shrinks the rectangle on all four sides, which is
// how a margin around a point is demanded.
bool inside(const QRectF& r, QPointF p, double inset = 0)
{
    return p.x() >= r.left() + inset && p.x() <= r.right() - inset && p.y() >= r.top() + inset &&
           p.y() <= r.bottom() - inset;
}

QString cropText(const QRectF& crop)
{
    return QString::asprintf("  截 (%.0f,%.0f) %.0f×%.0f", crop.x(), crop.y(), crop.width(),
                             crop.height());
}

QString marked(const QStringList& messages, QString line)
{
    if (!messages.isEmpty())
        line += QStringLiteral("   ← ") + messages.join(QStringLiteral("；"));
    return (messages.isEmpty() ? QStringLiteral("  ✓ ") : QStringLiteral("  ✗ ")) + line;
}

} // namespace

std::vector<CropCase> cropCases()
{
    const std::vector<std::vector<double>> arrow = arrowPath();
    std::vector<std::vector<double>> afterLighting;
    for (const auto& e : arrow) {
        // Keeps the corner at (600, 600), sampled at 1.0 s, and leaves out the level part before
        // it, which is the straight move-in of the case without a shape.
        if (e[0] >= 1.0)
            afterLighting.push_back(e);
    }
    // With a recognised arrow the whole trail must be covered, although the event itself starts
    // only at 1.6 s.
    InputEvent recognised = pointing(1.6, {1000, 500}, 2.1, arrow);
    recognised.shape = QStringLiteral("arrow");

    const std::vector<std::vector<double>> wander = wanderPath();
    std::vector<std::vector<double>> movedAway = wander;
    // Six samples from 3.05 s to 3.3 s that carry the pen to x = 1800. The event using them still
    // ends at 3 s, so the crop must not stretch after them.
    for (int j = 1; j <= 6; ++j)
        movedAway.push_back(entry(3 + 0.05 * j, 1080 + 120 * j, 500));

    return {
        {QStringLiteral("亮起后画箭杆和箭头（没认出形状）"),
         pointing(1.0, {980, 505}, 2.1, arrow),
         afterLighting,
         {entry(0.5, 200, 600)}},
        {QStringLiteral("认出是箭头（亮起前画的箭杆也算）"), recognised, arrow, {}},
        {QStringLiteral("边晃边挪 3 秒"), pointing(0, {990, 500}, 3, wander), wander, {}},
        {QStringLiteral("截图之后移走的点不算"),
         pointing(0, {990, 500}, 3, movedAway),
         wander,
         {movedAway.back()}},
    };
}

CropResult checkCrop(const CropCase& c)
{
    const QRectF crop = PostProcessor::shotCrop(c.ev, int(kScreenWidth), int(kScreenHeight));
    std::vector<QPointF> covered;
    for (const auto& e : c.mustCover)
        covered.push_back(pixels(e));
    const Box box = Box::around(covered);
    // The required margin, less one pixel of tolerance. The whole arrow is 800 px wide, so a fifth
    // is 160 and the inset 159; a trail under 300 px gets 60 − 1 = 59. The margin is demanded at
    // the screen's edges too, so the trails of new cases need that much room around them.
    const double inset = std::max(60.0, 0.2 * std::max(box.width(), box.height())) - 1;
    CropResult result;
    int missed = 0;
    std::optional<QPointF> firstMissed;
    for (const QPointF p : covered) {
        if (inside(crop, p, inset))
            continue;
        ++missed;
        if (!firstMissed)
            firstMissed = p;
    }
    if (missed > 0)
        result.messages.append(
            QString::asprintf("%d 个点没盖住（或离边不到 %.0fpx），比如 (%.0f,%.0f)", missed, inset,
                              firstMissed->x(), firstMissed->y()));
    for (const auto& e : c.mustNot) {
        const QPointF p = pixels(e);
        // Tested without an inset: a point on the very edge of the crop already counts as covered.
        if (inside(crop, p))
            result.messages.append(QString::asprintf("不该盖住 (%.0f,%.0f)", p.x(), p.y()));
    }
    result.line = marked(result.messages, c.name + cropText(crop));
    return result;
}

CircleCrop checkCircleCrop(double radius, double speed, double turns)
{
    const QString name = QString::asprintf("画圈 r%.0f %.1f 圈/秒 %.1f 圈", radius, speed, turns);
    // The pen rests for 0.3 s at angle zero before it draws: 1.5 turns at 1.2 turns per second
    // take 1.25 s, which makes 1.55 s in all. angleAt stops at the full number of turns, so the
    // pen also rests for the 0.8 s added to the run.
    const double seconds = turns / speed + 0.3;
    const auto angleAt = [=](double t) {
        return t >= 0.3 ? kTwoPi * std::min(turns, speed * (t - 0.3)) : 0.0;
    };
    const auto pointAt = [=](double phi) {
        return QPointF(960 + radius * std::cos(phi), 540 + radius * std::sin(phi));
    };
    std::vector<PointingTracker::Gesture> gestures;
    PointingTracker tracker;
    tracker.sensitivity = 0.5;
    tracker.onPoint = [&gestures](const PointingTracker::Gesture& g) { gestures.push_back(g); };
    motion::forEachStep(seconds + 0.8, kSimStep,
                        [&](double t) { tracker.add(pointAt(angleAt(t)), t, true); });
    tracker.flush({.ending = PointingTracker::Ending::cut});

    CircleCrop result;
    // A circle that never lights the laser gives no messages and is therefore reported without
    // counting as a failure.
    if (gestures.empty()) {
        result.line = QStringLiteral("  · ") + name + QStringLiteral("  没亮（只报数）");
        return result;
    }
    result.recorded = true;
    const PointingTracker::Gesture& g = gestures.front();
    std::vector<std::vector<double>> path;
    for (const PathSample& s : g.path)
        path.push_back(entry(s[0], s[1], s[2]));
    const InputEvent event = pointing(g.start, g.at, g.end, std::move(path));
    const QRectF crop = PostProcessor::shotCrop(event, int(kScreenWidth), int(kScreenHeight));
    const auto drawn = PostProcessor::trailPoints(event, kScreenWidth, kScreenHeight);

    const double endAngle = angleAt(g.end);
    int outside = 0;
    // Walks the circle in steps of 0.05 radians from where drawing began, not from where the laser
    // lit, so the part drawn before lighting must be in the crop too. One full turn gives 126
    // points.
    for (int i = 0; 0.05 * i <= endAngle; ++i) {
        if (!inside(crop, pointAt(0.05 * i)))
            ++outside;
    }
    if (outside > 0)
        result.messages.append(QString::number(outside) + QStringLiteral(" 个圈上的点没截进来"));
    if (drawn.size() <= 5)
        result.messages.append(QStringLiteral("图上的轨迹只有 ") + QString::number(drawn.size()) +
                               QStringLiteral(" 个点"));
    result.line = marked(result.messages,
                         name + QString::asprintf("  亮起 %.2f 秒（开始画 0.30）", g.start) +
                             cropText(crop) + QString::asprintf("  画 %d 个点", int(drawn.size())));
    return result;
}

std::pair<bool, QString> checkEarlyTrail()
{
    std::vector<std::vector<double>> path;
    // 21 samples from 0.4 s to 1.4 s, all before the event's start at 1.5 s; at least six of them
    // must still be drawn.
    for (int i = 0; i <= 20; ++i) {
        const double t = 0.4 + 0.05 * i;
        path.push_back(entry(t, 960 + 30 * std::sin(6 * std::numbers::pi * t), 540));
    }
    const InputEvent event = pointing(1.5, {960, 540}, 1.5, std::move(path));
    const auto drawn = PostProcessor::trailPoints(event, kScreenWidth, kScreenHeight);
    const bool ok = drawn.size() >= 6;
    return {ok, (ok ? QStringLiteral("  ✓ ") : QStringLiteral("  ✗ ")) +
                    QStringLiteral("轨迹在亮起之前就结束了：图上照样画出 ") +
                    QString::number(drawn.size()) + QStringLiteral(" 个点")};
}

int pointingSimShotCrop(const LineSink& out)
{
    const std::vector<CropCase> cases = cropCases();
    out(QString());
    out(QStringLiteral("截图范围：盖住这次指示的整段轨迹（只去掉开头直线移过来的那段），"
                       "四周再留 max(60px, 轨迹大小的 1/5)"));
    int failures = 0;
    for (const CropCase& c : cases) {
        const CropResult result = checkCrop(c);
        out(result.line);
        failures += result.messages.isEmpty() ? 0 : 1;
    }
    for (const auto& [radius, speed] :
         {std::pair{120.0, 1.2}, {180.0, 1.0}, {250.0, 0.8}, {300.0, 0.7}}) {
        // One turn closes the circle, while one and a half retrace part of it.
        for (const double turns : {1.0, 1.5}) {
            const CircleCrop result = checkCircleCrop(radius, speed, turns);
            out(result.line);
            failures += result.messages.isEmpty() ? 0 : 1;
        }
    }
    const auto [ok, line] = checkEarlyTrail();
    out(line);
    return failures + (ok ? 0 : 1);
}

} // namespace quillon::diagnostics
