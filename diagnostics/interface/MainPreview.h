#pragma once
// "--main-preview VIEW OUT [W H] [dark]": one page of the main window, the field or icon gallery,
// the account menu, the share panel ("share") or every share card ("cards"), in a window of the
// given content size, saved as a PNG grab of the widgets and, where the window is mapped on an X
// server, as "-shot.png" from the server's own pixels. With QUILLON_CARD_EXPORT the cards also
// write their PNG files, and each that cannot be written fails the run.

#include "core/Task.h"
#include "diagnostics/support/Arguments.h"

#include <QSizeF>
#include <QString>

namespace quillon::diagnostics {

struct MainPreviewRequest
{
    static constexpr QSizeF kDefaultSize{1198, 793};
    // Larger than any screen the preview is meant for; beyond it the default stands.
    static constexpr double kLargest = 8192;

    QString view;
    QString output;
    QSizeF size = kDefaultSize;
    bool dark = false;

    bool operator==(const MainPreviewRequest&) const = default;
};

// The request the arguments name (the switch at position 1). A size is used only when both
// numbers are there; each that is not a number from 1 to kLargest keeps its default.
MainPreviewRequest mainPreviewRequest(const Arguments& arguments);
// The screen capture's path: every ".png" of the output path becomes "-shot.png".
QString shotPath(const QString& output);

Task<int> runMainPreview(Arguments arguments);

} // namespace quillon::diagnostics
