// The transcriber choice over scripted live sessions, fall-backs and the cloud gate: which source
// gives the transcript, the error text when none can, and what the diagnostics learn.
#include "session/PostProcessorRun.h"

#include "core/ScopedInstance.h"
#include "core/VirtualTime.h"
#include "platform/Defaults.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "platform/sim/SimRecordedMedia.h"
#include "services/Backend.h"
#include "services/CloudGate.h"
#include "services/L.h"
#include "services/RecordingDiag.h"
#include "services/UrlError.h"
#include "speech/LocalModel.h"
#include "speech/ModelManifest.h"
#include "speech/WhisperHost.h"
#include "tests/support/MockModelHub.h"
#include "tests/support/RunTask.h"
#include "tests/support/ScopedEnvironment.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

// One segment from 0 to 1 s carries the text. Each scripted source uses a model name of its own
// ("cloud", "stream", "replay", "file"), so the model of the final transcript tells which source
// won.
TranscriptOutput saying(const char* model, const char* text)
{
    TranscriptOutput transcript;
    transcript.model = QString::fromLatin1(model);
    transcript.segments = {{.start = 0, .end = 1, .text = QString::fromUtf8(text)}};
    return transcript;
}

// A live cloud session that ends with its transcript, or with none and its failure.
class ScriptedCloud : public PostProcessor::CloudSession
{
public:
    ScriptedCloud(std::optional<TranscriptOutput> result, std::optional<CloudError> failure)
        : m_result(std::move(result))
        , m_failure(std::move(failure))
    {
    }
    QString provider() const override { return QStringLiteral("soniox"); }
    QString transcriberTag() const override { return QStringLiteral("cloud-c2"); }
    // Tokens, tokens with a confidence and unsure characters, in that order. The three numbers
    // differ, so check can tell from stt_tokens = 12 and stt_unsure_chars = 3 that the right count
    // went under each name.
    ConfidenceCounts confidenceCounts() const override { return {12, 10, 3}; }
    std::optional<CloudError> failure() const override { return m_failure; }
    std::int64_t screenTermsSent() const override { return 0; }
    std::optional<std::int64_t> configWaitMs() const override { return std::nullopt; }
    Task<std::optional<TranscriptOutput>> finish(double) override { co_return m_result; }
    void cancel() override { cancelled = true; }
    bool cancelled = false;

private:
    std::optional<TranscriptOutput> m_result;
    std::optional<CloudError> m_failure;
};

class ScriptedStream : public PostProcessor::LocalStream
{
public:
    explicit ScriptedStream(std::optional<TranscriptOutput> result)
        : m_result(std::move(result))
    {
    }
    Task<std::optional<TranscriptOutput>> finish(TranscriptionProgress) override
    {
        co_return m_result;
    }
    void cancel() override { cancelled = true; }
    bool cancelled = false;

private:
    std::optional<TranscriptOutput> m_result;
};

CloudError refusal(int status, const char* body)
{
    return Backend::Failure::http(status, QString::fromLatin1(body));
}

// What the live sessions end with. Only cloudResult and cloudFailed make check create a cloud
// session; with none and localResult the cloud pointer stays null.
enum class Live { none, cloudResult, cloudFailed, localResult };

// One row of the table. The defaults describe a cloud-mode recording with audio, an open gate, a
// ready model and working replay and file transcription, so a row names just what differs.
// Designated initialisers must follow the order of declaration, so moving a field means reordering
// the rows that use it.
struct Case
{
    const char* name;
    // A row with false here needs a live cloud session as well, because check then reads
    // cloud->cancelled through the pointer.
    bool audio = true;
    Live live = Live::none;
    std::optional<CloudError> liveFailure;
    bool cloudMode = true;
    CloudGate::Block gate = CloudGate::Block::none;
    // In cloud mode false rules the file transcription out, and an error is told instead. In local
    // mode the file transcription is asked all the same, as the row on the download shows.
    bool localReady = true;
    // A flag of its own, because an empty replayFailure selects the default refusal and not a
    // successful replay.
    bool replayFails = false;
    // What a failing replay gives; a refusal of its own when none is given.
    std::optional<CloudError> replayFailure;
    // Set it only in a row that reaches the file transcription: check expects local_error exactly
    // when it is true.
    bool fileFails = false;
    // Expected:
    const char* model = "local"; // the transcript's model; "local" with an error is the empty one
    std::optional<QString> error;
    const char* transcriber = "none"; // the record starts with "none"
    std::optional<QString> cloudBlock;
};

