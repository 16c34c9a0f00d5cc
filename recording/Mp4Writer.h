#pragma once
// Writes the session's MPEG-4 file: H.264 video (4 Mb/s, key frame at most every 30 frames) and
// AAC audio (48 kHz mono, 96 kb/s), timed from the recording's origin t0 on the host clock.
//
// The file is a fragmented MP4 written out as it is captured: its header goes out with the first
// half second, then one fragment (moof + mdat) at most every half second, so a program killed
// mid-recording leaves a file that plays and transcribes up to its last fragment. finish() adds the
// fragment index ("mfra") at the end, by which a complete file is told from a cut one.
//
// Timing rules: nothing before t0 is written; video frames only in strictly increasing time
// order (others are dropped, not queued); at finish the last frame is repeated at the stop time,
// so the video reaches it, as a key frame that begins the last fragment (so that a player which
// measures a fragmented file by its last fragment's start has its whole length). Audio runs on
// from its first buffer by sample count.
//
// appendVideo and appendAudio may run on two threads at once (each encoder has one user); the
// muxer is shared under a lock. Nothing is appended once finish() or cancel() began.

#include "platform/AudioBuffer.h"
#include "recording/RecordingError.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace quillon {

struct Mp4WriterSettings
{
    QSize videoSize;        // even width and height
    int frameRate = 15;     // the nominal rate; frames come when they come
    int videoBitRate = 4'000'000;
    int keyFrameInterval = 30;
    int audioRate = 48000;
    int audioBitRate = 96'000;
};

class Mp4Writer
{
public:
    // Opens the file; RecordingError code 6 ("error.writeTimeout") with the library's
    // description when the file or an encoder cannot be made.
    static Result<std::shared_ptr<Mp4Writer>, RecordingError>
    open(const QString& path, const Mp4WriterSettings& settings, double t0);
    ~Mp4Writer();
    Mp4Writer(const Mp4Writer&) = delete;
    Mp4Writer& operator=(const Mp4Writer&) = delete;

    // True when the frame was written (scaled to the video size).
    bool appendVideo(const QImage& frame, double hostTime);
    void appendAudio(const platform::AudioBuffer& buffer);
    // Repeats the last frame at endTime when that is later than the last one, flushes both
    // encoders and completes the file. RecordingError code 6 when the file cannot be
    // completed. Runs once; later calls do nothing.
    RecordingStatus finish(double endTime);
    // Abandons the file as it is.
    void cancel();

    // Presentation times written so far, in seconds from t0 (for tests and diagnostics).
    std::optional<double> lastVideoTime() const;
    int videoFramesWritten() const;

    struct Streams;

private:
    Mp4Writer();
    std::unique_ptr<Streams> m_streams;
};

} // namespace quillon
