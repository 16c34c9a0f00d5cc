// The services' stop on the real (headless) desktop: the workspace's watch and the connection the
// desktop's reads use go with them, and a read of the workspace after the stop finds no
// application rather than a closed connection.
#include "app/AppServices.h"

#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/fixtures/FixtureWindow.h"
#include "vocabulary/Vocabulary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>

#include <unistd.h>

namespace quillon::app {
namespace {

using quillon::testing::FixtureWindow;

std::set<QString> processThreads()
{
    const QStringList ids =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return {ids.begin(), ids.end()};
}

// The threads that came since `before`, each with its name, for a failure's message.
std::vector<std::string> threadsSince(const std::set<QString>& before)
{
    std::vector<std::string> came;
    for (const QString& id : processThreads()) {
        if (before.contains(id))
            continue;
        QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(id));
        const QByteArray read = name.open(QIODevice::ReadOnly) ? name.readAll().trimmed() : "gone";
        came.push_back(id.toStdString() + " (" + read.toStdString() + ")");
    }
    return came;
}

// How many connections this process has open to the X server, as the server's X-Resource
// extension tells its clients' processes, without the one that asks. None when the server
// cannot be asked.
std::optional<int> connectionsOfThisProcess()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    std::optional<int> count;
    if (!xcb_connection_has_error(connection)) {
        const xcb_res_client_id_spec_t everyClient{.client = XCB_NONE,
                                                   .mask = XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        xcb_res_query_client_ids_reply_t* reply = xcb_res_query_client_ids_reply(
            connection, xcb_res_query_client_ids(connection, 1, &everyClient), nullptr);
        if (reply) {
            count = -1; // the asking connection is one of this process's
            for (auto id = xcb_res_query_client_ids_ids_iterator(reply); id.rem;
                 xcb_res_client_id_value_next(&id)) {
                const uint32_t* pid = xcb_res_client_id_value_value(id.data);
                if (xcb_res_client_id_value_value_length(id.data) == 1 &&
                    *pid == uint32_t(::getpid()))
                    ++*count;
            }
        }
        std::free(reply);
    }
    xcb_disconnect(connection);
    return count;
}

// The services of a diagnostic run: settings in memory, folders in a temporary home and an
// isolated vocabulary store.
class AppServicesDesktopTest : public ::testing::Test
{
protected:
    ~AppServicesDesktopTest() override { VocabularyStore::discardAllIsolated(); }

    QTemporaryDir m_home;
    platform::paths::ScopedSandbox m_sandbox{m_home.path()};
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    Vocabulary::ScopedStore m_vocabulary{VocabularyStore::isolatedForSelfCheck()};
};

TEST_F(AppServicesDesktopTest, TheStopEndsTheWorkspacesWatchAndClosesTheDesktopsConnection)
{
    FixtureWindow front("line");
    ASSERT_TRUE(front.labelCentre);
    const std::set<QString> before = processThreads();
    // Qt's own, when the test runs on the desktop's platform.
    const std::optional<int> others = connectionsOfThisProcess();
    ASSERT_TRUE(others);

    AppServices services;
    platform::Workspace& workspace = platform::workspace();
    workspace.startWatching();
    ASSERT_TRUE(quillon::testing::waitUntil([&] {
        return workspace.frontApplication().value_or(platform::RunningApplication{}).pid ==
               front.pid();
    })) << "the workspace reads the desktop while the services run";
    EXPECT_EQ(connectionsOfThisProcess(), *others + 2) << "the reads' connection and the watch's";
    EXPECT_THAT(threadsSince(before), ::testing::Not(::testing::IsEmpty()));

    EXPECT_TRUE(services.stop());
    EXPECT_THAT(threadsSince(before), ::testing::IsEmpty()) << "the watch's thread ended";
    EXPECT_EQ(connectionsOfThisProcess(), others);
    EXPECT_EQ(workspace.frontApplication(), std::nullopt);
    EXPECT_THAT(workspace.runningApplications(), ::testing::IsEmpty());
}

} // namespace
} // namespace quillon::app
