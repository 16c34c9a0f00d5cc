// The paste-verification corpus, in process and as the command prints it.
#include "diagnostics/paste/PasteVerifyCheck.h"

#include "core/Files.h"
#include "platform/DesktopConnection.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon::diagnostics;

namespace {

TEST(PasteVerifyCheck, EveryCaseHoldsAndTheTemporaryFolderIsGone)
{
    const quillon::platform::ScopedDesktopConnection desktop;
    QTemporaryDir root;
    quillon::FileHooks files;
    // Redirects temporary files into a folder of the test's own before the cases run, so that
    // anything they leave behind shows up in the emptiness check at the end.
    files.tempRoot = root.path();
    const std::vector<VerifyCase> cases = pasteVerifyCases();
    // Without this an empty corpus would pass, as the loop below would check nothing.
    ASSERT_FALSE(cases.empty());
    for (const VerifyCase& each : cases)
        EXPECT_TRUE(each.passed()) << each.line().toStdString();
    EXPECT_TRUE(QDir(root.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

TEST(PasteVerifyCheck, TheCommandEndsWithTheSummaryAndExitsZero)
{
    QProcess process;
    process.start(QStringLiteral(QUILLON_EXECUTABLE), {QStringLiteral("--paste-verify-check")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("全部通过"));
    // The bound i + 1 < size leaves out the last line, which is the summary and carries no tick.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_TRUE(lines.at(i).startsWith(QStringLiteral("✓ "))) << lines.at(i).toStdString();
}

TEST(PasteVerifyCheck, AFailedCaseShowsWhatCameAndWhatWasDue)
{
    // The members are label, result and expected value. The two values differ, so the line starts
    // with a cross and names both.
    const VerifyCase failed{QStringLiteral("没人读"), QStringLiteral("again"),
                            QStringLiteral("missed")};
    EXPECT_EQ(failed.line(), QStringLiteral("✗ 没人读：得到 again，应为 missed"));
}

} // namespace
