#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace quillon {

// One screenshot tied to a listed event, as the session file shows it.
struct KeyFrame
{
    int eventIndex = 0;
    QUrl file; // its file-system path is written into the action line
    std::optional<QString> selectedText;
    bool selectionFromOCR = false; // selects "act.selectOCR" over "act.select" for drags
};

} // namespace quillon
