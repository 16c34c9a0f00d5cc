#pragma once
// Which warning lines the recording page shows under its key rows, worked out from the health
// report, the shortcut capture and the stored keys: a refused recording under its field, what the
// talk key and the mouse button go without while the desktop's accessibility is off (with a
// button that turns it on), a conflict with another application
// (with a button that asks a running one to quit), and the paste-last key that another program
// holds.

#include "input/HealthMonitor.h"
#include "input/ShortcutCapture.h"
#include "platform/Workspace.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillon::ui {

struct RecordingNotice
{
    // What the notice's button mends, when it has one of its own.
    enum class Fix { none, accessibility };

    QString message;
    // Present: the notice's button asks this application to quit.
    std::optional<platform::RunningApplication> quit;
    Fix fix = Fix::none;

    bool operator==(const RecordingNotice&) const = default;
};

struct RecordingNoticeInputs
{
    input::HealthReport report;
    bool talkKeyOn = true;
    bool talkKeyIsFn = false;
    // Any shortcut field records now.
    bool capturing = false;
    std::optional<input::ShortcutCapture::Refusal> refusal;
    // The running application that holds the stored talk shortcut, found by the report's name.
    std::optional<platform::RunningApplication> talkTaker;
    // The running application the report names as taking fn.
    std::optional<platform::RunningApplication> fnTaker;
    bool mouseButtonChosen = false;
    QString pasteLastText;
};

struct RecordingNotices
{
    std::vector<RecordingNotice> talk;
    std::vector<RecordingNotice> toggle;
    std::vector<RecordingNotice> mouse;
    std::vector<RecordingNotice> pasteLast;
};

RecordingNotices recordingNotices(const RecordingNoticeInputs& inputs);

// The running application called `name` among the known takers of the talk shortcut `talk`.
std::optional<platform::RunningApplication> runningShortcutTaker(const QString& name,
                                                                 const input::Shortcut& talk,
                                                                 platform::Workspace& workspace);
// The running application with that shown name.
std::optional<platform::RunningApplication> runningApplicationNamed(const QString& name,
                                                                    platform::Workspace& workspace);

} // namespace quillon::ui
