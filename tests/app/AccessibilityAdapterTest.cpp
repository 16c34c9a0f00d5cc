#include "app/AccessibilityAdapter.h"

#include "accessibility/ScreenContextRecord.h"
#include "core/VirtualTime.h"
#include "tests/support/SimScreenDesktop.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::app {
namespace {

using platform::sim::SimNode;

constexpr qint64 kChat = 300;

// A chat window whose message box has the focus, with a message above it.
class KeyDownScreenRead : public ::testing::Test, protected testing::SimScreenDesktop
{
protected:
    VirtualTime time;
    const FrontApplication chat{kChat, "com.example.chat", "Chat"};
    QTemporaryDir session;
    AccessibilityAdapter adapter;

    void SetUp() override
    {
        SimNode window = openWindow({.bundleId = chat.bundleId, .pid = kChat},
                                    QRectF(0, 0, 1200, 900), "Design review");
        SimNode pane = accessibility.addChild(window, "AXGroup");
        addText(pane, "Can we move the Kubernetes upgrade to Friday, after the backup?",
                QRectF(420, 740, 500, 20));
        SimNode composer = accessibility.addChild(pane, "AXTextArea");
        accessibility.setFrame(composer, QRectF(400, 800, 600, 40));
        accessibility.setSettable(composer, "AXValue");
        accessibility.setFocus(composer);
        setCaretText(composer, "Sure, I will ask Priya about the Postgres backup");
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
