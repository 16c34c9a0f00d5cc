// Cloud sessions against the loopback mock providers: the real WebSocket client on its own queue
// thread, the credential from the mock backend, espeak-ng speech in.

#include "core/Files.h"
#include "platform/MemoryDefaults.h"
#include "services/CurlTransport.h"
#include "services/HttpTransport.h"
#include "services/UrlError.h"
#include "speech/CloudMessages.h"
#include "speech/CloudReplay.h"
#include "speech/CloudSessionHooks.h"
#include "tests/speech/CloudSessionSupport.h"
#include "tests/support/MockBackend.h"
#include "tests/support/MockCloudFixture.h"
#include "tests/support/RunTask.h"
#include "tests/support/ScopedEnvironment.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using quillon::testing::Frames;
using quillon::testing::MockBackend;
using quillon::testing::MockSpeechProvider;
using quillon::testing::ScopedEnvironment;
using Flavour = MockSpeechProvider::Flavour;
using FrameKind = MockSpeechProvider::Frame::Kind;

// The pause in seconds after each 100 ms piece: 0.1 / 0.0125 = 8.
constexpr double kPace = 0.0125; // eight times real time

// Pieces as Soniox sends them: parts of words that carry their own leading spaces, with times in
// milliseconds. Joined they read " Hello world.", and the tests expect the text without the first
// space. The last token has no confidence, so reading one must not depend on it.
JsonArray sonioxTokens()
{
    return {JsonObject{{"text", " Hel"},
                       {"is_final", true},
                       {"start_ms", 300},
                       {"end_ms", 500},
                       {"confidence", 0.95},
                       {"language", "en"}},
            JsonObject{{"text", "lo"},
                       {"is_final", true},
                       {"start_ms", 500},
                       {"end_ms", 600},
                       {"confidence", 0.9},
                       {"language", "en"}},
            JsonObject{{"text", " world"},
                       {"is_final", true},
                       {"start_ms", 700},
                       {"end_ms", 1000},
                       {"confidence", 0.97},
                       {"language", "en"}},
            JsonObject{{"text", "."},
                       {"is_final", true},
                       {"start_ms", 1000},
                       {"end_ms", 1010},
                       {"language", "en"}}};
}

// The same sentence in the ElevenLabs form: whole words, spaces as entries of their own, and times
// in seconds. Both lists must lead to the same transcript text.
JsonArray elevenLabsWords()
{
    return {JsonObject{{"text", "Hello"}, {"type", "word"}, {"start", 0.3}, {"end", 0.6}},
            JsonObject{{"text", " "}, {"type", "spacing"}, {"start", 0.6}, {"end", 0.7}},
            JsonObject{{"text", "world."}, {"type", "word"}, {"start", 0.7}, {"end", 1.0}}};
}

// Gives each test a spoken file and both mocks scripted to answer with "Hello world.". A test
// picks the provider by calling credentialFor before it creates a session, because the session
// takes its provider from the credential and not from an argument. A test that needs other
// behaviour replaces the mock's script before it streams.
class CloudSession : public quillon::testing::MockCloudFixture
{
protected:
    CloudSession()
        : MockCloudFixture(QStringLiteral("cloud-XXXXXX"))
    {
        // This one term is what the Soniox configuration frame must later show as its single
        // context term.
        m_vocabularyStore->setTerms({QStringLiteral("Quillon")});
        m_soniox.setScript(MockSpeechProvider::speaking(Flavour::soniox, sonioxTokens()));
        m_eleven.setScript(
            MockSpeechProvider::speaking(Flavour::elevenlabs, elevenLabsWords(), "en"));
    }

    // The backend hands out a credential for this provider.
    void credentialFor(Flavour flavour)
    {
        // The Soniox credential names a model, which must come back in the configuration frame;
        // the ElevenLabs one names none.
        const char* body =
            flavour == Flavour::soniox
                ? R"({"provider":"soniox","token":"soniox-token","model":"stt-rt-v6"})"
                : R"({"provider":"elevenlabs","token":"eleven-token"})";
        m_backend.script("/api/stt-token", MockBackend::Answer{.body = body});
    }
    MockSpeechProvider& mock(Flavour flavour)
    {
        return flavour == Flavour::soniox ? m_soniox : m_eleven;
    }
    // Streams at kPace, allows 3 seconds for the finish and bounds the whole run by 20. An empty
    // result means that the session failed, and the reason is then in session->failure().
    std::optional<TranscriptOutput> stream(const std::shared_ptr<CloudTranscriber>& session,
                                           const QByteArray& pcm)
    {
        return quillon::testing::runOnMainLoop(
                   quillon::testing::streamAndFinish(session, pcm, kPace, 3), 20)
            ->get();
    }
    QByteArray speech() { return quillon::testing::spokenPcm(m_wav); }

