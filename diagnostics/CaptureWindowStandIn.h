#pragma once
// StandInCaptureWindow: the input tracker's capture-window rule, until the tracker's own
// `captureEvents` lands. The window is the non-move events from 10 s before an anchor (the
// newest action, a held button, or an action whose accessibility read is still running), with
// the finished reads applied; walking back stops at the first move older than that.

#include "pointing/InputEvent.h"

#include <map>
#include <optional>
#include <vector>

namespace quillon::diagnostics {

// A finished accessibility read of one event.
struct CaptureRead
{
    std::optional<QString> selectedText;
    std::optional<QString> element;
};
using CaptureReads = std::map<std::int64_t, CaptureRead>;

struct CaptureWindow
{
    std::vector<InputEvent> events; // oldest first
    double since = 0;
};

struct CaptureWindowQuery
{
    std::optional<double> heldSince;    // the mouse button is down since then
    std::optional<double> readingSince; // the event whose read is still running
    double now = 0;
    // Pull the window back to the earliest window event whose read has not finished.
    bool iterate = false;
};

CaptureWindow standInCaptureWindow(const std::vector<InputEvent>& events, const CaptureReads& reads,
                                   const CaptureWindowQuery& query);

// The event with its read's texts, when it has one.
InputEvent withRead(InputEvent event, const CaptureReads& reads);

} // namespace quillon::diagnostics
