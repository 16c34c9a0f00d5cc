// How soon a recording hears and sees: from the moment that stands for the key press to the first
// microphone buffer reaching the recorder, to the capture time of that buffer's first sample, and
// to the first video frame, over a number of recordings of one second. Then the same while a
// contribution upload packs a session of 20 screenshots: the dictation under way makes the upload
// defer, and how soon it does is timed from the press. Goals: the first buffer within 10 ms of
// the idle median, the upload deferred within 300 ms. Run it on a desktop:
//
//     tests/support/desktop-session build/default/bench/recording-start-bench 10

#include "contribution/BusyTest.h"
#include "contribution/Consent.h"
#include "contribution/ContributeEnvironment.h"
#include "contribution/UploadSession.h"
#include "core/Clock.h"
#include "core/Files.h"
#include "core/GeneralPool.h"
#include "core/Json.h"
#include "platform/Defaults.h"
#include "platform/MemoryDefaults.h"
#include "recording/ScreenRecorder.h"

#include "ServeUntil.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using namespace quillon;

constexpr double kRecordSeconds = 1.0;
constexpr int kUploadShots = 20;
// A screenshot of a common display, with enough detail that encoding it takes real work.
constexpr int kShotWidth = 1920;
constexpr int kShotHeight = 1080;
constexpr double kBufferGoalMs = 10; // beyond the idle median
constexpr double kDeferGoalMs = 300; // from the press
// The press falls this much later into the packing each trial, wrapping at the spread.
constexpr int kPressStepMs = 37;
constexpr int kPressSpreadMs = 250;

struct Trial
{
    double toFirstBuffer = 0; // ms from the press to the first buffer at the recorder
    double toFirstSample = 0; // ms from the press to the capture of that buffer's first sample
    double toFirstFrame = 0;  // ms from the press to the first frame
    // ms of audio the microphone captured before the start returned: what an owner that set its
    // sink only then would never hear
    double capturedBeforeStartEnded = 0;
    double toDeferral = 0;    // ms from the press until the upload under way deferred
};

// The first buffer's capture time, noted by the owner's handler as a recogniser would see it.
struct FirstSample
{
    std::mutex lock;
    std::optional<double> hostTime;
};

// True when the task ended without an error.
Task<bool> succeeded(Task<RecordingStatus> task)
{
    const RecordingStatus status = co_await task;
    co_return status.ok();
}

// Runs the task on the main loop; none when it failed or stalled.
std::optional<bool> serveTask(Task<RecordingStatus> task)
{
    std::optional<bool> outcome;
    spawn(mainExecutor(), succeeded(std::move(task)), [&outcome](bool ok) { outcome = ok; });
    bench::serveUntil([&outcome] { return outcome.has_value(); });
    return outcome;
}

// One screenshot's bytes, written for every shot of the session.
QByteArray screenshotBytes()
{
    QImage shot(kShotWidth, kShotHeight, QImage::Format_RGB32);
    QPainter painter(&shot);
    for (int y = 0; y < kShotHeight; y += 24)
        for (int x = 0; x < kShotWidth; x += 32)
            painter.fillRect(x, y, 32, 24, QColor::fromHsv((x * 7 + y * 3) % 360, 160, 220));
    painter.setPen(Qt::black);
    for (int y = 12; y < kShotHeight; y += 24)
        painter.drawText(
            8, y, QStringLiteral("Quarterly report, draft %1: revenue, costs, notes").arg(y));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    shot.save(&buffer, "JPEG", 90);
    return bytes;
}

