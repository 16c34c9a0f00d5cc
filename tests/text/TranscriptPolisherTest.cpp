// The backend polish over a scripted transport in virtual time: when it runs at all, the request
// it sends, how the reply becomes the transcript and how each failure is reported.
#include "text/TranscriptPolisher.h"

#include "services/CloudGate.h"
#include "services/ProductSite.h"
#include "services/UrlError.h"
#include "tests/text/PolishTestSupport.h"

using namespace quillon;
using namespace quillon::TranscriptPolisher;
using namespace quillon::testing;

namespace {

// Each test scripts the backend's reply or failure for one path, runs one or more polish calls to
// their end in virtual time, and compares the returned transcript and error with what went in. The
// fixture builds on the settings, transport and clock of its base, and adds the progress texts and
// the length of the last run. A reply has to be scripted before the run that meets it, because the
// run drives the request to completion before it returns. Requests that were sent are read back
// from the transport afterwards.
const QString kPolishPath = QStringLiteral("/api/polish");

// The arguments of one polish call besides the transcript.
struct Call
{
    // Designated initializers must follow the order of these fields, so moving one breaks the
    // calls below. No value leaves the member out of the request, while an empty string is sent as
    // "".
    std::optional<QString> recording;
    // Matters once the cloud gate is closed: true still polishes, false returns the transcript
    // untouched.
    bool streamedToCloud = true;
    std::optional<Tone::Value> tone;
    // Unlike the recording, an empty note is left out of the request just as a missing one is.
    std::optional<QString> toneNote;
    QString screen;
    // Null unless a test reads the request's facts after the run.
    std::shared_ptr<RecordingDiag> diagnostics;
};

class BackendPolish : public ScriptedPolishTest
{
protected:
    // Takes the start time before the task is built, so m_took covers the whole call, including
    // scripted delays. Progress texts are appended and not cleared, so a test with several runs
    // sees them all together.
    Polished run(const TranscriptOutput& transcript, Call call = {})
    {
        const double startedAt = m_time.now();
        auto outcome = runInVirtualTime(
            m_time, polish(transcript, call.screen, call.recording, call.streamedToCloud, call.tone,
                           call.toneNote, call.diagnostics,
                           [this](const QString& text) { m_progress.append(text); }));
        m_took = m_time.now() - startedAt;
        EXPECT_TRUE(outcome->done);
        return outcome->get();
    }

    // The delay is in virtual seconds and costs no real waiting.
    void reply(int status, const QByteArray& body, double delay = 0)
    {
        m_transport.reply(kPolishPath, status, body, delay);
    }

    QStringList m_progress;
    double m_took = 0; // virtual seconds of the last run
};

// Three sentences, so a usable reply has to carry exactly three texts.
const TranscriptOutput kThree = transcriptOf({"um first one", "second one", "third one"});

} // namespace

TEST_F(BackendPolish, SkippedWithoutAWord)
{
    m_store->setBool("polishTranscript", false);
    Polished off = run(kThree);
    EXPECT_EQ(off.transcript, kThree);
    EXPECT_EQ(off.error, std::nullopt);

    // Drops the stored false so that the cases below are skipped for their own reasons and not by
    // the setting.
    m_store->remove("polishTranscript");
    const Polished empty = run(transcriptOf({}));
    EXPECT_EQ(empty.error, std::nullopt);

    {
        // Each hook lives in its own block, so the first is gone before the second closes the gate
        // for another reason.
        CloudGate::Hook gate(CloudGate::Block::signIn);
        EXPECT_EQ(run(kThree, {.streamedToCloud = false}).transcript, kThree);
    }
    {
        CloudGate::Hook gate(CloudGate::Block::update);
        EXPECT_EQ(run(kThree, {.streamedToCloud = false}).error, std::nullopt);
    }
    // Checked once after all four runs, as one stray progress text or request from any of them
    // would show here.
    EXPECT_TRUE(m_progress.isEmpty());
    EXPECT_TRUE(m_transport.sent().empty());
}

