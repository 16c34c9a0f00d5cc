#pragma once
// The facts of a session fixed when its recording stops (".meta.json"), and the probes that
// answer questions about a session folder from its files. The probes read afresh on every call,
// never throw and keep nothing.

#include "core/Clock.h"
#include "core/Json.h"
#include "core/Result.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace quillon {

struct SessionMeta
{
    WallTime startedAt;
    std::int64_t videoWidth = 0;
    std::int64_t videoHeight = 0;
    std::optional<QString> displayName;

    // "startedAt" as ISO 8601 with whole seconds; no "displayName" key without a name.
    JsonObject toJson() const;
    // "startedAt", "videoWidth" and "videoHeight" are required; other keys are ignored.
    static std::optional<SessionMeta> fromJson(const JsonValue& json);
    // The folder's ".meta.json".
    static Result<SessionMeta> read(const QString& sessionFolder);

    bool operator==(const SessionMeta&) const = default;
};

namespace SessionProbes {

// ".recording-id" without white space at either end; none when it cannot be read.
std::optional<QString> readRecordingID(const QString& sessionFolder);
// "events.jsonl" holds the text "shown":true (the file's compact form).
bool hasShownEvents(const QString& sessionFolder);
// No transcript with segments or an error, and no shown event.
bool isEmptySession(const QString& sessionFolder);
// The error of a transcript without segments.
std::optional<QString> transcribeError(const QString& sessionFolder);

} // namespace SessionProbes

} // namespace quillon