// A contribution upload of a recorded session under the user's yes, as the queue's drain runs
// it, with the storage and the backend answering at once; only the packing does real work.
class UploadUnderWay
{
public:
    explicit UploadUnderWay(const QString& root)
        : m_root(root)
    {
        m_store->setString(QString::fromLatin1(Contribute::kAccountKey), QStringLiteral("bench"));
        m_environment.defaults = m_store;
        m_environment.contributeFeature = true;
        m_environment.accountFeature = false;
        m_environment.sessionsRoot = QDir(root).filePath(QStringLiteral("sessions"));
        m_environment.tempFolder = QDir(root).filePath(QStringLiteral("copies"));
        m_environment.audio = [](const QString&) { return std::optional<QString>(); };
        m_environment.post = [](QString, JsonObject,
                                std::optional<QString>) -> Task<Backend::Reply<JsonObject>> {
            co_return JsonObject{};
        };
        m_environment.put = [](QUrl, QString) -> Task<void> { co_return; };
        Contribute::storeConsentChoice(true, QStringLiteral("bench"), currentClock().wallTime());
        const QString session = QDir(m_environment.sessionsRoot).filePath(QStringLiteral("bench"));
        QDir().mkpath(session);
        QDir().mkpath(m_environment.tempFolder);
        (void)writeAtomically(QDir(session).filePath(QStringLiteral("session.md")),
                              "# Session\n\nThe meeting moves to Friday.\n");
        const QByteArray shot = screenshotBytes();
        for (int number = 1; number <= kUploadShots; ++number)
            (void)writeAtomically(QDir(session).filePath(QString::number(number) + ".jpg"), shot);
        m_request = {.folder = session,
                     .contributor = QStringLiteral("c_bench"),
                     .session = QStringLiteral("s_bench")};
    }
    ~UploadUnderWay() { removeTree(m_root); }

    // Starts the upload on the pool and waits until it has copied its first screenshot and then
    // `intoNextMs` more, so that presses fall at different moments of a screenshot's encoding;
    // false when it is not packing by then.
    bool start(int intoNextMs)
    {
        QElapsedTimer packing;
        packing.start();
        spawn(pool(), Contribute::uploadSession(m_request),
              [ended = m_ended](Backend::Reply<Contribute::UploadOutcome> outcome) {
                  std::lock_guard guard(ended->lock);
                  if (outcome)
                      ended->kind = outcome->kind;
                  ended->at = currentClock().hostTime();
              });
        const QDir copies(m_environment.tempFolder);
        if (!bench::serveUntil([&] { return !copies.isEmpty() || ended(); }) || ended())
            return false;
        m_firstCopyMs = double(packing.elapsed());
        bench::serveUntil([&] { return packing.elapsed() >= m_firstCopyMs + intoNextMs; });
        return !ended();
    }
    // How long the upload took to its first screenshot copy.
    double firstCopyMs() const { return m_firstCopyMs; }
    bool ended() const
    {
        std::lock_guard guard(m_ended->lock);
        return m_ended->at.has_value();
    }
    // The seconds from `press` until the upload deferred; none when it ended another way.
    std::optional<double> deferredAfter(double press) const
    {
        std::lock_guard guard(m_ended->lock);
        if (!m_ended->at || m_ended->kind != Contribute::UploadOutcome::Kind::deferred)
            return std::nullopt;
        return *m_ended->at - press;
    }

private:
    struct Ended
    {
        std::mutex lock;
        std::optional<double> at; // host time
        // None when a request failed.
        std::optional<Contribute::UploadOutcome::Kind> kind;
    };
    QString m_root;
    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    Contribute::ContributeEnvironment m_environment; // in place while it lives
    Contribute::UploadRequest m_request;
    std::shared_ptr<Ended> m_ended = std::make_shared<Ended>();
    double m_firstCopyMs = 0;
};

// Whether a dictation is under way, as the controller answers the contribution's busy test
// (main thread).
bool g_dictating = false;

