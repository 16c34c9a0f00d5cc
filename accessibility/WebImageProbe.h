#pragma once
// Snapshots of the focused web field for pasting images into a chat page one at a time: the page
// cannot be asked whether an image arrived, so the field is looked at before and after and the
// two snapshots compared. Also the verdict whether an image step may paste into the field at all.
// Synchronous, on the caller's thread; every read bounded as stated below.

#include "accessibility/AX.h"

#include <optional>

namespace quillon::AX {

struct WebImageProbe
{
    AXElement focus;
    bool singleLine = false;
    bool secure = false;
    // The fields below are filled only by a full probe; absent also when unreadable.
    std::optional<qint64> images; // exact count, or absent when cut short
    std::optional<qint64> length;
    std::optional<double> height;
    std::optional<double> areaHeight; // absent when the area is the field itself
    std::optional<qint64> children;
    std::optional<AXValue> caret; // the opaque selection marker
};

enum class WebProbeDepth { quick, full };

// None when untrusted, with nothing focused, or when the focus has no readable role.
std::optional<WebImageProbe> probeWebImageField(WebProbeDepth depth);

// Images in the subtree, breadth first; absent past the element budget or the time limit, so
// a count is never partial.
std::optional<qint64> countImages(const AXElement& root, int maxElements, double timeLimit);

enum class WebStepVerdict { paste, unreadable, focusMoved, singleLine, secure };

// "paste", "unreadable", "focusMoved", "singleLine", "secure".
QString webStepVerdictName(WebStepVerdict verdict);

// Whether an image step may paste into the field probed, given the focus when it pasted.
WebStepVerdict webStepVerdict(const std::optional<AXElement>& focusAtPaste,
                              const std::optional<WebImageProbe>& probe);

// Whether the field changed between the snapshots (the image landed): true, false, or none when
// they cannot tell. Shrinking never counts as a change.
std::optional<bool> compareWebProbes(const WebImageProbe& before,
                                     const std::optional<WebImageProbe>& after);

} // namespace quillon::AX
