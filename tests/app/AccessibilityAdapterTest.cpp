#include "app/AccessibilityAdapter.h"

#include "accessibility/ScreenContextRecord.h"
#include "core/VirtualTime.h"
#include "tests/support/ChatScene.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::app {
namespace {

using quillon::testing::kChatBundleId;
using quillon::testing::kChatPid;

// A chat window whose message box has the focus, with a message above it.
class KeyDownScreenRead : public ::testing::Test, protected testing::SimScreenDesktop
{
protected:
    VirtualTime m_time;
    const FrontApplication m_chat{kChatPid, kChatBundleId, "Chat"};
    QTemporaryDir m_session;
    AccessibilityAdapter m_adapter;

    void SetUp() override { quillon::testing::openFocusedChat(*this); }
    bool recordWritten() const
    {
        return QFileInfo::exists(m_session.filePath(ScreenContext::kScreenContextFile));
    }
};

TEST_F(KeyDownScreenRead, AReadThatFoundTextIsStoredInTheSession)
{
    m_adapter.startScreenContext(m_chat, m_time.now())->writeTo(m_session.path());
    const std::optional<ScreenContext::Read> stored = ScreenContext::Read::load(m_session.path());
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
        {"a refused application", {kChatPid, "org.keepassxc.KeePassXC", "KeePassXC"}},
        // An application the accessibility layer does not know reads nothing either.
        {"an unknown application", {kChatPid + 1, "com.example.other", "Other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir folder;
        m_adapter.startScreenContext(c.front, m_time.now())->writeTo(folder.path());
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(ScreenContext::kScreenContextFile)));
    }
}

} // namespace
} // namespace quillon::app
