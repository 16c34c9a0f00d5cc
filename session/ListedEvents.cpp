// Which input events become action lines: drags and multiple clicks always, a pointing unless a
// click or drag at that spot followed right after it, a single left click unless it began a
// longer gesture or selection. Scrolls, hovers and moves never.

#include "session/PostProcessor.h"

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

using Kind = InputEvent::Kind;

// A pointing gives way to a click or drag this soon after the laser went out, this near.
constexpr double kPointFollowEarly = 0.1;
constexpr double kPointFollowLate = 1.0;
constexpr double kPointFollowDistance = 120;
// A single click gives way to a drag or multiple click this soon after it, this near.
constexpr double kGestureFollow = 2.0;
constexpr double kGestureDistance = 150;
// ... or to a selection made this soon after it that contains its element's label.
constexpr double kSelectionFollow = 5.0;
constexpr qsizetype kShortestLabel = 2;

bool sameScreen(const InputEvent& a, const InputEvent& b)
{
    return a.screen == b.screen;
}

bool isMultipleClick(const InputEvent& event)
{
    return event.kind == Kind::click && event.clickCount && *event.clickCount > 1;
}

bool selects(const InputEvent& event)
{
    return event.kind == Kind::drag || isMultipleClick(event);
}

struct Frame
{
    double width;
    double height;
    double distance(const InputEvent& a, const InputEvent& b) const
    {
        return std::hypot((b.x - a.x) * width, (b.y - a.y) * height);
    }
};

bool pointIsListed(const InputEvent& point, const std::vector<const InputEvent*>& later,
                   const Frame& frame)
{
    const double end = point.endT.value_or(point.t);
    for (const InputEvent* other : later) {
        if (other->kind != Kind::click && other->kind != Kind::drag)
            continue;
        if (other->t >= end - kPointFollowEarly && other->t <= end + kPointFollowLate &&
            sameScreen(point, *other) && frame.distance(point, *other) < kPointFollowDistance)
            return false;
    }
    return true;
}

bool singleLeftClickIsListed(const InputEvent& click, const std::vector<const InputEvent*>& later,
                             const Frame& frame)
{
    for (const InputEvent* other : later) {
        if (selects(*other) && other->t - click.t <= kGestureFollow && sameScreen(click, *other) &&
            frame.distance(click, *other) < kGestureDistance)
            return false;
    }
    const std::optional<QString> label = elementLabel(click.element);
    if (!label || label->size() < kShortestLabel)
        return true;
    for (const InputEvent* other : later) {
        if (!selects(*other) || other->t - click.t > kSelectionFollow || !other->selectedText ||
            other->selectedText->isEmpty())
            continue;
        const QString& selection = *other->selectedText;
        if (selection.contains(*label) || label->contains(selection))
            return false;
    }
    return true;
}

bool isListed(const InputEvent& event, const std::vector<const InputEvent*>& later,
              const Frame& frame)
{
    switch (event.kind) {
    case Kind::scroll:
    case Kind::hover:
    case Kind::move:
        return false;
    case Kind::drag:
        return true;
    case Kind::point:
        return pointIsListed(event, later, frame);
    case Kind::click:
        if (event.clickCount && *event.clickCount != 1)
            return true;
        if (event.button.value_or(QStringLiteral("left")) != u"left")
            return true;
        return singleLeftClickIsListed(event, later, frame);
    }
    return false;
}

// The last moment a later event can matter to this one, with a second to spare for rounding.
double lookAhead(const InputEvent& event)
{
    constexpr double kSpare = 1;
    switch (event.kind) {
    case Kind::point:
        return std::max(event.t, event.endT.value_or(event.t)) + kPointFollowLate + kSpare;
    case Kind::click:
        return event.t + std::max(kGestureFollow, kSelectionFollow) + kSpare;
    case Kind::drag:
    case Kind::scroll:
    case Kind::hover:
    case Kind::move:
        break;
    }
    return event.t;
}

} // namespace

std::vector<int> PostProcessor::listedEvents(const std::vector<InputEvent>& events, double width,
                                             double height)
{
    const Frame frame{width, height};
    // The candidates in time order: an event is weighed only against those of the next seconds.
    std::vector<const InputEvent*> timeline;
    for (const InputEvent& event : events)
        if (event.kind != Kind::move)
            timeline.push_back(&event);
    std::stable_sort(timeline.begin(), timeline.end(),
                     [](const InputEvent* a, const InputEvent* b) { return a->t < b->t; });
    std::vector<int> listed;
    std::vector<const InputEvent*> later;
    for (size_t i = 0; i < events.size(); ++i) {
        const InputEvent& event = events[i];
        if (event.kind == Kind::move)
            continue;
        later.clear();
        const double horizon = lookAhead(event);
        auto next = std::lower_bound(timeline.begin(), timeline.end(), event.t,
                                     [](const InputEvent* e, double t) { return e->t < t; });
        for (; next != timeline.end() && (*next)->t <= horizon; ++next)
            if (*next != &event)
                later.push_back(*next);
        if (isListed(event, later, frame))
            listed.push_back(int(i));
    }
    return listed;
}

} // namespace quillon
