// "--preview" and "--paste-preview" on a fixture session with one screenshot: the texts and
// attachments each kind of application gets, and the payload the real paste writes for a
// pretended front application, without touching the clipboard.
#include "diagnostics/PastePreviews.h"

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

class PastePreviews : public ::testing::Test
{
protected:
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    platform::sim::SimPasteboard general;
    platform::ScopedPasteboard scopedGeneral{general};
    QTemporaryDir session;
    QStringList printed;
    LineSink print = [this](const QString& line) { printed << line.split(u'\n'); };

    void SetUp() override
    {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        ASSERT_TRUE(image.save(session.filePath("1.jpg"), "JPEG"));
        QFile file(session.filePath("session.md"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("I looked at the chart.\n\n> Clicked Save (00:01, Finder, %1)\n\n"
                                  "That one is fine.\n")
                       .arg(session.filePath("1.jpg"))
                       .toUtf8());
    }
};

TEST_F(PastePreviews, ThePreviewShowsTheChatAndAITextsAndTheSecondPastesAttachments)
{
    ASSERT_EQ(runPreview(session.path(), print), 0);
    const QString all = printed.join('\n');
    const qsizetype chat = printed.indexOf("===== 聊天软件（Slack、微信、WhatsApp…）=====");
    ASSERT_GE(chat, 0);
    EXPECT_EQ(printed.value(chat + 1), "I looked at the chart.");
    EXPECT_FALSE(all.contains(session.path())) << "no local path reaches a chat or AI text";
    EXPECT_TRUE(printed.contains("Slack ： 1.jpg"));
    EXPECT_TRUE(printed.contains("   2. 文件： 1.jpg")) << "Notion's steps: text, files, text";
    EXPECT_TRUE(printed.contains("   2. 图片： 1.jpg")) << "the web versions paste the image";
    EXPECT_EQ(general.changeCount(), 0) << "no pasteboard is touched";
}

TEST_F(PastePreviews, ThePastePreviewListsThePayloadForThePretendedFrontApplication)
{
    const auto outcome = quillon::testing::runOnMainLoop(
        runPastePreview(Arguments({"quillon", "--paste-preview", session.path(),
                                   "com.tinyspeck.slackmacgap", "--dry-run"}),
                        print));
    ASSERT_TRUE(outcome->done);
    EXPECT_EQ(outcome->get(), 0);
    EXPECT_EQ(printed.value(0), "App: com.tinyspeck.slackmacgap ");
    EXPECT_EQ(printed.value(1), "内容类别: chat （粘贴目标 Slack）");
    EXPECT_TRUE(printed.value(2).startsWith("（--dry-run：没动系统剪贴板）格式: text/plain（"));
    EXPECT_EQ(printed.value(3), "真的粘贴时之后还会接着贴（这里没放）: 1.jpg");
    EXPECT_EQ(printed.value(4), "—— 纯文本那一份 ——");
    EXPECT_EQ(general.changeCount(), 0) << "a dry run leaves the clipboard alone";
}

TEST_F(PastePreviews, AFolderWithoutASessionIsUnreadable)
{
    EXPECT_EQ(runPreview(session.filePath("missing"), print), 1);
    EXPECT_EQ(printed,
              QStringList{"读不到 " + QDir(session.filePath("missing")).filePath("session.md")});
}

} // namespace