    // Initialised after the base class, whose m_folder it needs. Each test gets a new fixture and
    // so speaks its own file.
    const QString m_wav = quillon::testing::spokenFile(m_folder, QStringLiteral("hello world"));
};

TEST_F(CloudSession, StreamedSpeechYieldsEachProvidersWordsAndItsFinish)
{
    struct Case
    {
        Flavour flavour;
        QString model;
        QString text;
    };
    // The model in a transcript is the app's own name for the engine, not the provider's: the
    // credential says "stt-rt-v6" while the transcript must say "cloud-c1".
    for (const Case& row : {Case{Flavour::soniox, "cloud-c1", "Hello world."},
                            Case{Flavour::elevenlabs, "cloud-c2", "Hello world."}}) {
        SCOPED_TRACE(row.model.toStdString());
        credentialFor(row.flavour);
        const auto session = CloudTranscriber::create();
        // Has to reach the backend with the credential request, as the last check of the loop
        // shows.
        session->setRecordingId(QStringLiteral("rec-1"));
        const std::optional<TranscriptOutput> transcript = stream(session, speech());
        ASSERT_TRUE(transcript) << describeCloudError(session->failure()).toStdString();
        EXPECT_EQ(transcript->model, row.model);
        EXPECT_EQ(transcript->language, "en");
        ASSERT_EQ(transcript->segments.size(), 1u);
        EXPECT_EQ(transcript->segments[0].text, row.text);
        // "cloud-" has six characters, so the tag of "cloud-c1" is "c1".
        EXPECT_EQ(session->engineTag(), row.model.mid(6));

        MockSpeechProvider& provider = mock(row.flavour);
        // The transcript can be back before the mock has seen the close. Reading the frames
        // without this wait could miss the end of the list.
        ASSERT_TRUE(provider.waitFor(quillon::testing::endsWithClose, 5));
        const Frames frames = provider.frames();
        // 1000 is the WebSocket code for a normal closure.
        EXPECT_EQ(frames.back().closeCode, 1000);
        qint64 audio = 0;
        if (row.flavour == Flavour::soniox) {
            EXPECT_EQ(provider.authorization(), "Bearer soniox-token");
            const JsonObject configuration = frames.front().object();
            EXPECT_EQ(configuration.value("model").toString(), "stt-rt-v6");
            EXPECT_EQ(configuration.value("context")["terms"].toArray().size(), 1u);
            // Audio, then after the last of it the finalize request, then the close.
            ASSERT_GE(frames.size(), 4u);
            // Skips the configuration at the front and the finalize and close at the end. The
            // bound is written as an addition because size() is unsigned and a subtraction could
            // wrap.
            for (std::size_t i = 1; i + 2 < frames.size(); ++i) {
                EXPECT_EQ(frames[i].kind, FrameKind::binary) << i;
                // 3200 bytes are 100 ms of audio at 32000 bytes per second.
                EXPECT_LE(frames[i].data.size(), 3200);
                audio += frames[i].data.size();
            }
            EXPECT_EQ(frames[frames.size() - 2].object().value("type").toString(), "finalize");
        } else {
            EXPECT_TRUE(provider.requestUrl()->query().contains("token=eleven-token"));
            ASSERT_GE(frames.size(), 2u);
            // ElevenLabs gets no configuration frame and no separate finish message, so everything
            // before the close is audio.
            for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
                const JsonObject message = frames[i].object();
                EXPECT_EQ(message.value("message_type").toString(), "input_audio_chunk");
                // The commit travels on the last chunk: with five frames, that is index 3, since
                // index 4 is the close. An earlier commit would end the utterance too soon.
                EXPECT_EQ(message.value("commit").toBool(), i + 2 == frames.size()) << i;
                audio +=
                    QByteArray::fromBase64(message.value("audio_base_64").toString().toLatin1())
                        .size();
            }
        }
        // 16000 samples of two bytes make 32000 bytes per second, so 9600 bytes are 0.3 seconds.
        // Both sides count what was sent, not what was pushed, which matters where silence is
        // skipped. Half a byte of tolerance absorbs floating-point rounding.
        EXPECT_NEAR(double(audio), session->sentSeconds() * 32000, 0.5);
        EXPECT_EQ(m_backend.lastTo("/api/stt-token")->body, R"({"recording":"rec-1"})");
    }
}

