#pragma once
// The session store: where session folders live (the data folder ~/.quillon), how a new one is
// named, the agent guide beside them, and two look-ups over them. Stateless functions over the
// file system; the roots come from platform::paths, so a test sandbox moves them all.

#include "core/Result.h"
#include "core/ScopedOverride.h"

#include <QString>

#include <functional>
#include <optional>

namespace quillon {

// Session ids are four characters of this alphabet (no "l", "o", "0" or "1").
inline constexpr char kSessionIdAlphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";

// ~/.quillon; not created.
QString sessionsRoot();

// Creates the data folder with mode 0700, or tightens an existing one to it: its sessions hold
// the user's speech, screens and texts. A failure is left to the first writer to report.
void makeDataFolderPrivate();

// Makes the data folder private and creates a new, empty session folder named by a fresh id, and
// gives its path. A name that is already taken, by a file or a folder, makes another draw; the
// folder is created exclusively, so two racing creators never share one. Unwritable when a folder
// cannot be made or no free id turns up; the message names the path and the system's reason.
Result<QString> newSessionDir();

// A folder for a dictation whose session folder cannot be made (a data folder that is read-only,
// full or gone), in the private temporary root, so that the recording and its text go on from
// there and the user is told that nothing was kept. Never listed in the history; the one an
// earlier dictation left goes when the next is made.
Result<QString> newScratchSessionDir();
// Whether the folder is one newScratchSessionDir made.
bool isScratchSession(const QString& folder);

// Four characters drawn independently from the alphabet with the system's secure random source.
QString drawSessionId();

// The session's video: "rec.mp4", or an older session's "recording.mp4" when only that exists.
QString sessionVideo(const QString& sessionFolder);

// The "session.md" of the session with a result (a transcript with segments or an error, or
// an event that was shown) whose session file was modified last; none when no session has one.
std::optional<QString> latestSessionWithResult();

// The on-device models folder in the application support folder; not created.
QString modelsDir();

// The agent guide's local copy, "GUIDE.md" in the data folder. Footers naming it are recognised
// whatever the "guideReference" setting, so a footer written under either setting stays a footer.
QString localGuidePath();

// The agent guide's web address on the product's site.
QString webGuideLink();

// The reference to the agent guide put into results: the local GUIDE.md path when the setting
// "guideReference" is exactly "local", else the guide's web address.
QString guideLink();

// The closing footer of a result: "out.footer" with the guide link and the given reference, or
// "out.footerShort" with the link alone. A space keeps the link apart from a following character
// other than white space, "." or ",".
QString footerText(const std::optional<QString>& reference = std::nullopt);

// Copies the bundle's AGENT_GUIDE.md to GUIDE.md in the data folder when it differs. Reports
// nothing.
void installGuide();

// Test hooks, restored when the struct goes out of scope.
struct SessionStoreHooks
{
    std::function<QString()> drawId;

    SessionStoreHooks() = default;
    SessionStoreHooks(const SessionStoreHooks&) = delete;
    SessionStoreHooks& operator=(const SessionStoreHooks&) = delete;

private:
    ScopedOverride<SessionStoreHooks> m_inPlace{*this};
};

} // namespace quillon
