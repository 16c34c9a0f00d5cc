#pragma once
// A desktop like the one the tone lists were written for: Messages, Mail and Terminal come with
// it, a few more applications are installed, one of them only in the Trash.

#include "platform/sim/SimWorkspace.h"

namespace quillon::tests {

inline void installMacLikeDesktop(platform::sim::SimWorkspace& workspace)
{
    workspace.installSystemApplications();
    workspace.install("net.whatsapp.WhatsApp", "/Applications/WhatsApp.app");
    workspace.install("com.tinyspeck.slackmacgap", "/Applications/Slack.app");
    workspace.install("com.microsoft.Outlook", "/Users/me/.Trash/Microsoft Outlook.app");
    for (const QString id :
         {"com.microsoft.VSCode", "com.todesktop.230313mzl4w4u92", "com.openai.chat",
          "com.jetbrains.intellij.ce", "com.anthropic.claudefordesktop"})
        workspace.install(id, "/Applications/" + id + ".app");
}

} // namespace quillon::tests
