// "--preview" and "--paste-preview" on a fixture session with one screenshot: the texts and
// attachments each kind of application gets, and the payload the real paste writes for a
// pretended front application, without touching the clipboard.
#include "diagnostics/paste/PastePreviews.h"

#include "platform/MemoryDefaults.h"
#include "platform/sim/SimPasteboard.h"
#include "tests/support/RunTask.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

// Gives each test its own settings, simulated pasteboard and session folder, and collects the
// printed lines for comparison.
class PastePreviews : public ::testing::Test
{
protected:
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    platform::sim::SimPasteboard m_general;
    // Must stay declared after m_general: members are destroyed in reverse order, so the scope
    // ends before the pasteboard it refers to.
    platform::ScopedPasteboard m_scopedGeneral{m_general};
    QTemporaryDir m_session;
    QStringList m_printed;
    // One call may carry several lines. Splitting them lets the tests look up and index single
    // lines however the output was grouped.
    LineSink m_print = [this](const QString& line) { m_printed << line.split(u'\n'); };

    // Writes a real JPEG and a session.md that names it by its absolute path. That path is what
    // the preview test later looks for in the output, where it must not appear.
    void SetUp() override
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(m_session.filePath("1.jpg"), "JPEG"));
        QFile file(m_session.filePath("session.md"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("I looked at the chart.\n\n> Clicked Save (00:01, Finder, %1)\n\n"
                                  "That one is fine.\n")
                       .arg(m_session.filePath("1.jpg"))
                       .toUtf8());
    }
};

TEST_F(PastePreviews, ThePreviewShowsTheChatAndAITextsAndTheSecondPastesAttachments)
{
    ASSERT_EQ(runPreview(m_session.path(), m_print), 0);
    const QString all = m_printed.join('\n');
    // Finds the heading by its whole line. The assertion below stops the test when it is absent,
    // since indexOf then gives -1 and chat + 1 would point at the first printed line.
    const qsizetype chat = m_printed.indexOf("===== 聊天软件（Slack、微信、WhatsApp…）=====");
    ASSERT_GE(chat, 0);
    EXPECT_EQ(m_printed.value(chat + 1), "I looked at the chart.");
    EXPECT_FALSE(all.contains(m_session.path())) << "no local path reaches a chat or AI text";
    EXPECT_TRUE(m_printed.contains("Slack ： 1.jpg"));
    EXPECT_TRUE(m_printed.contains("   2. 文件： 1.jpg")) << "Notion's steps: text, files, text";
    EXPECT_TRUE(m_printed.contains("   2. 图片： 1.jpg")) << "the web versions paste the image";
    EXPECT_EQ(m_general.changeCount(), 0) << "no pasteboard is touched";
}

TEST_F(PastePreviews, ThePastePreviewListsThePayloadForThePretendedFrontApplication)
{
    // The preview is a task that needs a running main loop. Its result is read only after done has
    // been asserted, because a task that has not finished has no status to give.
    const auto outcome = quillon::testing::runOnMainLoop(
        runPastePreview(Arguments({"quillon", "--paste-preview", m_session.path(),
                                   "com.tinyspeck.slackmacgap", "--dry-run"}),
                        m_print));
    ASSERT_TRUE(outcome->done);
    EXPECT_EQ(outcome->get(), 0);
    EXPECT_EQ(m_printed.value(0), "App: com.tinyspeck.slackmacgap ");
    EXPECT_EQ(m_printed.value(1), "内容类别: chat （粘贴目标 Slack）");
    // Only the start of this line is compared; what follows the opening bracket is left free.
    EXPECT_TRUE(m_printed.value(2).startsWith("（--dry-run：没动系统剪贴板）格式: text/plain（"));
    EXPECT_EQ(m_printed.value(3), "真的粘贴时之后还会接着贴（这里没放）: 1.jpg");
    EXPECT_EQ(m_printed.value(4), "—— 纯文本那一份 ——");
    EXPECT_EQ(m_general.changeCount(), 0) << "a dry run leaves the clipboard alone";
}

TEST_F(PastePreviews, AFolderWithoutASessionIsUnreadable)
{
    EXPECT_EQ(runPreview(m_session.filePath("missing"), m_print), 1);
    // Comparing the whole list also shows that nothing else was printed before the command gave
    // up.
    EXPECT_EQ(m_printed,
              QStringList{"读不到 " + QDir(m_session.filePath("missing")).filePath("session.md")});
}

} // namespace
