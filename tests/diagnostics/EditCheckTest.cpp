/*
 * Checks the edit check, which splits a session text into blocks, deletes the first picture, moves
 * the last speech to the front and prints what comes out. Two tests call editCheckLines() directly
 * and compare its four lines: the block counts, whether an unedited text is written back
 * identically, the edited text and the version for chat programs. The last test runs --edit-check
 * on a real folder and makes sure the session on disk is not touched.
 */
#include "diagnostics/learning/EditCheck.h"

#include "core/Files.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "services/SessionStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

class EditCheck : public ::testing::Test
{
protected:
    EditCheck() { QDir().mkpath(m_folder); }

    // An absolute path inside the fixture's folder, the same folder that is passed to
    // editCheckLines().
    QString shot(int number) const { return m_folder + u'/' + QString::number(number) + ".jpg"; }
    // Takes a single digit: 7 gives the time 00:07, while 12 would give 00:012.
    QString pointing(int number) const
    {
        return "> 指着 按钮「保存」 (00:0" + QString::number(number) + ", Safari, 截图：`" +
               shot(number) + "`)";
    }

    QTemporaryDir m_root;
    // Declared after m_root because it takes its path, and destroyed before it, so the sandbox
    // never outlives the directory it points to.
    platform::paths::ScopedSandbox m_sandbox{m_root.path()};
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    const QString m_folder = m_root.path() + QStringLiteral("/.quillon/abcd");
};

} // namespace

TEST_F(EditCheck, DeletesTheFirstPictureAndMovesTheLastSpeechToTheFront)
{
    const QString click = "> 点击 (00:05, Safari)";
    const QString session = pointing(1) + "\n\n这个按钮太小。\n\n" + click + "\n\n" + pointing(7) +
                            "\n\n改成蓝色吧。\n\n" + footerText() + "\n";
    // The input is picture 1, speech, click, picture 7, speech. Dropping picture 1 and moving the
    // last speech to the front leaves speech, speech, click, picture 7.
    const QStringList lines = editCheckLines(session, m_folder);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "块数: 5 图 话 操作 图 话");
    EXPECT_EQ(lines[1], "不改时和原文一致: true");
    // The second picture is left, so the footer stays the short one.
    EXPECT_EQ(lines[2], "改过之后：\n改成蓝色吧。\n\n这个按钮太小。\n\n" + click + "\n\n" +
                            pointing(7) + "\n\n" + footerText() + "\n");
    EXPECT_TRUE(lines[3].startsWith("给聊天软件的文字：\n改成蓝色吧。\n\n这个按钮太小。"))
        << lines[3].toStdString();
    // pointing() puts screenshot paths between backticks, so a text without a backtick holds none
    // of them.
    EXPECT_FALSE(lines[3].contains('`')) << "the chat text names no screenshot path";
}

TEST_F(EditCheck, SessionsWithoutAPictureASpeechOrACanonicalText)
{
    // The third row is the one that reports false: its stray spaces and extra blank lines are lost
    // when the blocks are written back. The empty session counts as unchanged, yet its edited text
    // is a single newline, since the writer ends the text with one.
    const struct
    {
        const char* label;
        QString session;
        QString counts;
        QString unchanged;
        QString edited;
    } cases[] = {
        {"no picture: nothing deleted, the last speech moves",
         "一。\n\n> 点击 (00:05, Safari)\n\n二。\n", "块数: 3 话 操作 话", "true",
         "二。\n\n一。\n\n> 点击 (00:05, Safari)\n"},
        {"no speech: nothing moved",
         pointing(1) + "\n\n" + pointing(2) + "\n\n" + footerText() + "\n", "块数: 2 图 图", "true",
         pointing(2) + "\n\n" + footerText() + "\n"},
        {"a text the card writes back otherwise", "  一。\n\n\n\n二。  \n", "块数: 2 话 话",
         "false", "二。\n\n一。\n"},
        {"an empty session", "", "块数: 0", "true", "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QStringList lines = editCheckLines(c.session, m_folder);
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines[0], c.counts);
        EXPECT_EQ(lines[1], "不改时和原文一致: " + c.unchanged);
        EXPECT_EQ(lines[2], "改过之后：\n" + c.edited);
    }
}

TEST_F(EditCheck, TheCommandLeavesTheFolderAsItWas)
{
    // Kept as bytes so that the file can be compared exactly after the command has run.
    const QByteArray session =
        (pointing(1) + "\n\n这个按钮太小。\n\n" + footerText() + "\n").toUtf8();
    ASSERT_TRUE(writeAtomically(m_folder + "/session.md", session));

    QProcess process;
    process.start(QStringLiteral(QUILLON_EXECUTABLE), {"--edit-check", m_folder});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().startsWith("块数: 2 图 话\n不改时和原文一致: "));
    QFile file(m_folder + "/session.md");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), session);
    // The directory must hold session.md alone, hidden files included, so a temporary or backup
    // file left by the command would show up.
    EXPECT_EQ(QDir(m_folder).entryList(QDir::Files | QDir::Hidden), QStringList{"session.md"});

    // Two ways to be unreadable: a folder that is never created, because its bytes are empty, and
    // a file whose byte e9 is followed by a newline, which is not valid UTF-8. Both must give the
    // same message and status 1.
    const struct
    {
        QString folder;
        QByteArray bytes;
    } unreadable[] = {{m_root.filePath("missing"), {}}, {m_root.filePath("latin1"), "caf\xe9\n"}};
    for (const auto& c : unreadable) {
        if (!c.bytes.isEmpty()) {
            QDir().mkpath(c.folder);
            ASSERT_TRUE(writeAtomically(c.folder + "/session.md", c.bytes));
        }
        QProcess refused;
        refused.start(QStringLiteral(QUILLON_EXECUTABLE), {"--edit-check", c.folder});
        ASSERT_TRUE(refused.waitForFinished(30000));
        EXPECT_EQ(refused.exitCode(), 1) << c.folder.toStdString();
        EXPECT_EQ(refused.readAllStandardOutput(), "读不到 session.md\n");
    }
}
