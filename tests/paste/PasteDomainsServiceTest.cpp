// The paste-domain lists against the loopback mock backend: the anonymous fetch, one fetch at a
// time, the cache file and its rules, and the reports with their consent and domain filter.
#include "paste/PasteDomains.h"

#include "core/IsoDate.h"
#include "core/ScopedInstance.h"
#include "platform/MemoryDefaults.h"
#include "services/CurlTransport.h"
#include "services/L.h"
#include "tests/support/MockBackend.h"
#include "tests/support/ScopedEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using testing::MockBackend;

// An upper limit in real time, not a delay: the waits return as soon as their condition holds.
// These tests use real loopback requests and the Qt event loop, not virtual time.
constexpr int kDeadlineMs = 10000;
const std::string kListPath = "/api/paste-domains";
const std::string kReportPath = "/api/paste-domains/report";

// Grants consent with fixed values. The version 3 and the token are looked for again in the
// request that reaches the mock, the token in the authorization header.
class AllowingConsent : public PasteDomains::Consent
{
public:
    std::optional<QString> basis() const override { return QStringLiteral("explicit"); }
    std::optional<int> version() const override { return 3; }
    std::pair<bool, std::optional<QString>> bearerToken() const override
    {
        return {true, QStringLiteral("contributor-token")};
    }
};

// The mock comes first because the environment variable takes its address, and the transport
// override needs the curl object before it. Settings, store and cache file are set up anew for
// each test, so neither lists nor reported domains carry over.
class PasteDomainsService : public ::testing::Test
{
protected:
    MockBackend m_mock;
    CurlTransport m_curl;
    ScopedHttpTransport m_transport{m_curl};
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    testing::ScopedEnvironment m_api{"QUILLON_API", m_mock.baseAddress().toUtf8()};
    LocalisationHooks m_localisation;
    QTemporaryDir m_folder;
    PasteDomains::ReportHooks m_reports;
    ScopedInstance<PasteDomains::Store> m_store;

    void SetUp() override { PasteDomains::useCacheFile(m_folder.filePath("paste-domains.json")); }
    void TearDown() override
    {
        // Naming the same file again flushes the writes, while the temporary folder still exists.
        PasteDomains::useCacheFile(m_folder.filePath("paste-domains.json"));
    }

