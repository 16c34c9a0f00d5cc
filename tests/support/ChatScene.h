#pragma once
// The chat the key-down screen reads are tried on: a window whose message box has the focus,
// below a message. Among the words a read finds there are "Kubernetes", "Postgres" and "Priya".

#include "tests/support/SimScreenDesktop.h"

#include <QRectF>
#include <QString>

namespace quillon::testing {

inline constexpr qint64 kChatPid = 300;
inline const QString kChatBundleId = QStringLiteral("com.example.chat");

// Opens the chat's window on the simulated desktop and gives its message box the focus.
inline void openFocusedChat(SimScreenDesktop& desktop)
{
    platform::sim::SimAccessibility& accessibility = desktop.accessibility;
    const platform::sim::SimNode window = desktop.openWindow(
        {.bundleId = kChatBundleId, .pid = kChatPid}, QRectF(0, 0, 1200, 900), "Design review");
    const platform::sim::SimNode pane = accessibility.addChild(window, "AXGroup");
    desktop.addText(pane, "Can we move the Kubernetes upgrade to Friday, after the backup?",
                    QRectF(420, 740, 500, 20));
    const platform::sim::SimNode composer = accessibility.addChild(pane, "AXTextArea");
    accessibility.setFrame(composer, QRectF(400, 800, 600, 40));
    accessibility.setSettable(composer, "AXValue");
    accessibility.setFocus(composer);
    desktop.setCaretText(composer, "Sure, I will ask Priya about the Postgres backup");
}

} // namespace quillon::testing
