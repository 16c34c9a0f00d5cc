// Usage telemetry in virtual time: consent, the 2 s flush, batches, what a failure keeps, one
// batch in flight, the cap and a clear during a send, and the queue file across launches.
#include "services/LegacyMigration.h"
#include "services/TelemetryPrivacy.h"
#include "services/UrlError.h"
#include "tests/services/TelemetryFixture.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

using namespace quillon;

namespace {

using Telemetry = quillon::testing::TelemetryFixture;
using Words = std::vector<std::int64_t>;

TEST_F(Telemetry, ConsentFollowsTheRegionUntilTheUserChooses)
{
    struct Case
    {
        const char* region;
        // The stored choice; none means the user has not chosen, and the region decides.
        std::optional<QVariant> stored;
        bool enabled;
        bool explicitOn;
    };
    // An unknown region counts as sharing by default. A stored boolean overrides the region both
    // ways, but the text "YES" does not turn sharing on in DE.
    const Case cases[] = {
        {"US", std::nullopt, true, false},
        {"DE", std::nullopt, false, false},
        {"", std::nullopt, true, false},
        {"DE", QVariant(true), true, true},
        {"US", QVariant(false), false, false},
        {"DE", QVariant(QStringLiteral("YES")), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.region);
        m_hooks.region = QString::fromUtf8(c.region);
        m_store->setObject("shareUsageData", c.stored.value_or(QVariant()));
        EXPECT_EQ(shareUsageDataEnabled(), c.enabled);
        EXPECT_EQ(shareUsageDataExplicit(), c.explicitOn);
    }
    // Pins the size of the region list, so adding or removing a region has to be matched here.
    EXPECT_EQ(usageOptOutRegions().size(), 39);
}

TEST_F(Telemetry, InAnOptOutRegionNothingIsQueuedOrSent)
{
    m_hooks.region = QStringLiteral("DE");
    trackRecording(1);
    // Well past the 2 s flush, so an event that had been queued would have been sent by now.
    m_time.advance(5);
    EXPECT_TRUE(m_transport.sent().empty());
    EXPECT_TRUE(queuedWords().empty());
}

TEST_F(Telemetry, AnEventIsSentTwoSecondsAfterItIsTrackedWithoutConsentByDefault)
{
    trackRecording(7);
    // Just short of the flush: the record is already on disk, so an exit before the send would not
    // lose it.
    m_time.advance(1.9);
    EXPECT_EQ(queuedWords(), Words{7});
    EXPECT_TRUE(m_transport.sent().empty());
    m_time.advance(0.1);
    ASSERT_EQ(sentBatches(), std::vector<Words>{{7}});
    const JsonObject body = sentBodies()[0];
    EXPECT_FALSE(body.contains("consent"));
    const JsonObject event = body["events"].toArray()[0].toObject();
    EXPECT_EQ(event["type"], "recording");
    // The time is that of tracking, the start of the virtual clock, and not that of the send 2 s
    // later.
    EXPECT_EQ(event["ts"], "2026-01-01T00:00:00Z");
    const HttpRequest request = m_transport.sentTo("/api/events")[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.timeoutSeconds, 10);
    EXPECT_TRUE(request.header("X-Quillon-Device"));
    // Lets the write that follows the reply run. An emptied queue is stored as an empty array; the
    // file is not removed.
    m_time.runPending();
    EXPECT_EQ(queueFileBytes(), "[]");
}

TEST_F(Telemetry, TurningSharingOnExplicitlyDropsWhatTheDefaultQueuedAndAddsConsent)
{
    // The failure keeps event 1 in the queue, so there is something for the change of consent to
    // drop.
    m_transport.fail("/api/events", UrlError::notConnectedToInternet);
    trackRecording(1);
    m_time.advance(3);
    EXPECT_EQ(queuedWords(), Words{1});

    m_transport.reply("/api/events", 200, "{}");
    // Sharing was on by default and now becomes the user's own choice. Event 1 was queued before
    // that choice and is discarded, which is why the next batch holds just 2.
    setShareUsageData(true);
    trackRecording(2);
    m_time.advance(3);
    EXPECT_EQ(sentBatches().back(), Words{2});
    EXPECT_EQ(sentBodies().back()["consent"], true);

    // Already explicitly on: saying so again keeps the queue.
    m_transport.fail("/api/events", UrlError::timedOut);
    trackRecording(3);
    m_time.advance(3);
    setShareUsageData(true);
    m_time.runPending();
    EXPECT_EQ(queuedWords(), Words{3});

    // Turning sharing off discards the kept event 3 as well, on disk too.
    setShareUsageData(false);
    m_time.runPending();
    EXPECT_EQ(queueFileBytes(), "[]");
}

TEST_F(Telemetry, QueuedEventsGoInBatchesOfFiftyOneAfterTheOther)
{
    m_transport.reply("/api/events", 200, "{}", 0.5);
    trackRecordings(0, 120);
    // Leaves room for the flush at 2 s and three replies of 0.5 s each, as 120 events make batches
    // of 50, 50 and 20.
    m_time.advance(10);
    EXPECT_EQ(sentBatches(), (std::vector<Words>{range(0, 50), range(50, 100), range(100, 120)}));
    EXPECT_EQ(queueFileBytes(), "[]");
}

TEST_F(Telemetry, ARefusedBatchIsDroppedAndAFailedOneKept)
{
    struct Case
    {
        const char* label;
        std::optional<int> status;
        std::optional<int> urlError;
        bool kept;
    };
    // 400 and 413 reject the batch itself, so sending it again would not help and it is dropped.
    // The other statuses and the network errors may pass, so the batch is kept.
    const Case cases[] = {
        {"400", 400, std::nullopt, false},
        {"413", 413, std::nullopt, false},
        {"500", 500, std::nullopt, true},
        {"401", 401, std::nullopt, true},
        {"time-out", std::nullopt, UrlError::timedOut, true},
        {"offline", std::nullopt, UrlError::cannotConnectToHost, true},
    };
    std::int64_t words = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Off and then on again empties the queue and leaves sharing explicitly on, so each row
        // starts alike whatever the row before kept.
        setShareUsageData(false);
        setShareUsageData(true);
        if (c.status)
            m_transport.reply("/api/events", *c.status, R"({"error":"x"})");
        else
            m_transport.fail("/api/events", *c.urlError);
        const std::int64_t first = words;
        trackRecordings(first, first + 3);
        words += 3;
        m_time.advance(3);
        EXPECT_EQ(queuedWords(), c.kept ? range(first, first + 3) : Words{});

        // The next tracked event's flush sends what was kept, ahead of itself.
        m_transport.reply("/api/events", 200, "{}");
        trackRecording(words++);
        m_time.advance(3);
        // Each row uses four numbers. The "400" row tracks 0 to 2, loses them and then sends just
        // 3; the "500" row tracks 8 to 10, keeps them and sends 8 to 11 together.
        EXPECT_EQ(sentBatches().back(), c.kept ? range(first, words) : range(first + 3, words));
        EXPECT_TRUE(queuedWords().empty());
    }
}

