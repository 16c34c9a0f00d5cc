// The Linux update engine against the mock backend's feed, under the updater: which feed answers
// are updates (a page that may be opened only when it is https on the product's host), a newer
// build held until the user asks and then handed to the desktop, an older one not offered.
#include "support/FeedUpdateEngine.h"
#include "platform/MemoryDefaults.h"
#include "services/AccountLink.h"
#include "services/CurlTransport.h"
#include "services/L.h"
#include "services/ProductSite.h"
#include "services/TestBuild.h"
#include "support/Updater.h"
#include "tests/support/LoopbackBackend.h"
#include "tests/support/MockBackend.h"
#include "tests/support/ScopedEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <mutex>

using namespace quillon;
using namespace quillon::support;
using quillon::testing::MockBackend;

namespace {

// The path is kept with its leading slash, as the mock backend scripts and records it. start()
// cuts that first character off before handing the path to the engine, so a value without the
// slash would lose a letter there.
const std::string kFeed = "/api/update-feed";

// The host comes from productHost(), so the rows follow whatever host the program is built with.
// `rest` has to begin with a slash, or it would lengthen the host name instead of adding a path.
QString page(const QString& rest)
{
    return QStringLiteral("https://") + productHost() + rest;
}

TEST(FeedEntries, OnlyAnHttpsPageOnTheProductHostMakesAnUpdate)
{
    struct Row
    {
        const char* label;
        JsonObject answer;
        bool update;
    };
    const QString download = page(QStringLiteral("/download"));
    // The rows with a bad page keep a valid version and build, so only the address can reject
    // them. The look-alike address begins with the product host and would pass a prefix test,
    // while the one with user info names exactly the right host and would pass a comparison of
    // hosts alone.
    const std::vector<Row> rows = {
        {"complete", {{"version", "2.0"}, {"build", 7}, {"page", download}}, true},
        {"plain http",
         {{"version", "2.0"}, {"build", 7}, {"page", QString("http://" + productHost())}},
         false},
        {"another host",
         {{"version", "2.0"}, {"build", 7}, {"page", "https://downloads.example.org/q"}},
         false},
        {"a look-alike host",
         {{"version", "2.0"},
          {"build", 7},
          {"page", QString("https://" + productHost() + ".example.org/")}},
         false},
        {"user info",
         {{"version", "2.0"}, {"build", 7}, {"page", QString("https://u@" + productHost())}},
         false},
        {"no version", {{"build", 7}, {"page", download}}, false},
        {"a build that is no whole number",
         {{"version", "2.0"}, {"build", 7.5}, {"page", download}},
         false},
        {"no page", {{"version", "2.0"}, {"build", 7}}, false},
        {"a version that is not dotted numbers",
         {{"version", "2.0-beta"}, {"build", 7}, {"page", download}},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(readFeedEntry(row.answer).has_value(), row.update);
    }
}

// Parts compare as numbers: 0.1.10 is newer than 0.1.9 because 10 exceeds 9, although as text it
// sorts first. A missing part counts as zero, so 1.0 is not newer than 1.0.0. An offer that is not
// dotted numbers is never newer, even 2.0-beta against 0.1.0.
TEST(FeedVersions, WholeVersionsAreComparedPartByPart)
{
    struct Row
    {
        const char* offered;
        const char* running;
        bool newer;
    };
    const std::vector<Row> rows = {
        {"0.2.0", "0.1.9", true},   {"0.1.9", "0.2.0", false}, {"0.1.10", "0.1.9", true},
        {"1.0", "1.0.0", false},    {"1.0.1", "1.0", true},    {"0.1.0", "0.1.0", false},
        {"2.0-beta", "0.1.0", false}, {"", "0.1.0", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.offered) + " against " + row.running);
        EXPECT_EQ(isNewerVersion(QString::fromUtf8(row.offered), QString::fromUtf8(row.running)),
                  row.newer);
    }
}

class FeedUnderTheUpdater : public ::testing::Test
{
protected:
    FeedUnderTheUpdater()
    {
        m_backend.localisation.preferredLanguages = QStringList{QStringLiteral("en")};
        // With no stored token the program is signed out, which is the state in which the feed is
        // expected to be asked without an authorization header.
        m_backend.account.readToken = [] { return StoredToken::notFound(); };
    }

