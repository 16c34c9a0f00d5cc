#pragma once
// The transcript of one recording as every stage after recognition sees it, and its JSON form
// (the session's transcript.json: keys in lowerCamelCase, absent fields not written).

#include "core/Json.h"
#include "core/Result.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillon {

struct SpeechSegment
{
    double start = 0;
    double end = 0;
    QString text;
    // The recogniser's words, kept once a later stage replaces `text`.
    std::optional<QString> raw;
    // Character positions (grapheme clusters) of low-confidence words in the recogniser's text.
    std::optional<std::vector<int>> unsure;

    bool operator==(const SpeechSegment&) const = default;
    JsonObject toJson() const;
    static std::optional<SpeechSegment> fromJson(const JsonValue& value);
};

struct TranscriptOutput
{
    std::optional<QString> language;
    QString model;
    std::optional<QString> prompt;
    std::vector<SpeechSegment> segments;
    std::optional<std::vector<std::vector<double>>> speech;
    std::optional<QString> polishModel;
    std::optional<QString> polishError;
    std::optional<QString> tone;
    std::optional<QString> toneNote;
    std::optional<bool> noteApplied;
    std::optional<QString> transcribeError;
    std::optional<std::vector<int>> paragraphBreaks;

    bool operator==(const TranscriptOutput&) const = default;
    JsonObject toJson() const;
    // Fails when "model" or "segments" is missing or mistyped, or an optional key has the
    // wrong type; a segment's malformed "unsure" is dropped instead.
    static std::optional<TranscriptOutput> fromJson(const JsonValue& value);
    // The record in a transcript file; none when the file is missing, unreadable, too large for
    // a session's text file or does not decode.
    static std::optional<TranscriptOutput> readFile(const QString& path);
    // Pretty, sorted keys, "/" unescaped. Fails when a number is not finite: JSON has no such
    // number, and a file with null in its place would no longer decode.
    Result<QByteArray> encoded() const;

    // ---- the copy that leaves the machine (contribution, feedback) without the tone note ----
    // A copy of the file without its "toneNote" key, in a fresh "quillon-share-<UUID>" folder of
    // the private temporary root; the file itself when it has no note; none when the file is
    // not a JSON object or no copy could be written.
    static std::optional<QString> shareCopy(const QString& transcriptFile);
    // Removes the copy's folder, unless the copy is the source itself. Never fails.
    static void removeShareCopy(const QString& copy, const QString& source);
    // Removes "quillon-share-" and "quillon-contrib-" entries last modified over an hour ago.
    static void sweepShareCopies();
};

} // namespace quillon
