/*
 * Builds and shows a notice once three checks pass, and leaves it to the notice's own callback to
 * note that the tip was seen.
 */
#include "pill/ActionLineTip.h"

#include "paste/ClipNotes.h"
#include "platform/Defaults.h"
#include "services/L.h"

namespace quillon::pill {

void showActionLineTip(PillController& pill, const QString& result, AgentPaste agentPaste)
{
    if (agentPaste == AgentPaste::no || platform::settings()->boolValue(kActionLineTipShownKey) ||
        !Clipboard::firstActionLine(result))
        return;
    PillNotice notice;
    notice.text = L(QStringLiteral("tip.actionLine"));
    notice.tag = kActionLineTipTag;
    notice.action = L(QStringLiteral("tip.gotIt"));
    notice.icon = QStringLiteral("camera.fill");
    notice.seconds = kActionLineTipSeconds;
    notice.hold = true;
    notice.wrap = true;
    // Set on showing rather than on handing over the notice, so one that never appears leaves the
    // tip for a later paste.
    notice.onShow = [] { platform::settings()->setBool(kActionLineTipShownKey, true); };
    pill.showNotice(std::move(notice));
}

} // namespace quillon::pill
