/*
 * Simulates drawn strokes and checks shape recognition twice: on the bare path through
 * GestureShape::recognize, and through a fresh PointingTracker at two sensitivities.
 * pointingSimShapes takes the table from shapeCases, hands each entry to checkShape and prints the
 * resulting line; a case fails when its result carries a message. The table mixes real shapes with
 * look-alikes and wobbles whose expected shape is empty, where recognising something is the
 * failure. checkActionLines then compares the texts SessionWriter gives for shaped pointings with
 * localised strings. The return value counts failures, so zero means success.
 */
#include "diagnostics/pointing/PointingSimShapes.h"

#include "diagnostics/pointing/PointingSim.h"
#include "pointing/Geometry.h"
#include "pointing/PointingTracker.h"
#include "services/L.h"
#include "session/SessionWriter.h"

#include <cmath>
#include <numbers>

namespace quillon::diagnostics {

namespace {

constexpr double kPi = std::numbers::pi;
// Centre of the wobbles. The arrow tips in the table are absolute and already include this offset:
// an arrow head drawn at (220, 0) has its tip expected at (1020, 500).
const QPointF kOrigin(800, 500);
const QString kButton = QStringLiteral("按钮「提交」");

// `points` are offsets, and `durations` holds the seconds of the legs between them, so it is one
// entry shorter: the three points of a tick take two durations. The end time that strokePath
// returns becomes the length of the case.
ShapeCase stroke(const char* name, std::vector<QPointF> points, std::vector<double> durations,
                 std::optional<GestureShape> expect = std::nullopt,
                 std::optional<QPointF> tip = std::nullopt)
{
    auto [path, end] = motion::strokePath(std::move(points), std::move(durations));
    return {QString::fromUtf8(name), motion::withTremor(std::move(path), 1), end, expect, tip};
}

// A motion that must match no shape: the empty expectation turns a match into a failure, both in
// the direct check and in the tracker.
ShapeCase plain(QString name, double seconds, motion::Path f)
{
    return {std::move(name), std::move(f), seconds, std::nullopt, std::nullopt};
}

QString shapeName(const std::optional<GestureShape>& shape)
{
    return shape ? shape->rawValue() : QStringLiteral("nil");
}

} // namespace

std::vector<ShapeCase> shapeCases()
{
    const std::vector<QPointF> tick{{0, 0}, {25, 30}, {85, -50}};
    // Nine points need eight durations: 0.12 s and 0.18 s inside each tick, and 0.2 s for the way
    // from the end of one tick to the start of the next. Taken together they count as no shape.
    std::vector<QPointF> threeTicks;
    for (int i = 0; i < 3; ++i)
        threeTicks.insert(threeTicks.end(), tick.begin(), tick.end());

    std::vector<ShapeCase> cases{
        stroke("小勾", tick, {0.15, 0.25}, GestureShape::check),
        stroke("大勾", {{0, 0}, {50, 60}, {190, -120}}, {0.2, 0.3}, GestureShape::check),
        stroke("快勾", {{0, 0}, {30, 35}, {110, -70}}, {0.08, 0.12}, GestureShape::check),
        stroke("连勾三下", threeTicks, {0.12, 0.18, 0.2, 0.12, 0.18, 0.2, 0.12, 0.18}),
        stroke("叉", {{0, 0}, {80, 80}, {80, 0}, {0, 80}}, {0.22, 0.15, 0.22}, GestureShape::cross),
        stroke("大叉", {{0, 0}, {160, 150}, {150, 0}, {0, 160}}, {0.3, 0.2, 0.3},
               GestureShape::cross),
        stroke("叉（先右上后左上）", {{0, 80}, {80, 0}, {0, 0}, {80, 80}}, {0.2, 0.15, 0.2},
               GestureShape::cross),
        stroke("箭头 →（来回画倒刺）", {{0, 0}, {220, 0}, {190, -30}, {220, 0}, {190, 30}},
               {0.35, 0.12, 0.1, 0.12}, GestureShape::arrow, QPointF(1020, 500)),
        stroke("箭头 ↘", {{0, 0}, {160, 160}, {160, 115}, {160, 160}, {115, 160}},
               {0.35, 0.12, 0.1, 0.12}, GestureShape::arrow, QPointF(960, 660)),
        stroke("箭头 ↑（三角箭头）", {{0, 200}, {0, 0}, {-30, 35}, {30, 35}, {0, 0}},
               {0.35, 0.12, 0.15, 0.12}, GestureShape::arrow, QPointF(800, 500)),
        stroke("箭头 ←", {{250, 0}, {0, 0}, {35, -30}, {0, 0}, {35, 30}}, {0.35, 0.12, 0.1, 0.12},
               GestureShape::arrow, QPointF(800, 500)),
        stroke("V 字（两笔一样长）", {{0, 0}, {60, 80}, {120, 0}}, {0.2, 0.2}),
        stroke("折线 Z", {{0, 0}, {120, 0}, {0, 100}, {120, 100}}, {0.2, 0.25, 0.2}),
        stroke("直线来回", {{0, 0}, {200, 0}, {0, 0}, {200, 0}, {0, 0}}, {0.2, 0.2, 0.2, 0.2}),
        stroke("三角形", {{0, 0}, {120, 0}, {60, -100}, {0, 0}}, {0.2, 0.2, 0.2}),
        stroke("L 形", {{0, 0}, {0, 120}, {120, 120}}, {0.2, 0.2}),
    };
    // A wobble followed by a long straight flick has sharp turns and one long leg, much like a
    // tick or an arrow, and must still match nothing.
    for (const QPointF away :
         {QPointF(700, -450), QPointF(900, 0), QPointF(-600, -400), QPointF(0, -480)}) {
        cases.push_back(plain(QString::asprintf("晃 ±20pt 后甩向 (%.0f,%.0f)", away.x(), away.y()),
                              1.6, [away](double t) {
                                  // Three swings a second for 1.2 s, then a flick timed over 0.3
                                  // s, which leaves 0.1 s at the end. `away` is captured by value
                                  // because the path is stored in the case and runs after the loop
                                  // variable is gone.
                                  if (t < 1.2)
                                      return kOrigin + std::sin(6 * kPi * t) * QPointF(20, 12);
                                  return kOrigin + motion::ease((t - 1.2) / 0.3) * away;
                              }));
        cases.push_back(plain(QString::asprintf("往下晃两下后甩向 (%.0f,%.0f)", away.x(), away.y()),
                              1.0, [away](double t) {
                                  // The absolute value folds the sine, so the pen dips and returns
                                  // without rising above its start: y stays between 500 and 530
                                  // while x strays by at most 4.
                                  if (t < 0.6)
                                      return QPointF(800 + 4 * std::sin(6 * kPi * t),
                                                     500 + 30 * std::abs(std::sin(5 * kPi * t)));
                                  return kOrigin + motion::ease((t - 0.6) / 0.3) * away;
                              }));
    }
    const std::vector<std::pair<const char*, motion::Path>> wobbles{
        {"左右晃 25pt 2.5Hz",
         [](double t) { return QPointF(800 + 25 * std::sin(5 * kPi * t), 500); }},
        {"上下晃 30pt 3Hz",
         [](double t) { return QPointF(800, 500 + 30 * std::sin(6 * kPi * t)); }},
        {"斜着晃 40pt 3Hz",
         [](double t) { return kOrigin + 28 * std::sin(6 * kPi * t) * QPointF(1, 1); }},
        {"绕圈 r40 1.5圈/秒", motion::circle(kOrigin, 40, 1.5)},
        {"半圈 r60",
         [](double t) {
             // The angle stops at π after 0.6 s: the pen goes from (860, 500) through (800, 560)
             // to (740, 500) and rests there for the remaining 1.4 s.
             const double theta = kPi * std::min(t, 0.6) / 0.6;
             return kOrigin + 60 * QPointF(std::cos(theta), std::sin(theta));
         }},
        {"大幅乱晃",
         [](double t) {
             return QPointF(800 + 220 * std::sin(5.2 * kPi * t) + 90 * std::sin(8.2 * kPi * t + 1),
                            500 + 120 * std::cos(6.2 * kPi * t) + 60 * std::sin(3.4 * kPi * t));
         }},
        {"在一处游走",
         [](double t) {
             return QPointF(800 + 60 * std::sin(1.4 * kPi * t) + 25 * std::sin(3.8 * kPi * t),
                            500 + 40 * std::cos(1.8 * kPi * t) + 15 * std::sin(4.6 * kPi * t));
         }},
    };
    for (const auto& [name, f] : wobbles)
        cases.push_back(plain(QString::fromUtf8(name), 2.0, f));
    return cases;
}

ShapeResult checkShape(const ShapeCase& c)
{
    ShapeResult result;
    // The drawn path, from the first sample 2 pt away from where the pen rested.
    std::vector<QPointF> drawn;
    std::optional<QPointF> first;
    motion::forEachStep(c.seconds, kSimStep, [&](double t) {
        const QPointF p = c.f(t);
        if (!first)
            first = p;
        // Once one sample is kept, the later ones are kept too, even within 2 pt of the start; a
        // stroke that crosses its own starting point therefore stays whole.
        if (!drawn.empty() || distance(p, *first) >= 2)
            drawn.push_back(p);
    });
    const std::optional<GestureShape::Match> match = GestureShape::recognize(drawn);
    const std::optional<GestureShape> recognised =
        match ? std::optional<GestureShape>(match->shape) : std::nullopt;
    // Comparing the optionals covers a missed shape, a wrong shape and a shape found where none is
    // expected; two empty values agree.
    if (recognised != c.expect)
        result.messages.append(QStringLiteral("应认成 ") + shapeName(c.expect) +
                               QStringLiteral("，认成了 ") + shapeName(recognised));
    // Judged when the case names a tip and the match carries an anchor. A deviation of exactly 15
    // pt still passes.
    if (c.tip && match && match->anchor) {
        const double off = distance(*match->anchor, *c.tip);
        if (off > 15)
            result.messages.append(QString::asprintf("箭尖偏 %.0fpt", off));
    }

    QStringList columns;
    for (const double sensitivity : {0.5, 1.0}) {
        // Declared before the tracker, whose callback refers to it, so that it is destroyed after
        // the tracker.
        std::vector<PointingTracker::Gesture> gestures;
        PointingTracker tracker;
        tracker.sensitivity = sensitivity;
        tracker.onPoint = [&gestures](const PointingTracker::Gesture& g) { gestures.push_back(g); };
        // Clamping the time makes the pen rest at its last position for 0.8 s more: a wobble of 2
        // s is fed to the tracker for 2.8 s.
        motion::forEachStep(c.seconds + 0.8, kSimStep,
                            [&](double t) { tracker.add(c.f(std::min(t, c.seconds)), t, true); });
        // Must come before `gestures` is read, so that a pointing still open when the samples run
        // out can be counted.
        tracker.flush({.ending = PointingTracker::Ending::cut});

        QString letters;
        bool measured = false;
        // Gestures without a shape add to the printed count but are not judged, and neither is the
        // count itself. A recorded shape that differs from the expected one is a failure.
        for (const PointingTracker::Gesture& g : gestures) {
            if (!g.shape)
                continue;
            // Two letters, since one would not tell a check from a cross.
            letters += g.shape->rawValue().left(2);
            if (!c.expect || *g.shape != *c.expect)
                result.messages.append(QString::asprintf("灵敏度 %.2f 记成了 ", sensitivity) +
                                       g.shape->rawValue());
            // Measures the first recorded arrow of the run; the limit is 20 pt here, against 15 pt
            // for the direct match.
            if (c.tip && *g.shape == GestureShape::arrow && !measured) {
                measured = true;
                const double off = distance(g.at, *c.tip);
                if (off > 20)
                    result.messages.append(
                        QString::asprintf("灵敏度 %.2f 记下的位置离箭尖 %.0fpt", sensitivity, off));
            }
        }
        // The number of gestures, then the letters of their shapes: three gestures of which one is
        // a cross read 3(cr).
        QString column = QString::number(gestures.size());
        if (!letters.isEmpty())
            column += u'(' + letters + u')';
        columns.append(column);
    }
    // Built after both checks, because the mark depends on the messages of the direct match and of
    // both tracker runs.
    result.line = (result.messages.isEmpty() ? QStringLiteral("  ✓ ") : QStringLiteral("  ✗ ")) +
                  c.name + QStringLiteral("  认成 ") +
                  (recognised ? recognised->rawValue() : QStringLiteral("—")) +
                  QStringLiteral("  检测 ") + columns.join(u' ');
    if (!result.messages.isEmpty())
        result.line += QStringLiteral("   ← ") + result.messages.join(QStringLiteral("；"));
    return result;
}

std::vector<ActionLineCase> actionLineCases()
{
    const auto pointing = [](std::optional<QString> element, std::optional<QString> shape) {
        InputEvent event;
        event.kind = InputEvent::Kind::point;
        event.x = 0.5;
        event.y = 0.5;
        event.element = std::move(element);
        event.shape = std::move(shape);
        return event;
    };
    std::vector<ActionLineCase> cases;
    for (const QString& name :
         {QStringLiteral("check"), QStringLiteral("cross"), QStringLiteral("arrow")}) {
        // Each shape has two texts: the key with the element's name filled in, such as act.check,
        // and the key ending in Plain for a pointing without an element.
        cases.push_back({pointing(kButton, name), L(QStringLiteral("act.") + name, {kButton})});
        cases.push_back({pointing(std::nullopt, name),
                         L(QStringLiteral("act.") + name + QStringLiteral("Plain"))});
    }
    const QString pointText = L(QStringLiteral("act.point"), {kButton});
    // An unknown shape name must read like a pointing without a shape, so both events share one
    // expected text.
    cases.push_back({pointing(kButton, QStringLiteral("spiral")), pointText});
    cases.push_back({pointing(kButton, std::nullopt), pointText});
    return cases;
}

std::pair<bool, QString> checkActionLines()
{
    bool ok = true;
    QStringList texts;
    for (const ActionLineCase& c : actionLineCases()) {
        const QString text = SessionWriter::actionLine(c.event, std::nullopt);
        // A raw key could equal an expectation built from the same missing key, so a text that
        // still starts with the key prefix fails even when both sides agree.
        if (text != c.expected || text.startsWith(QStringLiteral("act.")))
            ok = false;
        texts.append(text);
    }
    return {ok, (ok ? QStringLiteral("  ✓ ") : QStringLiteral("  ✗ ")) +
                    QStringLiteral("结果里的那一行：") + texts.join(QStringLiteral(" / "))};
}

int pointingSimShapes(const LineSink& out)
{
    const std::vector<ShapeCase> cases = shapeCases();
    out(QString());
    out(QStringLiteral("画勾、叉、箭头（认形状：直接认画的轨迹；亮不亮：灵敏度 0.5 / 1 各记几次，"
                       "记下的带了什么形状）"));
    int failures = 0;
    for (const ShapeCase& c : cases) {
        const ShapeResult result = checkShape(c);
        out(result.line);
        failures += result.messages.isEmpty() ? 0 : 1;
    }
    const auto [ok, line] = checkActionLines();
    out(line);
    // The action lines add one failure at most, however many of the eight texts differ.
    return failures + (ok ? 0 : 1);
}

} // namespace quillon::diagnostics