TEST_F(CloudSession, TheExactFinishOfEachProvider)
{
    struct Case
    {
        Flavour flavour;
        QByteArray pushed;
        std::vector<std::pair<FrameKind, QByteArray>> frames;
        std::optional<bool> skipSilence; // the "cloudSkipSilence" setting
    };
    // 40 ms of sound taken a quarter of a second into the file. That is less than one 3200-byte
    // piece, so the session still holds it when the finish comes.
    const QByteArray loud = quillon::testing::spokenPcm(m_wav).mid(8000, 1280);
    const std::vector<Case> cases{
        // A live Soniox session passes all audio: 1280 bytes wait, then go with the finalize.
        {Flavour::soniox,
         loud,
         {{FrameKind::binary, loud},
          {FrameKind::text, R"({"type":"finalize"})"},
          {FrameKind::close, ""}}},
        // ElevenLabs skips silence: nothing passes, so 320 silent bytes carry the commit.
        {Flavour::elevenlabs,
         QByteArray(1280, '\0'),
         {{FrameKind::text, elevenLabsAudioMessage(QByteArray(320, '\0'), true)},
          {FrameKind::close, ""}}},
        // Unless the setting says not to: then the silence goes, carrying the commit.
        {Flavour::elevenlabs,
         QByteArray(1280, '\0'),
         {{FrameKind::text, elevenLabsAudioMessage(QByteArray(1280, '\0'), true)},
          {FrameKind::close, ""}},
         false},
    };
    for (const Case& row : cases) {
        // The setting stays in the store for the rows after it. The row that sets it must
        // therefore come after the one that relies on the default.
        if (row.skipSilence)
            m_store->setBool(QStringLiteral("cloudSkipSilence"), *row.skipSilence);
        credentialFor(row.flavour);
        MockSpeechProvider& provider = mock(row.flavour);
        // The mock's frames pile up over the loop, and two rows share the ElevenLabs mock. This
        // count is where the current row's frames begin.
        const std::size_t before = provider.frames().size();
        const int connections = provider.connections();
        const auto session = CloudTranscriber::create();
        session->start();
        // Pushed once the provider can take audio (Soniox: its configuration went out).
        const std::size_t configuration = row.flavour == Flavour::soniox ? 1 : 0;
        // For ElevenLabs the frame condition holds at once, as no configuration is expected. The
        // connection count is what makes the wait real there.
        ASSERT_TRUE(quillon::testing::serveUntil(nullptr, [&] {
            return provider.frames().size() >= before + configuration &&
                   provider.connections() > connections;
        }));
        session->push(row.pushed, 0);
        quillon::testing::runOnMainLoop(session->finish(3));
        ASSERT_TRUE(provider.waitFor(quillon::testing::endsWithClose, 5));
        const Frames frames = provider.frames();
        // An exact count, so a stray extra frame fails the row as well as a missing one.
        ASSERT_EQ(frames.size(), before + configuration + row.frames.size());
        for (std::size_t i = 0; i < row.frames.size(); ++i) {
            SCOPED_TRACE(i);
            const auto& sent = frames[before + configuration + i];
            EXPECT_EQ(sent.kind, row.frames[i].first);
            // A close is compared by its kind alone. The other frames must match byte for byte,
            // which includes the order of the JSON members.
            if (sent.kind != FrameKind::close) {
                EXPECT_EQ(sent.data.toStdString(), row.frames[i].second.toStdString());
            }
        }
    }
}

