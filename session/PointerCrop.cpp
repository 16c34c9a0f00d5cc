// The crop around the pointer: which points of an event's path belong to its shot, the crop
// rectangle and the trail drawn onto it.

#include "session/PostProcessor.h"

#include "pointing/Geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillon {

namespace {

using PathEntry = PostProcessor::PathEntry;

// Works out the pixel geometry of a pointer event from its path, whose entries hold a time and
// then x and y as fractions of the frame. One route cuts the path down to the event's own time
// span, widens that to the whole gesture and derives the crop rectangle or the trail from it. The
// trail then loses its straight ends and, where the pointer circled something, shrinks to that
// loop. Scaling an event for output stands apart from this route. Nothing is kept between calls,
// so each result depends on the arguments alone.
double roundedTime(double t)
{
    return std::round(t * 100) / 100;
}

// Shorter entries are dropped here so that callers can read the time, x and y of each remaining
// entry without checking its size.
std::vector<PathEntry> completeEntries(const InputEvent& event)
{
    std::vector<PathEntry> entries;
    if (event.path) {
        for (const PathEntry& entry : *event.path) {
            if (entry.size() >= 3)
                entries.push_back(entry);
        }
    }
    return entries;
}

QPointF pixelPoint(const PathEntry& entry, double width, double height)
{
    return {entry[1] * width, entry[2] * height};
}

double pixelDistance(const PathEntry& a, const PathEntry& b, double width, double height)
{
    return distance(pixelPoint(a, width, height), pixelPoint(b, width, height));
}

// The entries must not be empty even when endT is set, because the argument of value_or is
// evaluated either way. Both callers return early on an empty list.
double endOf(const InputEvent& event, const std::vector<PathEntry>& entries)
{
    return event.endT.value_or(entries.back()[0]);
}

std::vector<QPointF> pixelPoints(const std::vector<PathEntry>& entries, double width, double height)
{
    std::vector<QPointF> points;
    points.reserve(entries.size());
    for (const PathEntry& entry : entries)
        points.push_back(pixelPoint(entry, width, height));
    return points;
}

// The loop the user drew around something: a crossing of two segments whose enclosed part is
// big enough and turns about once.
std::optional<std::vector<PathEntry>> closedLoop(const std::vector<PathEntry>& r, double width,
                                                 double height)
{
    const std::vector<QPointF> q = pixelPoints(r, width, height);
    const double area = PostProcessor::boxArea(q);
    if (!(area > 0) || q.size() <= 5)
        return std::nullopt;
    const int count = static_cast<int>(q.size());
    // Starts at the newest segment and pairs it with older ones, nearest first, so the latest
    // fitting loop wins. The gap of two leaves out neighbouring segments, which share a point and
    // would count as crossing.
    for (int v = count - 2; v >= 2; --v) {
        const QPointF second = q[size_t(v) + 1] - q[size_t(v)];
        for (int b = v - 2; b >= 0; --b) {
            const QPointF first = q[size_t(b) + 1] - q[size_t(b)];
            const double k = cross2(first, second);
            // Parallel segments have no single crossing, and k is the divisor below.
            if (std::abs(k) <= 1e-9)
                continue;
            const QPointF d = q[size_t(v)] - q[size_t(b)];
            // u1 and u2 tell how far along the older and the newer segment the crossing lies; both
            // must be within 0 to 1 for the segments themselves to meet, not just their lines.
            const double u1 = cross2(d, second) / k;
            const double u2 = cross2(d, first) / k;
            if (u1 < 0 || u1 > 1 || u2 < 0 || u2 > 1)
                continue;
            const QPointF crossing = q[size_t(b)] + u1 * first;
            std::vector<QPointF> loop{crossing};
            loop.insert(loop.end(), q.begin() + b + 1, q.begin() + v + 1);
            loop.push_back(crossing);
            const double turns = PostProcessor::turnCount(loop);
            // In a trail whose box is 200 by 100 px, a loop's box needs at least 5000 square px,
            // which rules out small wiggles. The turn limits reject a figure of eight, whose
            // halves cancel out, and a double circle.
            if (PostProcessor::boxArea(loop) < 0.25 * area || turns < 0.7 || turns > 1.35)
                continue;
            std::vector<PathEntry> result{
                {r[size_t(b)][0], crossing.x() / width, crossing.y() / height}};
            result.insert(result.end(), r.begin() + b + 1, r.begin() + v + 1);
            result.push_back({r[size_t(v)][0], crossing.x() / width, crossing.y() / height});
            return result;
        }
    }
    return std::nullopt;
}

} // namespace

