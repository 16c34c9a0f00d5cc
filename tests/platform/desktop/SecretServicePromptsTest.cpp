// The Secret Service's prompts against gnome-keyring on the headless desktop. With the default
// collection locked, an unlock asks the keyring's prompter (gcr-prompter) to show its dialog on
// the screen; the test answers it as a user does, on the keyboard: the keyring's password and
// Return completes it, Escape dismisses it. A prompt nobody answers ends at its limit, and one
// the prompts' end overtakes ends at once. Each wait runs on a thread of its own, as the
// keychain's queue runs it, while the test's thread plays the user.
#include "platform/linux/SecretServicePrompts.h"
#include "tests/support/KeyringLock.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace quillon::platform {
namespace {

using Answer = SecretServicePrompts::Answer;

const QString kSecrets = QStringLiteral("org.freedesktop.secrets");
const QString kDefaultCollection = QStringLiteral("/org/freedesktop/secrets/aliases/default");
constexpr int kCallLimitMs = 10'000;
// The prompter starts on demand and draws its dialog within a few seconds on a busy machine.
constexpr int kDialogLimitMs = 30'000;
// The limit of a wait that the user or the end decides long before it.
constexpr Seconds kLongLimit{120};
// What "at once" means on a loaded machine: far below any limit a wait is given here.
constexpr int kPromptlyMs = 5'000;

QDBusMessage callSecrets(const QString& path, const QString& interface, const QString& method,
                         const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(kSecrets, path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, kCallLimitMs);
}

std::optional<bool> collectionLocked()
{
    const QDBusMessage reply = callSecrets(
        kDefaultCollection, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"),
        {QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("Locked")});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

// xdotool, a second client of the X server, as the user's keyboard and eyes; whether it did what
// it was asked.
bool xdotool(const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(kCallLimitMs)) {
        process.kill();
        process.waitForFinished(kCallLimitMs);
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool promptDialogVisible()
{
    QByteArray windows;
    // A window that goes while xdotool looks makes it fail: nothing is shown then either.
    return xdotool({"search", "--onlyvisible", "--classname", "gcr-prompter"}, &windows) &&
           !windows.trimmed().isEmpty();
}

bool promptDialogShows(bool shown)
{
    return QTest::qWaitFor([shown] { return promptDialogVisible() == shown; }, kDialogLimitMs);
}

class SecretServicePromptsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Qt holds back what the session bus receives until the main thread's event loop ran
        // once after that thread first opened the bus, as the program's loop has long before any
        // keychain call. From then on the main thread stays out: it waits, the listener hears.
        QDBusConnection::sessionBus();
        QCoreApplication::processEvents();
        ASSERT_NO_FATAL_FAILURE(openPrompt());
    }

    // Locks the collection and asks to unlock it: the service hands out a prompt to show.
    void openPrompt()
    {
        quillon::testing::lockDefaultCollection();
        const QDBusMessage reply = callSecrets(
            QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Unlock"),
            {QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath(kDefaultCollection)})});
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        ASSERT_EQ(reply.arguments().size(), 2);
        m_prompt = reply.arguments().at(1).value<QDBusObjectPath>().path();
        ASSERT_TRUE(m_prompt.startsWith(QStringLiteral("/org/freedesktop/secrets/prompt/")))
            << "a locked collection is unlocked through a prompt: " << m_prompt.toStdString();
    }

    // A wait a failed check left behind ends with the test, and a prompt left open would hold
    // the prompter for the next one.
    void TearDown() override
    {
        m_prompts.end();
        callSecrets(m_prompt, QStringLiteral("org.freedesktop.Secret.Prompt"),
                    QStringLiteral("Dismiss"));
    }

    // Shows the prompt as the client does: its Prompt method, no parent window.
    bool show()
    {
        ++m_shown;
        return callSecrets(m_prompt, QStringLiteral("org.freedesktop.Secret.Prompt"),
                           QStringLiteral("Prompt"), {QString()})
                   .type() == QDBusMessage::ReplyMessage;
    }

    // Kept by the fixture too, so that a check that fails while the wait runs ends it first.
    std::shared_future<Answer> awaitOnItsOwnThread(Seconds limit)
    {
        return m_waits.emplace_back(std::async(std::launch::async, [this, limit] {
            return m_prompts.await(
                m_prompt, [this] { return show(); }, limit);
        }));
    }

    static std::optional<Answer> answerOf(const std::shared_future<Answer>& answer, int limitMs)
    {
        if (answer.wait_for(std::chrono::milliseconds(limitMs)) != std::future_status::ready)
            return std::nullopt;
        return answer.get();
    }

    SecretServicePrompts m_prompts;
    QString m_prompt;
    std::atomic<int> m_shown = 0;
    std::vector<std::shared_future<Answer>> m_waits;
};

