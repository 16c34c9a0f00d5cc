#pragma once
// The text just above the focused field (the last messages above a chat's message box, the
// question above an answer field), collected from the accessibility tree within a short budget:
// the walk climbs from the focus towards its window and searches, at each level, the other
// children of the parent for texts that lie in a column above the focus. It also tells whether
// the whole column was seen and whether another input or a secure element is in it; only a
// complete walk that met neither lets the screen read fall back to a screenshot.

#include "accessibility/ScreenContextNode.h"

namespace quillon::ScreenContext {

struct Column
{
    // Nearest to the focus first, together at most 1500 characters.
    QStringList lines;
    // The climb reached the window and nothing was left unseen.
    bool complete = false;
    // A secure element, or a text input in the column, was met.
    bool inputSeen = false;
};

// Rectangles in screen coordinates (y grows downwards); the deadline is uptime seconds, at most
// 0.15 s away.
Column walkColumn(const AXElement& focused, const std::optional<QRectF>& window,
                  const QRectF& focus, double deadline);

// Ends at most 6 points below the focus's top, overlaps the focus widened by 40 points on each
// side, and starts less than 900 points above it.
bool inColumn(const std::optional<QRectF>& frame, const std::optional<QRectF>& window,
              const QRectF& focus);

} // namespace quillon::ScreenContext