TEST_F(Telemetry, AnEventTrackedDuringASendGoesInTheNextBatch)
{
    // The 5 s reply outlasts the second event's own flush. That flush sends nothing, so the end of
    // the first send has to start the next batch, or event 2 would wait for another event.
    m_transport.reply("/api/events", 200, "{}", 5);
    trackRecording(1);
    m_time.advance(3); // the batch [1] is in flight until 7 s
    trackRecording(2);
    m_time.advance(3); // its own flush at 5 s finds the batch in flight
    EXPECT_EQ(sentBatches(), std::vector<Words>{{1}});
    m_time.advance(2); // [1] is answered at 7 s; [2] goes at once
    EXPECT_EQ(sentBatches(), (std::vector<Words>{{1}, {2}}));
}

TEST_F(Telemetry, TheCapDuringASendNeverDropsUnsentEvents)
{
    // The first batch gets the 10 s reply; the second reply answers all the batches after it.
    m_transport.reply("/api/events", 200, "{}", 10);
    m_transport.reply("/api/events", 200, "{}");
    trackRecordings(0, 50);
    m_time.advance(3);        // [0, 50) in flight until 12 s
    trackRecordings(50, 550); // the cap trims the in-flight records away
    m_time.runPending();
    EXPECT_EQ(queuedWords(), range(50, 550));

    // The answer at 12 s is for records the cap has already removed: 550 less the limit of 500 is
    // exactly the 50 in flight. Removing the first 50 of the queue at that point would lose 50 to
    // 99, which were not yet sent.
    m_time.advance(20);
    Words sent;
    for (const Words& batch : sentBatches())
        sent.insert(sent.end(), batch.begin(), batch.end());
    EXPECT_EQ(sent, range(0, 550));
    EXPECT_EQ(queueFileBytes(), "[]");
}

