// The vocabulary key on a desktop whose keyring comes and goes: the session bus stays, the
// Secret Service on it does not (the harness starts none; the test runs gnome-keyring-daemon
// itself, as a login would). A keyring that is away changes nothing on disk and loses no word.
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "platform/linux/SecretServiceKeychain.h"
#include "services/Notifications.h"
#include "vocabulary/VocabularyStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>

using namespace quillon;

namespace {

const QString kService = QStringLiteral("quillon.test.vocabulary");
const QString kSecretServiceName = QStringLiteral("org.freedesktop.secrets");
constexpr int kKeyringDeadlineMs = 20'000;

bool secretServiceOnTheBus()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(kSecretServiceName);
}

// An item stored as another program (secret-tool) stores it, under the store's names.
bool storedByAnotherProcess(const QByteArray& secret)
{
    QProcess store;
    store.start(QStringLiteral("secret-tool"),
                {QStringLiteral("store"), QStringLiteral("--label=older key"),
                 QStringLiteral("server"), kService, QStringLiteral("user"),
                 QStringLiteral("key")});
    store.write(secret);
    store.closeWriteChannel();
    return store.waitForFinished(kKeyringDeadlineMs) && store.exitCode() == 0;
}

// A gnome-keyring-daemon of the test's own on the session bus, unlocked with the harness's
// password; its keyrings live in the session's data folder, so a later one finds them again.
class Keyring
{
public:
    ~Keyring() { stop(); }

    bool start()
    {
        m_daemon.start(QStringLiteral("gnome-keyring-daemon"),
                       {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                        QStringLiteral("--components=secrets")});
        if (!m_daemon.waitForStarted(kKeyringDeadlineMs))
            return false;
        // The password goes out before the channel closes: no event loop runs here to send it.
        m_daemon.write(qgetenv("QUILLON_TEST_KEYRING_PASSWORD"));
        m_daemon.waitForBytesWritten(kKeyringDeadlineMs);
        m_daemon.closeWriteChannel();
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kKeyringDeadlineMs);
        while (!secretServiceOnTheBus()) {
            if (std::chrono::steady_clock::now() > deadline ||
                m_daemon.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    bool stop()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return !secretServiceOnTheBus();
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(kKeyringDeadlineMs))
            m_daemon.kill();
        m_daemon.waitForFinished(kKeyringDeadlineMs);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kKeyringDeadlineMs);
        while (secretServiceOnTheBus() && std::chrono::steady_clock::now() < deadline)
            QThread::msleep(20);
        return !secretServiceOnTheBus();
    }

private:
    QProcess m_daemon;
};

class VocabularyKeyringDesktop : public ::testing::Test
{
protected:
    std::shared_ptr<VocabularyStore> store() const
    {
        return std::make_shared<VocabularyStore>(m_file, VocabularyKeySource::keychain(kService),
                                                 m_settings);
    }
    QByteArray fileBytes() const
    {
        QFile file(m_file);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList folderEntries() const
    {
        return QDir(m_home.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    bool keyInFile() const
    {
        return QFile::exists(platform::SecretServiceKeychain::fallbackFile(kService, "key"));
    }

    QTemporaryDir m_home;
    platform::paths::ScopedSandbox m_sandbox{m_home.path()};
    const QString m_file = m_home.filePath(QStringLiteral("vocabulary.enc"));
    std::shared_ptr<platform::MemoryDefaults> m_settings =
        std::make_shared<platform::MemoryDefaults>();
    platform::SecretServiceKeychain m_keychain;
    platform::ScopedKeychain m_scopedKeychain{m_keychain};
    Keyring m_keyring;
};

TEST_F(VocabularyKeyringDesktop, AKeyringThatIsAwayChangesNothingOnDiskAndLosesNoWord)
{
    ASSERT_FALSE(secretServiceOnTheBus()) << "the desktop starts without a keyring";
    ASSERT_TRUE(m_keyring.start());
    ASSERT_TRUE(store()->setTerms({"Alpha"}));
    const QByteArray sealed = fileBytes();
    ASSERT_TRUE(sealed.startsWith("QNV1"));
    const QStringList entries = folderEntries();

    // The bus stays, the keyring goes: the sealed file is neither set aside nor replaced.
    ASSERT_TRUE(m_keyring.stop());
    auto away = store();
    EXPECT_TRUE(away->lists().isEmpty());
    EXPECT_TRUE(away->isUnreadable());
    away->mutate([](VocabularyLists& lists) { lists.terms.append("Beta"); });
    EXPECT_EQ(away->lists().terms, QStringList{"Beta"}) << "a word added meanwhile shows at once";
    EXPECT_EQ(fileBytes(), sealed);
    EXPECT_EQ(folderEntries(), entries) << "nothing set aside, no key file";
    EXPECT_FALSE(keyInFile());

    // The keyring is back: both words, sealed with the key it kept.
    ASSERT_TRUE(m_keyring.start());
    EXPECT_EQ(store()->lists().terms, (QStringList{"Alpha", "Beta"}));
    EXPECT_EQ(store()->lists().terms, (QStringList{"Alpha", "Beta"})) << "and after a save";
    EXPECT_FALSE(keyInFile());
}

TEST_F(VocabularyKeyringDesktop, AKeyMadeWhileTheKeyringWasAwayOutlivesAnOlderOne)
{
    // An older key, whose vocabulary file is long gone.
    ASSERT_TRUE(m_keyring.start());
    ASSERT_TRUE(storedByAnotherProcess(QByteArray(32, 'k')));
    ASSERT_TRUE(m_keyring.stop());

    // No vocabulary file and no keyring: the first word gets a key kept in a private file, and
    // the application hears of it to tell the user.
    int told = 0;
    NotificationObservation notice(notifications(), notification::kVocabularyKeyInFile,
                                   [&told] { ++told; });
    ASSERT_TRUE(store()->setTerms({"Gamma"}));
    EXPECT_TRUE(keyInFile());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (told == 0 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(told, 1);
    const QByteArray sealed = fileBytes();
    ASSERT_TRUE(sealed.startsWith("QNV1"));

    ASSERT_TRUE(m_keyring.start());
    EXPECT_EQ(store()->lists().terms, QStringList{"Gamma"});
    EXPECT_EQ(fileBytes(), sealed) << "opened with the key it was sealed with";
    EXPECT_TRUE(keyInFile()) << "the newer key is never dropped for the older item";
}

} // namespace
