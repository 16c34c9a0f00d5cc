#include "diagnostics/account/ObfCheck.h"

#include <QFile>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

using namespace quillon::diagnostics;

namespace {

// The plain list the build step scrambled, as written in its owner's folder.
QStringList plainEntries(const QString& name)
{
    const QString owner = name.startsWith("ToneTarget")                         ? "text"
                          : name == "AX attrs" || name.startsWith("InputFocus") ? "accessibility"
                                                                                : "paste";
    const QString file = name == "AX attrs" ? "AX.attrs" : name;
    QFile list(QStringLiteral(QUILLON_SOURCE_ROOT "/") + owner + "/lists/" + file + ".txt");
    EXPECT_TRUE(list.open(QIODevice::ReadOnly)) << qPrintable(list.fileName());
    QStringList entries;
    for (const QString& raw : QString::fromUtf8(list.readAll()).split('\n')) {
        const QString line = raw.trimmed();
        if (!line.isEmpty() && !line.startsWith('#') && !line.startsWith('['))
            entries.append(line);
    }
    return entries;
}

QStringList outputLines(QProcess& process)
{
    return QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

TEST(ObfCheck, EveryShippedListPassesInTheCheckOrder)
{
    const auto& checks = scrambledListChecks();
    ASSERT_EQ(checks.size(), 21u);
    EXPECT_EQ(checks.front().name, QStringLiteral("BlindPaste.deniedCategories"));
    EXPECT_EQ(checks[19].name, QStringLiteral("AX attrs"));
    EXPECT_EQ(checks.back().name, QStringLiteral("InputFocus.textReadAttributes"));
    for (const auto& check : checks) {
        const ScrambledListResult result = checkScrambledList(check.entries(), check.expected);
        EXPECT_TRUE(result.passed()) << qPrintable(obfCheckLine(check.name, result));
    }
}

TEST(ObfCheck, UnscramblingGivesBackExactlyThePlainLists)
{
    for (const auto& check : scrambledListChecks()) {
        const QStringList entries = check.entries();
        const QStringList plain = plainEntries(check.name);
        EXPECT_EQ(QSet<QString>(entries.cbegin(), entries.cend()),
                  QSet<QString>(plain.cbegin(), plain.cend()))
            << qPrintable(check.name);
        EXPECT_EQ(entries.size(), plain.size()) << qPrintable(check.name) << ": duplicates";
    }
}

TEST(ObfCheck, APassingLineEndsWithABlank)
{
    const auto result = checkScrambledList({"a", "b"}, 2);
    EXPECT_EQ(obfCheckLine("Some.list", result), QStringLiteral("✓ Some.list: 2/2 "));
}

TEST(ObfCheck, AnEmptyEntryFailsEvenWithTheExpectedCount)
{
    const auto result = checkScrambledList({"a", "", "c"}, 3);
    EXPECT_FALSE(result.passed());
    EXPECT_EQ(obfCheckLine("Some.list", result), QStringLiteral("✗ Some.list: 3/3 坏: [\"\"]"));
}

TEST(ObfCheck, ControlCharactersAreDamageAndTheEntryIsShownAsItIs)
{
    EXPECT_TRUE(isDamagedEntry(QStringLiteral("a\nb")));
    EXPECT_TRUE(isDamagedEntry(QString(QChar(0x7f))));
    EXPECT_FALSE(isDamagedEntry(QStringLiteral("com.example.app")));
    EXPECT_FALSE(isDamagedEntry(QStringLiteral(u"\uFFFD")));
    const auto result = checkScrambledList({"ok", "a\tb"}, 3);
    EXPECT_EQ(obfCheckLine("L", result), QStringLiteral("✗ L: 2/3 坏: [\"a\tb\"]"));
}

TEST(ObfCheck, TheCommandPrintsOneLinePerListAndDumpsSortedEntriesOnRequest)
{
    QProcess process;
    process.start(QStringLiteral(QUILLON_EXECUTABLE), {"--obf-check"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    const QStringList lines = outputLines(process);
    ASSERT_EQ(lines.size(), 21) << "no entry is printed without --dump";
    EXPECT_EQ(lines.front(), QStringLiteral("✓ BlindPaste.deniedCategories: 4/4 "));
    EXPECT_EQ(lines[19], QStringLiteral("✓ AX attrs: 7/7 "));

    process.start(QStringLiteral(QUILLON_EXECUTABLE), {"--obf-check", "--dump"});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    const QStringList dumped = outputLines(process);
    int entries = 0;
    for (const auto& check : scrambledListChecks())
        entries += check.expected;
    EXPECT_EQ(dumped.size(), 21 + entries);
    const QStringList categories = dumped.mid(1, 4);
    QStringList sorted = categories;
    sorted.sort();
    EXPECT_EQ(categories, sorted);
    for (const QString& line : categories)
        EXPECT_TRUE(line.startsWith("    · public.app-category.")) << qPrintable(line);
}

} // namespace