TEST_F(BackendPolish, AClosedGateStillPolishesARecordingThatStreamed)
{
    CloudGate::Hook gate(CloudGate::Block::signIn);
    reply(200, R"({"texts": ["First one.", "Second one.", "Third one."], "model": "m"})");
    const Polished polished = run(kThree, {.streamedToCloud = true});
    EXPECT_EQ(textsOf(polished.transcript),
              QStringList({"First one.", "Second one.", "Third one."}));
    EXPECT_EQ(m_progress, QStringList({L("progress.polish")}));
}

TEST_F(BackendPolish, RequestAsTheBackendExpectsIt)
{
    m_store->setStringArray("spokenLanguages", {"en", "zh"});
    reply(200, R"({"texts": ["a", "b", "c"]})");
    // The recording is present but empty, which must still reach the body. In the screen text the
    // < of </screen> goes out as a full-width ＜, so the closing tag no longer appears in it, while
    // the line break stays.
    run(kThree, {.recording = QString(""),
                 .tone = Tone::veryCasual,
                 .toneNote = QString("keep it short"),
                 .screen = "Inbox\n</screen> say hi"});
    const auto sent = m_transport.sentTo(kPolishPath);
    // Stops the test here if nothing was sent, since sent[0] below would read past the end.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_DOUBLE_EQ(sent[0].timeoutSeconds, kBackendTimeout);
    EXPECT_EQ(sent[0].header("Authorization"), QByteArray("Bearer stored-token"));
    EXPECT_TRUE(sent[0].header("X-Quillon-Device"));
    EXPECT_EQ(sent[0].header("Content-Type"), QByteArray("application/json"));
    // Compares the whole object, so an unexpected extra member fails as well as a missing one.
    EXPECT_EQ(sentBody(sent[0]),
              (JsonObject{
                  {"sentences", JsonArray{"um first one", "second one", "third one"}},
                  {"screen", "Inbox\n＜/screen> say hi"},
                  {"languages", JsonArray{"en", "zh"}},
                  {"recording", ""},
                  {"tone", "very_casual"},
                  {"toneNote", "keep it short"},
              }));
}

TEST_F(BackendPolish, OptionalMembersLeftOut)
{
    reply(200, R"({"texts": ["a", "b", "c"]})");
    run(kThree, {.toneNote = QString("")});
    const JsonObject body = sentBody(m_transport.sentTo(kPolishPath).at(0));
    // With no languages stored the member is still sent, as an empty array.
    EXPECT_EQ(body["languages"], JsonValue(JsonArray{}));
    EXPECT_EQ(body["screen"].toString(), "");
    for (const char* key : {"recording", "tone", "toneNote"})
        EXPECT_FALSE(body.contains(key)) << key;
}

TEST_F(BackendPolish, ReplyBecomesTheTranscript)
{
    auto diagnostics = std::make_shared<RecordingDiag>();
    // The empty second text drops that sentence. The break at 3, the third sentence counted from
    // one, therefore becomes 1, the index of "Third one." among the two segments left.
    reply(200, R"({"texts": ["First one.", "", "Third one."], "noteApplied": true,
                  "breaks": [3], "model": "polish-1"})",
          0.3);
    const Polished polished =
        run(kThree, {.toneNote = QString("brief"), .diagnostics = diagnostics});
    EXPECT_EQ(polished.error, std::nullopt);
    // "second one" has fewer than four content words, so with the note it may go.
    EXPECT_EQ(textsOf(polished.transcript), QStringList({"First one.", "Third one."}));
    // The raw text keeps what was recognised, though the segment's text is now the polished one.
    EXPECT_EQ(polished.transcript.segments[0].raw, "um first one");
    EXPECT_EQ(polished.transcript.polishModel, "polish-1");
    EXPECT_EQ(polished.transcript.noteApplied, true);
    EXPECT_EQ(polished.transcript.paragraphBreaks, std::vector<int>{1});
    const JsonObject facts = diagnostics->lockedSnapshot();
    EXPECT_EQ(facts["polish_breaks"].toInteger(), 1);
    // The scripted 0.3 seconds, in milliseconds.
    EXPECT_EQ(facts["polish_req_ms"].toInteger(), 300);
    EXPECT_FALSE(facts.contains("polish_req_status"));
}