// Runs the case and checks its transcript, error text and diagnostics.
void check(const Case& test)
{
    SCOPED_TRACE(test.name);
    VirtualTime time;
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    CloudGate::Hook gate{test.gate};
    const QString video = QStringLiteral("/sessions/abcd/rec.mp4");
    platform::sim::SimRecordedMedia media;
    media.script(video, {.audio = test.audio});
    platform::ScopedRecordedMedia useMedia{media};
    auto diag = std::make_shared<RecordingDiag>();

    std::shared_ptr<ScriptedCloud> cloud;
    if (test.live == Live::cloudResult || test.live == Live::cloudFailed)
        cloud = std::make_shared<ScriptedCloud>(test.live == Live::cloudResult
                                                    ? std::optional(saying("cloud", "live"))
                                                    : std::nullopt,
                                                test.liveFailure);
    // Unlike the cloud session, the stream is present in every case. Outside localResult it would
    // finish with nothing, so its mere presence must not be taken for a transcript.
    auto stream = std::make_shared<ScriptedStream>(
        test.live == Live::localResult ? std::optional(saying("stream", "streamed"))
                                       : std::nullopt);
    PostProcessor::Transcription services;
    services.cloudMode = [mode = test.cloudMode] { return mode; };
    services.localReady = [ready = test.localReady] { return ready; };
    // The lambda is a coroutine and reads its captures from the closure object, not from its own
    // frame, so the closure must live until the task has ended. The captures are copies of the
    // case's values.
    services.replay = [fails = test.replayFails, failure = test.replayFailure](
                          QString, std::optional<QString>) -> Task<CloudResult<TranscriptOutput>> {
        if (fails)
            co_return failure.value_or(CloudFailure::server(
                QStringLiteral("Soniox"), QStringLiteral("the replay was refused")));
        co_return saying("replay", "replayed");
    };
    services.transcribeFile =
        [fails = test.fileFails](QString, std::vector<QString>,
                                 TranscriptionProgress) -> Task<LocalResult<TranscriptOutput>> {
        if (fails)
            co_return LocalRecognitionError(QStringLiteral("the model cannot be read"));
        co_return saying("file", "from the file");
    };

    auto outcome = quillon::testing::runInVirtualTime(
        time, PostProcessing::transcribe(video, {}, cloud, stream, services, {}, diag), 10);
    // The result is read only from a finished task. The assertion returns from check, not from the
    // test, so the remaining cases still run.
    ASSERT_TRUE(outcome->done);
    const PostProcessor::Transcribed result = outcome->get();
    EXPECT_EQ(result.transcript.model, test.model);
    EXPECT_EQ(result.error, test.error);
    // With an error the whole transcript must equal the empty local one, so no segments of a
    // source that was tried may leak through.
    if (test.error) {
        EXPECT_EQ(result.transcript, PostProcessing::emptyLocalTranscript());
    }
    const JsonObject values = diag->lockedSnapshot();
    EXPECT_EQ(values.value("transcriber").stringValue(), test.transcriber);
    // The key is looked up first so that a missing entry compares as empty; a case without
    // cloudBlock then fails if a string was recorded.
    EXPECT_EQ(values.find("cloud_block") ? values.value("cloud_block").stringValue()
                                         : std::nullopt,
              test.cloudBlock);
    // A failed live session leaves cloud_error even when a later source gives the transcript.
    EXPECT_EQ(values.contains("cloud_error"), test.live == Live::cloudFailed && test.audio);
    EXPECT_EQ(values.contains("local_error"), test.fileFails);
    if (test.live == Live::cloudResult && test.audio) {
        EXPECT_EQ(values.value("stt_tokens").toInteger(), 12);
        EXPECT_EQ(values.value("stt_unsure_chars").toInteger(), 3);
    }
    // Nothing can be transcribed, so both live sessions have to be told to stop, even though the
    // cloud one has a result ready.
    if (!test.audio) {
        EXPECT_TRUE(cloud->cancelled);
        EXPECT_TRUE(stream->cancelled);
    }
}