InputEvent PostProcessor::scaleEvent(const InputEvent& event, double width, double height)
{
    double sx = width;
    double sy = height;
    // An event that carries its own screen size is scaled by that instead of the given width and
    // height, which serve as the fallback.
    if (event.screenSize && event.screenSize->size() == 2) {
        sx = (*event.screenSize)[0];
        sy = (*event.screenSize)[1];
    }
    const auto scaled = [](std::optional<double> v, double by) -> std::optional<double> {
        if (!v)
            return std::nullopt;
        return std::round(*v * by);
    };
    InputEvent out = event;
    out.t = roundedTime(event.t);
    if (event.endT)
        out.endT = roundedTime(*event.endT);
    out.x = std::round(event.x * sx);
    out.y = std::round(event.y * sy);
    out.endX = scaled(event.endX, sx);
    out.endY = scaled(event.endY, sy);
    if (out.path) {
        for (PathEntry& entry : *out.path) {
            if (entry.size() >= 3)
                entry = {roundedTime(entry[0]), std::round(entry[1] * sx),
                         std::round(entry[2] * sy)};
        }
    }
    return out;
}

std::vector<PathEntry> PostProcessor::spanPath(const InputEvent& event)
{
    const std::vector<PathEntry> s = completeEntries(event);
    if (s.empty())
        return {};
    const double hi = std::max(event.t, endOf(event, s)) + 0.000001;
    std::vector<PathEntry> result;
    // Since the first entry is earlier than the event, the entry found below cannot be the first,
    // so stepping back one from it stays inside the list.
    if (event.t > s.front()[0]) {
        // Begin exactly at the event's time, between the two entries around it.
        const auto j =
            std::find_if(s.begin(), s.end(), [&](const PathEntry& e) { return e[0] >= event.t; });
        if (j != s.end() && (*j)[0] > (*(j - 1))[0]) {
            const PathEntry& a = *(j - 1);
            const PathEntry& b = *j;
            const double f = (event.t - a[0]) / (b[0] - a[0]);
            // At a fraction of 1 the event's time falls on an entry that the loop below adds
            // anyway, so a point here would be a duplicate. With entries at 1.0 and 2.0 and the
            // event at 1.25, the fraction is 0.25 and a point is made.
            if (f < 0.999999999)
                result.push_back({event.t, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f});
        }
    }
    for (const PathEntry& entry : s) {
        if (entry[0] >= event.t && entry[0] <= hi)
            result.push_back(entry);
    }
    // No entry lies in the span, for example when the event comes after the whole path. One entry
    // is still returned, so a path with complete entries never gives an empty result.
    if (result.empty()) {
        const auto before =
            std::find_if(s.rbegin(), s.rend(), [&](const PathEntry& e) { return e[0] <= event.t; });
        result.push_back(before != s.rend() ? *before : s.back());
    }
    return result;
}

std::vector<PathEntry> PostProcessor::gesturePath(const InputEvent& event, double width,
                                                  double height)
{
    const std::vector<PathEntry> s = completeEntries(event);
    if (s.empty())
        return {};
    // The last entry of a nearly straight run of at least 120 px at the start.
    size_t k = 0;
    double travelled = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        travelled += pixelDistance(s[i - 1], s[i], width, height);
        // The run ends once the direct distance falls below 90% of the way travelled: 200 px
        // travelled but 170 px from the start stops it. If it ends before 120 px, k stays 0 and
        // nothing is cut from the start.
        if (travelled * 0.9 > pixelDistance(s[0], s[i], width, height))
            break;
        if (travelled >= 120)
            k = i;
    }
    // Taking the earlier of the two times means that cutting the approach never removes entries
    // from the event's own span.
    const double lo = std::min(event.t, s[k][0]) - 0.000000001;
    const double hi = std::max(event.t, endOf(event, s)) + 0.000001;
    std::vector<PathEntry> result;
    for (const PathEntry& entry : s) {
        if (entry[0] >= lo && entry[0] <= hi)
            result.push_back(entry);
    }
    // Adds what the time window lacks, such as the interpolated starting point. These come last in
    // the list, hence the sort by time afterwards.
    for (const PathEntry& entry : spanPath(event)) {
        const bool known = std::any_of(result.begin(), result.end(), [&](const PathEntry& e) {
            return std::abs(e[0] - entry[0]) < 0.000000001;
        });
        if (!known)
            result.push_back(entry);
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const PathEntry& a, const PathEntry& b) { return a[0] < b[0]; });
    return result;
}