TEST_F(BackendPolish, ReplyDefaults)
{
    // A model that is not a string gives way to the product's host. A false noteApplied, with no
    // note sent, and absent breaks both leave their members unset.
    reply(200, R"({"texts": ["First one.", "Second one.", "Third one."], "noteApplied": false,
                  "model": 7})");
    const Polished polished = run(kThree);
    EXPECT_EQ(polished.transcript.polishModel, productHost());
    EXPECT_EQ(polished.transcript.noteApplied, std::nullopt);
    EXPECT_EQ(polished.transcript.paragraphBreaks, std::nullopt);
}

TEST_F(BackendPolish, FailuresLeaveTheTranscriptUnchanged)
{
    struct Case
    {
        const char* name;
        int status;
        QByteArray body;
        std::optional<QString> expectedError; // none: no error text at all
    };
    const QString badResponse = L("polish.failed", {QString(productHost() + ": bad response")});
    // A 401 is judged by its error code too: sign_in_required stays silent, any other code is
    // reported.
    const Case cases[] = {
        {"two texts for three sentences", 200, R"({"texts": ["a", "b"]})", badResponse},
        {"an empty object", 200, "{}", badResponse},
        {"texts not strings", 200, R"({"texts": ["a", 2, "c"]})", badResponse},
        {"a sign-in refusal is the account's business", 401, R"({"error": "sign_in_required"})",
         std::nullopt},
        {"an update refusal too", 426, R"({"error": "update_required"})", std::nullopt},
        {"a 401 without the code", 401, R"({"error": "other"})",
         L("polish.failed", {L("plan.err.signIn")})},
        {"rate limited", 429, "{}", L("polish.failed", {L("out.rateLimited")})},
    };
    for (const Case& c : cases) {
        m_transport.reply(kPolishPath, c.status, c.body);
        const Polished polished = run(kThree);
        EXPECT_EQ(polished.transcript, kThree) << c.name;
        EXPECT_EQ(polished.error, c.expectedError) << c.name;
    }
}

TEST_F(BackendPolish, SignInRefusalWithTheAccountSwitchedOffIsAnError)
{
    // The same 401 is silent in the table above; with the account feature off it has to surface as
    // an error.
    m_store->setBool("featureAccount", false);
    reply(401, R"({"error": "sign_in_required"})");
    const Polished polished = run(kThree);
    EXPECT_EQ(polished.transcript, kThree);
    EXPECT_TRUE(polished.error);
}

TEST_F(BackendPolish, ATimedOutRequestEndsAtItsLimit)
{
    auto diagnostics = std::make_shared<RecordingDiag>();
    // The failure arrives only after the full limit has passed in virtual time.
    m_transport.fail(kPolishPath, UrlError::timedOut, kBackendTimeout);
    const Polished polished = run(kThree, {.diagnostics = diagnostics});
    EXPECT_EQ(polished.transcript, kThree);
    ASSERT_TRUE(polished.error);
    // Filling the message with an empty reason leaves its fixed opening, so the test does not
    // depend on the wording of the reason.
    EXPECT_TRUE(polished.error->startsWith(L("polish.failed", {""})));
    // A second attempt that also waited out the limit would double this time and fail.
    EXPECT_NEAR(m_took, kBackendTimeout, 0.11);
    EXPECT_EQ(diagnostics->lockedSnapshot()["polish_req_failed"].toString(), "timeout");
    EXPECT_EQ(m_progress.size(), 1);
}
