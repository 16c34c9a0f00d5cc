#pragma once
// The transcript of one recording as every stage after recognition sees it, and its JSON form
// (the session's transcript.json: keys in lowerCamelCase, absent fields not written).

#include "core/Json.h"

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
    // Pretty, sorted keys, "/" unescaped.
    QByteArray encoded() const;
};

} // namespace quillon
