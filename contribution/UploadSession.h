#pragma once
// The upload of one contributed session: the checks that it may and should go now, its package
// (the ordered, typed and measured parts and the copies made for them), the start request with
// its narrower retries, one PUT per accepted part to the storage address the backend gives, and
// the finish request with the record of the permission it was sent under. Every copy it made is
// deleted on every way out. The folder must be a direct child of the data folder; no file of
// another folder is ever read.

#include "contribution/UploadQueue.h"
#include "core/Task.h"
#include "services/Backend.h"

#include <QString>

#include <optional>

namespace quillon::Contribute {

struct UploadOutcome
{
    // nothingStored: every PUT of the run failed, so nothing reached storage; the run is no
    // success and its entry stays for a later drain.
    enum class Kind { refused, finished, skipped, deferred, stopped, nothingStored };
    Kind kind = Kind::stopped;
    QString reason; // of a refusal
    bool operator==(const UploadOutcome&) const = default;

    static UploadOutcome refused(QString why) { return {Kind::refused, std::move(why)}; }
    static UploadOutcome of(Kind kind) { return {kind, {}}; }
};

struct UploadRequest
{
    QString folder;
    QString contributor;
    QString session;
    std::optional<QString> token;
    std::optional<QString> terms;
    // The queue entry the upload runs for; none for a check that names a folder itself.
    std::optional<QueueEntry> entry;
};

// How the log and the check command name a nothingStored run.
inline constexpr char kNothingStoredText[] = "no part of the session was stored";

inline constexpr double kStartTimeoutSeconds = 15;
inline constexpr double kPutTimeoutSeconds = 120;

// The outcome, or the failure of a start (other than a refusal a retry answers), of a PUT's
// transport or of the finish.
Task<Backend::Reply<UploadOutcome>> uploadSession(UploadRequest request);

// Whether the folder is a real folder directly inside the data folder (no link on the way).
bool isSessionFolder(const QString& folder);

// Process-wide: a start that succeeded only after its JPEG retry keeps screenshots JPEG.
bool heicRefused();
void resetHeicRefused();

} // namespace quillon::Contribute
