#include "app/SingleInstance.h"

#include "core/Files.h"
#include "core/VirtualTime.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

namespace quillon::app {
namespace {

TEST(SingleInstance, OlderCopiesByTheirWholeBuildNumber)
{
    struct Case
    {
        const char* running;
        const char* ours;
        bool older;
    };
    const Case cases[] = {{"119", "120", true},  {"120", "120", false}, {"121", "120", false},
                          {"+119", "120", true}, {"-5", "3", true},     {"1.2", "120", false},
                          {"", "120", false},    {"119", "1.0", false}, {"12a", "120", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.running) + " / " + c.ours);
        EXPECT_EQ(isOlderCopy(c.running, c.ours), c.older);
    }
}

TEST(SingleInstance, MessagesAreOneLineOfAKnownForm)
{
    for (const InstanceMessage& message :
         {InstanceMessage{InstanceRequest::version}, InstanceMessage{InstanceRequest::showMain},
          InstanceMessage{InstanceRequest::quit},
          InstanceMessage{InstanceRequest::openUrl, "quillon://auth?code=1"}}) {
        const std::optional<InstanceMessage> decoded = InstanceMessage::decode(message.encoded());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->request, message.request);
        EXPECT_EQ(decoded->url, message.url);
    }
    EXPECT_FALSE(InstanceMessage::decode("open https://example.com\n"));
    EXPECT_FALSE(InstanceMessage::decode("delete everything\n"));
}

class RunningCopy : public ::testing::Test
{
protected:
    QTemporaryDir m_root;
    FileHooks m_files;
    RunningCopy() { m_files.tempRoot = m_root.path(); }

