#pragma once
// A recording on disk transcribed after the fact through a new cloud session: its audio is fed
// to the session as if spoken, eight times faster (one 100 ms chunk every 12.5 ms), and then the
// session is asked for its final answer.

#include "core/Task.h"
#include "speech/CloudError.h"
#include "speech/TranscriptOutput.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace quillon {

inline constexpr double kReplayChunkPause = 0.0125;
inline constexpr double kReplayLeastBudget = 6;

// 16 kHz float samples as 16-bit little-endian PCM: clamped to −1…1, times 32767, truncated
// toward zero (so −1 gives −32767).
QByteArray pcm16FromSamples(const std::vector<float>& samples);

// How long the finish may wait: the audio sent minus the time the push took, plus 6 s; at
// least 6 s.
double replayWaitBudget(double sentSeconds, double pushSeconds);

// The session's transcript of the file, or the audio loader's error (before any session exists),
// the session's recorded failure, or CloudFailure::timeout() when it recorded none. Throws
// Cancelled when the calling task is cancelled during a pause.
Task<CloudResult<TranscriptOutput>> replayRecording(QString mediaFile,
                                                    std::optional<QString> recordingId);

} // namespace quillon
