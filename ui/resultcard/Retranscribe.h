#pragma once
// Retranscribing a stored session: recognition, clean-up and polish run again on its recording,
// and its "transcript.json", "events.jsonl" and "session.md" are rewritten in place, each replaced
// file first backed up beside itself under a "yyyyMMdd-HHmmss" stamp. Everything else the session
// holds (events, screenshots and their texts, the screen read, the recording id, the chosen tone)
// is reused; nothing is recorded or captured again.
//
// One run per folder at a time (a folder is known by its canonical path, so two spellings of one
// folder are one folder), under a time limit of 1.5 s per second of recording plus 180 s. A run
// either fails before it has written anything or writes everything: the writes run in one go on
// the main thread, after the last check of the limit.

#include "core/Task.h"
#include "pointing/InputEvent.h"
#include "session/KeyFrame.h"
#include "speech/TranscriptOutput.h"
#include "text/Tone.h"
#include "text/TranscriptPolisher.h"
#include "ui/resultcard/RetranscribeFailure.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quillon::ui::retranscribe {

inline constexpr double kSecondsPerRecordedSecond = 1.5;
inline constexpr double kBaseLimitSeconds = 180;
// When the recording's length cannot be read.
inline constexpr double kUnknownLengthLimitSeconds = 270;
inline constexpr double kPolishLimitSeconds = 45;

// What the new "session.md" is rendered from.
struct RenderInput
{
    QString folder;
    std::vector<InputEvent> events;
    std::vector<int> listed;
    QHash<int, KeyFrame> keyFrames;
    TranscriptOutput output;
    std::optional<QString> failure;
};

struct Recognition
{
    TranscriptOutput output;
    // Why recognition failed; with no segments, the run fails with it.
    std::optional<QString> failure;
};

// The steps a run takes of other subsystems. Tests replace them with ScopedOverride<Steps>.
struct Steps
{
    // Recognises the recording file, with no live recogniser to take over from.
    std::function<Task<Recognition>(QString video, std::vector<InputEvent> events)> transcribe;
    // Releases the on-device model; not awaited.
    std::function<void()> releaseModel;
    std::function<Task<TranscriptPolisher::Polished>(
        TranscriptOutput output, QString screen, std::optional<QString> recordingID,
        std::optional<Tone::Value> tone, std::optional<QString> toneNote)>
        polish;
    std::function<QString(const RenderInput&)> render;
    std::function<std::vector<InputEvent>(std::vector<InputEvent>)> markStaleSelections;

    // The steps in use: the override in place, else the program's own.
    static const Steps& current();
    static const Steps& programs();
};

// The time limit of a run, given the recording's length when it could be read.
double timeLimit(std::optional<double> recordingSeconds);

// Whether the folder holds its recording, ".raw-events.json", ".meta.json", "events.jsonl" and
// "session.md". Existence only; callable from any thread.
bool canRetranscribe(const QString& folder);

// Runs the retranscription and gives the Markdown written to "session.md", or why it did not run
// or finish (a backup or a write that failed is Kind::file). Main thread.
Task<Retranscribed<QString>> run(QString folder);

// What a run came to, for a view: the new text of "session.md", or the failure's text to show.
struct Outcome
{
    std::optional<QString> text;
    std::optional<QString> error;
};
// run() with its failures described. Main thread.
Task<Outcome> runDescribed(QString folder);

// "yyyyMMdd-HHmmss" of the wall clock, with "-2", "-3", … while "session.before-<stamp>.md" is
// already taken.
QString backupStamp(const QString& folder);

} // namespace quillon::ui::retranscribe
