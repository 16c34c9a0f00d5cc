/*
 * Builds a list of named checks and prints a pass or fail line for each. Building a case runs
 * nothing: the inputs are stored in a closure that the printing loop calls later. The hold-key
 * cases replay scripted key events on a simulated clock and compare the reported start, end and
 * cancel times with expected ones, so no real time passes. The other cases query the default key,
 * hint, collision and recording rules directly, or feed generated pointer samples to the span
 * recognizer. Groups are joined in order, with the heading carried by the first case of each.
 */
#include "diagnostics/pointing/PointerModeCheck.h"

#include "pointing/Geometry.h"
#include "pointing/HoldKeyDetector.h"
#include "pointing/PointerMode.h"
#include "pointing/PointingGesture.h"
#include "pointing/TalkShortcut.h"

#include <QStringList>

#include <charconv>
#include <cmath>
#include <numbers>

namespace quillon::diagnostics {

namespace {

using namespace modifier;

// Each value joins the general modifier bit with the bit for one side, so scripts can tell left
// from right. The right ⌥ cases depend on that difference.
constexpr std::uint64_t kControlDown = kControl | kLeftControl;
constexpr std::uint64_t kOptionLeftDown = kOption | kLeftOption;
constexpr std::uint64_t kOptionRightDown = kOption | kRightOption;

// What a hold-key case demands. An unset list is not compared at all, while a set but empty list
// demands that nothing was reported. In the tables below, {} leaves a list unset and `none` is the
// empty list.
struct Expected
{
    std::optional<std::vector<double>> starts, ends, cancels;
};

// Compares count and order as well as values, so an extra or missing report fails.
bool sameTimes(const std::vector<double>& actual, const std::vector<double>& expected)
{
    if (actual.size() != expected.size())
        return false;
    for (size_t i = 0; i < actual.size(); ++i) {
        // The simulated clock moves in steps of 0.01, so a report one step off passes and one two
        // steps off fails. The negated comparison also makes a NaN fail.
        if (!(std::abs(actual[i] - expected[i]) < 0.015))
            return false;
    }
    return true;
}

bool matches(const DriveResult& r, const Expected& e)
{
    return (!e.starts || sameTimes(r.starts, *e.starts)) &&
           (!e.ends || sameTimes(r.ends, *e.ends)) &&
           (!e.cancels || sameTimes(r.cancels, *e.cancels));
}

// Gives the shortest digits that read back as the same double, so rounding left by the stepped
// clock stays visible. Whole numbers get a suffix: 1 becomes "1.0", while 0.2 stays "0.2".
QString shortest(double v)
{
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    QString text = QString::fromLatin1(buffer, end - buffer);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

QString listText(const std::vector<double>& times)
{
    QStringList parts;
    for (const double t : times)
        parts.append(shortest(t));
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

// Wraps one replay as a case. The closure copies its arguments because it runs after this call has
// returned. `physical` is the keyboard state as a function of the simulated clock; left empty, the
// detector gets no such source. The report text is returned on success too, so the times are
// always printed.
ModeCheckCase holdCase(const char* name, PointerHoldKey key, std::uint64_t talkFlags,
                       std::vector<ScriptedKey> script, Expected expected,
                       std::optional<std::uint16_t> talkKeyCode = std::nullopt,
                       std::function<std::uint64_t(double)> physical = {}, double duration = 1.5)
{
    return {QString(), QString::fromUtf8(name), [=] {
                const DriveResult result =
                    driveHoldKey(key, talkFlags, talkKeyCode, script, physical, duration);
                return std::pair{matches(result, expected), driveText(result)};
            }};
}

// A plain yes or no check with no detail text.
ModeCheckCase fact(const char* name, std::function<bool()> holds)
{
    return {QString(), QString::fromUtf8(name), [holds] { return std::pair{holds(), QString()}; }};
}

// A shortcut made of a modifier with a known side and no ordinary key.
TalkShortcut modifierAlone(std::uint64_t flags, std::uint16_t side)
{
    return {flags, std::nullopt, side};
}

// A shortcut with an ordinary key; the side of its modifier stays unset, which matters for the
// collision cases.
TalkShortcut withKey(std::uint64_t flags, std::uint16_t keyCode)
{
    return {flags, keyCode, std::nullopt};
}

// Scripts for the key held alone, combined with others, released early or pressed twice. A start
// is expected 0.2 s after the key goes down: with the talk key down at 0, ⌃ added at 0.3 and
// released at 0.9, the case expects a start at 0.5 and an end at 0.9. Another key before the start
// prevents it; one after the start gives a cancel and no end. In the lost-release case the script
// never lets go, and the physical state drops at 0.7 instead.
std::vector<ModeCheckCase> holdCases()
{
    const std::vector<double> none;
    const PointerHoldKey ctrl = PointerHoldKey::control;
    return {
        holdCase("单独按住 ⌃ 0.6 秒：0.2 秒时开始、松手结束", ctrl, kFunction,
                 {{'f', kControlDown, 0}, {'f', 0, 0.6}}, {{{0.2}}, {{0.6}}, none}),
        holdCase("⌃C（0.2 秒内按了别的键）：不开始", ctrl, kFunction,
                 {{'f', kControlDown, 0}, {'k', 0, 0.05}, {'f', 0, 0.4}}, {none, none, {}}),
        holdCase(
            "⌃⇧ 一起按：不开始", ctrl, kFunction,
            {{'f', kControlDown, 0}, {'f', kControlDown | kShift | kLeftShift, 0.1}, {'f', 0, 0.5}},
            {none, {}, {}}),
        holdCase("按了不到 0.2 秒就松开：不开始", ctrl, kFunction,
                 {{'f', kControlDown, 0}, {'f', 0, 0.15}}, {none, {}, {}}),
        holdCase("按住开始后又按了别的键（变成组合键）：作废，不记", ctrl, kFunction,
                 {{'f', kControlDown, 0}, {'k', 0, 0.5}, {'f', 0, 0.8}}, {{{0.2}}, none, {{0.5}}}),
        holdCase("按住 fn 说话的同时按住 ⌃：照样算", ctrl, kFunction,
                 {{'f', kFunction, 0}, {'f', kFunction | kControlDown, 0.3}, {'f', kFunction, 0.9}},
                 {{{0.5}}, {{0.9}}, {}}),
        holdCase("说话键是右 ⌥、按住它的同时按住 ⌃：照样算", ctrl, kOption,
                 {{'f', kOptionRightDown, 0},
                  {'f', kOptionRightDown | kControlDown, 0.3},
                  {'f', kOptionRightDown, 0.9}},
                 {{{0.5}}, {{0.9}}, {}}),
        holdCase("右 ⌃ 也算 ⌃", ctrl, kOption, {{'f', kControl | kRightControl, 0}, {'f', 0, 0.5}},
                 {{{0.2}}, {{0.5}}, {}}),
        holdCase("选了右 ⌥：按左 ⌥ 不算", PointerHoldKey::rightOption, kFunction,
                 {{'f', kOptionLeftDown, 0}, {'f', 0, 0.6}}, {none, {}, {}}),
        holdCase("选了右 ⌥：按右 ⌥ 算", PointerHoldKey::rightOption, kFunction,
                 {{'f', kOptionRightDown, 0}, {'f', 0, 0.6}}, {{{0.2}}, {{0.6}}, {}}),
        holdCase("选了右 ⌥：左右 ⌥ 一起按不算", PointerHoldKey::rightOption, kFunction,
                 {{'f', kOption | kLeftOption | kRightOption, 0}, {'f', 0, 0.6}}, {none, {}, {}}),
        holdCase("选了右 ⌘：右 ⌘C 不算", PointerHoldKey::rightCommand, kFunction,
                 {{'f', kCommand | kRightCommand, 0}, {'k', 0, 0.1}, {'f', 0, 0.6}},
                 {none, {}, {}}),
        holdCase("按两次：记两次", ctrl, kFunction,
                 {{'f', kControlDown, 0}, {'f', 0, 0.5}, {'f', kControlDown, 0.7}, {'f', 0, 1.2}},
                 {{{0.2, 0.9}}, {{0.5, 1.2}}, {}}),
        holdCase(
            "默认的 ⌥：左 ⌥、右 ⌥ 都算", PointerHoldKey::option, kFunction,
            {{'f', kOptionLeftDown, 0}, {'f', 0, 0.6}, {'f', kOptionRightDown, 0.8}, {'f', 0, 1.3}},
            {{{0.2, 1.0}}, {{0.6, 1.3}}, {}}),
        holdCase("⌥C 不算", PointerHoldKey::option, kFunction,
                 {{'f', kOptionLeftDown, 0}, {'k', 8, 0.1}, {'f', 0, 0.6}}, {none, {}, {}}),
        holdCase("说话键 ⌥Space、按住说话的同时按住 ⌃：照样算（Space 的自动重复也不算别的键）",
                 ctrl, kOption,
                 {{'f', kOptionLeftDown, 0},
                  {'k', 49, 0.02},
                  {'f', kOptionLeftDown | kControlDown, 0.3},
                  {'k', 49, 0.4},
                  {'f', kOptionLeftDown, 0.9}},
                 {{{0.5}}, {{0.9}}, {}}, std::uint16_t(49)),
        holdCase(
            "松手的事件丢了：按真键盘的状态当松手（激光笔不会一直亮）", ctrl, kFunction,
            {{'f', kControlDown, 0}}, {{{0.2}}, {{0.7}}, {}}, std::nullopt,
            [](double clock) { return clock < 0.7 ? kControlDown : 0; }, 1.2),
        holdCase("核对真键盘时按住照常", ctrl, kFunction, {{'f', kControlDown, 0}, {'f', 0, 0.6}},
                 {{{0.2}}, {{0.6}}, {}}, std::nullopt,
                 [](double clock) { return clock < 0.6 ? kControlDown : 0; }),
    };
}

// Expects ⌥ unless the talk shortcut itself uses ⌥, with or without an ordinary key; then right ⌘
// is expected.
std::vector<ModeCheckCase> defaultCases()
{
    return {
        fact("说话键 fn：默认 ⌥",
             [] {
                 return PointerHoldKey::defaultFor(modifierAlone(kFunction, 63)) ==
                        PointerHoldKey::option;
             }),
        fact("说话键右 ⌥：默认右 ⌘",
             [] {
                 return PointerHoldKey::defaultFor(modifierAlone(kOption, 61)) ==
                        PointerHoldKey::rightCommand;
             }),
        fact("说话键 ⌥Space：默认右 ⌘",
             [] {
                 return PointerHoldKey::defaultFor(withKey(kOption, 49)) ==
                        PointerHoldKey::rightCommand;
             }),
    };
}

// Makes one case for each selectable key, so a newly listed key is checked without an edit here.
std::vector<ModeCheckCase> hintCases()
{
    std::vector<ModeCheckCase> cases;
    for (const PointerHoldKey::Value value : PointerHoldKey::kAllCases) {
        const PointerHoldKey key(value);
        cases.push_back({QString(), key.rawValue() + QStringLiteral(" 的提示"), [key] {
                             const QString hint = key.clickLabel();
                             // A hint starting with "ptrmode." fails, and the hint must name its
                             // key. ⌃ is exempt from the second condition.
                             const bool ok =
                                 !hint.startsWith(QStringLiteral("ptrmode.")) &&
                                 (key == PointerHoldKey::control || hint.contains(key.label()));
                             return std::pair{ok, hint};
                         }});
    }
    return cases;
}

// Checks when a pointer key counts as taken by the talk shortcut. A modifier-only shortcut with a
// known side blocks just that side, so left ⌥ leaves right ⌥ free. A shortcut with an ordinary key
// has no side, so there ⌥ is expected to block right ⌥ as well.
std::vector<ModeCheckCase> collisionCases()
{
    const PointerHoldKey ctrl = PointerHoldKey::control;
    return {
        fact("说话键 fn：⌃ 不撞", [=] { return !ctrl.isUsed(modifierAlone(kFunction, 63)); }),
        fact("说话键右 ⌃：⌃ 撞了", [=] { return ctrl.isUsed(modifierAlone(kControl, 62)); }),
        fact("说话键左 ⌥：右 ⌥ 不撞",
             [] {
                 return !PointerHoldKey(PointerHoldKey::rightOption)
                             .isUsed(modifierAlone(kOption, 58));
             }),
        fact("说话键 ⌃⌥：⌃、右 ⌥ 都撞",
             [=] {
                 const TalkShortcut both = withKey(kControl | kOption, 0);
                 return ctrl.isUsed(both) &&
                        PointerHoldKey(PointerHoldKey::rightOption).isUsed(both);
             }),
        fact("说话键 ⌥Space：⌥ 撞了（按住说话时会被当成在指），⌃ 不撞",
             [=] {
                 const TalkShortcut optionSpace = withKey(kOption, 49);
                 return PointerHoldKey(PointerHoldKey::option).isUsed(optionSpace) &&
                        !ctrl.isUsed(optionSpace);
             }),
    };
}

// The argument tells whether the key is held. The automatic and off modes must record in both
// states, the hold mode only while it is held.
std::vector<ModeCheckCase> recordingRuleCases()
{
    return {
        fact("自动、关：照记",
             [] {
                 for (const PointerMode mode : {PointerMode::automatic, PointerMode::off}) {
                     if (!mode.recordsPresses(false) || !mode.recordsPresses(true))
                         return false;
                 }
                 return true;
             }),
        fact("按住键时才记：没按住不记、按住记",
             [] {
                 const PointerMode hold = PointerMode::hold;
                 return !hold.recordsPresses(false) && hold.recordsPresses(true);
             }),
    };
}

// Samples imitate the pointer path during a hold, and the span limits are the times of pressing
// and releasing. A recognized check or arrow must carry its shape; a still pointer or a circle
// must give a position without one.
std::vector<ModeCheckCase> spanCases()
{
    const auto shapeText = [](const std::optional<PointingGesture>& g) {
        return g && g->shape ? g->shape->rawValue() : QStringLiteral("nil");
    };
    return {
        {QString(), QStringLiteral("按住画了个勾：记成勾"),
         [=] {
             // The exact comparison of start and end below requires the span limits to come back
             // unchanged, not replaced by sample times.
             const auto samples = samplePolyline({{0, 0}, {25, 30}, {85, -50}}, 1.0, 0.45);
             const auto g = GestureShape::recognizeSpan(samples, 1.0, 1.45);
             const bool ok =
                 g && g->shape == GestureShape::check && g->start == 1.0 && g->end == 1.45;
             return std::pair{ok, shapeText(g)};
         }},
        {QString(), QStringLiteral("按住画了个箭头：记成箭头，位置是箭尖"),
         [] {
             // The path visits the tip (220,0) twice to draw both barbs. samplePolyline shifts
             // points by (800,500), so the tip is expected near (1020,500).
             const auto samples =
                 samplePolyline({{0, 0}, {220, 0}, {190, -30}, {220, 0}, {190, 30}}, 2.0, 0.7);
             const auto g = GestureShape::recognizeSpan(samples, 2.0, 2.7);
             const bool ok =
                 g && g->shape == GestureShape::arrow && distance(g->at, QPointF(1020, 500)) < 15;
             return std::pair{ok, g ? QString::asprintf("(%.0f,%.0f)", g->at.x(), g->at.y())
                                    : QStringLiteral("nil")};
         }},
        {QString(), QStringLiteral("按住不动：记在光标那里，没有形状"),
         [] {
             std::vector<GestureShape::TimedPoint> samples;
             for (int i = 0; i < 60; ++i)
                 samples.push_back({3 + i / 120.0, {640, 360}});
             const auto g = GestureShape::recognizeSpan(samples, 3.0, 3.5);
             const bool ok = g && !g->shape && g->at.x() == 640 && g->at.y() == 360;
             return std::pair{ok, QString()};
         }},
        {QString(), QStringLiteral("按住画了个圈：中心在圈里，没有形状"),
         [] {
             std::vector<GestureShape::TimedPoint> samples;
             // Stops one step short of closing the circle. The mean of the points is the centre
             // (900,400), and the result may be up to 10 away from it.
             for (int i = 0; i < 120; ++i) {
                 const double phi = 2 * std::numbers::pi * i / 120;
                 samples.push_back(
                     {4 + i / 120.0, {900 + 60 * std::cos(phi), 400 + 60 * std::sin(phi)}});
             }
             const auto g = GestureShape::recognizeSpan(samples, 4.0, 5.0);
             const bool ok = g && !g->shape && distance(g->at, QPointF(900, 400)) < 10;
             return std::pair{ok, QString()};
         }},
    };
}

// Needs at least one case, because the heading is stored in the first; the others keep an empty
// group and print no heading.
void appendGroup(std::vector<ModeCheckCase>& all, const char* heading,
                 std::vector<ModeCheckCase> cases)
{
    cases.front().group = QString::fromUtf8(heading);
    all.insert(all.end(), cases.begin(), cases.end());
}

} // namespace

// Replays a script against a real detector without waiting. Script times must ascend, since an
// event that is not yet due holds back those behind it, and events later than `duration` are not
// delivered. The talk shortcut is built without a side, so a case can set its flags and key code
// but not left or right.
DriveResult driveHoldKey(PointerHoldKey key, std::uint64_t talkFlags,
                         std::optional<std::uint16_t> talkKeyCode,
                         const std::vector<ScriptedKey>& script,
                         std::function<std::uint64_t(double clock)> physicalFlags, double duration)
{
    double clock = 0;
    HoldKeyDetector::FlagsSource source;
    if (physicalFlags)
        source = [&clock, physicalFlags] { return physicalFlags(clock); };
    HoldKeyDetector detector(key, TalkShortcut{talkFlags, talkKeyCode, std::nullopt}, source);
    DriveResult result;
    detector.onStart = [&result](double t) { result.starts.push_back(t); };
    detector.onEnd = [&result](double t) { result.ends.push_back(t); };
    detector.onCancel = [&result](double t) { result.cancels.push_back(t); };

    size_t next = 0;
    // Adding 0.01 repeatedly drifts slightly from the decimal value. The small allowance, here and
    // in the event test, keeps the last step and events due on a step from slipping.
    for (; clock <= duration + 0.000000001; clock += 0.01) {
        // Events go in before the tick of the same step, so a key released at that moment is known
        // before the detector looks at the elapsed time. Several events may fall due in one step.
        while (next < script.size() && script[next].time <= clock + 0.000000001) {
            const ScriptedKey& event = script[next++];
            // For 'f' the value holds the complete modifier flags after the change, so 0 means all
            // released; for other kinds it is a key code.
            if (event.kind == 'f')
                detector.flagsChanged(event.value, event.time);
            else
                detector.keyDown(static_cast<std::uint16_t>(event.value), event.time);
        }
        detector.tick(clock);
    }
    return result;
}

QString driveText(const DriveResult& r)
{
    return QStringLiteral("(starts: ") + listText(r.starts) + QStringLiteral(", ends: ") +
           listText(r.ends) + QStringLiteral(", cancels: ") + listText(r.cancels) + u')';
}

// Walks the polyline at constant speed, 120 samples a second, and shifts the result by (800,500).
// It needs at least two points and a duration above zero. For (0,0), (100,0), (100,50) over 1.5 s,
// offset 1.25 gives distance 125, halfway along the second segment: (100,25), stored as (900,525).
std::vector<GestureShape::TimedPoint> samplePolyline(const std::vector<QPointF>& points,
                                                     double start, double duration)
{
    std::vector<double> cumulative{0};
    for (size_t i = 1; i < points.size(); ++i)
        cumulative.push_back(cumulative.back() + distance(points[i - 1], points[i]));
    const double total = cumulative.back();
    std::vector<GestureShape::TimedPoint> samples;
    for (double offset = 0; offset <= duration + 0.000000001; offset += 1.0 / 120) {
        const double target = total * offset / duration;
        // Starts at the last segment in case rounding puts the target just past the total length
        // and no point matches.
        size_t index = points.size() - 1;
        for (size_t i = 0; i < points.size(); ++i) {
            if (cumulative[i] >= target) {
                // The first sample has distance 0 and matches point 0, which has no segment before
                // it, so the index is raised to 1.
                index = std::max<size_t>(i, 1);
                break;
            }
        }
        const double span = cumulative[index] - cumulative[index - 1];
        // Repeated points give a segment of length zero; the fraction 0 avoids dividing by it.
        const double f = span > 0 ? (target - cumulative[index - 1]) / span : 0;
        const QPointF p = points[index - 1] + (points[index] - points[index - 1]) * f;
        samples.push_back({start + offset, p + QPointF(800, 500)});
    }
    return samples;
}

// The order here is the order of printing.
std::vector<ModeCheckCase> pointerModeCases()
{
    std::vector<ModeCheckCase> all;
    appendGroup(all, "按住键时才记：认“单独按住了那个键”", holdCases());
    appendGroup(all, "默认键：⌥；说话键用着 ⌥ 时右 ⌘", defaultCases());
    appendGroup(all, "按住时点击会变成什么：每个键都有一句提示", hintCases());
    appendGroup(all, "和说话快捷键撞没撞", collisionCases());
    appendGroup(all, "点击、划选记不记", recordingRuleCases());
    appendGroup(all, "松手记成的指向", spanCases());
    return all;
}

bool runPointerModeCheck(const LineSink& out)
{
    return printCaseChecks(pointerModeCases(), out);
}

// Runs the cases one after another, continuing after a failure so that the summary counts them
// all. An empty list passes.
bool printCaseChecks(const std::vector<ModeCheckCase>& cases, const LineSink& out)
{
    int failures = 0;
    for (const ModeCheckCase& c : cases) {
        if (!c.group.isEmpty())
            out(c.group);
        const auto [ok, detail] = c.run();
        if (!ok)
            ++failures;
        QString line =
            QStringLiteral("  ") + (ok ? QStringLiteral("✓") : QStringLiteral("✗")) + u' ' + c.name;
        if (!detail.isEmpty())
            line += QStringLiteral("  ") + detail;
        out(line);
    }
    out(failures == 0 ? QStringLiteral("全部通过")
                      : QString::number(failures) + QStringLiteral(" 项不对"));
    return failures == 0;
}

} // namespace quillon::diagnostics
