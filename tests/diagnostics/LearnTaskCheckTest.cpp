// The pointing practice's check: every case holds in virtual time and leaves the onboarding's
// settings as they were; the command prints the same cases and exits zero.
#include "diagnostics/interface/LearnTaskCheck.h"

#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::diagnostics {
namespace {

TEST(LearnTaskCheck, EveryCaseHoldsInVirtualTimeAndTheSettingsArePutBack)
{
    // Created before the cases run, because they wait by calling the function passed below, which
    // moves this clock forward instead of sleeping.
    VirtualTime time;
    auto settings = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings scoped{settings};
    // A step set beforehand, so that a case which stores its own step and does not put it back is
    // noticed at the end.
    settings->setInteger("onboardingStep", 4);
    const std::vector<LearnTaskCase> cases =
        learnTaskCases([&time](double seconds) { time.advance(seconds); });
    ASSERT_EQ(cases.size(), 38u);
    for (const LearnTaskCase& each : cases)
        EXPECT_TRUE(each.passed) << each.name.toStdString();
    EXPECT_EQ(settings->integer("onboardingStep"), 4);
    // None of these markers was set above, so finding one afterwards means that the cases wrote it
    // and left it behind.
    for (const char* marker : {"onboardingStepV2", "onboardingStepV3", "onboardingStepV4",
                               "onboardingStepV5", "onboardingStepV6"})
        EXPECT_FALSE(settings->contains(marker)) << marker;
}

TEST(LearnTaskCheck, TheCommandPrintsEveryCaseAndTheSummaryAndExitsZero)
{
    QTemporaryDir home;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A fresh home and config directory keep the child away from the real user's settings, so
    // stored onboarding progress can't affect the result.
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUILLON_EXECUTABLE), {QStringLiteral("--learn-task-check")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    const QStringList lines = output.split(u'\n', Qt::SkipEmptyParts);
    // The 38 cases of the in-process test plus the closing summary. It is asserted first because
    // the loop below reads the lines by index.
    ASSERT_EQ(lines.size(), 39) << output.toStdString();
    for (qsizetype i = 0; i < 38; ++i)
        EXPECT_TRUE(lines.at(i).startsWith(QStringLiteral("✓ "))) << lines.at(i).toStdString();
    // Pins the third case word for word, so that a change in the order or wording of the output is
    // noticed.
    EXPECT_EQ(lines.at(2), QStringLiteral("✓ 按住拖了一点（不到 120pt）：不报"));
    EXPECT_EQ(lines.last(), QStringLiteral("全部通过"));
}

} // namespace
} // namespace quillon::diagnostics
