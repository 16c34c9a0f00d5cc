// Without any Secret Service the Linux keychain refuses finds for now, and keeps in private files
// only the secrets whose callers allow it.
#include "platform/Paths.h"
#include "platform/linux/SecretServiceKeychain.h"
#include "tests/support/ScopedEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quillon::platform;
using Outcome = Keychain::Outcome;
using WithoutStore = Keychain::WithoutStore;

namespace {

unsigned modeOf(const QString& path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

} // namespace

class NoSecretService : public ::testing::Test
{
protected:
    // No bus at all: the process has not connected to one yet, so this address is the one used.
    quillon::testing::ScopedEnvironment m_bus{"DBUS_SESSION_BUS_ADDRESS",
                                              QByteArray("unix:path=/nonexistent/bus")};
    QTemporaryDir m_home;
    paths::ScopedSandbox m_sandbox{m_home.path()};
};

TEST_F(NoSecretService, AFindIsRefusedForNowNotAnsweredWithNoItem)
{
    // The secret may live in a keychain that is not running: whoever reads it must not act as if
    // there were none.
    const auto found = SecretServiceKeychain().find("quillon.test", "key", false);
    EXPECT_EQ(found.outcome, Outcome::Refused);
    EXPECT_TRUE(found.noStore);
    EXPECT_FALSE(found.data);
}

TEST_F(NoSecretService, ASecretThatMustNotBeInAFileIsNotKept)
{
    const auto added =
        SecretServiceKeychain().add("quillon.test", "token", "secret", WithoutStore::refuse);
    EXPECT_EQ(added.outcome, Outcome::Refused);
    EXPECT_TRUE(added.noStore);
    const auto updated =
        SecretServiceKeychain().update("quillon.test", "token", "secret", WithoutStore::refuse);
    EXPECT_EQ(updated.outcome, Outcome::Refused);
    EXPECT_FALSE(QFileInfo::exists(SecretServiceKeychain::fallbackFile("quillon.test", "token")));
    EXPECT_TRUE(
        QDir(m_home.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(NoSecretService, SecretsAllowedInAFileLiveInPrivateFilesThatOutliveTheRun)
{
    constexpr auto kInFile = WithoutStore::keepInPrivateFile;
    const QString file = SecretServiceKeychain::fallbackFile("quillon.test", "key");
    EXPECT_TRUE(file.startsWith(paths::settingsFolder() + u'/'));

    const auto added = SecretServiceKeychain().add("quillon.test", "key", "first", kInFile);
    EXPECT_EQ(added.outcome, Outcome::Success);
    EXPECT_TRUE(added.keptInFile);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(QFileInfo(file).absolutePath()), 0700u);

    const auto found = SecretServiceKeychain().find("quillon.test", "key", false);
    EXPECT_EQ(found.outcome, Outcome::Success);
    EXPECT_EQ(found.data, QByteArray("first"));
    EXPECT_TRUE(found.keptInFile);

    EXPECT_EQ(SecretServiceKeychain().add("quillon.test", "key", "second", kInFile).outcome,
              Outcome::Duplicate);
    EXPECT_EQ(SecretServiceKeychain().update("quillon.test", "key", "second", kInFile).outcome,
              Outcome::Success);
    EXPECT_EQ(SecretServiceKeychain().find("quillon.test", "key", false).data,
              QByteArray("second"));
    SecretServiceKeychain().remove("quillon.test", "key");
    EXPECT_FALSE(QFileInfo::exists(file));
}
