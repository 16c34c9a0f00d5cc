/*
 * Writes a session folder from in-memory text, events and segments, for checks that read a session
 * from disk. Each call makes a new folder and returns its path; removing it is left to the caller.
 */
#include "diagnostics/recording/CountsFixture.h"

#include "core/Files.h"

#include <QDir>
#include <QUuid>

namespace quillon::diagnostics {

QString writeCountsFixture(const QString& sessionText, const JsonArray& events,
                           const std::vector<FixtureSegment>& segments)
{
    const QString folder = privateTempRoot() + QStringLiteral("/quillon-counts-") +
                           QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(folder);
    writeAtomically(folder + QStringLiteral("/session.md"), sessionText.toUtf8());

    // The newline goes between objects only: two events give one newline and none at the end, and
    // no events give an empty file.
    QByteArrayList lines;
    for (const JsonValue& event : events)
        lines.append(writeJson(event));
    writeAtomically(folder + QStringLiteral("/events.jsonl"), lines.join('\n'));

    JsonArray segmentObjects;
    for (const FixtureSegment& segment : segments)
        segmentObjects.push_back(
            JsonObject{{"start", segment.start}, {"end", segment.end}, {"text", segment.text}});
    const JsonObject transcript{
        {"language", "zh"}, {"model", "cloud-c1"}, {"segments", std::move(segmentObjects)}};
    writeAtomically(folder + QStringLiteral("/transcript.json"), writeJson(transcript));
    return folder;
}

} // namespace quillon::diagnostics
