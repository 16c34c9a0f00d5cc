/*
 * Picks the recorded events that belong to a capture window by scanning backwards from the newest.
 * The anchor is the earliest of now, a held button, a running read and the newest non-move event,
 * and the window reaches ten seconds before it. When the query iterates, events still without a
 * finished read can pull the anchor back further. Events must come in oldest first.
 */
#include "diagnostics/CaptureWindowStandIn.h"

#include <algorithm>

namespace quillon::diagnostics {

namespace {

constexpr double kWindowSeconds = 10;
constexpr int kMostPullBacks = 3;

using Kind = InputEvent::Kind;

std::vector<InputEvent> windowFrom(const std::vector<InputEvent>& events, const CaptureReads& reads,
                                   double since)
{
    std::vector<InputEvent> window;
    for (auto event = events.rbegin(); event != events.rend(); ++event) {
        if (event->kind == Kind::move) {
            // Only an old move ends the walk. With `since` at 90, an action at 85 is still taken
            // if no move older than 90 lies after it.
            if (event->t < since)
                break;
            continue;
        }
        window.push_back(withRead(*event, reads));
    }
    std::reverse(window.begin(), window.end());
    return window;
}

} // namespace

InputEvent withRead(InputEvent event, const CaptureReads& reads)
{
    if (!event.id)
        return event;
    const auto read = reads.find(*event.id);
    if (read == reads.end())
        return event;
    event.selectedText = read->second.selectedText;
    event.element = read->second.element;
    return event;
}

CaptureWindow standInCaptureWindow(const std::vector<InputEvent>& events, const CaptureReads& reads,
                                   const CaptureWindowQuery& query)
{
    double anchor = query.now;
    if (query.heldSince)
        anchor = std::min(anchor, *query.heldSince);
    if (query.readingSince)
        anchor = std::min(anchor, *query.readingSince);
    const auto newest = std::find_if(events.rbegin(), events.rend(),
                                     [](const InputEvent& e) { return e.kind != Kind::move; });
    if (newest != events.rend())
        anchor = std::min(anchor, newest->t);

    CaptureWindow window{windowFrom(events, reads, anchor - kWindowSeconds),
                         anchor - kWindowSeconds};
    // With the anchor at 98 the window starts at 88; an unread event at 90 moves the anchor to 90
    // and the start to 80, which may bring in further unread events.
    for (int pull = 0; query.iterate && pull < kMostPullBacks; ++pull) {
        std::optional<double> unread;
        for (const InputEvent& event : window.events)
            if (event.id && !reads.contains(*event.id))
                unread = std::min(unread.value_or(event.t), event.t);
        // Another turn is worthwhile only if the anchor moves strictly earlier; otherwise it would
        // rebuild the same window.
        if (!unread || *unread >= anchor)
            break;
        anchor = *unread;
        window = {windowFrom(events, reads, anchor - kWindowSeconds), anchor - kWindowSeconds};
    }
    return window;
}

} // namespace quillon::diagnostics
