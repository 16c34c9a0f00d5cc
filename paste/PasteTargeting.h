#pragma once
// The pure decisions the paste asks just before its keystroke: the focus key of the front
// application, the format an application and focus key get, whose window is on top, and
// whether the outcome of a web image paste may be remembered for its site.

#include "paste/ClipText.h"
#include "paste/PasteController.h"

#include <QVariantList>

namespace quillon {

// Reads the focus key of the front application from accessibility (off the main thread):
// "chatgpt-work.local" for the chat assistant in its work mode (not conclusive when its mode
// cannot be told), the focused web page's host ("doc.local" for an online document),
// "ide-chat.local" for a code editor's chat box, "doc.local" for a chat editor showing an
// https page.
FocusKeyRead readFocusKey(const QString& bundleId, qint64 pid);

namespace Clipboard {

// Which form an application gets: a target's name, "rich" or "agent". `rich` says whether the
// result has rich content; the category is the application's declared one when known.
QString formatFor(const QString& bundleId, const std::optional<QString>& focusKey, bool rich,
                  const std::optional<QString>& category, const std::vector<PasteTarget>& targets);

} // namespace Clipboard

// The owner of the topmost window that counts (layer 0, not `ignoredPid`, visible, at least 40
// by 40 points) in a front-to-back window list of platform/WindowList.h.
std::optional<qint64> probeWindows(const QVariantList& windows, qint64 ignoredPid);

// Whether a web image paste's outcome is remembered: the same site (case and a leading "www."
// aside), and a success only when the user did not type after the paste.
bool shouldRecordOutcome(bool landed, const QString& hostAtPaste, const QString& hostNow,
                         double lastInputAt, double pasteAt);

} // namespace quillon
