// The web-paste check's cases, in process and as the command prints them.
#include "diagnostics/paste/WebPasteCheck.h"

#include "core/Files.h"
#include "core/ScopedInstance.h"
#include "paste/PasteDomains.h"
#include "paste/WebImageMemory.h"
#include "platform/DesktopConnection.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

// Runs the web-paste cases by calling runWebPasteCases in this process, and again through the
// program's --web-paste-check switch on a session folder written here. The in-process test first
// points both stores at paths in a temporary folder, so that afterwards it can tell whether the
// run restored those paths and left no file behind. The command test splits the output at a
// heading: case lines stand before it, the session's text after it.
TEST(WebPasteCheck, EveryCaseHoldsAndTheStoresArePutBack)
{
    const platform::ScopedDesktopConnection desktop;
    QTemporaryDir root;
    FileHooks files;
    files.tempRoot = root.path();
    ScopedInstance<WebImageMemory::Store> webImages;
    ScopedInstance<PasteDomains::Store> pasteDomains;
    const QString memory = root.filePath("web-images.json");
    const QString cache = root.filePath("paste-domains.json");
    WebImageMemory::useFile(memory);
    PasteDomains::useCacheFile(cache);
    const std::vector<WebPasteOutcome> outcomes = runWebPasteCases();
    // With no outcomes the loop below would pass without having checked a case.
    ASSERT_FALSE(outcomes.empty());
    for (const WebPasteOutcome& each : outcomes)
        EXPECT_TRUE(each.passed) << each.line().toStdString();
    EXPECT_EQ(WebImageMemory::currentFile(), memory);
    EXPECT_EQ(PasteDomains::cacheFile(), cache);
    EXPECT_FALSE(QFile::exists(memory)) << "the user's memory file is never written";
    EXPECT_TRUE(QDir(root.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot))
        << "the temporary store files are gone";
}

TEST(WebPasteCheck, TheCommandPrintsOnlyCaseLinesAndTheSessionsWebVersions)
{
    QTemporaryDir session;
    const QString shot = session.filePath("1.jpg");
    {
        // The inner block ends the file's life, which flushes and closes it before the program
        // reads the session.
        QFile file(session.filePath("session.md"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QString("> 指向 text「标题」 (00:01, Claude, " + shot + ")\n\n这个地方不错。\n")
                       .toUtf8());
    }
    QProcess process;
    process.start(QStringLiteral(QUILLON_EXECUTABLE),
                  {QStringLiteral("--web-paste-check"), session.path()});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const qsizetype blocks = out.indexOf(QStringLiteral("\n—— 以前"));
    // A missing heading gives -1, and left(-1) would return the whole output, so the position must
    // be checked before the case lines are cut off.
    ASSERT_GT(blocks, 0);
    for (const QString& line : out.left(blocks).split('\n', Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith(QStringLiteral("✓ "))) << line.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("这个地方不错。")));
    EXPECT_TRUE(out.contains(QStringLiteral("两种都接着一张一张贴截图")));
    EXPECT_TRUE(out.trimmed().endsWith(QStringLiteral("1.jpg"))) << "the screenshots named last";
}

} // namespace
