#pragma once
// The language-model polish of a transcript: its sentences (and the screen text around them) go
// to the backend's polish endpoint, or with a developer key straight to a chat-completions API;
// every returned sentence is checked before it replaces the recognised one. The operation never
// throws: a polish that fails leaves the transcript as it was, with an error text; one that was
// skipped or refused by the account leaves no error text.

#include "core/Json.h"
#include "core/Task.h"
#include "services/Backend.h"
#include "services/RecordingDiag.h"
#include "speech/TranscriptOutput.h"
#include "text/PolishReply.h"
#include "text/Tone.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillon::TranscriptPolisher {

inline constexpr double kBackendTimeout = 8;

struct Polished
{
    TranscriptOutput transcript;
    std::optional<QString> error;
};

// Called once with the progress text, on the polishing task's thread.
using Progress = std::function<void(const QString& text)>;

// `streamedToCloud`: this recording had a cloud recognition session, so the account let it
// through. The tone and note go only to the backend.
Task<Polished> polish(TranscriptOutput transcript, QString screen, std::optional<QString> recording,
                      bool streamedToCloud, std::optional<Tone::Value> tone,
                      std::optional<QString> toneNote, std::shared_ptr<RecordingDiag> diagnostics,
                      Progress progress);

// The body of an "api/polish" request; the screen text is neutralised.
JsonObject backendBody(const QStringList& sentences, const QString& screen,
                       const std::optional<QString>& recording, std::optional<Tone::Value> tone,
                       const std::optional<QString>& toneNote);
// The backend's answer; the backend client's bad-response failure unless "texts" holds one
// string per sentence.
Backend::Reply<Reply> backendReply(const JsonObject& answer, int sentenceCount);
// "polish.failed" with the failure's text; none for a refusal the account takes care of.
std::optional<QString> failureText(const Backend::Failure& failure);

} // namespace quillon::TranscriptPolisher
