/*
 * Runs the paste-context cases against in-memory settings, then checks how their results are
 * quoted, printed and turned into an exit status. The last test starts the built program, so the
 * command-line route to the same cases is covered too.
 */
#include "diagnostics/paste/PasteContextCheck.h"

#include "platform/MemoryDefaults.h"
#include "services/L.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

TEST(PasteContextCheck, EveryCaseGivesItsExpectedResult)
{
    // The scope has to be alive while the cases run, so that they meet fresh in-memory settings.
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    for (const PasteContextOutcome& outcome : runPasteContextCases()) {
        SCOPED_TRACE(outcome.label.toStdString());
        EXPECT_EQ(outcome.result, outcome.expected);
    }
}

TEST(PasteContextCheckOutput, PairsAreQuotedWithTheirBreaksEscaped)
{
    EXPECT_EQ(pairText({"\n\n", ""}), R"(("\n\n", ""))");
    // The input is a, a quote, b, a backslash and a carriage return. The last three specials each
    // come out as a two-character escape.
    EXPECT_EQ(pairText({" ", "a\"b\\\r"}), R"((" ", "a\"b\\\r"))");
}

TEST(PasteContextCheckOutput, AFailedCaseIsCrossedAndGivesStatusOne)
{
    testing::internal::CaptureStdout();
    // The members are label, result and expected value. b got false where true was due, so it is
    // crossed, and the line shows the result it got.
    const int status = printPasteContextCheck({{"a", "true", "true"}, {"b", "false", "true"}});
    // Flushes what stdio still buffers, so that the captured text is complete.
    std::fflush(stdout);
    EXPECT_EQ(QString::fromStdString(testing::internal::GetCapturedStdout()),
              "✓ a → true\n✗ b → false\n");
    EXPECT_EQ(status, 1);
}

TEST(PasteContextCheckCommand, TheProgramPassesEveryCaseAndExitsZero)
{
    QProcess process;
    process.start(QStringLiteral(QUILLON_EXECUTABLE), {"--paste-context-check"});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(process.exitCode(), 0) << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("✓ ")).size(), lines.size());
    EXPECT_TRUE(lines.contains("✓ 光标前面是字加 \\r\\n：一样补一个换行 → (\"\\n\", \"\")"));
}

} // namespace
