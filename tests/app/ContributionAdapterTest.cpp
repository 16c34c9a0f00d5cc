// The contribution as the application wires it: a recorded session whose recording started
// under the user's yes is handed over at its end, drained once due and packed and uploaded to
// the loopback mock backend through the real transport; without a basis nothing is sent. The
// account's neighbours and the paste-domain reports answer from the same consent.
#include "app/ContributionAdapter.h"

#include "contribution/Consent.h"
#include "contribution/ContributeEnvironment.h"
#include "contribution/LifeCycle.h"
#include "contribution/UploadQueue.h"
#include "core/Files.h"
#include "core/Json.h"
#include "core/ScopedInstance.h"
#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "services/AccountLink.h"
#include "services/CurlTransport.h"
#include "services/L.h"
#include "services/TestBuild.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/MockBackend.h"
#include "tests/support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::app {
namespace {

using quillon::testing::MockBackend;

// Real milliseconds. A case that expects no report waits this long in full, while one that expects
// a report ends as soon as it arrives.
constexpr int kNoReportWaitMs = 1'000;

// Puts the settings, account, transport and clock in place around a contribution adapter. Members
// are built in the order they are declared and destroyed in reverse, so that order matters: the
// sandbox needs the temporary home, the API address needs the running mock, and the session path
// needs the sandboxed data folder.
class ContributionWiring : public ::testing::Test
{
protected:
    // The body runs once the members exist, the adapter included. Tests call contribution.start()
    // themselves, after the account, the queue file and the temporary folder have been set here.
    ContributionWiring()
    {
        store->setString(QString::fromLatin1(Contribute::kAccountKey), "acct-1");
        account.readToken = [] { return StoredToken::found("stored-token"); };
        localisation.preferredLanguages = QStringList{"en"};
        environment.queueFile = home.filePath("queue.json");
        fileHooks.tempRoot = home.filePath("tmp");
        QDir().mkpath(fileHooks.tempRoot);
        QDir().mkpath(session);
    }
    ~ContributionWiring() override
    {
        // Members are destroyed only after this body, so work falling due within these 600 virtual
        // seconds still finds the objects it uses, and it runs with the consent withdrawn.
        Contribute::setConsent(false, std::nullopt);
        time.advance(600);
    }

