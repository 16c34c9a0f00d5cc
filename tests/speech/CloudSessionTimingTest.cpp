// Cloud-session rules that depend on time, in virtual time: the keep-alives against the mock
// providers, and the credential step's failures and time limit.

#include "core/Files.h"
#include "platform/MemoryDefaults.h"
#include "services/AccountLink.h"
#include "services/Backend.h"
#include "services/CurlTransport.h"
#include "services/UrlError.h"
#include "tests/speech/CloudSessionSupport.h"
#include "tests/support/MockBackend.h"
#include "tests/support/MockCloudFixture.h"
#include "tests/support/RunTask.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedTransport.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyStore.h"

#include <QTemporaryDir>

#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>

namespace quillon {
namespace {

using quillon::testing::Frames;
using quillon::testing::MockBackend;
using quillon::testing::MockSpeechProvider;
using quillon::testing::ScopedEnvironment;
using quillon::testing::serveUntil;
using Flavour = MockSpeechProvider::Flavour;
using FrameKind = MockSpeechProvider::Frame::Kind;

// 100 ms of a loud 1 kHz tone.
QByteArray loudChunk()
{
    // 1600 samples of two bytes each, which is 100 ms at 16 kHz. The buffer starts uninitialized,
    // so the loop has to write every one of them.
    QByteArray pcm(3200, Qt::Uninitialized);
    // A 1 kHz tone at 16000 samples a second repeats every 16 samples: i = 4 gives the peak of
    // 10000 and i = 8 is back near zero. Writing through qToLittleEndian keeps the bytes the same
    // whatever the host's byte order.
    for (int i = 0; i < 1600; ++i)
        qToLittleEndian<qint16>(qint16(10000 * std::sin(2 * M_PI * 1000 * i / 16000)),
                                reinterpret_cast<uchar*>(pcm.data()) + 2 * i);
    return pcm;
}

// The cast to int lets callers compare with plain literals such as 0 and 1 without a
// signed/unsigned mismatch.
int count(const Frames& frames, const std::function<bool(const MockSpeechProvider::Frame&)>& is)
{
    return int(std::count_if(frames.begin(), frames.end(), is));
}

// Soniox gets its keep-alive as a JSON message with the type "keepalive", while the other flavour
// gets a WebSocket ping. A test that looked for one kind in both would miss half of the behaviour.
bool isKeepAlive(const MockSpeechProvider::Frame& frame, Flavour flavour)
{
    return flavour == Flavour::soniox ? frame.object().value("type").toString() == u"keepalive"
                                      : frame.kind == FrameKind::ping;
}

// The mock backend and both mock providers come from the base class. The clock is a member here,
// so it is built after them and destroyed before them.
class KeepAlives : public quillon::testing::MockCloudFixture
{
protected:
    KeepAlives()
        : MockCloudFixture(QStringLiteral("keep-alive-XXXXXX"))
    {
    }

