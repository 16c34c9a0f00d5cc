#pragma once
// The writer of the Markdown session file. Action lines are the one-line account of a listed
// input event: "> ", the action text, then " (" stamp, application, display, screenshot ")".
// Other parts of the system read them back by the leading "> ", the mm:ss stamp and a path
// ending in a number and ".jpg", so the layout is a format. The text rules the writer shares
// with the clean-up and tone code (paragraphs, lists, final periods) are in text/Paragraphs.h,
// in the same namespace.

#include "pointing/InputEvent.h"
#include "session/KeyFrame.h"
#include "speech/TranscriptOutput.h"
#include "text/Paragraphs.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace quillon::SessionWriter {

// mm:ss of the nearest whole second (halves away from zero), never below 00:00.
QString timestamp(double seconds);
// The selected text on one line, list items joined by a space, other lines by " ⏎ ",
// cut to 200 characters, in double quotes.
QString quoteSelection(const QString& selected);
// The action text of the event (empty for a move).
QString actionLine(const InputEvent& event, const std::optional<KeyFrame>& keyFrame);
// " (" + the items joined by ", " + ")".
QString shotLine(const QString& eventStamp, const std::optional<QString>& app,
                 const std::optional<QString>& screen, const std::optional<QString>& shotPath);
// The parenthesis of event `index`; the index must be valid.
QString eventMeta(int index, const std::vector<InputEvent>& events,
                  const QHash<int, KeyFrame>& keyFrames);

// The session file of a session without listed events or failure: the transcript's paragraphs
// with the recorded tone applied, a blank line between them, a line feed at the end.
QString renderPlain(const TranscriptOutput& transcript);

// The whole text of "session.md": the plain form when nothing is listed, there is speech and no
// failure; otherwise the event form: the failure line, the paragraphs with the action lines of
// their events and the lone action lines in time order (or "out.nothing"), and the footer.
// A session names only the screenshots on disk; a demonstration that draws its screenshots
// names every key frame it gives.
enum class ShotNames { onDisk, everyKeyFrame };
// Whether the transcript is what the recording was heard to hold, or the recording was never
// transcribed (the program ended first): then the file never says that nothing was said.
enum class Heard { transcribed, never };
QString render(const QString& sessionFolder, const std::vector<InputEvent>& events,
               const std::vector<int>& listed, const QHash<int, KeyFrame>& keyFrames,
               const TranscriptOutput& transcript, const std::optional<QString>& failure,
               ShotNames names = ShotNames::onDisk, Heard heard = Heard::transcribed);

} // namespace quillon::SessionWriter