TEST_F(SecretServicePromptsTest, APromptTheUserAnswersEndsWithTheirAnswer)
{
    struct Case
    {
        const char* name;
        std::vector<QStringList> keys; // what the user types into the dialog, in turn
        Answer answer;
        bool lockedAfter;
    };
    const QByteArray password = qgetenv("QUILLON_TEST_KEYRING_PASSWORD");
    ASSERT_FALSE(password.isEmpty());
    const Case cases[] = {
        {"the password given",
         {{"type", "--delay", "30", QString::fromUtf8(password)}, {"key", "Return"}},
         Answer::completed,
         false},
        {"the dialog cancelled", {{"key", "Escape"}}, Answer::dismissed, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each case with a prompt of its own: the fixture's first, then a new one.
        if (&test != &cases[0]) {
            ASSERT_NO_FATAL_FAILURE(openPrompt());
        }
        m_shown = 0;
        std::shared_future<Answer> answer = awaitOnItsOwnThread(kLongLimit);
        ASSERT_TRUE(promptDialogShows(true)) << "the prompter showed no dialog";
        for (const QStringList& keys : test.keys)
            ASSERT_TRUE(xdotool(keys));
        const std::optional<Answer> given = answerOf(answer, kDialogLimitMs);
        ASSERT_TRUE(given.has_value()) << "the answer was never heard";
        EXPECT_EQ(*given, test.answer);
        EXPECT_EQ(collectionLocked(), test.lockedAfter) << "the service did as answered";
        EXPECT_EQ(m_shown, 1);
        EXPECT_TRUE(promptDialogShows(false)) << "the answered dialog stayed";
    }
}

TEST_F(SecretServicePromptsTest, APromptNobodyAnswersIsGivenUpAtItsLimit)
{
    constexpr Seconds kShortLimit{2};
    QElapsedTimer waited;
    waited.start();
    std::shared_future<Answer> answer = awaitOnItsOwnThread(kShortLimit);
    ASSERT_TRUE(promptDialogShows(true));
    const std::optional<Answer> given = answerOf(answer, kDialogLimitMs);
    ASSERT_TRUE(given.has_value());
    EXPECT_EQ(*given, Answer::givenUp);
    EXPECT_GE(waited.elapsed(), kShortLimit.count() * 1000) << "given up before its limit";
    EXPECT_EQ(collectionLocked(), true);
}

TEST_F(SecretServicePromptsTest, TheEndOfThePromptsEndsAWaitUnderWayAndEveryLaterOne)
{
    std::shared_future<Answer> answer = awaitOnItsOwnThread(kLongLimit);
    ASSERT_TRUE(promptDialogShows(true));
    QElapsedTimer ended;
    ended.start();
    m_prompts.end();
    const std::optional<Answer> given = answerOf(answer, kPromptlyMs);
    ASSERT_TRUE(given.has_value()) << "the wait went on past the end";
    EXPECT_EQ(*given, Answer::givenUp);
    EXPECT_LT(ended.elapsed(), kPromptlyMs);

    // A later prompt is not even shown.
    std::shared_future<Answer> later = awaitOnItsOwnThread(kLongLimit);
    EXPECT_EQ(answerOf(later, kPromptlyMs), std::optional(Answer::givenUp));
    EXPECT_EQ(m_shown, 1);
    EXPECT_EQ(collectionLocked(), true);
}

TEST_F(SecretServicePromptsTest, APromptThatCannotBeShownIsNotWaitedFor)
{
    const QString shown = m_prompt;
    m_prompt = QStringLiteral("/org/freedesktop/secrets/prompt/none");
    QElapsedTimer waited;
    waited.start();
    std::shared_future<Answer> answer = awaitOnItsOwnThread(kLongLimit);
    EXPECT_EQ(answerOf(answer, kPromptlyMs), std::optional(Answer::notStarted));
    EXPECT_EQ(m_shown, 1);
    m_prompt = shown;
}

} // namespace
} // namespace quillon::platform