// A recording of one second from the press; with an upload, the upload packs meanwhile.
std::optional<Trial> runTrial(const QString& folder, UploadUnderWay* upload = nullptr,
                              int intoNextShotMs = 0)
{
    ScreenRecorder recorder;
    auto first = std::make_shared<FirstSample>();
    recorder.setOnAudio([first](const platform::AudioBuffer& buffer) {
        std::lock_guard guard(first->lock);
        if (!first->hostTime)
            first->hostTime = buffer.hostTime;
    });
    if (upload && !upload->start(intoNextShotMs))
        return std::nullopt;
    const double press = currentClock().hostTime();
    g_dictating = true;
    const std::optional<bool> started =
        serveTask(recorder.start(QDir(folder).filePath(QStringLiteral("rec.mp4"))));
    if (started != true) {
        g_dictating = false;
        return std::nullopt;
    }
    const double startEnded = currentClock().hostTime();
    const double until = press + kRecordSeconds;
    bench::serveUntil([until] { return currentClock().hostTime() >= until; });
    // The upload gives way at its next look at the busy test: the dictation goes on until then.
    if (upload)
        bench::serveUntil([upload] { return upload->ended(); });
    serveTask(recorder.stop());
    g_dictating = false;

    const std::optional<double> firstAudio = recorder.firstAudioAt();
    const std::optional<double> firstFrame = recorder.firstFrameAt();
    std::lock_guard guard(first->lock);
    if (!firstAudio || !firstFrame || !first->hostTime)
        return std::nullopt;
    Trial trial{(*firstAudio - press) * 1000, (*first->hostTime - press) * 1000,
                (*firstFrame - press) * 1000, (startEnded - *first->hostTime) * 1000};
    if (upload) {
        const std::optional<double> deferred = upload->deferredAfter(press);
        if (!deferred)
            return std::nullopt;
        trial.toDeferral = *deferred * 1000;
    }
    return trial;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double largest(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

void printFigure(const char* name, const std::vector<double>& values, bool last)
{
    std::printf("  \"%s\": {\"median_ms\": %.1f, \"max_ms\": %.1f}%s\n", name, median(values),
                largest(values), last ? "" : ",");
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    ScopedGeneralPool pool;
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    Contribute::installBusyTest([] { return g_dictating; });
    const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const QString folder =
        QDir(privateTempRoot()).filePath(QStringLiteral("recording-start-bench"));
    QDir().mkpath(folder);

    std::vector<double> toBuffer, toSample, toFrame, beforeStartEnded;
    std::vector<double> uploadToBuffer, toDeferral, firstCopy;
    int failures = 0;
    int uploadFailures = 0;
    for (int i = 0; i < trials; ++i) {
        const std::optional<Trial> trial = runTrial(folder);
        if (!trial) {
            ++failures;
            continue;
        }
        toBuffer.push_back(trial->toFirstBuffer);
        toSample.push_back(trial->toFirstSample);
        toFrame.push_back(trial->toFirstFrame);
        beforeStartEnded.push_back(trial->capturedBeforeStartEnded);
    }
    for (int i = 0; i < trials; ++i) {
        UploadUnderWay upload(QDir(folder).filePath(QStringLiteral("upload")));
        const std::optional<Trial> trial =
            runTrial(folder, &upload, (i * kPressStepMs) % kPressSpreadMs);
        if (!trial) {
            ++uploadFailures;
            continue;
        }
        uploadToBuffer.push_back(trial->toFirstBuffer);
        toDeferral.push_back(trial->toDeferral);
        firstCopy.push_back(upload.firstCopyMs());
    }
    removeTree(folder);

    const double bufferCost = median(uploadToBuffer) - median(toBuffer);
    const bool met = !toBuffer.empty() && !uploadToBuffer.empty() && bufferCost <= kBufferGoalMs &&
                     largest(toDeferral) <= kDeferGoalMs;
    std::printf("{\n  \"trials\": %d,\n  \"failed\": %d,\n  \"failed_during_upload\": %d,\n",
                trials, failures, uploadFailures);
    printFigure("press_to_first_audio_buffer", toBuffer, false);
    printFigure("press_to_first_sample_captured", toSample, false);
    printFigure("press_to_first_video_frame", toFrame, false);
    printFigure("audio_captured_before_the_start_returned", beforeStartEnded, false);
    printFigure("press_to_first_audio_buffer_during_upload", uploadToBuffer, false);
    printFigure("press_to_upload_deferred", toDeferral, false);
    printFigure("upload_start_to_first_screenshot_copy", firstCopy, false);
    std::printf("  \"first_buffer_cost_of_upload_ms\": %.1f,\n  \"goals\": \"first buffer within "
                "%.0f ms of idle, upload deferred within %.0f ms\",\n  \"met\": %s\n}\n",
                bufferCost, kBufferGoalMs, kDeferGoalMs, met ? "true" : "false");
    return met ? 0 : 1;
}