// The order the rows show in cloud mode: the live result, then a replay unless the live failure or
// the gate rules it out, then the on-device model if it is ready, and otherwise an error.
TEST(TranscriberChoice, SourcesFallBacksAndTheirDiagnostics)
{
    const QString signIn = L(QStringLiteral("plan.err.signIn"));
    const QString update = L(QStringLiteral("plan.err.update"));
    const QString rateLimited = L(QStringLiteral("out.rateLimited"));
    const CloudError signInRefusal = refusal(401, R"({"error":"sign_in_required"})");
    const CloudError updateRefusal = refusal(426, R"({"error":"update_required"})");
    const CloudError busy = refusal(429, R"({"error":"rate_limited"})");
    // Its text differs from the default replay refusal, which lets the row on a failed replay
    // without a model show that the replay's error is told and not the live one.
    const CloudError providerError =
        CloudFailure::server(QStringLiteral("Soniox"), QStringLiteral("the session broke off"));
    auto urlError = [](int code, const char* detail) {
        return CloudError(UrlError(code, QString::fromLatin1(detail)));
    };
    const CloudError noHost = urlError(UrlError::cannotFindHost, "no such host");
    const CloudError refused = urlError(UrlError::cannotConnectToHost, "refused");
    const CloudError lost = urlError(UrlError::networkConnectionLost, "socket closed");
    const CloudError tooSlow = urlError(UrlError::timedOut, "timed out");
    const CloudError untrusted =
        urlError(UrlError::serverCertificateUntrusted, "certificate rejected");
    // A refused sign-in with the model ready ends in "file" although the replay would have
    // succeeded, so such a refusal skips the replay; the rate-limited rows show the same but leave
    // no cloud_block. The gate's update row gives its error with no live cloud session at all.
    // With a failed replay and no model the record stays at "replay", while a skipped replay
    // leaves "none". In the certificate row the live connection was lost and the replay's
    // certificate refused, and the text carries -1202, so the replay's failure is the one told.
    const Case cases[] = {
        {.name = "no audio track",
         .audio = false,
         .live = Live::cloudResult,
         .error = L(QStringLiteral("out.noAudio"))},
        {.name = "the live cloud result",
         .live = Live::cloudResult,
         .model = "cloud",
         .transcriber = "cloud-c2"},
        {.name = "the live local result",
         .live = Live::localResult,
         .model = "stream",
         .transcriber = "local"},
        {.name = "a refused sign-in, model ready",
         .live = Live::cloudFailed,
         .liveFailure = signInRefusal,
         .model = "file",
         .transcriber = "local",
         .cloudBlock = QStringLiteral("signIn")},
        {.name = "a refused sign-in, no model",
         .live = Live::cloudFailed,
         .liveFailure = signInRefusal,
         .localReady = false,
         .error = signIn,
         .cloudBlock = QStringLiteral("signIn")},
        {.name = "a refused old version, no model",
         .live = Live::cloudFailed,
         .liveFailure = updateRefusal,
         .localReady = false,
         .error = update,
         .cloudBlock = QStringLiteral("update")},
        {.name = "the gate asks for an update, no model",
         .gate = CloudGate::Block::update,
         .localReady = false,
         .error = update,
         .cloudBlock = QStringLiteral("update")},
        {.name = "the gate is ignored in local mode",
         .cloudMode = false,
         .gate = CloudGate::Block::signIn,
         .model = "file",
         .transcriber = "local"},
        {.name = "local mode without the model: the file transcription waits for its download",
         .cloudMode = false,
         .localReady = false,
         .model = "file",
         .transcriber = "local"},
        {.name = "rate limited, model ready",
         .live = Live::cloudFailed,
         .liveFailure = busy,
         .model = "file",
         .transcriber = "local"},
        {.name = "rate limited, no model",
         .live = Live::cloudFailed,
         .liveFailure = busy,
         .localReady = false,
         .error = rateLimited},
        {.name = "another live failure is replayed",
         .live = Live::cloudFailed,
         .liveFailure = providerError,
         .localReady = false,
         .model = "replay",
         .transcriber = "replay"},
        {.name = "a failed replay, model ready",
         .live = Live::cloudFailed,
         .liveFailure = providerError,
         .replayFails = true,
         .model = "file",
         .transcriber = "local"},
        {.name = "a failed replay, no model",
         .live = Live::cloudFailed,
         .liveFailure = providerError,
         .localReady = false,
         .replayFails = true,
         .error = QStringLiteral("Cloud transcription: the replay was refused"),
         .transcriber = "replay"},
        {.name = "no network, no model",
         .live = Live::cloudFailed,
         .liveFailure = noHost,
         .localReady = false,
         .replayFails = true,
         .replayFailure = noHost,
         .error = L(QStringLiteral("out.noNetworkNoModel")),
         .transcriber = "replay"},
        {.name = "a service that refuses connections, no model",
         .live = Live::cloudFailed,
         .liveFailure = lost,
         .localReady = false,
         .replayFails = true,
         .replayFailure = refused,
         .error = L(QStringLiteral("out.unreachableNoModel")),
         .transcriber = "replay"},
        {.name = "a replay that times out, no model",
         .live = Live::cloudFailed,
         .liveFailure = lost,
         .localReady = false,
         .replayFails = true,
         .replayFailure = tooSlow,
         .error = L(QStringLiteral("out.unreachableNoModel")),
         .transcriber = "replay"},
        {.name = "a refused certificate is told as it is",
         .live = Live::cloudFailed,
         .liveFailure = lost,
         .localReady = false,
         .replayFails = true,
         .replayFailure = untrusted,
         .error = QStringLiteral("URL error -1202: certificate rejected"),
         .transcriber = "replay"},
        {.name = "no network, model ready",
         .live = Live::cloudFailed,
         .liveFailure = noHost,
         .replayFails = true,
         .replayFailure = noHost,
         .model = "file",
         .transcriber = "local"},
        {.name = "a failed file transcription",
         .cloudMode = false,
         .fileFails = true,
         .error = L(QStringLiteral("out.localFailedShort")),
         .transcriber = "local"},
    };
    for (const Case& test : cases)
        check(test);
}

