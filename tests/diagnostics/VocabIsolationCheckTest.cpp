/*
 * Tests the helpers that tell a child's leftovers from other files, then runs the whole check as
 * the built program. The helpers are given names, process ids and small temporary files directly.
 * The two program tests redirect the home, configuration, data and runtime folders to a temporary
 * one: the first expects success and no leftovers, the second asks for the user's vocabulary and
 * expects the first case to fail.
 */
#include "diagnostics/vocabulary/VocabIsolationCheck.h"

#include "core/Files.h"
#include "platform/Process.h"
#include "vocabulary/VocabularyIsolation.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

// The children run their whole checks; each is allowed 240 s by the check itself.
constexpr int kCheckLimitMs = 12 * 60 * 1000;

TEST(VocabIsolationCheck, SettingsDomainsCountOnlyWithAPrefixAndAChildsId)
{
    const std::vector<qint64> children = {4242, 77};
    struct Case
    {
        const char* name;
        bool leftover;
    };
    // A prefix and an id both have to match, and the id has to be a whole part between dots: 4242
    // is found in Quillon.contrib-check.4242.json but not in the part 14242. Other parts may stand
    // around it, as in a.77.b.
    const Case cases[] = {
        {"Quillon.contrib-check.4242.json", true},
        {"Quillon.learn-test.x.77.json", true},
        {"Quillon.selftest.a.77.b.json", true},
        {"Quillon.vocab-store-test.4242.json", true},
        {"Quillon.contrib-check.4243.json", false},
        {"Quillon.contrib-check.14242.json", false},
        {"quillon.mac.json", false},
        {"Other.contrib-check.4242.json", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isSelfCheckPreferenceFile(c.name, children), c.leftover);
    }
}

TEST(VocabIsolationCheck, TemporaryFoldersCountByTheirRecordedOwner)
{
    QTemporaryDir temporary;
    // The test's own process stands in for a child: its id is the one passed as a child's below.
    const qint64 own = platform::process::currentPid();
    // Returns the bare name, not the path. Without an owner no owner file is written, which is a
    // case of its own beside a foreign id.
    const auto folder = [&](const QString& name, std::optional<QByteArray> owner) {
        const QString path = QDir(temporary.path()).filePath(name);
        QDir().mkpath(path);
        if (owner)
            (void)writeAtomically(QDir(path).filePath(kOwnerFileName), *owner);
        return name;
    };
    const QString ours = folder("quillon-contrib-check-a", QByteArray::number(own));
    const QString another = folder("quillon-contrib-check-b", QByteArray("1"));
    const QString unowned = folder("Quillon-vocab-selftest-c", std::nullopt);
    // Has the right owner but a name outside the check's patterns, so the owner alone is not
    // enough.
    const QString foreign = folder("something-else", QByteArray::number(own));
    EXPECT_TRUE(isChildSelfCheckFolder(ours, temporary.path(), {own}));
    EXPECT_FALSE(isChildSelfCheckFolder(another, temporary.path(), {own}));
    EXPECT_FALSE(isChildSelfCheckFolder(unowned, temporary.path(), {own}));
    EXPECT_FALSE(isChildSelfCheckFolder(foreign, temporary.path(), {own}));
}

TEST(VocabIsolationCheck, AFingerprintFollowsTheBytesAndNamesAMissingFile)
{
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath("vocabulary.quillon.mac.enc");
    EXPECT_EQ(fileFingerprint(file), QStringLiteral("vocabulary.quillon.mac.enc: 没有"));
    ASSERT_TRUE(writeAtomically(file, "abc"));
    const QString first = fileFingerprint(file);
    EXPECT_TRUE(first.startsWith(QStringLiteral("vocabulary.quillon.mac.enc: 3 字节 ")));
    // Same name and same length of 3 bytes, so the fingerprints can differ only through the
    // content.
    ASSERT_TRUE(writeAtomically(file, "abd"));
    EXPECT_NE(fileFingerprint(file), first);
}

QProcessEnvironment sandbox(const QTemporaryDir& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_RUNTIME_DIR", home.filePath("runtime"));
    // Normally the login session provides this folder, so here the test has to make it.
    QDir().mkpath(home.filePath("runtime"));
    return environment;
}

TEST(VocabIsolationCheck, TheChildrenLeaveNothingAndTheCommandPasses)
{
    QTemporaryDir home;
    QProcess process;
    process.setProcessEnvironment(sandbox(home));
    process.start(QStringLiteral(QUILLON_EXECUTABLE), {QStringLiteral("--vocab-isolation-check")});
    ASSERT_TRUE(process.waitForFinished(kCheckLimitMs));
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(process.exitCode(), 0) << lines.join(u'\n').toStdString();
    ASSERT_EQ(lines.size(), 9);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(lines[i].startsWith(QStringLiteral("✓ "))) << lines[i].toStdString();
    EXPECT_EQ(lines.at(3), QStringLiteral("✓ --contrib-check 跑完（退出码 0）"));
    EXPECT_EQ(lines.last(), QStringLiteral("全部通过"));
    EXPECT_EQ(QDir(home.filePath("runtime/quillon"))
                  .entryList({"quillon-contrib-check-*", "Quillon-vocab-*"},
                             QDir::AllEntries | QDir::Hidden),
              QStringList{});
}

TEST(VocabIsolationCheck, WithTheUsersVocabularyTheFirstCaseFails)
{
    QTemporaryDir home;
    QProcess process;
    process.setProcessEnvironment(sandbox(home));
    process.start(QStringLiteral(QUILLON_EXECUTABLE),
                  {QStringLiteral("--vocab-isolation-check"), QStringLiteral("--use-vocabulary")});
    // Only the first line matters, so the program is stopped as soon as that is complete. The loop
    // also ends when the program exits or nothing arrives within the limit.
    QString output;
    while (!output.contains(u'\n') && process.waitForReadyRead(kCheckLimitMs))
        output += QString::fromUtf8(process.readAllStandardOutput());
    process.kill();
    // Waits for the killed program to be gone before the temporary home is removed.
    process.waitForFinished();
    EXPECT_TRUE(output.startsWith(QStringLiteral("✗ 调试命令用的是临时词表")))
        << output.toStdString();
}

} // namespace
