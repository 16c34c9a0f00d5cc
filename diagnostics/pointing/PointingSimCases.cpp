/*
 * Builds the named motions and the tables they are judged by. A motion is a name, a length in
 * seconds and a function from time to position; the lists are put together from literals, recorded
 * traces and the small parametrised builders at the top, and larger lists are joined from smaller
 * ones. Names hold it together: expectations and baselineCounts are keyed by the exact text,
 * including the digits a builder formats, so a renamed motion loses its entries. Paths that use a
 * Jitter keep a reference to it and draw from it on each call.
 */
#include "diagnostics/pointing/PointingSimCases.h"

#include <cmath>
#include <numbers>

namespace quillon::diagnostics::pointingsim {

namespace {

using motion::ease;
using motion::Path;
using motion::tremor;

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * kPi;

QPointF at(double x, double y = 500)
{
    return {x, y};
}

// x = 800 + amplitude·sin(2π·f·t)
double sway(double amplitude, double frequency, double t)
{
    // Only the offset is returned; callers add it to their own centre, for x or for y.
    return amplitude * std::sin(kTwoPi * frequency * t);
}

double roundHalfAway(double v)
{
    return std::round(v); // std::round takes halves away from zero
}

// Shakes for 1.5 seconds, then covers 1200 points in 0.5 seconds and reaches x = 2000 just as the
// motion ends. The frequency is printed with one decimal, so f = 2 has to be written "2.0Hz" in
// the table keys.
SimMotion shakeThenAcross(double a, double f)
{
    return {QString::asprintf("晃 ±%.0fpt %.1fHz 后横移 1200pt", a, f), 2.0, [=](double t) {
                if (t < 1.5)
                    return at(800 + sway(a, f, t));
                return at(800 + 1200 * std::min(2 * (t - 1.5), 1.0));
            }};
}

SimMotion shakeThenDownRight(double a, double f)
{
    return {QString::asprintf("晃 ±%.0fpt %.1fHz 后右下 300pt", a, f), 1.8, [=](double t) {
                // Both axes move by m, so 210 each way makes about 297 along the diagonal, the 300
                // of the name. Stopping the sway's clock at 1.5 keeps x where the shake left it:
                // 2.5 Hz gives 3.75 cycles and a sine of -1, so with a = 25 the move starts at 775
                // without a jump.
                const double m = t < 1.5 ? 0 : 210 * std::min((t - 1.5) / 0.3, 1.0);
                return at(800 + sway(a, f, std::min(t, 1.5)) + m, 500 + m);
            }};
}

SimMotion shakeThenFlingUp(double a, double f)
{
    return {QString::asprintf("晃 ±%.0fpt %.1fHz 后甩上去 1400pt", a, f), 1.7, [=](double t) {
                if (t < 1.5)
                    return at(800 + sway(a, f, t));
                // y heads for 500 - 1400 = -900 and is not held at 0, unlike in the slanted fling.
                // x stays at the last value of the shake, 790 for a = 10 at 2.5 Hz.
                return at(800 + sway(a, f, 1.5), 500 - 1400 * ease((t - 1.5) / 0.2));
            }};
}

SimMotion shakeThenSlantedFling(double degrees)
{
    const double angle = degrees * kPi / 180;
    return {QString::asprintf("晃 ±10pt 后斜甩 %.0f° 撞上沿", degrees), 1.8, [=](double t) {
                const double w = 10 * std::sin(5 * kPi * std::min(t, 1.5));
                if (t < 1.5)
                    return at(800 + w);
                const double m = 1400 * ease((t - 1.5) / 0.3);
                // Once y reaches 0 it stays there while x keeps sliding along the edge. At 45°
                // that happens when m is about 707, half of the 1400, and at 75° when m is about
                // 518.
                return at(800 + w + m * std::cos(angle), std::max(500 - m * std::sin(angle), 0.0));
            }};
}

// Rests for 0.5 seconds at the rightmost point of the circle, then draws one turn per second, so
// the length is turns + 0.5. The %g in the name prints 0.75, 1 and 2 without trailing zeros, which
// is how the tables spell them.
SimMotion bigCircleFromRest(double turns)
{
    return {QString::asprintf("从静止画大圈 r150 %g 圈", turns), turns + 0.5, [=](double t) {
                const double u = std::clamp(t - 0.5, 0.0, turns);
                return kCentre + 150 * QPointF(std::cos(kTwoPi * u), std::sin(kTwoPi * u));
            }};
}

SimMotion sweep(double distance, double trip, double pause)
{
    return {QString::asprintf("慢扫 %.0fpt 每趟 %.1f 秒 两头停 %.1f 秒", distance, trip, pause),
            6.0, [=](double t) {
                // p is the time within one round trip: out, pause, back, pause. With a trip of 0.7
                // and a pause of 0.3 the period is 2 seconds: out until 0.7, still until 1.0, back
                // until 1.7, then still until 2.0. That last pause has no branch, since offset is
                // already 0.
                const double p = std::fmod(t, 2 * (trip + pause));
                double offset = 0;
                if (p < trip)
                    offset = distance * ease(p / trip);
                else if (p < trip + pause)
                    offset = distance;
                else if (p < 2 * trip + pause)
                    offset = distance * (1 - ease((p - trip - pause) / trip));
                return at(800 - distance / 2 + offset);
            }};
}

} // namespace

// Each row is a time in seconds, then x and y. The pointer rests from 0.62 to 1.52, loops until
// about 2.3 and then barely moves, which is why the expected end lies between 2.25 and 2.5. The
// samples run from 0.32 to 3.14 while the motions using them start at 0 and last longer, so the
// path is also asked for times outside them.
const std::vector<motion::TracePoint> kTraceH2s7{
    {0.32, 1420, 1021}, {0.62, 1398, 1027}, {1.52, 1398, 1027}, {1.62, 1469, 898},
    {1.69, 1499, 787},  {1.74, 1460, 774},  {1.80, 1381, 802},  {1.85, 1361, 824},
    {1.92, 1374, 844},  {1.97, 1431, 864},  {2.02, 1470, 868},  {2.09, 1478, 861},
    {2.15, 1463, 855},  {2.20, 1412, 856},  {2.25, 1372, 877},  {2.32, 1365, 888},
    {2.39, 1368, 889},  {2.44, 1371, 888},  {2.49, 1371, 887},  {2.55, 1371, 885},
    {2.62, 1372, 884},  {2.67, 1372, 884},  {2.74, 1373, 883},  {2.80, 1377, 883},
    {2.87, 1384, 883},  {2.94, 1388, 883},  {3.00, 1390, 883},  {3.07, 1396, 883},
    {3.14, 1396, 883},
};

// One long dash with a correction: x goes from 538 to 1244 by 0.98 seconds, is pulled back 28
// points to 1216 by 1.28 and then hardly changes until 1.58.
const std::vector<motion::TracePoint> kTraceNdt3{
    {0, 538, 727},     {0.14, 538, 727},  {0.24, 550, 729},  {0.34, 754, 773},  {0.44, 930, 784},
    {0.54, 1027, 785}, {0.64, 1143, 785}, {0.71, 1188, 785}, {0.76, 1199, 788}, {0.82, 1213, 797},
    {0.88, 1234, 815}, {0.93, 1241, 822}, {0.98, 1244, 826}, {1.04, 1244, 826}, {1.10, 1241, 823},
    {1.16, 1223, 814}, {1.21, 1218, 811}, {1.28, 1216, 808}, {1.34, 1216, 807}, {1.39, 1216, 807},
    {1.46, 1216, 807}, {1.52, 1216, 806}, {1.58, 1216, 804}, {1.63, 1213, 800}, {1.69, 1209, 794},
    {1.76, 1208, 792},
};

// A path only has to make sense up to its length, because the detection check and the slider table
// hold the time there; the straight move, for one, has no end of its own. A motion added here is
// expected to be recorded once, around its end, unless expectations says otherwise.
std::vector<SimMotion> ordinaryMotions()
{
    return {
        {QStringLiteral("直线移动 600pt"), 0.5, [](double t) { return at(800 + 1200 * t); }},
        {QStringLiteral("弧线移动"), 0.6,
         [](double t) {
             // A quarter turn of radius 400 in 0.6 seconds, from (800, 500) to (1200, 900).
             const double theta = (t / 0.6) * kPi / 2;
             return at(800 + 400 * std::sin(theta), 500 + 400 * (1 - std::cos(theta)));
         }},
        {QStringLiteral("移过头再拉回"), 0.55,
         [](double t) { return at(t < 0.4 ? 800 + 1000 * t : 1200 - 260 * (t - 0.4)); }},
        {QStringLiteral("手抖 ±3pt"), 2.0,
         [](double t) { return at(800 + 3 * std::sin(37 * t), 500 + 3 * std::cos(23 * t)); }},
        {QStringLiteral("边读边移"), 2.0,
         [](double t) { return at(800 + 150 * t, 500 + 8 * std::sin(kTwoPi * 2 * t)); }},
        {QStringLiteral("逐行扫读 300pt/行"), 4.0,
         [](double t) {
             // a is the fraction of the current second. For 0.85 of it x moves right by about 300
             // points, and in the remaining 0.15 it sweeps back. y steps down 24 points only when
             // the next second begins, so the way back stays on the same line.
             const double a = t - std::floor(t);
             const double x = a < 0.85 ? 800 + 350 * a : 800 + 300 * (1 - (a - 0.85) / 0.15);
             return at(x, 500 + 24 * std::floor(t));
         }},
        {QStringLiteral("随手大范围乱移"), 4.0,
         [](double t) {
             return at(800 + 180 * std::sin(1.3 * t) + 90 * std::sin(2.9 * t),
                       500 + 120 * std::cos(1.7 * t) + 50 * std::sin(3.7 * t));
         }},
        {QStringLiteral("单次划线来回 200pt"), 1.2,
         [](double t) { return at(t < 0.6 ? 800 + 333 * t : 1000 - 333 * (t - 0.6)); }},
        {QStringLiteral("轻轻晃 15pt 2Hz"), 2.0, [](double t) { return at(800 + sway(15, 2, t)); }},
        {QStringLiteral("慢慢来回 60pt 1Hz"), 2.5,
         [](double t) { return at(800 + sway(60, 1, t)); }},
        {QStringLiteral("在一处随意游走"), 3.0,
         [](double t) {
             return at(800 + sway(60, 0.7, t) + sway(25, 1.9, t),
                       500 + 40 * std::cos(kTwoPi * 0.9 * t) + sway(15, 2.3, t));
         }},
        {QStringLiteral("左右晃 25pt 2.5Hz"), 1.5,
         [](double t) { return at(800 + sway(25, 2.5, t)); }},
        {QStringLiteral("左右晃 40pt 3Hz"), 1.5, [](double t) { return at(800 + sway(40, 3, t)); }},
        {QStringLiteral("绕圈 r40 1.5圈/秒"), 1.5, motion::circle(kCentre, 40, 1.5)},
        {QStringLiteral("慢慢绕圈 r60 0.8圈/秒"), 2.5, motion::circle(kCentre, 60, 0.8)},
        {QStringLiteral("用力大幅乱晃 600pt"), 4.0,
         [](double t) {
             return at(800 + sway(220, 2.6, t) + 90 * std::sin(kTwoPi * 4.1 * t + 1),
                       500 + 120 * std::cos(kTwoPi * 3.1 * t) + sway(60, 1.7, t));
         }},
        {QStringLiteral("快速绕大圈 r200 2圈/秒"), 2.0, motion::circle(kCentre, 200, 2)},
        {QStringLiteral("大幅左右来回 500pt 2Hz"), 2.0,
         [](double t) { return at(800 + sway(250, 2, t), 500 + sway(20, 1.3, t)); }},
        {QStringLiteral("大幅慢慢来回扫 560pt"), 4.0,
         [](double t) {
             // Clipping a sine of height 1.4 makes the pointer wait at both ends. It is clipped
             // for about 89° of each half wave, so at 0.8 Hz it waits roughly 0.31 seconds at each
             // end and crosses the 560 points in about as long.
             const double a = std::clamp(1.4 * std::sin(kTwoPi * 0.8 * t), -1.0, 1.0);
             return at(800 + 280 * a, 500 + sway(5, 3, t));
         }},
        {QStringLiteral("慢慢画大椭圆 360×120"), 4.0,
         [](double t) {
             return at(800 + 180 * std::cos(kTwoPi * 0.75 * t), 500 + sway(60, 0.75, t));
         }},
        {QStringLiteral("晃 1.5 秒后移去顶栏"), 2.2,
         [](double t) {
             // At 3 Hz the shake has done 4.5 cycles by 1.5 seconds, so it stops at offset 0 and
             // the move up starts from x = 800 without a jump.
             if (t < 1.5)
                 return at(800 + sway(60, 3, t));
             return at(800, 500 - 700 * std::min((t - 1.5) / 0.6, 1.0));
         }},
        {QStringLiteral("晃 1 秒、停 0.5 秒、再晃"), 2.6,
         [](double t) { return (t > 1 && t < 1.5) ? kCentre : at(800 + sway(40, 3, t)); }},
    };
}

std::vector<SimMotion> pointingMotions()
{
    // Both paths are built once and copied into the lambdas that use them, so the motions stay
    // valid after this function returns.
    const Path h2s7 = motion::tracePath(kTraceH2s7);
    const Path circle50 = motion::circle(kCentre, 50, 2);
    std::vector<SimMotion> motions{
        {QStringLiteral("h2s7 圈正文后停在按钮上"), 3.15, h2s7},
        {QStringLiteral("绕圈 r50 1 秒后下移 50pt 慢慢挪"), 2.5,
         [circle50](double t) {
             // Two turns per second bring the circle back to its rightmost point, (850, 500), at t
             // = 1, where the next leg starts. That leg drops 50 points in 0.1 seconds, and after
             // it the pointer creeps right at 40 points per second.
             if (t < 1)
                 return circle50(t);
             if (t < 1.1)
                 return at(850, 500 + 500 * (t - 1));
             return at(850 + 40 * (t - 1.1), 550);
         }},
        {QStringLiteral("h2s7 圈完搁着手抖 2pt"), 3.8,
         [h2s7](double t) { return t >= 2.32 ? h2s7(t) + 2 * tremor(t) : h2s7(t); }},
        {QStringLiteral("绕圈后慢挪 50pt/s 手抖 3pt"), 2.5,
         [circle50](double t) {
             if (t < 1)
                 return circle50(t);
             return at(850 + 50 * (t - 1)) + 3 * tremor(t);
         }},
        {QStringLiteral("用力晃 1 秒后轻轻晃 12pt"), 3.0,
         [](double t) { return at(t < 1 ? 800 + sway(60, 3, t) : 800 + sway(12, 2, t - 1)); }},
    };
    // Naming std::pair in the first element lets the others be bare braces; without it the list's
    // type could not be deduced. Each pair gives two motions, and each of their names needs its
    // own line in baselineCounts.
    for (const auto& [a, f] : {std::pair{15.0, 2.0}, {25.0, 2.5}, {40.0, 3.0}, {60.0, 3.0}}) {
        motions.push_back(shakeThenAcross(a, f));
        motions.push_back(shakeThenDownRight(a, f));
    }
    for (const auto& [a, f] : {std::pair{8.0, 3.0}, {10.0, 2.5}, {15.0, 2.0}})
        motions.push_back(shakeThenFlingUp(a, f));
    motions.push_back({QStringLiteral("晃 ±8pt 3.0Hz 后横移 8000pt/s"), 1.7, [](double t) {
                           if (t < 1.5)
                               return at(800 + sway(8, 3, t));
                           // 8000 points per second for 0.15 seconds is 1200 points, so the
                           // pointer rests at x = 2000 for the last 0.05 seconds.
                           return at(800 + 8000 * std::min(t - 1.5, 0.15));
                       }});
    for (const double degrees : {45.0, 60.0, 75.0})
        motions.push_back(shakeThenSlantedFling(degrees));
    const std::vector<SimMotion> rest{
        {QStringLiteral("晃 ±15pt 后上移 500pt/s 带手抖 3pt"), 2.3,
         [](double t) {
             // Three full cycles end at 1.5 seconds, so a is about 0 from then on and the climb
             // shows only the small 10 Hz sway in x.
             const double a = 15 * std::sin(kTwoPi * 2 * std::min(t, 1.5));
             if (t < 1.5)
                 return at(800 + a);
             return at(800 + a + sway(3, 10, t - 1.5), 500 - 500 * (t - 1.5));
         }},
        {QStringLiteral("晃 ±15pt 后右上移 150pt 停（坐标取整）"), 2.4,
         [](double t) {
             // The move goes 120 right and 90 up, 150 points along the diagonal, and is done at
             // 1.9 seconds. Up to 2.4 the argument goes on past 1, so the closing rest depends on
             // ease keeping its end value there. Rounding leaves whole coordinates, and small
             // movements become steps or vanish.
             const double m = t < 1.5 ? 0 : ease((t - 1.5) / 0.4);
             return at(roundHalfAway(800 + 15 * std::sin(kTwoPi * 2 * std::min(t, 1.5)) + 120 * m),
                       roundHalfAway(500 - 90 * m));
         }},
        {QStringLiteral("短促晃 0.3 秒后上甩 3000pt/s"), 0.6,
         [](double t) {
             // The shake is cut in mid swing: 0.9 of a cycle leaves x near 765. Climbing 500
             // points at 3000 per second takes about 0.17 seconds, so y is held at 0 from roughly
             // 0.47 on.
             return at(800 + 60 * std::sin(kTwoPi * 3 * std::min(t, 0.3)),
                       std::max(500 - 3000 * std::max(t - 0.3, 0.0), 0.0));
         }},
        {QStringLiteral("绕小圈 r30 后沿切线移走"), 2.25,
         [circle30 = motion::circle(kCentre, 30, 2)](double t) {
             // Three whole turns end at (830, 500), where the vertical line x = 830 touches the
             // circle, so the pointer leaves along the tangent with no corner.
             return t < 1.5 ? circle30(t) : at(830, 500 + 800 * (t - 1.5));
         }},
        {QStringLiteral("两团：晃 1.2 秒、慢移 200pt、再上下晃"), 2.4,
         [](double t) {
             // At 2.5 Hz, 1.2 seconds are three whole cycles, so the slow move starts from x =
             // 800. Only one recording is expected for the whole motion, ending near 2.4, and no
             // centre is given because the two shakes lie 200 points apart.
             if (t < 1.2)
                 return at(800 + sway(15, 2.5, t));
             if (t < 1.8)
                 return at(800 + 200 * ease((t - 1.2) / 0.6));
             return at(1000, 500 + sway(15, 2.5, t - 1.8));
         }},
        {QStringLiteral("晃 1 秒后边左右晃边右挪 200pt"), 2.0,
         [](double t) { return at(800 + 200 * std::max(t - 1, 0.0) + sway(15, 2.5, t)); }},
        {QStringLiteral("晃 1 秒后边上下晃边右挪 200pt"), 2.0,
         [](double t) { return at(800 + 200 * std::max(t - 1, 0.0), 500 + sway(15, 2.5, t)); }},
    };
    motions.insert(motions.end(), rest.begin(), rest.end());
    for (const double turns : {0.75, 1.0, 2.0})
        motions.push_back(bigCircleFromRest(turns));
    return motions;
}

std::vector<SimMotion> slowSweeps()
{
    return {sweep(400, 0.7, 0.3), sweep(400, 0.6, 0.4), sweep(500, 0.8, 0.3), sweep(300, 0.7, 0.3),
            sweep(400, 1.0, 0.3)};
}

std::vector<SimMotion> detectionMotions()
{
    std::vector<SimMotion> motions = ordinaryMotions();
    std::vector<SimMotion> pointing = pointingMotions();
    motions.insert(motions.end(), pointing.begin(), pointing.end());
    return motions;
}

// The slow sweeps are added here and not in detectionMotions because expectations has no entry for
// them, and the detection check counts a missing entry as a fault.
std::vector<SimMotion> baselineMotions()
{
    std::vector<SimMotion> motions = detectionMotions();
    std::vector<SimMotion> sweeps = slowSweeps();
    motions.insert(motions.end(), sweeps.begin(), sweeps.end());
    return motions;
}

// The returned path draws a new random point on each call, so asking twice for the same t gives
// two positions. Call it once per step, in time order, and keep jitter alive as long as the path.
motion::Path restingHand(double amplitude, motion::Jitter& jitter)
{
    return [amplitude, &jitter](double t) {
        const QPointF j = jitter.nextPoint();
        return kCentre + amplitude * tremor(t) + 0.5 * amplitude * j;
    };
}

// Swings 25 points either way at 2.5 Hz, then stays where it is at stop: 800 for a stop of 1.2,
// which is three whole cycles, but 775 for 1.5.
motion::Path wiggle25(double stop)
{
    return [stop](double t) { return at(800 + 25 * std::sin(5 * kPi * std::min(t, stop))); };
}

// All the random motions share one generator, so their order in this list and the number of steps
// run on each decide what the later ones receive.
std::vector<SimMotion> marginMotions(motion::Jitter& jitter)
{
    std::vector<SimMotion> motions;
    for (const double a : {4.0, 5.0, 6.0})
        motions.push_back(
            {QString::asprintf("手抖 %.0fpt（正弦+随机）", a), 6.0, restingHand(a, jitter)});
    for (const double a : {4.0, 5.0, 6.0, 8.0})
        motions.push_back({QString::asprintf("手抖 %.0fpt（只有正弦）", a), 6.0,
                           [a](double t) { return kCentre + a * tremor(t); }});
    // The noise is drawn per call and ignores the time, so a shorter simulation step makes the
    // same amplitude tremble faster.
    for (const double a : {1.0, 2.0, 3.0})
        motions.push_back({QString::asprintf("每帧随机抖 ±%.0fpt", a), 6.0,
                           [a, &jitter](double) { return kCentre + a * jitter.nextPoint(); }});
    // The drift is added to a resting hand: at 15 points per second it carries the pointer 90
    // points over the 6 seconds.
    for (const auto& [v, a] : {std::pair{3.0, 2.0}, {8.0, 3.0}, {15.0, 3.0}}) {
        motions.push_back(
            {QString::asprintf("慢慢挪 %.0fpt/s + 手抖 %.0fpt", v, a), 6.0,
             [v, hand = restingHand(a, jitter)](double t) { return hand(t) + QPointF(v * t, 0); }});
    }
    for (const auto& [a, f] : {std::pair{5.0, 2.0},
                               {7.5, 2.0},
                               {10.0, 2.0},
                               {10.0, 3.0},
                               {12.5, 2.5},
                               {15.0, 1.5},
                               {15.0, 2.5},
                               {20.0, 2.5}}) {
        // Here a is the whole width of the stroke, not the swing to one side as in the shakes
        // above: 10 points means 5 either way. One random point serves both axes, so each step
        // advances the generator once.
        motions.push_back(
            {QString::asprintf("来回拨 %.1fpt %.1fHz", a, f), 6.0, [a, f, &jitter](double t) {
                 const QPointF j = jitter.nextPoint();
                 return kCentre + QPointF(sway(a / 2, f, t) + 0.5 * j.x(), 0.5 * j.y());
             }});
    }
    return motions;
}

// The recorded traces start at 0 and their last sample falls on the motion's length. These motions
// have no entry in expectations or baselineCounts, so they cannot simply be joined to the lists
// checked against those tables.
std::vector<SimMotion> longMoves()
{
    std::vector<SimMotion> motions{
        {QStringLiteral("fd5x 斜穿屏幕约 1500pt（录制）"), 1.6,
         motion::tracePath({{0, 1443, 129},
                            {0.1, 1256, 288},
                            {0.2, 989, 521},
                            {0.3, 749, 650},
                            {0.4, 579, 717},
                            {0.5, 406, 747},
                            {0.6, 299, 781},
                            {0.7, 226, 801},
                            {0.8, 162, 812},
                            {0.9, 131, 817},
                            {1.0, 128, 846},
                            {1.1, 128, 871},
                            {1.2, 131, 877},
                            {1.6, 131, 877}})},
        {QStringLiteral("hbbx 往上甩约 1060pt（录制）"), 0.6,
         motion::tracePath({{0, 4, 993},
                            {0.2, 6, 990},
                            {0.3, 8, 986},
                            {0.41, 68, 879},
                            {0.5, 326, 486},
                            {0.6, 545, 78}})},
        {QStringLiteral("xbps 斜移约 900pt（录制）"), 0.9,
         motion::tracePath({{0, 1459, 643},
                            {0.4, 1433, 651},
                            {0.5, 1331, 696},
                            {0.6, 1229, 749},
                            {0.7, 1070, 846},
                            {0.8, 733, 997},
                            {0.9, 656, 1009}})},
        {QStringLiteral("rxv2 斜移约 550pt 越来越慢（录制）"), 0.7,
         motion::tracePath({{0, 522, 559},
                            {0.1, 795, 580},
                            {0.2, 924, 608},
                            {0.3, 1003, 670},
                            {0.4, 1039, 690},
                            {0.5, 1052, 695},
                            {0.6, 1052, 696},
                            {0.7, 1052, 697}})},
        {QStringLiteral("asqr 慢挪后往下甩约 700pt（录制）"), 1.3,
         motion::tracePath({{0, 263, 278},
                            {0.1, 271, 295},
                            {0.2, 271, 300},
                            {0.3, 271, 306},
                            {0.4, 271, 317},
                            {0.5, 271, 320},
                            {0.6, 271, 494},
                            {0.7, 279, 685},
                            {0.8, 268, 863},
                            {0.9, 260, 976},
                            {1.0, 258, 979},
                            {1.1, 257, 985},
                            {1.2, 257, 991},
                            {1.3, 257, 992}})},
        {QStringLiteral("横穿屏幕 2400pt 0.5 秒（先快后慢）"), 0.5,
         [](double t) { return at(100 + 2400 * ease(2 * t)); }},
        {QStringLiteral("横穿屏幕 1800pt 匀速 0.3 秒"), 0.3,
         [](double t) { return at(100 + 6000 * t); }},
        {QStringLiteral("斜穿屏幕 2000pt 0.6 秒、带手抖 2pt"), 0.6,
         [](double t) {
             // 1600 across and 1200 down make the 2000 points of the name.
             const double m = ease(t / 0.6);
             return QPointF(100 + 1600 * m, 100 + 1200 * m) + 2 * tremor(t);
         }},
        {QStringLiteral("长弧线 r900 90° 1.2 秒"), 1.2,
         [](double t) {
             // A quarter circle of radius 900 from (200, 1100) to (1100, 200), about 1414 points
             // long.
             const double phi = (kPi / 2) * ease(t / 1.2);
             return at(200 + 900 * std::sin(phi), 1100 - 900 * (1 - std::cos(phi)));
         }},
        {QStringLiteral("长弧线 r600 120° 慢慢划 2 秒"), 2.0,
         [](double t) {
             // The angle runs from 90° to 210° in 2 seconds, 60° per second. The arc starts at
             // (800, 800) and ends near (280, -100), passing above y = 0.
             const double theta = kPi / 2 + (kPi / 3) * t;
             return at(800 + 600 * std::cos(theta), 200 + 600 * std::sin(theta));
         }},
        {QStringLiteral("长弧线 1200pt 先快后慢 1 秒"), 1.0,
         [](double t) {
             const double m = ease(t);
             return at(200 + 1200 * m, 900 - 500 * std::sin(kPi * m));
         }},
        {QStringLiteral("鼠标不动 8 秒"), 8.0, [](double) { return kCentre; }},
        {QStringLiteral("鼠标不动 8 秒、中间被碰了一下 6pt"), 8.0,
         [](double t) { return (t > 3 && t < 3.1) ? at(806, 503) : kCentre; }},
    };
    for (const double a : {1.0, 2.0, 3.0}) {
        motions.push_back({QString::asprintf("手搁着、手抖 %.0fpt 8 秒", a), 8.0,
                           [a](double t) { return kCentre + a * tremor(t); }});
    }
    return motions;
}

// Built in layers, and the order counts. The motions that must not be recorded come first, then
// the ordinary ones still missing get a default, and later inserts replace earlier values, as
// QHash::insert does for a key already present.
QHash<QString, Expect> expectations()
{
    QHash<QString, Expect> table;
    const std::vector<SimMotion> ordinary = ordinaryMotions();
    // An empty list of ends means that one recording is already a fault. The centre and tolerance
    // are then never looked at.
    for (const char* name : {"直线移动 600pt", "弧线移动", "移过头再拉回", "手抖 ±3pt", "边读边移",
                             "逐行扫读 300pt/行", "单次划线来回 200pt"})
        table.insert(QString::fromUtf8(name), Expect{{}, kCentre, 20});
    // Random wandering may be recorded once, ending almost anywhere in its 4 seconds, and its
    // centre is left unchecked.
    table.insert(QStringLiteral("随手大范围乱移"), Expect{{{0.5, 4.0}}, std::nullopt, 20});
    for (const SimMotion& m : ordinary) {
        if (!table.contains(m.name))
            table.insert(m.name, Expect{{{m.seconds - 0.2, m.seconds + 0.15}}, kCentre, 20});
    }
    // Overwrites whatever the name already has. The shake with a pause first got a single window
    // of 2.4 to 2.75 from the default, and here gets two, one for each shake. A misspelt name
    // raises no error; it just adds an entry that no motion finds.
    const auto set = [&table](const char* name, std::vector<TimeRange> ends,
                              std::optional<QPointF> center, double tol) {
        table.insert(QString::fromUtf8(name), Expect{std::move(ends), center, tol});
    };
    set("晃 1.5 秒后移去顶栏", {{1.2, 1.8}}, kCentre, 10);
    set("晃 1 秒、停 0.5 秒、再晃", {{0.95, 1.3}, {2.4, 2.75}}, kCentre, 10);
    set("h2s7 圈正文后停在按钮上", {{2.25, 2.5}}, QPointF(1420, 835), 20);
    set("h2s7 圈完搁着手抖 2pt", {{2.25, 2.5}}, QPointF(1420, 835), 20);
    set("绕圈 r50 1 秒后下移 50pt 慢慢挪", {{0.95, 1.3}}, kCentre, 20);
    set("绕圈后慢挪 50pt/s 手抖 3pt", {{0.95, 1.5}}, kCentre, 20);
    set("用力晃 1 秒后轻轻晃 12pt", {{2.8, 3.15}}, kCentre, 10);
    // Parts of names. The motions that match all stop shaking or circling at 1.5 seconds and then
    // move away, so the recording has to end between 1.3 and 1.6 and stay centred on the shake,
    // not on the move. A new motion whose name contains one of these parts takes over the same
    // window, unless a later call to set replaces it.
    static const char* const movedAway[] = {"后横移", "后右下", "后甩上去", "撞上沿",
                                            "带手抖", "切线",   "坐标取整"};
    for (const SimMotion& m : pointingMotions()) {
        for (const char* fragment : movedAway) {
            if (m.name.contains(QString::fromUtf8(fragment))) {
                table.insert(m.name, Expect{{{1.3, 1.6}}, kCentre, 10});
                break;
            }
        }
    }
    set("短促晃 0.3 秒后上甩 3000pt/s", {{0.2, 0.4}}, kCentre, 20);
    set("两团：晃 1.2 秒、慢移 200pt、再上下晃", {{2.2, 2.55}}, std::nullopt, 20);
    set("晃 1 秒后边左右晃边右挪 200pt", {{1.8, 2.15}}, std::nullopt, 20);
    set("晃 1 秒后边上下晃边右挪 200pt", {{0.95, 1.35}}, std::nullopt, 20);
    set("从静止画大圈 r150 0.75 圈", {{1.2, 1.4}}, kCentre, 100);
    set("从静止画大圈 r150 1 圈", {{1.4, 1.6}}, kCentre, 45);
    set("从静止画大圈 r150 2 圈", {{2.4, 2.6}}, kCentre, 15);
    return table;
}

// Each value is a string of six counts, one digit per sensitivity, so a count has to stay below
// ten. Within a string the digits never fall from left to right.
QHash<QString, QString> baselineCounts()
{
    QHash<QString, QString> table;
    const auto group = [&table](const char* digits, std::initializer_list<const char*> names) {
        for (const char* name : names)
            table.insert(QString::fromUtf8(name), QString::fromLatin1(digits));
    };
    group("000000", {"直线移动 600pt", "弧线移动", "移过头再拉回", "手抖 ±3pt", "边读边移",
                     "逐行扫读 300pt/行"});
    group("001222", {"随手大范围乱移"});
    group("000111", {"单次划线来回 200pt"});
    group("011122", {"大幅慢慢来回扫 560pt"});
    // Two at each sensitivity: the pause of 0.5 seconds splits this motion into two recordings.
    group("222222", {"晃 1 秒、停 0.5 秒、再晃"});
    group("011111", {"轻轻晃 15pt 2Hz", "慢慢来回 60pt 1Hz", "晃 ±15pt 2.0Hz 后横移 1200pt",
                     "晃 ±15pt 2.0Hz 后右下 300pt", "晃 ±10pt 2.5Hz 后甩上去 1400pt",
                     "晃 ±15pt 2.0Hz 后甩上去 1400pt", "晃 ±10pt 后斜甩 45° 撞上沿",
                     "晃 ±10pt 后斜甩 60° 撞上沿", "晃 ±10pt 后斜甩 75° 撞上沿",
                     "晃 ±15pt 后上移 500pt/s 带手抖 3pt", "晃 ±15pt 后右上移 150pt 停（坐标取整）",
                     "两团：晃 1.2 秒、慢移 200pt、再上下晃", "晃 1 秒后边左右晃边右挪 200pt",
                     "晃 1 秒后边上下晃边右挪 200pt", "从静止画大圈 r150 0.75 圈"});
    group("001111", {"晃 ±8pt 3.0Hz 后甩上去 1400pt", "晃 ±8pt 3.0Hz 后横移 8000pt/s",
                     "短促晃 0.3 秒后上甩 3000pt/s"});
    group("111111", {"在一处随意游走",
                     "左右晃 25pt 2.5Hz",
                     "左右晃 40pt 3Hz",
                     "绕圈 r40 1.5圈/秒",
                     "慢慢绕圈 r60 0.8圈/秒",
                     "用力大幅乱晃 600pt",
                     "快速绕大圈 r200 2圈/秒",
                     "大幅左右来回 500pt 2Hz",
                     "慢慢画大椭圆 360×120",
                     "晃 1.5 秒后移去顶栏",
                     "h2s7 圈正文后停在按钮上",
                     "绕圈 r50 1 秒后下移 50pt 慢慢挪",
                     "h2s7 圈完搁着手抖 2pt",
                     "绕圈后慢挪 50pt/s 手抖 3pt",
                     "用力晃 1 秒后轻轻晃 12pt",
                     "晃 ±25pt 2.5Hz 后横移 1200pt",
                     "晃 ±25pt 2.5Hz 后右下 300pt",
                     "晃 ±40pt 3.0Hz 后横移 1200pt",
                     "晃 ±40pt 3.0Hz 后右下 300pt",
                     "晃 ±60pt 3.0Hz 后横移 1200pt",
                     "晃 ±60pt 3.0Hz 后右下 300pt",
                     "绕小圈 r30 后沿切线移走",
                     "从静止画大圈 r150 1 圈",
                     "从静止画大圈 r150 2 圈"});
    // Read digit by digit: nothing at the first three sensitivities, two recordings at the fourth
    // and three at the last two. The keys must match what sweep formats, such as "0.7 秒" with one
    // decimal.
    group("000233", {"慢扫 400pt 每趟 0.7 秒 两头停 0.3 秒", "慢扫 400pt 每趟 0.6 秒 两头停 0.4 秒",
                     "慢扫 300pt 每趟 0.7 秒 两头停 0.3 秒"});
    group("000023", {"慢扫 500pt 每趟 0.8 秒 两头停 0.3 秒"});
    group("000024", {"慢扫 400pt 每趟 1.0 秒 两头停 0.3 秒"});
    return table;
}

} // namespace quillon::diagnostics::pointingsim