    // Compares whole paths. The list path is the beginning of the report path, so a prefix match
    // would count reports as fetches too.
    int requestsTo(const std::string& path) const
    {
        int count = 0;
        for (const MockBackend::Received& each : m_mock.received())
            count += each.path == path;
        return count;
    }
    // Returns at once when no fetch is under way, so it also fits after a call that should not
    // start one. The ASSERT leaves this helper only; the test itself goes on and fails at its next
    // expectation.
    void waitForFetch()
    {
        ASSERT_TRUE(QTest::qWaitFor([] { return !PasteDomains::fetching(); }, kDeadlineMs));
    }
    // Gives the exact bytes, or an empty array if the file cannot be opened, which makes a missing
    // file fail the comparison instead of crashing the test.
    QByteArray fileOnDisk()
    {
        PasteDomains::useCacheFile(m_folder.filePath("paste-domains.json")); // flushes the writes
        QFile file(m_folder.filePath("paste-domains.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(PasteDomainsService, OneAnonymousFetchStoresTheCleanedLists)
{
    // The answer needs cleaning: " Docs.Example.COM " has spaces and capitals, the second text
    // entry is blank, and "extra" is unknown. What is kept is "docs.example.com" and
    // "chat.example.org".
    m_mock.script(kListPath, MockBackend::Answer{
                                 .body = R"({"version": 1, "images": [" Docs.Example.COM "],)"
                                         R"( "text": ["chat.example.org", "  "], "extra": 5})"});
    PasteDomains::refreshIfStale();
    PasteDomains::refreshIfStale(); // while the first one is under way
    waitForFetch();
    EXPECT_EQ(requestsTo(kListPath), 1);
    const auto request = m_mock.lastTo(kListPath);
    ASSERT_TRUE(request);
    // The fetch must carry neither an account nor a device, so the backend cannot tell who asks
    // for the lists.
    EXPECT_FALSE(request->header("authorization"));
    EXPECT_FALSE(request->header("x-quillon-device"));

    const PasteDomains::Cache& cache = PasteDomains::loadCache();
    ASSERT_TRUE(cache.list);
    EXPECT_EQ(cache.list->images, QStringList{"docs.example.com"});
    EXPECT_EQ(cache.list->text, QStringList{"chat.example.org"});
    ASSERT_TRUE(cache.fetchedAt);

    PasteDomains::refreshIfStale(); // fresh now
    waitForFetch();
    EXPECT_EQ(requestsTo(kListPath), 1);
    // Fixes the format byte for byte: sorted keys, no spaces and no unknown fields. "reported" is
    // written even when empty, because a file without it is read as an empty cache.
    EXPECT_EQ(fileOnDisk(), R"({"fetchedAt":")" + isoDate(*cache.fetchedAt).toUtf8() +
                                R"(","list":{"images":["docs.example.com"],"text":)"
                                R"(["chat.example.org"],"version":1},"reported":[]})");
}

// The three answers fail in different ways: an error status, a version other than 1, and a missing
// "text" list. None replaces the list or makes it count as fresh, so each round sends a request,
// three in all.
TEST_F(PasteDomainsService, AFailedOrUnusableAnswerKeepsTheListsAndTheNextCallAsksAgain)
{
    PasteDomains::storeList({.images = {"kept.example.com"}}, std::nullopt); // stale: no date
    for (const MockBackend::Answer& answer :
         {MockBackend::Answer{.status = 500},
          MockBackend::Answer{.body = R"({"version": 2,)"
                                      R"( "images": [], "text": []})"},
          MockBackend::Answer{.body = R"({"version": 1, "images": []})"}}) {
        m_mock.script(kListPath, answer);
        PasteDomains::refreshIfStale();
        waitForFetch();
        ASSERT_TRUE(PasteDomains::loadCache().list);
        EXPECT_EQ(PasteDomains::loadCache().list->images, QStringList{"kept.example.com"});
    }
    EXPECT_EQ(requestsTo(kListPath), 3);
}

TEST_F(PasteDomainsService, AFileWithoutItsReportedListIsAnEmptyCache)
{
    QFile file(m_folder.filePath("paste-domains.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The list itself is well formed and just "reported" is missing, yet the whole file is dropped
    // and not half used.
    file.write(R"({"list": {"images": ["a.example.com"], "text": [], "version": 1}})");
    file.close();
    // Named again because the file was written after SetUp had chosen it.
    PasteDomains::useCacheFile(m_folder.filePath("paste-domains.json"));
    EXPECT_EQ(PasteDomains::loadCache(), PasteDomains::Cache{});

    PasteDomains::storeList({.images = {"b.example.com"}}, WallTime{});
    EXPECT_TRUE(fileOnDisk().contains("b.example.com")) << "on disk once storeList returns";
    // Comes after fileOnDisk() has named the file again, so the new list also holds once that has
    // happened.
    EXPECT_EQ(PasteDomains::loadCache().list->images, QStringList{"b.example.com"});
}

TEST_F(PasteDomainsService, ReportsGoOnlyUnderConsentAndOncePerDomain)
{
    m_mock.script(kReportPath, MockBackend::Answer{});
    PasteDomains::report("www.Example.com", true);
    // Gives a queued request the chance to go out, so that the zero below means it was refused and
    // not merely late.
    QCoreApplication::processEvents();
    EXPECT_EQ(requestsTo(kReportPath), 0) << "nobody allowed contribution";

    AllowingConsent allowing;
    // Declared after the consent object and so destroyed before it; the override never points at
    // an object that is gone.
    ScopedOverride<PasteDomains::Consent> consent{allowing};
    // Consent alone is not enough: a name that is not reportable is left out, so this call adds no
    // request to the count.
    PasteDomains::report("localhost", true);
    PasteDomains::report("www.Example.com", true);
    PasteDomains::report("example.com", false); // under way already
    // Waits for the domain to be noted and not for the request, since it is noted after the
    // answer; a request count could be right too early.
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return PasteDomains::loadCache().reported.contains("example.com"); }, kDeadlineMs));
    EXPECT_EQ(requestsTo(kReportPath), 1);
    const auto sent = m_mock.lastTo(kReportPath);
    ASSERT_TRUE(sent);
    const JsonObject body = parseJson(QByteArray::fromStdString(sent->body))->toObject();
    EXPECT_EQ(body.value("domain").stringValue(), QString("example.com"));
    EXPECT_EQ(body.value("landed"), JsonValue(true));
    EXPECT_EQ(exactInteger(body.value("consent_version")), 3);
    EXPECT_EQ(sent->header("authorization"), "Bearer contributor-token");

    PasteDomains::report("example.com", true);
    // Nothing signals a request that is not sent, so the test gives a wrong one time to arrive
    // before it counts.
    QTest::qWait(200);
    EXPECT_EQ(requestsTo(kReportPath), 1) << "reported once";
}

// Shows the two kinds of refusal after each other. After 401 the domain is not noted, so the same
// report goes out again; after 429 reporting stops, and even a domain not tried before is held
// back. That makes two requests for three calls.
TEST_F(PasteDomainsService, AnAnswerThatSaysStopEndsAllReportsOfTheRun)
{
    AllowingConsent allowing;
    ScopedOverride<PasteDomains::Consent> consent{allowing};
    m_mock.script(kReportPath, MockBackend::Answer{.status = 401});
    PasteDomains::report("first.example.com", true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo(kReportPath) == 1; }, kDeadlineMs));
    // The mock counts the request before the client has its answer, so the answer needs a moment
    // to be handled.
    QTest::qWait(100);
    EXPECT_FALSE(PasteDomains::loadCache().reported.contains("first.example.com"));

