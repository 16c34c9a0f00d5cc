#pragma once
// The text around the caret of the focused field, for shaping what is pasted next to it.
// Password fields and protected content are refused (none, not an empty context).

#include "accessibility/AX.h"

#include <memory>

namespace quillon {
class RecordingDiag;
}

namespace quillon::AX {

struct InsertionContext
{
    QString before;    // zero-width characters removed; empty when only the placeholder shows
    QString after;     // from the end of the selection
    QString rawBefore; // as read
    QString value;
    std::optional<AXElement> element;
};

enum class PlaceholderCheck { skip, check };

// before and after are counts of UTF-16 units. With the check, the recording's diagnostics get
// "paste_placeholder_walk", "paste_placeholder_walk_ms" and "paste_placeholder_only".
std::optional<InsertionContext> insertionContext(qint64 before, qint64 after,
                                                 PlaceholderCheck check = PlaceholderCheck::skip,
                                                 RecordingDiag* diagnostics = nullptr);

} // namespace quillon::AX