// A replay that failed in transport while the on-device model cannot step in: the notice tells a
// missing network from a service that did not answer and from one that answered with something
// unreadable; any other URL error is told as it is.
TEST(TranscriberChoice, AReplayFailedInTransportSaysWhetherTheNetworkOrTheServiceIsMissing)
{
    const QString noNetwork = L(QStringLiteral("out.noNetworkNoModel"));
    const QString service = L(QStringLiteral("out.unreachableNoModel"));
    // An empty notice stands for the error's own text: serverCertificateUntrusted, for example,
    // expects "URL error -1202: detail".
    const std::pair<int, std::optional<QString>> codes[] = {
        {UrlError::notConnectedToInternet, noNetwork},
        {UrlError::cannotFindHost, noNetwork},
        {UrlError::dnsLookupFailed, noNetwork},
        {UrlError::cannotConnectToHost, service},
        {UrlError::networkConnectionLost, service},
        {UrlError::timedOut, service},
        {UrlError::cancelled, std::nullopt},
        {UrlError::badURL, std::nullopt},
        {UrlError::unsupportedURL, std::nullopt},
        {UrlError::httpTooManyRedirects, std::nullopt},
        {UrlError::badServerResponse, L(QStringLiteral("out.serviceUnreadable"))},
        {UrlError::appTransportSecurityRequiresSecureConnection, std::nullopt},
        {UrlError::secureConnectionFailed, std::nullopt},
        {UrlError::serverCertificateUntrusted, std::nullopt},
        {UrlError::dataLengthExceedsMaximum, std::nullopt},
        {UrlError::unknown, std::nullopt},
    };
    for (const auto& [code, notice] : codes) {
        // The case name is the same for all codes, so the code is added to the trace to tell which
        // row failed.
        SCOPED_TRACE(code);
        // The live failure stays networkConnectionLost, which as a replay failure earns the
        // service notice; the network rows therefore pass only if the replay's code decides.
        // localReady must be false, since a ready model would give the transcript from the file
        // and no error at all.
        check({.name = "a replay failed in transport",
               .live = Live::cloudFailed,
               .liveFailure =
                   UrlError(UrlError::networkConnectionLost, QStringLiteral("socket closed")),
               .localReady = false,
               .replayFails = true,
               .replayFailure = UrlError(code, QStringLiteral("detail")),
               .error = notice.value_or(QStringLiteral("URL error %1: detail").arg(code)),
               .transcriber = "replay"});
    }
}

