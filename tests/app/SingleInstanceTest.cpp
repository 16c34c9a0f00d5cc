#include "app/SingleInstance.h"

#include "core/Files.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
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
    EXPECT_TRUE(whileServing([] { return SingleInstance::handOverToRunningCopy("120"); }));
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
    EXPECT_FALSE(whileServing([] { return SingleInstance::handOverToRunningCopy("120"); }));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(shown, 0);
}

TEST_F(RunningCopy, WithNobodyRunningTheLaunchGoesOn)
{
    EXPECT_FALSE(SingleInstance::handOverToRunningCopy("120"));
}

} // namespace
} // namespace quillon::app
