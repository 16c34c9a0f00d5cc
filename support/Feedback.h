#pragma once
// Feedback to the backend: up to ten files of the newest session, each put to a storage address
// the backend hands out, then one record with the message, the uploaded files' names and the
// diagnostics of the latest recordings; and the report the feedback window copies when sending
// failed.

#include "core/Clock.h"
#include "core/Json.h"
#include "core/Task.h"
#include "services/Backend.h"

#include <QSet>
#include <QString>

#include <optional>

namespace quillon::support {

inline constexpr int kFeedbackDiagnostics = 10;
inline constexpr int kMaxFeedbackFiles = 10;
inline constexpr qint64 kMaxFeedbackFileBytes = 50'000'000;

// Sends the feedback: the final request's answer, or the failure of the first upload-address
// request that fails, of the first upload whose transport fails, or of the final request. A
// session folder that is not a direct child of the data folder attaches nothing.
Task<Backend::Reply<JsonObject>> submitFeedback(QString message, std::optional<QString> contact,
                                                std::optional<QString> session);

// The ".diag.json" objects of the `limit` most recently modified session folders, newest first,
// each with "session" set to its folder's name; an unreadable or broken file is left out and
// still counts against the limit.
JsonArray recentDiagnostics(int limit);

// Whether a session's file is a screenshot to attach: named "<digits>.jpg", and, with an allowed
// set, numbered within it.
bool isFeedbackShot(const QString& file, const std::optional<QSet<int>>& allowed);

// The attachments of a session folder in the order they are offered: "session.md", the share
// copy of "transcript.json" (`transcriptCopy`), "rec.mp4", the screenshots by number; the first
// ten only.
QStringList feedbackCandidates(const QString& sessionFolder,
                               const std::optional<QString>& transcriptCopy);

// "video/mp4", "image/jpeg" or "text/plain", by the file's extension.
QString feedbackContentType(const QString& file);

// The operating system as the feedback names it: PRETTY_NAME of /etc/os-release and the kernel
// release.
QString operatingSystemText();

// The report copied after a failed send: pretty JSON with sorted keys and escaped slashes, with
// the message and contact as typed and the newest session's folder name.
QString diagnosticsReport(const QString& message, const QString& contact,
                          const std::optional<QString>& latestSession);

// The newest session folder of the data folder, by creation date; on equal dates the first one
// listed. None when the data folder holds no folder.
struct NewestSession
{
    QString dir;
    WallTime date;
    std::optional<QString> preview; // its speech as one line
};
std::optional<NewestSession> newestSession();

} // namespace quillon::support
