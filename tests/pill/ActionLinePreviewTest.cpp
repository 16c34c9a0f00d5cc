/*
 * Runs the preview writer into a temporary folder, once per interface language, and reads back the
 * files it leaves there. The localisation hooks and the in-memory settings are set up before the
 * first run, since the file names, the images and the text depend on them. The images are checked
 * by size alone. The text file is compared with what actionLineTexts gives in the same language,
 * and its current half then goes through the Clipboard parser to find its screenshots again.
 */
#include "diagnostics/interface/ActionLinePreview.h"

#include "core/Files.h"
#include "paste/ClipLines.h"
#include "paste/ClipNotes.h"
#include "platform/MemoryDefaults.h"
#include "services/L.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::pill {
namespace {

// The files are named by the interface language and hold its sample; the current text's
// action lines read back to their screenshots.
TEST(ActionLinePreview, WritesTheTipTheComparisonAndTheTextInTheLanguage)
{
    const struct
    {
        QString language;
        QString sentenceStart;
    } cases[] = {{"zh-Hans", "这个报错提示写错了"}, {"en", "This error message is wrong"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        LocalisationHooks localisation;
        localisation.folders = QStringList{QStringLiteral(QUILLON_SOURCE_ROOT "/resources/i18n")};
        localisation.preferredLanguages = QStringList{c.language};
        platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
        QTemporaryDir root;
        const QString folder = root.filePath("made/here");
        // One capture spans both runs below, so the expected output is one "ok" line from each, in
        // a single string.
        testing::internal::CaptureStdout();
        // A link at an output's name is replaced, not written through.
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath("kept.png");
        ASSERT_TRUE(writeAtomically(outside, "someone else's file"));
        // QFile::link makes no folders, so both levels of the path must exist before the link can
        // be placed in it.
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::link(outside, QDir(folder).filePath("tip-" + c.language + ".png")));
        EXPECT_EQ(runActionLinePreview(folder), 0);
        EXPECT_EQ(readRegularFile(outside, 100).valueOr({}), "someone else's file");
        EXPECT_FALSE(QFileInfo(QDir(folder).filePath("tip-" + c.language + ".png")).isSymLink());
        // Twice into the same folder replaces the files.
        EXPECT_EQ(runActionLinePreview(folder), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "ok\nok\n");

        const QImage tip(QDir(folder).filePath("tip-" + c.language + ".png"));
        // Image sizes are in pixels, written as twice the layout size: 1040 by 360 gives 2080 by
        // 720. The comparison has an exact width of 1136 but only a lower bound for its height,
        // 400.
        EXPECT_EQ(tip.size(), QSize(2 * 1040, 2 * 360));
        const QImage comparison(QDir(folder).filePath("claude-" + c.language + ".png"));
        EXPECT_EQ(comparison.width(), 2 * 568);
        EXPECT_GT(comparison.height(), 2 * 200);

        QFile text(QDir(folder).filePath("claude-" + c.language + ".txt"));
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        const QString both = QString::fromUtf8(text.readAll());
        const ActionLineTexts texts = actionLineTexts();
        EXPECT_EQ(both, texts.earlier + "\n\n----\n\n" + texts.current + "\n");
        EXPECT_TRUE(texts.current.contains(c.sentenceStart));
        const std::vector<Clipboard::Group> groups = Clipboard::lines(texts.current);
        ASSERT_FALSE(groups.empty());
        int shots = 0;
        // Only the first group is counted, so both screenshots must belong to it. A line without
        // an image counts as zero.
        for (const Clipboard::Line& line : groups.front())
            shots += line.image && line.image->endsWith(".jpg") ? 1 : 0;
        EXPECT_EQ(shots, 2) << texts.current.toStdString();
        EXPECT_TRUE(Clipboard::firstActionLine(texts.current));
    }
}

} // namespace
} // namespace quillon::pill