TEST_F(CloudSession, ADroppedSocketFailsTheSessionAndTheReplayRecoversTheWords)
{
    credentialFor(Flavour::soniox);
    m_soniox.setScript([](const MockSpeechProvider::Event& event) {
        std::vector<MockSpeechProvider::Action> actions;
        // audioBytes is the running total: a single frame holds at most 3200 bytes, so the cut
        // comes with the third full piece, in the middle of the speech.
        if (event.kind == MockSpeechProvider::Event::Kind::binary && event.audioBytes >= 9600)
            actions.push_back({.drop = true});
        return actions;
    });
    const auto session = CloudTranscriber::create();
    EXPECT_FALSE(stream(session, speech()));
    const std::optional<CloudError> failure = session->failure();
    ASSERT_TRUE(failure && std::holds_alternative<UrlError>(*failure))
        << describeCloudError(failure).toStdString();
    // Says that an existing connection broke, which is different from a service that was never
    // reached.
    EXPECT_EQ(std::get<UrlError>(*failure).code(), UrlError::networkConnectionLost);

    // The replay connects to the same mock, so the script that drops the socket has to be replaced
    // first.
    m_soniox.setScript(MockSpeechProvider::speaking(Flavour::soniox, sonioxTokens()));
    // The replay starts again from the recorded file and needs nothing from the failed session.
    const TranscriptOutput replayed =
        quillon::testing::runOnMainLoop(replayRecording(m_wav, std::nullopt), 20)->get().value();
    ASSERT_EQ(replayed.segments.size(), 1u);
    EXPECT_EQ(replayed.segments[0].text, "Hello world.");
    EXPECT_EQ(replayed.model, "cloud-c1");
    // The latest request is the replay's. It was given no recording id, so the body is an empty
    // object, unlike the one with "rec-1" above.
    EXPECT_EQ(m_backend.lastTo("/api/stt-token")->body, "{}");
}

TEST_F(CloudSession, AReplayOfAudioThatCannotBeReadFailsBeforeAnySession)
{
    // A credential is ready, so a session could start if the replay got that far. The missing
    // request at the end then proves that the file was read first.
    credentialFor(Flavour::soniox);
    const QString notMedia = m_folder.filePath(QStringLiteral("notes.mp4"));
    ASSERT_TRUE(writeAtomically(notMedia, "these are not media bytes"));
    const CloudResult<TranscriptOutput> replayed =
        quillon::testing::runOnMainLoop(replayRecording(notMedia, std::nullopt), 20)->get();
    ASSERT_FALSE(replayed);
    ASSERT_TRUE(std::holds_alternative<RecordingError>(replayed.error()))
        << describeCloudError(replayed.error()).toStdString();
    // The error keeps its own type in the variant instead of being turned into a network failure.
    EXPECT_EQ(std::get<RecordingError>(replayed.error()).code(), RecordingError::AudioTrack);
    EXPECT_FALSE(m_backend.lastTo("/api/stt-token")) << "no credential was asked for";
}