TEST_F(Telemetry, AClearDuringASendNeverDropsEventsTrackedAfterIt)
{
    m_transport.reply("/api/events", 200, "{}", 10);
    m_transport.reply("/api/events", 200, "{}");
    trackRecordings(0, 10);
    m_time.advance(3);       // [0, 10) in flight until 12 s
    // The first batch is still unanswered when its records are cleared. Its reply must not remove
    // 10 to 14, which by then stand at the front of the queue.
    setShareUsageData(true); // explicit now: the default's queue is cleared
    trackRecordings(10, 15);
    m_time.advance(20);
    EXPECT_EQ(sentBatches(), (std::vector<Words>{range(0, 10), range(10, 15)}));
    // Consent belongs to the batch sent after the choice.
    EXPECT_EQ(sentBodies()[1]["consent"], true);
    EXPECT_EQ(queueFileBytes(), "[]");
}

TEST_F(Telemetry, OfflineTheNewest500Stay)
{
    m_transport.fail("/api/events", UrlError::notConnectedToInternet);
    trackRecordings(0, 501);
    m_time.advance(5);
    // 501 events are one over the limit, and the oldest, 0, is the one to go.
    EXPECT_EQ(queuedWords(), range(1, 501));
}

TEST_F(Telemetry, ALaunchLoadsTheQueueFileOrStartsEmpty)
{
    QDir().mkpath(QFileInfo(queuePath()).path());
    struct Case
    {
        const char* label;
        QByteArray file;
        Words kept;
    };
    // The file is taken whole or not at all: in the last row a single element that is not an
    // object also discards the valid record before it.
    const Case cases[] = {
        {"records", R"([{"type":"recording","ts":"x","props":{"words":5}}])", {5}},
        {"not JSON", "[{", {}},
        {"not an array", R"({"type":"recording"})", {}},
        {"an element not an object", R"([{"props":{"words":5}},3])", {}},
    };
    // With sending failing, both the loaded records and the new one stay in the queue file, where
    // they can be compared.
    m_transport.fail("/api/events", UrlError::timedOut);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QFile file(queuePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.file);
        file.close();
        // A fresh hooks object stands for a new launch, so it comes after the file is written and
        // before the first event, which makes the queue load from that file.
        TelemetryHooks launch;
        launch.region = QStringLiteral("US");
        trackRecording(9);
        m_time.advance(3);
        Words expected = c.kept;
        // Loaded records stay ahead of the new event, so the oldest are sent first.
        expected.push_back(9);
        EXPECT_EQ(queuedWords(), expected);
    }
}

TEST_F(Telemetry, ALaunchWithSharingOffEmptiesTheQueueFile)
{
    QDir().mkpath(QFileInfo(queuePath()).path());
    QFile file(queuePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"([{"type":"recording","ts":"x","props":{"words":5}}])");
    file.close();

    // Written straight to the store, because setShareUsageData(false) would empty the queue itself
    // and hide what the launch does.
    m_store->setBool("shareUsageData", false);
    startTelemetry();
    m_time.advance(3);
    EXPECT_EQ(queueFileBytes(), "[]");
    EXPECT_TRUE(m_transport.sent().empty());
}

TEST_F(Telemetry, ALaunchWithSharingOnSendsTheLaunchEvent)
{
    startTelemetry();
    m_time.advance(3);
    // The launch event has to be the only thing sent, and the indexing below needs it to exist.
    ASSERT_EQ(sentBodies().size(), 1u);
    const JsonObject event = sentBodies()[0]["events"].toArray()[0].toObject();
    EXPECT_EQ(event["type"], "app_launch");
    EXPECT_EQ(event["props"]["locale"], "en");
    EXPECT_EQ(event["props"]["arch"], "x86_64");
    EXPECT_FALSE(event["props"]["os"].toString().isEmpty());
}