    // What the recording and its processing leave in the folder.
    void recordSession()
    {
        writeFile("session.md", "# Session\n\nhello\n");
        writeFile("events.jsonl", "{\"kind\":\"click\",\"shot\":1,\"t\":1.0}\n");
        QImage shot(32, 24, QImage::Format_RGB32);
        shot.fill(Qt::red);
        // A failed ASSERT here leaves only this helper, not the test that called it. The picture's
        // name matches shot 1 in the event line above.
        ASSERT_TRUE(shot.save(QDir(session).filePath("1.jpg"), "JPEG"));
    }
    void writeFile(const char* name, const QByteArray& bytes)
    {
        // The file is closed, and so flushed, when it goes out of scope; the bytes are on disk
        // before the session is handed over.
        QFile file(QDir(session).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    std::vector<MockBackend::Received> requestsTo(const std::string& path) const
    {
        return mock.allTo(path);
    }
    // Virtual time runs the drain; the mock answers in real time meanwhile.
    bool serveUntil(const std::function<bool()>& done)
    {
        // Two clocks run here: the wait gives up after 15 s of real time, while the step moves
        // virtual time by 0.05 s at a go so that timers fall due between network events.
        return quillon::testing::waitUntil(done, 15'000, [this] { time.advance(0.05); });
    }

    QTemporaryDir home;
    platform::paths::ScopedSandbox sandbox{home.path()};
    std::shared_ptr<platform::MemoryDefaults> store = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings settings{store};
    MockBackend mock;
    CurlTransport curl;
    ScopedHttpTransport transport{curl};
    quillon::testing::ScopedEnvironment api{"QUILLON_API", mock.baseAddress().toUtf8()};
    TestBuildHooks build;
    LocalisationHooks localisation;
    AccountLink account;
    FileHooks fileHooks;
    VirtualTime time;
    Contribute::ContributeEnvironment environment;
    // Only a path; the constructor creates the folder.
    QString session = QDir(platform::paths::dataFolder()).filePath("abcd");
    ContributionAdapter contribution;
};

TEST_F(ContributionWiring, AfterAYesTheRecordedSessionIsPackedAndUploaded)
{
    contribution.start([] { return false; });
    // Consent must come before writeMarker(), which notes the basis as the recording starts; a
    // session marked without one is not queued later.
    Contribute::setConsent(true, QStringLiteral("row"));
    contribution.writeMarker(session, false);
    recordSession();
    contribution.enqueue(session);
    // Makes the drain due exactly. The upload then needs real socket traffic, hence the wait
    // below.
    time.advance(Contribute::kDrainAfterEnqueueSeconds);
    ASSERT_TRUE(serveUntil([this] { return !requestsTo("/api/contrib/finish").empty(); }));

    // A set, because the order in which the parts arrive doesn't matter.
    std::set<std::string> stored;
    for (const MockBackend::StoredPart& part : mock.storedParts())
        stored.insert(part.name);
    // The screenshot goes as an HEIC copy: libheif's encoder is installed here.
    EXPECT_EQ(stored, (std::set<std::string>{"session.md", "events.jsonl", "1.heic"}));
    const auto start = requestsTo("/api/contrib/start");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0].header("authorization"), "Bearer stored-token");
    const JsonObject finish =
        parseJson(QByteArray::fromStdString(requestsTo("/api/contrib/finish")[0].body))->toObject();
    EXPECT_EQ(finish.value("meta").toObject().value("basis"), JsonValue("consent"));
    // The mock sees the finish request before the client has its answer, so the queue may empty a
    // little later and has to be waited for.
    ASSERT_TRUE(serveUntil([] { return Contribute::queueSnapshot().empty(); }));
}

TEST_F(ContributionWiring, WithoutABasisNothingIsSent)
{
    contribution.start([] { return false; });
    contribution.writeMarker(session, false);
    recordSession();
    contribution.enqueue(session);
    // One second past the moment a drain would be due. The real event loop and another virtual
    // second then give a wrongly started upload the chance to show itself before the checks for
    // nothing.
    time.advance(Contribute::kDrainAfterEnqueueSeconds + 1);
    quillon::testing::runEventLoopFor(300);
    time.advance(1);
    EXPECT_TRUE(Contribute::queueSnapshot().empty());
    EXPECT_TRUE(requestsTo("/api/contrib/start").empty());
    EXPECT_TRUE(mock.storedParts().empty());
    EXPECT_FALSE(QFile::exists(QDir(session).filePath(".contribute.json")));
}

TEST_F(ContributionWiring, TheAccountAndThePasteReportsFollowTheSameConsent)
{
    const ContributionConsentInPlace consent;
    // The override that the object above has put in place; the pointer is usable only while that
    // object lives.
    const PasteDomains::Consent* reports = ScopedOverride<PasteDomains::Consent>::active();
    ASSERT_NE(reports, nullptr);
    EXPECT_EQ(reports->basis(), std::nullopt);
    Contribute::setConsent(true, std::nullopt);
    // The basis carries the consent version after the colon, so it must agree with version()
    // below.
    EXPECT_EQ(reports->basis(), QStringLiteral("consent:5"));
    EXPECT_EQ(reports->version(), 5);
    EXPECT_EQ(reports->bearerToken(), std::make_pair(true, std::optional<QString>("stored-token")));

    account::AccountNeighbours neighbours = account::standInNeighbours();
    installContributionNeighbours(neighbours);
    // Queued for acct-1, so that the switch to acct-2 has something to clear: one account's
    // sessions must not go out under another.
    Contribute::addToQueue(session, time.wallTime(), "c_1", "acct-1", "consent:5");
    neighbours.switchContributionAccount(QStringLiteral("acct-2"));
    EXPECT_TRUE(Contribute::queueSnapshot().empty());
    EXPECT_EQ(reports->basis(), std::nullopt); // the other account has said nothing yet
    neighbours.storeContributionDefault(QStringLiteral("on"));
    // Defaults are kept by account id, so the value lands under the account switched to, not under
    // acct-1.
    EXPECT_EQ(store->dictionary(Contribute::kServerDefaultKey)->value("acct-2"), QVariant("on"));
}

// A verified image paste's report leaves only under the user's own yes, with its version and the
// account's token: a server's default alone is no basis, and a withdrawal stops the reports.
TEST_F(ContributionWiring, PasteDomainReportsAreSentOnlyUnderTheUsersYes)
{
    const std::string reportPath = "/api/paste-domains/report";
    mock.script(reportPath, MockBackend::Answer{});
    const ContributionConsentInPlace consent;
    PasteDomains::ReportHooks reports;
    // A store of the test's own, with its cache file in the temporary home, keeps hosts reported
    // elsewhere from affecting the counts.
    ScopedInstance<PasteDomains::Store> cache;
    PasteDomains::useCacheFile(home.filePath("paste-domains.json"));
    // Long enough for a report under way to reach the mock.
    const auto reportsSentAfter = [&](const QString& host) {
        // Returns the difference from this count, so requests from earlier calls don't add to the
        // result. The outcome of the wait is ignored because running out of time is what the zero
        // cases expect.
        const std::size_t before = requestsTo(reportPath).size();
        PasteDomains::report(host, true);
        quillon::testing::waitUntil([&] { return requestsTo(reportPath).size() > before; },
                                    kNoReportWaitMs, [this] { time.advance(0.05); });
        return requestsTo(reportPath).size() - before;
    };

    Contribute::storeServerDefault(QStringLiteral("on"));
    EXPECT_EQ(reportsSentAfter(QStringLiteral("docs.example.com")), 0u)
        << "the server's default is not the user's yes";

    Contribute::setConsent(true, QStringLiteral("row"));
    // The same host as above: the attempt made without a basis must not stop it from being
    // reported now.
    EXPECT_EQ(reportsSentAfter(QStringLiteral("docs.example.com")), 1u);
    const auto sent = requestsTo(reportPath);
    ASSERT_EQ(sent.size(), 1u);
    const JsonObject body = parseJson(QByteArray::fromStdString(sent[0].body))->toObject();
    EXPECT_EQ(body.value("domain"), JsonValue("docs.example.com"));
    EXPECT_EQ(exactInteger(body.value("consent_version")), Contribute::kConsentVersion);
    EXPECT_EQ(sent[0].header("authorization"), "Bearer stored-token");

    // The host enters the cache only after the request has reached the mock, so this waits for the
    // report to be completed before consent is withdrawn.
    ASSERT_TRUE(
        serveUntil([] { return PasteDomains::loadCache().reported.contains("docs.example.com"); }));

    Contribute::setConsent(false, QStringLiteral("row"));
    // A host not reported before, so the zero can't be put down to an earlier report of the same
    // one.
    EXPECT_EQ(reportsSentAfter(QStringLiteral("chat.example.org")), 0u)
        << "withdrawn: nothing more is reported";
}

} // namespace
} // namespace quillon::app