    VirtualTime m_time;
};

// Traced from the socket's start: no keep-alive at 9.9 s, the first at 10 s, still one at 19.95 s,
// the second at 20 s. An audio chunk is sent just before each boundary as a marker. Once it has
// reached the provider, an early keep-alive would have arrived ahead of it, so the count taken
// then is conclusive.
TEST_F(KeepAlives, EveryTenSecondsFromTheSocketsStartOfTheProvidersKind)
{
    for (const Flavour flavour : {Flavour::soniox, Flavour::elevenlabs}) {
        SCOPED_TRACE(flavour == Flavour::soniox ? "soniox" : "elevenlabs");
        m_backend.script(
            "/api/stt-token",
            MockBackend::Answer{.body = flavour == Flavour::soniox
                                            ? R"({"provider":"soniox","token":"t"})"
                                            : R"({"provider":"elevenlabs","token":"t"})"});
        MockSpeechProvider& provider = flavour == Flavour::soniox ? m_soniox : m_eleven;
        const auto keepAlive = [flavour](const MockSpeechProvider::Frame& frame) {
            return isKeepAlive(frame, flavour);
        };
        // The clock is not reset between the two flavours, so the second session starts some 20 s
        // in and its times are relative to this value.
        const double started = m_time.now();
        const auto session = CloudTranscriber::create(started);
        session->start();
        // The socket is made at once (the clock stands while the credential comes).
        ASSERT_TRUE(serveUntil(&m_time, [&] {
            // Soniox is sent a frame before any audio, so the wait covers it as well. Its arrival
            // is counted in the frame total further down.
            return provider.connections() == 1 &&
                   (flavour != Flavour::soniox || !provider.frames().empty());
        }));
        // The connection must cost no virtual time; otherwise the 9.9 s below would not be
        // measured from the socket's start.
        ASSERT_EQ(m_time.now(), started);

        // Just before ten seconds: audio overtakes any keep-alive.
        m_time.advance(9.9);
        session->push(loudChunk(), 9.9);
        ASSERT_TRUE(serveUntil(&m_time, [&] {
            return count(provider.frames(), [](const auto& frame) {
                       // Audio travels as a binary frame to one provider and as a JSON message to
                       // the other, so either form counts as the chunk.
                       return frame.kind == FrameKind::binary ||
                              frame.object().value("message_type").toString() ==
                                  u"input_audio_chunk";
                   }) == 1;
        }));
        EXPECT_EQ(count(provider.frames(), keepAlive), 0);

        m_time.advance(0.1);
        ASSERT_TRUE(serveUntil(&m_time, [&] { return count(provider.frames(), keepAlive) == 1; }));
        m_time.advance(9.95);
        session->push(loudChunk(), 20);
        ASSERT_TRUE(serveUntil(&m_time, [&] {
            // Soniox has its opening frame, a chunk, a keep-alive and this chunk, which makes
            // four. ElevenLabs has no opening frame, which makes three.
            return provider.frames().size() >= (flavour == Flavour::soniox ? 4u : 3u);
        }));
        EXPECT_EQ(count(provider.frames(), keepAlive), 1);
        m_time.advance(0.05);
        ASSERT_TRUE(serveUntil(&m_time, [&] { return count(provider.frames(), keepAlive) == 2; }));
        // The close frame is awaited so that this connection has ended before the session goes out
        // of scope and the next flavour begins.
        session->cancel();
        ASSERT_TRUE(serveUntil(&m_time,
                               [&] { return quillon::testing::endsWithClose(provider.frames()); }));
    }
}

// ---- the credential step ----

struct Refusal
{
    int status;
    // Compared as a whole optional, so a refusal reported without its code does not match a row
    // that expects one.
    std::optional<QString> code;
};

// Replaces the backend with scripted replies and records what the account link is told about
// refusals. The session runs on the same virtual clock, so a limit of seconds passes without real
// waiting.
class CredentialFailures : public ::testing::Test
{
protected:
    CredentialFailures()
    {
        // A token is found each time, so the failures below come from the scripted replies and not
        // from a missing sign-in.
        m_account.readToken = [] { return StoredToken::found(QStringLiteral("user-token")); };
        m_account.handleRefusal = [this](int status, std::optional<QString> code,
                                         std::optional<QString>) {
            m_refusals.push_back({status, code});
        };
    }

    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_store};
    ScopedEnvironment m_api{"QUILLON_API", QByteArray("https://backend.test")};
    ScopedEnvironment m_direct{"QUILLON_DIRECT", std::nullopt};
    VirtualTime m_time;
    // Declared before m_transport, which is built from it, so that it outlives the scope that puts
    // it in place.
    quillon::testing::ScriptedTransport m_scripted;
    ScopedHttpTransport m_transport{m_scripted};
    AccountLink m_account;
    std::vector<Refusal> m_refusals;
};

// Each row starts a session, moves the clock to the 5 s limit, then checks the error, what a
// finish gives, and whether the account link heard of a refusal.
TEST_F(CredentialFailures, EachEndsTheSessionWithItsError)
{
    struct Case
    {
        const char* name;
        int status;
        QByteArray body;
        // Virtual seconds until the reply. Zero means the failure must already show at 4.99 s; the
        // one row with 6 outlasts the limit.
        double delay;
        // A predicate and not a value, because the error may hold either a UrlError or a
        // Backend::Failure and each is checked by different fields.
        std::function<bool(const CloudError&)> expected;
        // Empty means the refusal handler must not be called at all.
        std::optional<Refusal> refusal;
    };
    // Builds the predicate for a backend failure. get_if gives null when the error holds another
    // alternative, so a wrong kind of error reads as a mismatch and does not throw.
    const auto backendFailure = [](Backend::Failure::Kind kind, int status) {
        return [kind, status](const CloudError& error) {
            const auto* failure = std::get_if<Backend::Failure>(&error);
            return failure && failure->kind() == kind && failure->status() == status;
        };
    };
    // Of the three HTTP errors, 401 and 426 are passed to the account link while 503 is not,
    // although its body carries a code too. The two bad bodies arrive with status 200 yet are
    // reported as badResponse with status 0.
    const std::vector<Case> cases{
        {"a backend that does not answer within 5 s", 200, R"({"token":"t"})", 6,
         [](const CloudError& error) {
             const auto* failure = std::get_if<UrlError>(&error);
             return failure && failure->code() == UrlError::timedOut;
         },
         std::nullopt},
        {"sign-in required", 401, R"({"error":"sign_in_required"})", 0,
         backendFailure(Backend::Failure::Kind::http, 401), Refusal{401, "sign_in_required"}},
        {"update required", 426, R"({"error":"update_required"})", 0,
         backendFailure(Backend::Failure::Kind::http, 426), Refusal{426, "update_required"}},
        {"a refusal", 503, R"({"error":"busy"})", 0,
         backendFailure(Backend::Failure::Kind::http, 503), std::nullopt},
        {"a token of the wrong type", 200, R"({"token":7,"provider":"soniox"})", 0,
         backendFailure(Backend::Failure::Kind::badResponse, 0), std::nullopt},
        {"no token", 200, R"({"provider":"soniox"})", 0,
         backendFailure(Backend::Failure::Kind::badResponse, 0), std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The fixture's list is shared by the rows, so a refusal left from the row before would
        // spoil the count.
        m_refusals.clear();
        m_scripted.reply("/api/stt-token", row.status, row.body, row.delay);
        const double started = m_time.now();
        const auto session = CloudTranscriber::create();
        session->start();
        // One hundredth short of the limit: the row with the slow reply must still be waiting, and
        // the others must have failed.
        m_time.advance(4.99);
        EXPECT_EQ(bool(session->failure()), row.delay == 0) << "the limit is 5 s";
        m_time.advance(0.01);
        ASSERT_TRUE(session->failure());
        EXPECT_TRUE(row.expected(*session->failure()))
            << describeCloudError(session->failure()).toStdString();
        // The finish gives nothing, at once.
        const double finishing = m_time.now();
        // The finish is allowed 3 s. The bound of 0.05 s below shows that a session that has
        // already failed does not wait for them.
        const auto outcome =
            quillon::testing::runInVirtualTime(m_time, session->finish(3), 1, 0.01);
        ASSERT_TRUE(outcome->done);
        EXPECT_FALSE(outcome->get());
        EXPECT_LT(m_time.now() - finishing, 0.05);
        // The size is asserted before the first element is read, so a missing refusal ends the
        // test without an out-of-range access.
        ASSERT_EQ(m_refusals.size(), row.refusal ? 1u : 0u);
        if (row.refusal) {
            EXPECT_EQ(m_refusals[0].status, row.refusal->status);
            EXPECT_EQ(m_refusals[0].code, row.refusal->code);
        }
        EXPECT_GE(m_time.now(), started + 5);
    }
    // The request itself carries the same 5 s limit.
    EXPECT_EQ(m_scripted.sentTo("/api/stt-token").back().timeoutSeconds, 5);
}

// With no audio pushed there is nothing to transcribe, so the finish succeeds with an empty
// transcript. The next test pushes audio and gets no transcript.
TEST_F(CredentialFailures, AFinishBeforeTheCredentialAndAudioIsEmptyAndNoSocketFollows)
{
    MockSpeechProvider soniox{Flavour::soniox};
    // A socket opened by mistake would reach this mock and be counted.
    ScopedEnvironment host{"QUILLON_SONIOX_REALTIME", soniox.address().toString().toUtf8()};
    // The credential takes 1 s, longer than the 0.5 s given to the finish below, so the finish has
    // to end without it.
    m_scripted.reply("/api/stt-token", 200, R"({"provider":"soniox","token":"t"})", 1);
    const auto session = CloudTranscriber::create();
    session->start();
    const auto outcome = quillon::testing::runInVirtualTime(m_time, session->finish(3), 0.5, 0.01);
    ASSERT_TRUE(outcome->done);
    const std::optional<TranscriptOutput> transcript = outcome->get();
    ASSERT_TRUE(transcript);
    EXPECT_TRUE(transcript->segments.empty());
    EXPECT_FALSE(transcript->language);
    m_time.advance(2);
    // The condition is never true, so this serves the mock for the whole wait and gives an
    // unwanted connection time to appear. The 2 s before it are past the credential's 1 s.
    serveUntil(
        &m_time, [] { return false; }, 0.3);
    EXPECT_EQ(soniox.connections(), 0);
}

// The reply at 4.5 s lies between the finish's 3 s and the credential step's 5 s, so the time-out
// seen here is the finish's own.
TEST_F(CredentialFailures, PendingAudioWithoutAConnectionTimesOut)
{
    // The credential never comes within the finish's limit: the audio waits, then the limit ends
    // it.
    m_scripted.reply("/api/stt-token", 200, R"({"provider":"soniox","token":"t"})", 4.5);
    const auto session = CloudTranscriber::create();
    session->start();
    session->push(loudChunk(), 0);
    // Lets work already queued by the start and the push run before the finish is asked for.
    m_time.runPending();
    const auto outcome = quillon::testing::runInVirtualTime(m_time, session->finish(3), 4, 0.01);
    ASSERT_TRUE(outcome->done);
    EXPECT_FALSE(outcome->get());
    EXPECT_EQ(describeCloudError(session->failure()), "Cloud transcription timed out");
    // The late credential arrives, so the session's connection task ends within the test.
    m_time.advance(2);
    serveUntil(
        &m_time, [] { return false; }, 0.3);
}

} // namespace
} // namespace quillon
