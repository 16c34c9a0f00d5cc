#include "diagnostics/screen/ScreenContextCheck.h"
#include "diagnostics/screen/HomophoneBackstopCases.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

// Every case of the group holds, and the group still has all its cases: a case that went
// missing passes nothing.
void expectEveryCaseHolds(const std::vector<ScreenCaseOutcome>& outcomes, std::size_t count)
{
    EXPECT_EQ(outcomes.size(), count);
    for (const ScreenCaseOutcome& outcome : outcomes) {
        SCOPED_TRACE(outcome.label.toStdString());
        EXPECT_TRUE(outcome.held) << outcome.detail.toStdString();
    }
}

} // namespace

// The groups measured on the wall clock (the key-down waits) run only in the command; the
// waits' rules are tested in virtual time with the key-down reader itself.
TEST(ScreenContextCheck, TermsFromScreenText)
{
    expectEveryCaseHolds(screenTermCases(), 14);
}

TEST(ScreenContextCheck, TheFirstCloudMessage)
{
    expectEveryCaseHolds(cloudContextCases(), 4);
}

TEST(ScreenContextCheck, WhatIsNeverReadOrPhotographed)
{
    expectEveryCaseHolds(neverReadCases(), 16);
}

TEST(ScreenContextCheck, WhichPartOfTheWindowIsPhotographed)
{
    expectEveryCaseHolds(shotRegionCases(), 5);
}

TEST(ScreenContextCheck, HomophoneBackstop)
{
    expectEveryCaseHolds(homophoneBackstopCases(), 42);
}

// The signature case keeps the case table's own name, 韩舟, in both scripts.
TEST(ScreenContextCheck, TheSignatureCaseIsTheTablesOwn)
{
    const std::vector<ScreenCaseOutcome> outcomes = homophoneBackstopCases();
    const auto signature =
        std::find_if(outcomes.begin(), outcomes.end(), [](const ScreenCaseOutcome& outcome) {
            return outcome.label ==
                   QStringLiteral("署名“韩舟著”留着（繁体、简体），繁体句末的“看著”照样转");
        });
    ASSERT_NE(signature, outcomes.end());
    EXPECT_TRUE(signature->held) << signature->detail.toStdString();
}

TEST(ScreenContextCheck, TheRecordOfTheRecordingFolder)
{
    expectEveryCaseHolds(savedRecordCases(), 2);
}

TEST(ScreenContextCheck, TheBackstopSentenceUsesTheFirstOccurrence)
{
    // Only the word holding the unsure characters is replaced.
    EXPECT_EQ(backstopSentence("迷路了，给过你迷药", "迷药", {"加 Groq 密钥"}),
              "迷路了，给过你密钥");
    EXPECT_EQ(backstopSentence("给过你迷药", "不在句子里", {"加 Groq 密钥"}), "给过你迷药");
}

TEST(ScreenContextCheck, CaseLinesAndSummary)
{
    EXPECT_EQ(screenCaseLine({.held = true, .label = "a", .detail = "x"}), "✓ a ");
    EXPECT_EQ(screenCaseLine({.held = false, .label = "a", .detail = "x"}), "✗ a x");
    EXPECT_EQ(screenContextSummary(89, 0), "89/89 通过");
    EXPECT_EQ(screenContextSummary(89, 2), "87/89 通过");
    EXPECT_EQ(numberedWord(0), "WordAax");
    EXPECT_EQ(numberedWord(27), "WordBbx");
    EXPECT_EQ(longVocabularyTerm(7), "术语7号很长的一个词条名字");
}

// The name cases know the names a real system's tagger knows, on either desktop.
TEST(ScreenContextCheck, EveryCasePassesFromTheEntryOnBothDesktops)
{
    for (const char* platform : {"sim", ""}) {
        SCOPED_TRACE(platform);
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.insert("XDG_CONFIG_HOME", home.path() + "/config");
        environment.insert("XDG_DATA_HOME", home.path() + "/data");
        if (*platform)
            environment.insert("QUILLON_PLATFORM", platform);
        else
            environment.remove("QUILLON_PLATFORM");
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QUILLON_EXECUTABLE), {"--screen-context-check"});
        ASSERT_TRUE(process.waitForFinished(120000));
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.trimmed().endsWith("89/89 通过")) << output.toStdString();
    }
}
