// The Linux keychain against a real Secret Service (gnome-keyring-daemon on the private desktop).
#include "platform/linux/SecretServiceKeychain.h"
#include "platform/Paths.h"
#include "tests/support/KeyringLock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace quillon::platform;
using Outcome = Keychain::Outcome;

namespace {

// Runs the keychain's add, find, update and remove against the service and checks the results from
// outside with secret-tool, so a fault shared by the keychain's reading and writing would still
// show. Each test gets its own temporary home and sandbox, while the items themselves live in the
// session's keyring under one service and account. The race test starts helper processes that
// compete for that same item, and the last one plants a fallback file and lets find move it.
const QString kService = QStringLiteral("quillon.test.keychain");
const QString kAccount = QStringLiteral("key");
constexpr auto kRefuse = Keychain::WithoutStore::refuse;

// What another program reading the Secret Service sees.
QByteArray lookedUpByAnotherProcess(const QString& service, const QString& account)
{
    QProcess lookup;
    lookup.start("secret-tool", {"lookup", "server", service, "user", account});
    // Also false when secret-tool cannot be started. The marker returned then equals none of the
    // secrets the tests store, so the comparison fails visibly.
    if (!lookup.waitForFinished(20'000))
        return "<no answer>";
    // The keychain stores its secrets as Base64 text, which is decoded here; trimming first drops
    // any line end around it. No output gives an empty array.
    return QByteArray::fromBase64(lookup.readAllStandardOutput().trimmed());
}

int storedItems(const QString& service, const QString& account)
{
    QProcess search;
    search.start("secret-tool", {"search", "--all", "server", service, "user", account});
    if (!search.waitForFinished(20'000))
        return -1;
    // Each item's listing starts with a line "[/<number>]".
    return int(QByteArray("\n" + search.readAllStandardOutput()).count("\n[/"));
}

class SecretServiceKeychainTest : public ::testing::Test
{
protected:
    // Declared before the sandbox, which is built from its path. Members are destroyed in reverse,
    // so the folder also outlives the sandbox.
    QTemporaryDir m_home;
    paths::ScopedSandbox m_sandbox{m_home.path()};
    SecretServiceKeychain m_keychain;
};

} // namespace

TEST_F(SecretServiceKeychainTest, StoresABinarySecretThatAnotherProcessReadsBack)
{
    // The explicit length keeps the leading zero byte from ending the data at once.
    const QByteArray secret("\x00\x01\xfe\xff key bytes", 15);
    EXPECT_EQ(m_keychain.find(kService, kAccount, false).outcome, Outcome::NoItem);
    const auto added = m_keychain.add(kService, kAccount, secret, kRefuse);
    EXPECT_EQ(added.outcome, Outcome::Success);
    EXPECT_FALSE(added.keptInFile);
    EXPECT_EQ(lookedUpByAnotherProcess(kService, kAccount), secret);

    // A new keychain object, so the secret has to come from the service and not from anything
    // m_keychain might remember.
    const auto found = SecretServiceKeychain().find(kService, kAccount, false);
    EXPECT_EQ(found.outcome, Outcome::Success);
    EXPECT_EQ(found.data, secret);

    // An add never replaces: it reports Duplicate and leaves the stored secret alone. Only update,
    // below, changes it.
    EXPECT_EQ(m_keychain.add(kService, kAccount, "another", kRefuse).outcome, Outcome::Duplicate);
    EXPECT_EQ(m_keychain.find(kService, kAccount, false).data, secret) << "the first key stays";
    EXPECT_EQ(storedItems(kService, kAccount), 1);

    EXPECT_EQ(m_keychain.update(kService, kAccount, "replaced", kRefuse).outcome, Outcome::Success);
    EXPECT_EQ(lookedUpByAnotherProcess(kService, kAccount), "replaced");
    m_keychain.remove(kService, kAccount);
    EXPECT_EQ(m_keychain.find(kService, kAccount, false).outcome, Outcome::NoItem);
}

TEST_F(SecretServiceKeychainTest, ALockedKeychainRefusesWithoutAPrompt)
{
    // Stored before the lock, so that Refused below is told apart from NoItem: the secret is there
    // but may not be read.
    ASSERT_EQ(m_keychain.add(kService, kAccount, "secret", kRefuse).outcome, Outcome::Success);
    quillon::testing::lockDefaultCollection();
    const auto found = m_keychain.find(kService, kAccount, false);
    EXPECT_EQ(found.outcome, Outcome::Refused);
    EXPECT_FALSE(found.data);
    EXPECT_FALSE(QFileInfo::exists(SecretServiceKeychain::fallbackFile(kService, kAccount)))
        << "a refusing keychain is never bypassed with a file";
}

TEST_F(SecretServiceKeychainTest, ProcessesAddingAtOnceConvergeOnTheFirstStoredSecret)
{
    constexpr int kCompetitors = 4;
    std::vector<std::unique_ptr<QProcess>> competitors;
    for (int i = 0; i < kCompetitors; ++i) {
        // Held by pointer because a QProcess can be neither copied nor moved, which a vector of
        // plain values would need as it grows.
        competitors.push_back(std::make_unique<QProcess>());
        // All are started before any is waited for, so that their adds can overlap. Each offers a
        // secret of its own, secret-0 to secret-3.
        competitors.back()->start(QUILLON_KEYCHAIN_RACE_HELPER,
                                  {kService, kAccount, QStringLiteral("secret-%1").arg(i)});
    }
    std::set<QByteArray> finalSecrets;
    int successes = 0;
    for (auto& competitor : competitors) {
        ASSERT_TRUE(competitor->waitForFinished(60'000));
        // A helper prints its outcome as a number and then the secret it ended up with. If
        // secret-2 wins, one line reports Success and three report Duplicate, all with secret-2,
        // which gives one success and a set of one.
        const QList<QByteArray> words = competitor->readAllStandardOutput().trimmed().split(' ');
        ASSERT_EQ(words.size(), 2);
        const int outcome = words.at(0).toInt();
        EXPECT_TRUE(outcome == int(Outcome::Success) || outcome == int(Outcome::Duplicate));
        successes += outcome == int(Outcome::Success);
        finalSecrets.insert(words.at(1));
    }
    EXPECT_EQ(successes, 1);
    // Fatal, because the next line reads the set's first element, which an empty set does not
    // have.
    ASSERT_EQ(finalSecrets.size(), 1u) << "every competitor uses the same secret";
    EXPECT_EQ(lookedUpByAnotherProcess(kService, kAccount), *finalSecrets.begin());
    EXPECT_EQ(storedItems(kService, kAccount), 1);
}

TEST_F(SecretServiceKeychainTest, ASecretKeptInAFileMovesIntoTheSecretServiceOnceThereIsOne)
{
    const QString file = SecretServiceKeychain::fallbackFile(kService, kAccount);
    // The sandbox's home starts empty, so the file's folder has to be made first.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("kept while there was no keychain");
    kept.close();

    // No add is called: find itself stores the file's secret in the service and removes the file,
    // and its result already says that the secret is not kept in a file.
    const auto found = m_keychain.find(kService, kAccount, false);
    EXPECT_EQ(found.data, QByteArray("kept while there was no keychain"));
    EXPECT_FALSE(found.keptInFile);
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_EQ(lookedUpByAnotherProcess(kService, kAccount), "kept while there was no keychain");
}