QRectF PostProcessor::shotCrop(const InputEvent& event, int width, int height)
{
    const double w = width;
    const double h = height;
    // Starting with the event's own position keeps the list from being empty when there is no
    // path.
    std::vector<QPointF> points{{event.x * w, event.y * h}};
    const auto addEntries = [&](const std::vector<PathEntry>& entries) {
        for (const PathEntry& entry : entries)
            points.push_back(pixelPoint(entry, w, h));
    };
    const bool drag = event.kind == InputEvent::Kind::drag;
    const bool point = event.kind == InputEvent::Kind::point;
    if (drag)
        addEntries(completeEntries(event));
    if (point) {
        addEntries(gesturePath(event, w, h));
        if (event.shape)
            addEntries(completeEntries(event));
    }
    if ((drag || point) && event.endX && event.endY)
        points.push_back({*event.endX * w, *event.endY * h});

    const Box box = Box::around(points);
    const double margin = std::max(0.2 * std::max(box.width(), box.height()), 60.0);
    // The crop covers at least a third of the frame each way and at most all of it. In a 1500 by
    // 900 frame, a click at x 0.96, y 0.5 gets 500 by 300 px; its left edge would be 1190 but
    // slides back to 1000, and its top is 300.
    const double cropWidth = std::min(std::max(box.width() + 2 * margin, w / 3), w);
    const double cropHeight = std::min(std::max(box.height() + 2 * margin, h / 3), h);
    const QPointF centre((box.minX + box.maxX) / 2, (box.minY + box.maxY) / 2);
    const auto slide = [](double origin, double size, double limit) {
        origin = std::max(origin, 0.0);
        return origin > limit - size ? limit - size : origin;
    };
    const double ox = slide(centre.x() - cropWidth / 2, cropWidth, w);
    const double oy = slide(centre.y() - cropHeight / 2, cropHeight, h);
    return QRectF(std::round(ox), std::round(oy), std::round(cropWidth), std::round(cropHeight));
}

std::vector<PathEntry> PostProcessor::trailPoints(const InputEvent& event, double width,
                                                  double height)
{
    if (event.shape && event.path && event.path->size() >= 2)
        return *event.path;
    const std::vector<PathEntry> p = gesturePath(event, width, height);
    if (p.empty())
        return {};
    const double from = p.back()[0] - 2.5;
    std::vector<PathEntry> r;
    std::copy_if(p.begin(), p.end(), std::back_inserter(r),
                 [from](const PathEntry& e) { return e[0] >= from; });
    if (r.size() <= 5 || width <= 0 || height <= 0)
        return r;
    // A straight exit and a straight approach are not part of the trail.
    const int exit = straightTail(r, width, height);
    // A cut is made only if more than five entries remain: of 12 entries, an exit of 6 is removed
    // but one of 7 is kept.
    if (exit > 0 && r.size() - size_t(exit) > 5)
        r.resize(r.size() - size_t(exit));
    const std::vector<PathEntry> reversed(r.rbegin(), r.rend());
    const int approach = straightTail(reversed, width, height);
    if (approach > 0 && r.size() - size_t(approach) > 5)
        r.erase(r.begin(), r.begin() + approach);
    if (auto loop = closedLoop(r, width, height))
        return *loop;
    return r;
}

int PostProcessor::straightTail(const std::vector<PathEntry>& r, double width, double height)
{
    const int n = static_cast<int>(r.size());
    if (n < 3)
        return 0;
    const PathEntry& last = r.back();
    int i = n - 2;
    // Steps back over entries within 4 px of the last one, so that jitter at the stopping point
    // does not set the reference direction.
    while (i >= 1 && pixelDistance(r[size_t(i)], last, width, height) < 4)
        --i;
    const QPointF toLast =
        pixelPoint(last, width, height) - pixelPoint(r[size_t(i)], width, height);
    const double reference = std::atan2(toLast.y(), toLast.x());
    constexpr double kCorner = 0.6108652381980153; // 35 degrees
    double straight = 0;
    for (int j = n - 1; j >= 1; --j) {
        const QPointF step =
            pixelPoint(r[size_t(j)], width, height) - pixelPoint(r[size_t(j) - 1], width, height);
        const double l = length(step);
        // Steps of half a pixel or less have no reliable direction and cannot end the run. The
        // entry at the corner stays: with 10 entries and the corner at j = 6, the result is 3.
        if (l > 0.5 && std::abs(wrapAngle(std::atan2(step.y(), step.x()) - reference)) > kCorner)
            return straight >= 50 ? n - 1 - j : 0;
        straight += l;
    }
    // A path without a corner counts as tail except for its first entry. The callers then find too
    // few entries left and keep it whole.
    return straight >= 50 ? n - 1 : 0;
}

double PostProcessor::boxArea(const std::vector<QPointF>& points)
{
    if (points.empty())
        return 0;
    const Box box = Box::around(points);
    return box.width() * box.height();
}

double PostProcessor::turnCount(const std::vector<QPointF>& points)
{
    if (points.empty())
        return 0;
    std::vector<QPointF> kept{points.front()};
    for (const QPointF& p : points) {
        if (distance(kept.back(), p) >= 3)
            kept.push_back(p);
    }
    if (kept.size() < 3)
        return 0;
    double sum = 0;
    const auto direction = [&kept](size_t i) {
        const QPointF d = kept[i + 1] - kept[i];
        return std::atan2(d.y(), d.x());
    };
    double previous = direction(0);
    for (size_t i = 1; i + 1 < kept.size(); ++i) {
        const double current = direction(i);
        const double turn = wrapAngle(current - previous);
        // Near reversals, above about 149 degrees, are left out because their sign is unreliable.
        // The turns are signed, so left and right cancel. A square traced from a corner back to it
        // has three inner turns of 90 degrees and gives 0.75.
        if (std::abs(turn) <= 2.6)
            sum += turn;
        previous = current;
    }
    return std::abs(sum) / (2 * std::numbers::pi);
}

} // namespace quillon