    // Runs the call on another thread while this one serves the server's events.
    template<typename Call> auto whileServing(Call call)
    {
        std::atomic<bool> done = false;
        decltype(call()) result{};
        std::thread caller([&] {
            result = call();
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        caller.join();
        QCoreApplication::processEvents();
        return result;
    }
};

TEST_F(RunningCopy, ASecondStartHandsOverToTheSameVersionAndItShowsItsWindow)
{
    int shown = 0;
    QString opened;
    SingleInstance running;
    ASSERT_TRUE(running.listen("120", {.showMain = [&] { ++shown; },
                                       .openUrl = [&](const QString& url) { opened = url; }}));
    EXPECT_EQ(whileServing([] { return SingleInstance::handOverToRunningCopy("120"); }),
              HandOver::handedOver);
    EXPECT_EQ(shown, 1);
    whileServing([] {
        return SingleInstance::send({InstanceRequest::openUrl, "quillon://account"});
    });
    EXPECT_EQ(opened, "quillon://account");
}

TEST_F(RunningCopy, AnOlderRunningCopyIsAskedToQuit)
{
    int quits = 0, shown = 0;
    SingleInstance running;
    ASSERT_TRUE(running.listen("119", {.showMain = [&] { ++shown; }, .quit = [&] { ++quits; }}));
    EXPECT_EQ(whileServing([] { return SingleInstance::handOverToRunningCopy("120"); }),
              HandOver::noRunningCopy);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(shown, 0);
}

// Serves the server's events until `done` holds or ten seconds have passed. (A count of turns
// would be no time at all: a turn with nothing pending returns at once.)
template<typename Condition> bool serveUntil(Condition done)
{
    constexpr int kServeLimitMs = 10'000;
    const QDeadlineTimer deadline(kServeLimitMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST_F(RunningCopy, AClientThatSendsNothingIsDroppedAndTheCopyStillAnswers)
{
    VirtualTime time;
    SingleInstance running;
    ASSERT_TRUE(running.listen("120", {}));
    // One more idle client than are served: the last is dropped at once, the rest at the deadline.
    std::deque<QLocalSocket> idle(kMostInstanceClients + 1);
    for (QLocalSocket& client : idle)
        client.connectToServer(instanceSocketPath());
    auto connected = [&] {
        return std::count_if(idle.begin(), idle.end(), [](const QLocalSocket& client) {
            return client.state() == QLocalSocket::ConnectedState;
        });
    };
    EXPECT_TRUE(serveUntil([&] { return connected() == kMostInstanceClients; }));
    EXPECT_EQ(connected(), kMostInstanceClients);
    time.advance(kSingleInstanceReplyMs / 1000.0);
    EXPECT_TRUE(serveUntil([&] { return connected() == 0; }));
    EXPECT_EQ(whileServing([] { return SingleInstance::send({InstanceRequest::version}); }),
              std::optional<QString>("120"));
}

// A request line is acted on only when it ended within the limit: the first piece of a longer
// line is an address cut short.
TEST_F(RunningCopy, ALineLongerThanTheLimitIsRefusedNotCut)
{
    const QByteArray start = "open quillon://auth?code=";
    struct Case
    {
        const char* label;
        qint64 length; // the line feed included
        bool actedOn;
    };
    const Case cases[] = {{"at the limit", kLongestInstanceLine, true},
                          {"one byte more", kLongestInstanceLine + 1, false},
                          {"far beyond", 3 * kLongestInstanceLine, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QStringList opened;
        SingleInstance running;
        ASSERT_TRUE(running.listen("120", {.openUrl = [&](const QString& url) { opened << url; }}));
        const QByteArray line =
            start + QByteArray(qsizetype(c.length) - start.size() - 1, 'a') + '\n';
        QLocalSocket client;
        client.connectToServer(instanceSocketPath());
        ASSERT_TRUE(client.waitForConnected(1000));
        client.write(line);
        client.flush();
        serveUntil([&] {
            return !opened.isEmpty() || client.state() == QLocalSocket::UnconnectedState;
        });
        if (c.actedOn) {
            ASSERT_EQ(opened.size(), 1);
            EXPECT_EQ(opened.front().toUtf8() + '\n', line.mid(5));
        } else {
            EXPECT_TRUE(opened.isEmpty()) << opened.value(0).size() << " bytes acted on";
            EXPECT_EQ(client.state(), QLocalSocket::UnconnectedState);
        }
    }
}

TEST_F(RunningCopy, AFailedAcceptClosesTheSocketAndTheCopyListensAgain)
{
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' own checks open descriptors (a pipe to probe memory), so starving the
    // process of them makes those checks report faults that are not there.
    GTEST_SKIP() << "starves the process of descriptors, which the sanitizers need";
#endif
    VirtualTime time;
    SingleInstance running;
    ASSERT_TRUE(running.listen("120", {}));
    // Leave the client one descriptor, so the server's accept finds none: the socket closes.
    rlimit limits{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limits), 0);
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit tight = limits;
    tight.rlim_cur = rlim_t(lowestFree + 1);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    {
        QLocalSocket client;
        client.connectToServer(instanceSocketPath());
        serveUntil([] { return !QFile::exists(instanceSocketPath()); });
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limits), 0);
    }
    ASSERT_FALSE(QFile::exists(instanceSocketPath())) << "the accept did not fail";
    time.advance(kInstanceRelistenSeconds);
    EXPECT_EQ(whileServing([] { return SingleInstance::handOverToRunningCopy("120"); }),
              HandOver::handedOver);
}

TEST_F(RunningCopy, WithNobodyRunningTheLaunchGoesOn)
{
    EXPECT_EQ(SingleInstance::handOverToRunningCopy("120"), HandOver::noRunningCopy);
    // A socket file that nobody listens on any more (a copy that crashed) is no copy either.
    QLocalServer crashed;
    ASSERT_TRUE(crashed.listen(instanceSocketPath()));
    crashed.close();
    QFile(instanceSocketPath()).open(QIODevice::WriteOnly);
    SingleInstance next;
    EXPECT_TRUE(next.listen("120", {}));
}

// A copy is there whatever state its socket is in: a later start either reaches it or stops, and
// never becomes a second copy or takes the socket over.
TEST_F(RunningCopy, AStartWhileTheCopyIsAtItsClientLimitNeverBecomesASecondCopy)
{
    constexpr double kShortLimit = 1.0;
    SingleInstance running;
    ASSERT_TRUE(running.listen("120", {}));
    std::deque<QLocalSocket> idle(kMostInstanceClients);
    for (QLocalSocket& client : idle)
        client.connectToServer(instanceSocketPath());
    ASSERT_TRUE(serveUntil([&] {
        return std::all_of(idle.begin(), idle.end(), [](const QLocalSocket& client) {
            return client.state() == QLocalSocket::ConnectedState;
        });
    }));
    EXPECT_NE(whileServing([&] {
                  return SingleInstance::handOverToRunningCopy("120", {}, kShortLimit);
              }),
              HandOver::noRunningCopy);
    SingleInstance second;
    EXPECT_FALSE(second.listen("120", {})) << "a second copy took the socket over";
    idle.clear();
    EXPECT_EQ(whileServing([] { return SingleInstance::send({InstanceRequest::version}); }),
              std::optional<QString>("120"))
        << "the running copy no longer answers on its socket";
}

TEST_F(RunningCopy, ACopyThatDoesNotAnswerInTimeLeavesTheStartUnableToReachIt)
{
    constexpr double kShortLimit = 1.0;
    // A copy whose main loop is held up: its socket takes connections but nothing answers.
    QLocalServer hung;
    ASSERT_TRUE(hung.listen(instanceSocketPath()));
    EXPECT_EQ(SingleInstance::handOverToRunningCopy("120", {}, kShortLimit), HandOver::unreachable);
    SingleInstance second;
    EXPECT_FALSE(second.listen("120", {})) << "a second copy took the socket over";
    EXPECT_TRUE(hung.isListening());
}

// A copy whose main loop is slow: it takes each request, and answers only after a delay, or
// sends its answer a piece at a time and never ends the line.
class SlowCopy
{
public:
    enum class Answering { late, neverEnding };
    static constexpr std::chrono::milliseconds kPieceInterval{100};

    SlowCopy(Answering answering, std::chrono::milliseconds delay)
    {
        m_server.listen(instanceSocketPath());
        QObject::connect(&m_server, &QLocalServer::newConnection, &m_server, [=, this] {
            while (QLocalSocket* socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QLocalSocket::readyRead, socket,
                                 [=, this] { take(socket, answering, delay); });
        });
    }
    bool isListening() const { return m_server.isListening(); }
    const QStringList& requests() const { return m_requests; }

private:
    void take(QLocalSocket* socket, Answering answering, std::chrono::milliseconds delay)
    {
        if (!socket->canReadLine())
            return;
        m_requests << QString::fromUtf8(socket->readLine()).trimmed();
        switch (answering) {
        case Answering::late:
            QTimer::singleShot(delay, socket, [socket] { socket->write("120\n"); });
            break;
        case Answering::neverEnding: {
            auto* pieces = new QTimer(socket);
            QObject::connect(pieces, &QTimer::timeout, socket, [socket] { socket->write("1"); });
            pieces->start(kPieceInterval);
            break;
        }
        }
    }

    QLocalServer m_server;
    QStringList m_requests;
};

TEST_F(RunningCopy, ASlowCopyIsWaitedForUpToTheLimitAndNoLonger)
{
    // Later than one request's own reply time, well within the hand-over's limit.
    const std::chrono::milliseconds lateAnswer(kSingleInstanceReplyMs + 500);
    constexpr double kShortLimit = 1.0;
    struct Case
    {
        const char* name;
        SlowCopy::Answering answering;
        double limitSeconds;
        HandOver expected;
        std::string requests; // as the copy took them, one after the other
    };
    const Case cases[] = {
        {"it answers late, within the limit", SlowCopy::Answering::late, kHandOverLimitSeconds,
         HandOver::handedOver, "version showMain"},
        {"its answer never ends", SlowCopy::Answering::neverEnding, kShortLimit,
         HandOver::unreachable, "version"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        SlowCopy copy(row.answering, lateAnswer);
        ASSERT_TRUE(copy.isListening());
        EXPECT_EQ(whileServing([&] {
                      return SingleInstance::handOverToRunningCopy("120", {}, row.limitSeconds);
                  }),
                  row.expected);
        EXPECT_EQ(copy.requests().join(u' ').toStdString(), row.requests);
    }
}

} // namespace
} // namespace quillon::app
