#pragma once
// The writer of the Markdown session file. Action lines are the one-line account of a listed
// input event: "> ", the action text, then " (" stamp, application, display, screenshot ")".
// Other parts of the system read them back by the leading "> ", the mm:ss stamp and a path
// ending in a number and ".jpg", so the layout is a format.

#include "pointing/InputEvent.h"
#include "session/KeyFrame.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace quillon {

class SessionWriter
{
public:
    // mm:ss of the nearest whole second (halves away from zero), never below 00:00.
    static QString timestamp(double seconds);
    // The selected text on one line, list items joined by a space, other lines by " ⏎ ",
    // cut to 200 characters, in double quotes.
    static QString quoteSelection(const QString& selected);
    // The action text of the event (empty for a move).
    static QString actionLine(const InputEvent& event, const std::optional<KeyFrame>& keyFrame);
    // " (" + the items joined by ", " + ")".
    static QString shotLine(const QString& eventStamp, const std::optional<QString>& app,
                            const std::optional<QString>& screen,
                            const std::optional<QString>& shotPath);
    // The parenthesis of event `index`; the index must be valid.
    static QString eventMeta(int index, const std::vector<InputEvent>& events,
                             const QHash<int, KeyFrame>& keyFrames);
};

} // namespace quillon
