// The store's self-test: the command's case table run as a test, in both key modes, and its
// options.
#include "tests/vocabulary/VocabularyFixture.h"

#include "core/Files.h"
#include "platform/Keychain.h"
#include "platform/sim/SimKeychain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using SelfTest = VocabularyStoreSelfTest;

namespace {

// Runs every case; gives the labels of the failed ones with their details.
QStringList failedCases(SelfTest& run)
{
    QStringList failed;
    // Passed cases are dropped, so an empty list means that every case held, and otherwise the
    // mismatch shows the reasons.
    run.runAll([&](const SelfTest::Case& testCase, const SelfTest::Outcome& outcome) {
        if (!outcome.passed)
            failed.append(testCase.label + u' ' + outcome.detail);
    });
    return failed;
}

// Puts a store and settings of the test's own behind Vocabulary while it lives. The members depend
// on each other in this order: the fixture makes the store, and references takes the store and the
// fixture's settings.
struct IsolatedReferences
{
    quillon::testing::VocabularyFixture fixture;
    std::shared_ptr<VocabularyStore> store = fixture.newStore("user");
    Vocabulary::ScopedReferences references{store, fixture.settings};
};

TEST(VocabularyStoreSelfTest, HasItsThirtyEightCasesInOrder)
{
    const auto& cases = SelfTest::cases();
    ASSERT_EQ(cases.size(), 38u);
    EXPECT_EQ(cases.front().label, QStringLiteral("迁移：读到的和明文的一样"));
    EXPECT_EQ(cases.back().label, QStringLiteral("Vocabulary：重启后读回来"));
}

TEST(VocabularyStoreSelfTest, EveryCaseHoldsWithKeyFiles)
{
    IsolatedReferences isolated;
    QTemporaryDir folder;
    SelfTest run({.keychain = false, .folder = folder.path()});
    EXPECT_EQ(failedCases(run), QStringList());
    // The folder argument keeps the files: both set-aside copies among them.
    const QStringList names = QDir(folder.path()).entryList(QDir::Files);
    // With the keychain off the key is kept in a file beside the store, hence main.key.
    for (const char* name : {"main.enc", "bg.enc", "api.enc", "crash.enc", "main.key"})
        EXPECT_TRUE(names.contains(name)) << name;
    EXPECT_EQ(names.filter("main.enc.unreadable-").size(), 2);
}

TEST(VocabularyStoreSelfTest, EveryCaseHoldsWithTheKeychainAndLeavesNothing)
{
    IsolatedReferences isolated;
    platform::sim::SimKeychain keychain;
    platform::ScopedKeychain scoped(keychain);
    QTemporaryDir temporary;
    FileHooks hooks;
    hooks.tempRoot = temporary.path();
    // No folder is given, so the run makes its own under the temporary root set above.
    SelfTest run({.keychain = true});
    EXPECT_EQ(failedCases(run), QStringList());
    // run still exists here, so the cleaning up was done by runAll and not left to the destructor.
    EXPECT_TRUE(QDir(temporary.path()).isEmpty()) << "the run folder is removed";
    for (const char* name : {"main", "bg", "api", "crash"})
        EXPECT_FALSE(keychain.item(QStringLiteral("Quillon.vocab-store-test.") + name, "key"))
            << name;
}

TEST(VocabularyStoreSelfTest, ABrokenStoreFailsCasesAndTheRunGoesOn)
{
    IsolatedReferences isolated;
    QTemporaryDir parent;
    // An empty regular file blocks the path, so the folder file/run can't be created inside it.
    QFile blocker(parent.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SelfTest run({.folder = parent.filePath("file/run")});
    std::size_t reported = 0;
    // The callback counts reports, not failures: a failed case doesn't end the run, so 38 are
    // still expected.
    int failures = run.runAll([&](const SelfTest::Case&, const SelfTest::Outcome&) { ++reported; });
    EXPECT_EQ(reported, 38u);
    EXPECT_GT(failures, 0);
    // The store that was behind Vocabulary before the run has to be back even when cases failed.
    EXPECT_EQ(Vocabulary::store(), isolated.store) << "the vocabulary store is restored";
}

TEST(VocabularyStoreSelfTest, ReadsItsOptions)
{
    // The word keychain is recognised before or after the folder, and the first other argument
    // becomes the folder: with /tmp/a and /tmp/b the second is ignored.
    struct Case
    {
        QStringList arguments;
        bool keychain;
        std::optional<QString> folder;
    } cases[] = {
        {{}, false, std::nullopt},
        {{"keychain"}, true, std::nullopt},
        {{"keychain", "/tmp/a"}, true, "/tmp/a"},
        {{"/tmp/a", "keychain"}, true, "/tmp/a"},
        {{"/tmp/a", "/tmp/b"}, false, "/tmp/a"},
    };
    for (const Case& c : cases) {
        const auto options = SelfTest::Options::fromArguments(c.arguments);
        EXPECT_EQ(options.keychain, c.keychain) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(options.folder, c.folder) << c.arguments.join(' ').toStdString();
    }
}

TEST(VocabularyStoreSelfTest, ResultLinesEndInTheDetailOnlyWhenFailed)
{
    const SelfTest::Case testCase{"标签", {}};
    // A passed case drops its detail but keeps the space before it, so the line ends in a blank.
    EXPECT_EQ(SelfTest::resultLine(testCase, {true, "ignored"}), QStringLiteral("✓ 标签 "));
    EXPECT_EQ(SelfTest::resultLine(testCase, {false, "4 字节"}), QStringLiteral("✗ 标签 4 字节"));
}

} // namespace
