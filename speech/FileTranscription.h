#pragma once
// Transcribing a stored recording on the device in one pass: post-processing's fallback when no
// live transcript came back, and the "--transcribe" diagnostic.

#include "core/Task.h"
#include "speech/LocalRecognitionError.h"
#include "speech/TranscriptOutput.h"
#include "speech/WhisperHost.h"

#include <functional>

namespace quillon {

using TranscriptionProgress = std::function<void(const QString& text)>;

// The transcript, or the first failing step's error (the download's, the audio's or the
// recogniser's). A missing model is downloaded first (or the running download joined), with its
// percent text as the progress while it arrives.
Task<LocalResult<TranscriptOutput>> transcribeFile(QString file, std::vector<QString> hintTerms,
                                                   TranscriptionProgress progress,
                                                   WhisperHost& host = WhisperHost::shared());

// "[time] 1.23s stage" while QUILLON_DEBUG is set; `start` is an uptime.
void printStageTime(const QString& stage, double start);

// A bound of a speech span as stored: two decimals, halves away from zero.
double roundedSpeechBound(double seconds);

} // namespace quillon
