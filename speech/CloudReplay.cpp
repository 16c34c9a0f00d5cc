/*
 * Turns a recording file into PCM, pushes it through a CloudTranscriber in paced chunks and waits
 * for the transcript. The outcome is read in two steps: finish() gives the transcript or nothing,
 * and on nothing failure() says why. The push is timed because the time it took shortens the wait
 * granted to finish().
 */
#include "speech/CloudReplay.h"

#include "core/CancelToken.h"
#include "core/Clock.h"
#include "recording/AudioLoading.h"
#include "speech/CloudFailure.h"
#include "speech/CloudTranscriber.h"
#include "speech/DebugLine.h"

#include <QtEndian>

#include <algorithm>

namespace quillon {

QByteArray pcm16FromSamples(const std::vector<float>& samples)
{
    QByteArray pcm(qsizetype(samples.size()) * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<uchar*>(pcm.data());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // A sample of 0.5 becomes 16383.5 and is stored as 16383. Without the clamp a sample past
        // 1 would not fit a qint16.
        const auto value = qint16(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f);
        qToLittleEndian<qint16>(value, out + 2 * i);
    }
    return pcm;
}

double replayWaitBudget(double sentSeconds, double pushSeconds)
{
    // 60 s sent and pushed in 7.5 s give 60 − 7.5 + 6 = 58.5 s. 10 s of audio pushed in 12 s would
    // give 4 s, so the lower bound raises it to 6.
    return std::max(kReplayLeastBudget, sentSeconds - pushSeconds + kReplayLeastBudget);
}

Task<CloudResult<TranscriptOutput>> replayRecording(QString mediaFile,
                                                    std::optional<QString> recordingId)
{
    const AudioSamples loaded = loadAudioSamples(mediaFile);
    if (!loaded)
        co_return CloudError(loaded.error());
    const std::vector<float>& samples = *loaded;
    const QByteArray pcm = pcm16FromSamples(samples);

    // Times count from the start of the file.
    const auto session = CloudTranscriber::create(0);
    session->setReplay(true);
    session->setRecordingId(std::move(recordingId));
    session->start();
    const double pushStart = currentClock().hostTime();
    const CancelToken cancel = co_await currentCancelToken();
    for (qsizetype offset = 0; offset < pcm.size(); offset += CloudAudioPath::kChunkBytes) {
        const bool failed =
            co_await session->pushAndCheck(pcm.mid(offset, CloudAudioPath::kChunkBytes),
                                           double(offset) / CloudAudioPath::kBytesPerSecond);
        // finish() is still called after a failed push: it finds the recorded failure, does not
        // wait for the budget and closes the socket.
        if (failed)
            break;
        co_await after(Seconds(kReplayChunkPause));
        if (cancel.isCancelled())
            throw Cancelled();
    }
    const double pushSeconds = currentClock().hostTime() - pushStart;
    const double budget = replayWaitBudget(session->sentSeconds(), pushSeconds);
    debugLine(QString::asprintf(
        "[replay] audio %.1fs, sent %.1fs, pushed in %.1fs, waiting up to %.1fs",
        double(samples.size()) / 16000, session->sentSeconds(), pushSeconds, budget));
    std::optional<TranscriptOutput> transcript = co_await session->finish(budget);
    if (transcript)
        co_return std::move(*transcript);
    co_return session->failure().value_or(CloudFailure::timeout());
}

} // namespace quillon
