#include "app/AccessibilityAdapter.h"

#include "accessibility/ScreenContextRecord.h"
#include "core/VirtualTime.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimDisplays.h"
#include "platform/sim/SimTextRecognizer.h"
#include "platform/sim/SimWindowList.h"
#include "platform/sim/SimWorkspace.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::app {
namespace {

using platform::AXError;
using platform::sim::SimAccessibility;
using platform::sim::SimNode;

constexpr qint64 kChat = 300;

// A chat window whose message box has the focus, with a message above it.
class KeyDownScreenRead : public testing::Test
{
protected:
    VirtualTime time;
    SimAccessibility sim;
    platform::sim::SimWorkspace workspace;
    platform::sim::SimDisplays displays;
    platform::sim::SimTextRecognizer recognizer;
    platform::sim::SimWindowList windows;
    platform::ScopedAccessibility scopedAccessibility{sim};
    platform::ScopedWorkspace scopedWorkspace{workspace};
    platform::ScopedDisplays scopedDisplays{displays};
    platform::ScopedTextRecognizer scopedRecognizer{recognizer};
    platform::ScopedWindowList scopedWindows{windows};
    const FrontApplication chat{kChat, "com.example.chat", "Chat"};
    QTemporaryDir session;
    AccessibilityAdapter adapter;

    void SetUp() override
    {
        workspace.launch({.bundleId = chat.bundleId, .pid = kChat});
        SimNode window =
            sim.addWindow(sim.addApplication(kChat), QRectF(0, 0, 1200, 900), "Design review");
        SimNode pane = sim.addChild(window, "AXGroup");
        SimNode message = sim.addChild(
            pane, "AXStaticText",
            {{"AXValue", "Can we move the Kubernetes upgrade to Friday, after the backup?"}});
        sim.setFrame(message, QRectF(420, 740, 500, 20));
        SimNode composer = sim.addChild(pane, "AXTextArea");
        sim.setFrame(composer, QRectF(400, 800, 600, 40));
        sim.setSettable(composer, "AXValue");
        sim.setFocus(composer);
        const QString caret = QStringLiteral("Sure, I will ask Priya about the Postgres backup");
        sim.setAttribute(composer, "AXSelectedTextRange", platform::AXRange{caret.size(), 0});
        sim.setAttribute(composer, "AXNumberOfCharacters", qint64(caret.size()));
        sim.setParameterized(
            composer, {"AXStringForRange"}, [caret](const QString&, const platform::AXValue&) {
                return platform::AXResult<platform::AXValue>{AXError::success, caret};
            });
    }
    bool recordWritten() const
    {
        return QFileInfo::exists(session.filePath(ScreenContext::kScreenContextFile));
    }
};

TEST_F(KeyDownScreenRead, AReadThatFoundTextIsStoredInTheSession)
{
    adapter.startScreenContext(chat, time.now())->writeTo(session.path());
    const std::optional<ScreenContext::Read> stored = ScreenContext::Read::load(session.path());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->source, "ax");
    EXPECT_TRUE(stored->terms.contains("Kubernetes"));
}

TEST_F(KeyDownScreenRead, NothingIsStoredWithoutAUsableRead)
{
    struct Case
    {
        const char* label;
        FrontApplication front;
    };
    const Case cases[] = {
        // The read refuses to look at a password manager: its record says "none".
        {"a refused application", {kChat, "org.keepassxc.KeePassXC", "KeePassXC"}},
        // An application the accessibility layer does not know reads nothing either.
        {"an unknown application", {kChat + 1, "com.example.other", "Other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir folder;
        adapter.startScreenContext(c.front, time.now())->writeTo(folder.path());
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(ScreenContext::kScreenContextFile)));
    }
}

} // namespace
} // namespace quillon::app