    // Call this before start(), so that the answer is in place when the updater first asks. The
    // page is always acceptable, which leaves the version to decide whether an update is offered.
    void answerFeed(const QString& version, std::int64_t build)
    {
        m_backend.mock.script(
            kFeed, MockBackend::Answer{.body = writeJson(JsonObject{{"version", version},
                                                                    {"build", build},
                                                                    {"page", page("/download")}})
                                                   .toStdString()});
    }

    // Neither the package repository nor the software updates program takes the update here, so
    // what remains to observe is the address handed to openAddress. It is recorded and no browser
    // is started.
    void start()
    {
        UpdateInstaller installer{
            .fromPackageRepository = [] { return false; },
            .openSoftwareUpdates = [] { return false; },
            .openAddress =
                [this](const QUrl& address) {
                    std::lock_guard lock(m_lock);
                    m_opened.append(address.toString());
                },
            .showCommand = [](const QString&) {},
        };
        m_updater.start(std::make_unique<FeedUpdateEngine>(QString::fromStdString(kFeed).mid(1),
                                                           std::make_unique<Standard>(),
                                                           std::move(installer)),
                        [] { return false; });
    }

    // The condition is tested once more after the loop, so one that came true during the last turn
    // still counts although the time is up. It is evaluated many times and must have no side
    // effects.
    template<typename Condition> static bool serveUntil(Condition condition)
    {
        QElapsedTimer waited;
        waited.start();
        while (!condition() && waited.elapsed() < 15000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return condition();
    }

    // Returns a copy made under the lock, so a test can compare it while the pool may still be
    // appending.
    QStringList opened()
    {
        std::lock_guard lock(m_lock);
        return m_opened;
    }

    // Shows nothing and ignores the actions it is handed, so an update can move on only through
    // the calls a test makes on the updater.
    struct Standard : StandardUpdateDriver
    {
        void showUserInitiatedUpdateCheck() override {}
        void showInformationOnlyUpdate(const UpdateItem&, EngineAction) override {}
        void showUpdateNotFound(const QString&, EngineAction) override {}
        void showUpdaterError(const QString&, EngineAction) override {}
        void showUpdateInFocus() override {}
        void dismissUpdateInstallation() override {}
    };

    quillon::testing::LoopbackBackend m_backend;
    Updater m_updater;
    std::mutex m_lock;
    QStringList m_opened; // guarded by m_lock: the installer runs on the pool
};

TEST_F(FeedUnderTheUpdater, ANewerBuildIsHeldUntilAskedAndThenItsPageIsOpened)
{
    // A newer version whose build number is lower than any the running program could have.
    answerFeed(QStringLiteral("9.9"), 0);
    start();
    ASSERT_TRUE(serveUntil([&] { return m_updater.phase() == UpdatePhase::ready; }));
    EXPECT_EQ(m_updater.version(), QStringLiteral("9.9"));
    EXPECT_TRUE(opened().isEmpty()) << "nothing is opened before the user asks";
    EXPECT_FALSE(m_updater.installIfReady()) << "a relaunch does not install a held update";

    // The phase changes within the call itself, as no event is served before it is read. The page
    // is opened later from the pool, hence the wait.
    m_updater.primaryAction();
    EXPECT_EQ(m_updater.phase(), UpdatePhase::installing);
    ASSERT_TRUE(serveUntil([&] { return !opened().isEmpty(); }));
    EXPECT_EQ(opened(), QStringList{page(QStringLiteral("/download"))});
    EXPECT_TRUE(m_backend.mock.lastTo(kFeed)->header("authorization") == std::nullopt);
}

// The build number of 1,000,000 would win any comparison by build; the version 0.0.9 has to decide
// alone.
TEST_F(FeedUnderTheUpdater, AnOlderVersionIsNotOfferedWhateverItsBuildNumber)
{
    answerFeed(QStringLiteral("0.0.9"), 1'000'000);
    start();
    // Before the feed has been asked the phase could be none for that reason alone, and the test
    // would prove nothing. The request reaching the mock does not mean its answer has been handled
    // either, so the next line waits until another check is possible.
    ASSERT_TRUE(serveUntil([&] { return m_backend.mock.lastTo(kFeed).has_value(); }));
    serveUntil([&] { return m_updater.canCheck(); });
    EXPECT_EQ(m_updater.phase(), UpdatePhase::none);
    EXPECT_TRUE(m_updater.menuState().enabled);
}

} // namespace