    m_mock.script(kReportPath, MockBackend::Answer{.status = 429});
    PasteDomains::report("first.example.com", true); // 401 asks to try again
    ASSERT_TRUE(QTest::qWaitFor([] { return PasteDomains::reportsStopped(); }, kDeadlineMs));
    PasteDomains::report("other.example.net", true);
    QTest::qWait(200);
    EXPECT_EQ(requestsTo(kReportPath), 2);
}

// Names are judged label by label. "int.example.com" is refused but "internalize.example.com" is
// not, since a label must match as a whole. A public suffix such as "co.uk" is no domain of its
// own, while "shop.example.co.uk" is. Raw "bücher.com" is refused where the encoded "xn--" form
// passes.
TEST(PasteDomainReports, OnlyPublicRegistrableNamesAreReportable)
{
    // One more than the 63 characters DNS allows in a label.
    const std::string label64(64, 'a');
    const struct
    {
        QString host;
        bool reportable;
    } cases[] = {
        {"localhost", false},
        {"192.168.1.5", false},
        {"8.8.8.8", false},
        {"printer.local", false},
        {"intranet", false},
        {"host:8080", false},
        {u"bücher.com"_qs, false},
        {"a", false},
        {"com", false},
        {"", false},
        {"-bad.com", false},
        {"bad-.com", false},
        {"two..dots.com", false},
        {"example.com/path", false},
        {"user@example.com", false},
        {QString::fromStdString(label64) + ".com", false},
        {"int.example.com", false},
        {"192-168-1-5.example.com", false},
        {"10.0.0.1.nip.io", false},
        {"build.corp", false},
        {"wiki.internal", false},
        {"nas.lan", false},
        {"router.home", false},
        {"x.arpa", false},
        {"site.test", false},
        {"my.box", false},
        {"a.intra", false},
        {"b.priv", false},
        {"c.mail", false},
        {"co.uk", false},
        {"com.au", false},
        {"vercel.app", false},
        {"www.vercel.app", false},
        {"someone.github.io", false},
        {"abc.ngrok-free.app", false},
        {"me.duckdns.org", false},
        {"wiki.corp.example.com", false},
        {"portal.intranet.example.com", false},
        {"git.internal.example.com", false},
        {"a.vpn.example.com", false},
        {"example.com", true},
        {"docs.example.com", true},
        {"shop.example.co.uk", true},
        {"myapp.vercel.app", true},
        {"internalize.example.com", true},
        {"xn--bcher-kva.xn--p1ai", true},
        {"www.com", true},
    };
    // The host is added to the message because the rows share this one line, and a failure would
    // not show which name it was.
    for (const auto& c : cases)
        EXPECT_EQ(PasteDomains::isReportable(c.host), c.reportable) << c.host.toStdString();
}

// "done" means that the report is not sent again, which holds for a 400 as well: repeating a
// refused report would not help. 404 and 429 end reporting for now, and 401, 403 and 500 leave the
// domain open for another try.
TEST(PasteDomainReports, StatusesDecideWhatBecomesOfAReport)
{
    using O = PasteDomains::ReportOutcome;
    const std::pair<int, O> cases[] = {
        {200, O::done},       {204, O::done},       {400, O::done},       {404, O::stopForNow},
        {429, O::stopForNow}, {401, O::retryLater}, {403, O::retryLater}, {500, O::retryLater}};
    for (const auto& [status, expected] : cases)
        EXPECT_EQ(PasteDomains::outcome(status), expected) << status;
}

} // namespace
} // namespace quillon