// Runs the standard services against a slow download instead of scripted ones, so the wait, its
// progress texts and its failure are the real ones. The settings, the variant and the hub's
// address have to be in place before LocalModel::start, which begins the download.
TEST(TranscriberChoice, ALocalRecordingWithoutTheModelWaitsForItsDownloadTellingHowFarItGot)
{
    // The download the warm-up started at key-down runs, a byte at a time.
    QTemporaryDir home;
    // Declared after home, so it is undone before the directory is deleted.
    platform::paths::ScopedSandbox sandbox(home.path());
    auto settings = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings useSettings{settings};
    settings->setString(QStringLiteral("transcriptionMode"), QStringLiteral("local"));
    settings->setString(QStringLiteral("whisperModel"), QStringLiteral("slow"));
    const QByteArray weights(4096, 'w');
    // Size and SHA-256 are those of the served bytes, so the manifest gives the download no reason
    // to fail; the slow hub alone holds it back.
    ScopedModelVariants variants{
        {{.name = "slow",
          .owner = "quillon-test",
          .repository = "slow",
          .revision = "main",
          .files = {{"model.safetensors", weights.size(),
                     QCryptographicHash::hash(weights, QCryptographicHash::Sha256).toHex()}}}}};
    // Held by pointer so that the test can destroy it halfway, which is what breaks the download
    // off.
    auto hub = std::make_unique<quillon::testing::MockModelHub>();
    // Owner, repository, "resolve", revision and file name of the variant above, in this order;
    // the two must be changed together.
    const std::string weightsPath = "/quillon-test/slow/resolve/main/model.safetensors";
    hub->serve(weightsPath, weights);
    hub->trickle(weightsPath);
    quillon::testing::ScopedEnvironment hubAddress{"QUILLON_HUB", hub->address().toUtf8()};
    ScopedInstance<LocalModel> localModel;
    ScopedInstance<WhisperHost> host;
    LocalModel::start();

    VirtualTime time;
    const QString video = QStringLiteral("/sessions/abcd/rec.mp4");
    platform::sim::SimRecordedMedia media;
    media.script(video, {.audio = true});
    platform::ScopedRecordedMedia useMedia{media};
    std::mutex lock;
    QStringList told; // guarded by lock: the progress comes from the pool
    // Both live sessions and the diagnostics are null, which the run has to accept. The callback
    // holds references to lock and told, declared earlier so that they outlive outcome.
    auto outcome = quillon::testing::runInVirtualTime(
        time,
        PostProcessing::transcribe(video, {}, nullptr, nullptr,
                                   PostProcessor::Transcription::standard(),
                                   [&](const QString& text) {
                                       std::lock_guard guard(lock);
                                       told << text;
                                   },
                                   nullptr),
        1);
    EXPECT_FALSE(outcome->done) << "it gave up at once instead of waiting for the download";
    // The share depends on how far the transfer has got, so any whole number is accepted.
    const QRegularExpression howFar(QStringLiteral("^Downloading the on-device model… \\d+%$"));
    {
        // The lock is held for this block alone: the progress callback takes the same mutex, and
        // the wait further down must not keep it out.
        std::lock_guard guard(lock);
        ASSERT_FALSE(told.isEmpty());
        EXPECT_TRUE(howFar.match(told.front()).hasMatch()) << told.front().toStdString();
    }

    // The download fails once its hub is gone, and so does the file transcription waiting for it.
    hub.reset();
    // The download fails in real time, so the limit is 30 s of the steady clock, while each pass
    // moves the virtual clock on by 0.1 s for the waiting task. A limit in virtual time could run
    // out long before the broken connection is noticed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!outcome->done && std::chrono::steady_clock::now() < deadline)
        time.advance(0.1);
    ASSERT_TRUE(outcome->done);
    const PostProcessor::Transcribed result = outcome->get();
    // A failed download is told with the same short notice as a failed file transcription.
    EXPECT_EQ(result.error, L(QStringLiteral("out.localFailedShort")));
    EXPECT_FALSE(LocalModel::isDownloading());
}

} // namespace
