// Without any Secret Service the Linux keychain keeps secrets in private files, so they outlive
// the run.
#include "platform/Paths.h"
#include "platform/linux/SecretServiceKeychain.h"
#include "tests/support/ScopedEnvironment.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quillon::platform;
using Outcome = Keychain::Outcome;

namespace {

unsigned modeOf(const QString& path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777 : 0;
}

} // namespace

TEST(NoSecretService, SecretsLiveInPrivateFilesThatOutliveTheRun)
{
    // No bus at all: the process has not connected to one yet, so this address is the one used.
    quillon::testing::ScopedEnvironment bus("DBUS_SESSION_BUS_ADDRESS",
                                            QByteArray("unix:path=/nonexistent/bus"));
    QTemporaryDir home;
    paths::ScopedSandbox sandbox(home.path());
    const QString file = SecretServiceKeychain::fallbackFile("quillon.test", "key");
    EXPECT_TRUE(file.startsWith(paths::settingsFolder() + u'/'));

    EXPECT_EQ(SecretServiceKeychain().find("quillon.test", "key", false).outcome, Outcome::NoItem);
    const auto added = SecretServiceKeychain().add("quillon.test", "key", "first");
    EXPECT_EQ(added.outcome, Outcome::Success);
    EXPECT_TRUE(added.keptInFile);
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(QFileInfo(file).absolutePath()), 0700u);

    const auto found = SecretServiceKeychain().find("quillon.test", "key", false);
    EXPECT_EQ(found.outcome, Outcome::Success);
    EXPECT_EQ(found.data, QByteArray("first"));
    EXPECT_TRUE(found.keptInFile);

    EXPECT_EQ(SecretServiceKeychain().add("quillon.test", "key", "second").outcome,
              Outcome::Duplicate);
    EXPECT_EQ(SecretServiceKeychain().update("quillon.test", "key", "second").outcome,
              Outcome::Success);
    EXPECT_EQ(SecretServiceKeychain().find("quillon.test", "key", false).data,
              QByteArray("second"));
    SecretServiceKeychain().remove("quillon.test", "key");
    EXPECT_FALSE(QFileInfo::exists(file));
}
