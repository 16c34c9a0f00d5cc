/*
 * Makes speech with espeak-ng, converts it to the PCM a session takes, and drives a session
 * through start, push and finish. Its waiting helper keeps Qt's events running, which the sockets
 * depend on.
 */
#include "tests/speech/CloudSessionSupport.h"

#include "recording/AudioLoading.h"
#include "speech/CloudReplay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <stdexcept>
#include <thread>

namespace quillon::testing {

QString spokenFile(const QTemporaryDir& folder, const QString& phrase)
{
    // The name is fixed, so a second phrase in the same folder overwrites the first.
    const QString path = folder.filePath(QStringLiteral("speech.wav"));
    if (QProcess::execute(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), path, phrase}) != 0)
        throw std::runtime_error("espeak-ng failed");
    return path;
}

QByteArray spokenPcm(const QString& wavFile)
{
    return pcm16FromSamples(loadAudioSamples(wavFile).value());
}

// Session and audio are taken by value so that the coroutine keeps them alive across its
// suspensions.
Task<std::optional<TranscriptOutput>> streamAndFinish(std::shared_ptr<CloudTranscriber> session,
                                                      QByteArray pcm, double pauseSeconds,
                                                      double finishLimit)
{
    session->start();
    for (qsizetype at = 0; at < pcm.size(); at += CloudAudioPath::kChunkBytes) {
        // The last piece may be shorter. The second argument is the piece's position in the audio,
        // not the time elapsed.
        session->push(pcm.mid(at, CloudAudioPath::kChunkBytes),
                      double(at) / CloudAudioPath::kBytesPerSecond);
        if (pauseSeconds > 0)
            co_await after(Seconds(pauseSeconds));
    }
    co_return co_await session->finish(finishLimit);
}

bool serveUntil(VirtualTime* time, const std::function<bool()>& done, double realSeconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // Measured on the real clock, so a virtual time that stands still cannot make this loop
        // endless.
        if (clock.elapsed() > realSeconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (time)
            time->runPending();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool endsWithClose(const Frames& frames)
{
    // The empty check must come first, as back() is undefined on an empty vector.
    return !frames.empty() && frames.back().kind == MockSpeechProvider::Frame::Kind::close;
}

} // namespace quillon::testing