TEST_F(Telemetry, TheLaunchTakesOverTheEarlierFolderThoughTelemetryStartsFirst)
{
    const QString legacy = m_home.path() + "/.local/share/Vantrel";
    const QString support = QFileInfo(queuePath()).path();
    ASSERT_TRUE(QDir().mkpath(legacy));
    QFile usage(legacy + "/usage.json");
    ASSERT_TRUE(usage.open(QIODevice::WriteOnly));
    usage.write("[]");
    usage.close();
    // Keeps the launch event queued, so that it can be looked for after the migration.
    m_transport.fail("/api/events", UrlError::timedOut);

    // The launch order: the telemetry start, its queue's first write, then the migration.
    startTelemetry();
    EXPECT_FALSE(QFileInfo::exists(support)) << "the queue alone makes no folder";
    m_time.advance(3);
    // No virtual time passes after this call, so the queue file has to be in the new folder by the
    // time it returns.
    migrateLegacySupportFolder();

    EXPECT_TRUE(QFileInfo::exists(support + "/usage.json")) << "the earlier folder was taken over";
    EXPECT_FALSE(QFileInfo::exists(legacy));
    // Only the count is compared: the launch event is not given a "words" property, for which
    // queuedWords() would report -1.
    EXPECT_EQ(queuedWords().size(), 1u) << "the launch event is queued in it";
}

TEST_F(Telemetry, AQueueFileThatIsNoRegularFileIsNotWaitedOn)
{
    QDir().mkpath(QFileInfo(queuePath()).path());
    // Nothing ever writes to this FIFO, so a plain blocking open would hang for real; virtual time
    // cannot end such a wait. The event must still be sent.
    ASSERT_EQ(::mkfifo(QFile::encodeName(queuePath()).constData(), 0600), 0);
    trackRecording(3);
    m_time.advance(3);
    EXPECT_EQ(sentBatches(), std::vector<std::vector<std::int64_t>>{{3}});
}

TEST_F(Telemetry, TheQueueFileIsPrivate)
{
    trackRecording(1);
    // Short of the 2 s flush, so the file examined still holds the event.
    m_time.advance(1);
    const QString support = QFileInfo(queuePath()).path();
    // For a file owned by the current user Qt reports both the owner and the user flags, so mode
    // 0600 appears as four of them.
    EXPECT_EQ(QFile::permissions(queuePath()), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(QFile::permissions(support) & (QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                             QFileDevice::ReadOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
}

TEST_F(Telemetry, OnlyNamedPropertiesLeaveAndTheirTextsAreMasked)
{
    JsonObject props;
    props.insert("words", 12);
    // Tests two rules in one text: the home path is shortened to "~", and the 400 extra letters
    // push the text over the limit of 300 characters.
    props.insert("process_error",
                 QString(m_home.path() + "/notes.txt failed " + QString(400, u'x')));
    props.insert("paste_top_window", "Secret plans — Editor");
    props.insert("transcript", "what the user said");
    props.insert("where", "processing");
    trackEvent("recording", props);
    // The same properties go out under two event types, and the allowed names depend on the type:
    // "where" leaves with "error" but not with "recording".
    trackEvent("error", props);
    trackEvent("chat_message", JsonObject{{"text", "hello"}});
    trackEvent("recording", JsonObject{{"duration_s", std::nan("")}});
    m_time.advance(3);

    const JsonArray events = sentBodies().at(0)["events"].toArray();
    // Four events were tracked and two leave. The chat message and the recording whose only
    // property is NaN, a value JSON cannot express, are dropped whole.
    ASSERT_EQ(events.size(), 2u);
    const JsonObject recording = events[0]["props"].toObject();
    EXPECT_FALSE(recording.contains("transcript"));
    EXPECT_FALSE(recording.contains("where"));
    EXPECT_EQ(recording["words"], 12);
    const QString error = recording["process_error"].toString();
    EXPECT_TRUE(error.startsWith("~/notes.txt failed ")) << error.toStdString();
    EXPECT_LE(error.size(), 300);
    EXPECT_EQ(recording["paste_top_window"], "Secret plans — Editor");
    EXPECT_EQ(events[1]["props"]["where"], "processing");
}

} // namespace