TEST_F(CloudSession, ProviderErrorsAndEmptyResultsOfSpeech)
{
    struct Case
    {
        const char* name;
        Flavour flavour;
        bool speak;
        MockSpeechProvider::Script script;
        std::optional<QString> failure; // none: an empty transcript
    };
    // Builds a script that opens the ElevenLabs session and holds the given reply back until the
    // chunk with the commit arrives. The reply is captured by value because the script outlives
    // this call.
    const auto answerAtEnd = [](QByteArray reply) {
        return [reply](const MockSpeechProvider::Event& event) {
            std::vector<MockSpeechProvider::Action> actions;
            if (event.kind == MockSpeechProvider::Event::Kind::opened)
                actions.push_back({.text = R"({"message_type":"session_started"})"});
            // Searches the raw text, so it relies on the message being written without a space
            // after the colon.
            if (event.kind == MockSpeechProvider::Event::Kind::text &&
                event.data.contains("\"commit\":true"))
                actions.push_back({.text = reply});
            return actions;
        };
    };
    // Two rows get the same insufficient_audio_activity reply and differ in the audio alone: after
    // speech it is a failure, after silence an empty transcript. The two error rows show the
    // vendor's name in the reply replaced by "provider", wherever the provider put it.
    const std::vector<Case> cases{
        {"a Soniox error names no vendor", Flavour::soniox, true,
         [](const MockSpeechProvider::Event& event) {
             std::vector<MockSpeechProvider::Action> actions;
             if (event.kind == MockSpeechProvider::Event::Kind::binary)
                 actions.push_back(
                     {.text = R"({"error_code":401,"error_message":"Soniox key invalid"})"});
             return actions;
         },
         "Cloud transcription: 401 provider key invalid"},
        {"no words for speech", Flavour::elevenlabs, true,
         answerAtEnd(R"({"message_type":"insufficient_audio_activity"})"),
         "Cloud transcription heard speech but returned no words"},
        {"no words for silence", Flavour::elevenlabs, false,
         answerAtEnd(R"({"message_type":"insufficient_audio_activity"})"), std::nullopt},
        {"an error kind", Flavour::elevenlabs, true,
         answerAtEnd(R"({"message_type":"transcriber_error","error":"ElevenLabs broke"})"),
         "Cloud transcription: transcriber_error provider broke"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        credentialFor(row.flavour);
        mock(row.flavour).setScript(row.script);
        const auto session = CloudTranscriber::create();
        // 32000 zero bytes are one second of silence.
        const QByteArray audio = row.speak ? speech() : QByteArray(32000, '\0');
        const std::optional<TranscriptOutput> transcript = stream(session, audio);
        if (row.failure) {
            EXPECT_FALSE(transcript);
            EXPECT_EQ(describeCloudError(session->failure()), *row.failure);
        } else {
            // For silence the session must succeed with no segments; an empty optional would mean
            // a failure.
            ASSERT_TRUE(transcript) << describeCloudError(session->failure()).toStdString();
            EXPECT_TRUE(transcript->segments.empty());
        }
    }
}

TEST_F(CloudSession, AReplyFarLargerThanAnyProviderSendsEndsTheSessionUnread)
{
    credentialFor(Flavour::soniox);
    // A well-formed final token whose text alone is 8 MiB: read, it would be pasted.
    const QByteArray huge = writeJson(
        JsonObject{{"tokens", JsonArray{JsonObject{{"text", QString(8 * 1024 * 1024, u'a')},
                                                   {"is_final", true},
                                                   {"start_ms", 0},
                                                   {"end_ms", 500},
                                                   {"language", "en"}}}}});
    // Supplies the mock's usual behaviour, without tokens, for the events that the script below
    // does not answer itself.
    const auto speaking = MockSpeechProvider::speaking(Flavour::soniox, {});
    m_soniox.setScript([huge, speaking](const MockSpeechProvider::Event& event) {
        // The running total is at most 3200 for the first full piece, so the huge reply goes out
        // at the start, while the client is still streaming.
        if (event.kind == MockSpeechProvider::Event::Kind::binary && event.audioBytes <= 3200)
            return std::vector<MockSpeechProvider::Action>{{.text = huge}};
        return speaking(event);
    });
    const auto session = CloudTranscriber::create();
    ASSERT_FALSE(stream(session, speech())) << "the reply was read";
    const std::optional<CloudError> failure = session->failure();
    ASSERT_TRUE(failure && std::holds_alternative<UrlError>(*failure))
        << describeCloudError(failure).toStdString();
    // The size has its own code, so this failure can be told from a lost connection or an
    // unreadable answer.
    EXPECT_EQ(std::get<UrlError>(*failure).code(), UrlError::dataLengthExceedsMaximum)
        << describeCloudError(failure).toStdString();
}

// A service that answers with garbage was reached: whether it then breaks off, never finishes or
// sends a frame that breaks the protocol, the failure says it answered with something that
// could not be read, never that it could not be reached.
TEST_F(CloudSession, AServiceThatAnswersWithGarbageFailsAsAnUnreadableAnswer)
{
    using Action = MockSpeechProvider::Action;
    using Event = MockSpeechProvider::Event;
    // The brackets balance, so this is well-formed JSON. It is unreadable as a reply because it is
    // an array and nested 5000 deep, not because of a syntax error.
    const QByteArray deep = QByteArray(5000, '[') + QByteArray(5000, ']');
    // A final frame with the reserved opcode 3 and no payload.
    const QByteArray reservedOpcode("\x83\x00", 2);
    struct Case
    {
        const char* name;
        Action garbage;
        bool thenDrop; // the service breaks off after its garbage; else it never finishes
    };
    const Case cases[] = {
        {"bad JSON, then silence", {.text = R"({"tokens": [{"text": "Hel)"}, false},
        {"bad JSON, then a break-off", {.text = "not json at all"}, true},
        {"binary frames, then silence", {.binary = QByteArray("\x00\xFF\x10garbage", 10)}, false},
        {"5000-deep nesting, then a break-off", {.text = deep}, true},
        {"a reserved opcode", {.rawBytes = reservedOpcode}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        credentialFor(Flavour::soniox);
        // Once the client streams (a raw frame before the handshake's answer would spoil that
        // instead).
        auto sent = std::make_shared<bool>(false);
        // The row is copied into the script, while the flag sits behind a shared pointer so that
        // copies of the script would still share it.
        m_soniox.setScript([c, sent](const Event& event) {
            std::vector<Action> actions;
            // The exchange runs for binary events alone, so opening the connection or sending the
            // configuration does not use up the flag. The first audio frame gets the garbage and
            // later ones get no answer.
            if (event.kind != Event::Kind::binary || std::exchange(*sent, true))
                return actions;
            actions.push_back(c.garbage);
            // Later, so the garbage is read before the connection is cut.
            if (c.thenDrop)
                actions.push_back({.delaySeconds = 0.3, .drop = true});
            return actions;
        });
        const auto session = CloudTranscriber::create();
        EXPECT_FALSE(stream(session, speech()));
        const std::optional<CloudError> failure = session->failure();
        ASSERT_TRUE(failure && std::holds_alternative<UrlError>(*failure))
            << describeCloudError(failure).toStdString();
        // One code for all five rows. In those that break off, the earlier garbage outweighs the
        // lost connection: a drop without garbage is reported as networkConnectionLost in the test
        // further up.
        EXPECT_EQ(std::get<UrlError>(*failure).code(), UrlError::badServerResponse)
            << describeCloudError(failure).toStdString();
    }
}

TEST_F(CloudSession, OnlyEncryptedOrLoopbackSocketsWithCheckedCertificates)
{
    credentialFor(Flavour::soniox);
    // Speaks the same protocol over TLS with a certificate that no authority has signed, so the
    // handshake itself has to fail.
    MockSpeechProvider selfSigned{Flavour::soniox, MockSpeechProvider::Scheme::wssSelfSigned};
    struct Case
    {
        QUrl host;
        int code;
    };
    // The first address is encrypted but its certificate cannot be checked; the second is plain ws
    // to a host that is not loopback. Each has its own code, so the two refusals cannot stand in
    // for each other.
    for (const Case& row : {Case{selfSigned.address(), UrlError::serverCertificateUntrusted},
                            Case{QUrl("ws://speech.example"),
                                 UrlError::appTransportSecurityRequiresSecureConnection}}) {
        SCOPED_TRACE(row.host.toString().toStdString());
        // Lives for one pass of the loop and points the session at this row's host instead of the
        // fixture's mock.
        ScopedEnvironment host{"QUILLON_SONIOX_REALTIME", row.host.toString().toUtf8()};
        const auto session = CloudTranscriber::create();
        EXPECT_FALSE(stream(session, speech()));
        const std::optional<CloudError> failure = session->failure();
        ASSERT_TRUE(failure && std::holds_alternative<UrlError>(*failure))
            << describeCloudError(failure).toStdString();
        EXPECT_EQ(std::get<UrlError>(*failure).code(), row.code)
            << describeCloudError(failure).toStdString();
    }
    // Neither the configuration nor any audio was sent before the certificate was refused.
    EXPECT_EQ(selfSigned.frames().size(), 0u);
}

TEST(CloudFailureTexts, CutMaskedAndWithoutCredentials)
{
    // The opening has 20 characters, so the body has 500 in all.
    const QString body = QStringLiteral("ElevenLabs says no. ") + QString(480, u'x');
    const QString http = CloudFailure::http("ElevenLabs", 503, body).description();
    // The body is cut to 200 characters before the name is masked: 20 of text and 180 of x.
    // Masking first would shorten the text to 18 and leave 182.
    EXPECT_EQ(http, "Cloud transcription 503: provider says no. " + QString(180, u'x'));
    EXPECT_EQ(CloudFailure::timeout().description(), "Cloud transcription timed out");
    const QString url =
        "wss://api.elevenlabs.io/v1/speech-to-text/realtime?model_id=m&token=secret";
    // The query goes together with its question mark, up to the next space; the words around the
    // address stay.
    EXPECT_EQ(withoutQueryStrings("failed: " + url + " (closed)"),
              "failed: wss://api.elevenlabs.io/v1/speech-to-text/realtime (closed)");
    // An ElevenLabs address carries the token in its query, so a description that quoted it whole
    // would show the credential to the user.
    const QString described = describeCloudError(UrlError(UrlError::timedOut, url));
    EXPECT_FALSE(described.contains("secret")) << described.toStdString();
    // The same must hold when the address comes inside a message from the provider.
    EXPECT_FALSE(CloudFailure::server("Soniox", url).description().contains("secret"));
}

} // namespace
} // namespace quillon
