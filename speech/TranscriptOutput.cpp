/*
 * Turns a transcript into JSON and back, and loads one from a session file. Writing runs from
 * encoded through toJson to the segments; reading runs from readFile through parseJson and
 * fromJson to the segments. Unset optional fields are left out of the JSON, and the required
 * members are checked for type before they are read. The member names are the stored format, so a
 * change to one has to be made in both directions.
 */
#include "speech/TranscriptOutput.h"

#include "core/Files.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"

#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

// Gives stringValue the shape of a reader, from a value to an optional, so it can be handed to
// readOptionalMember.
std::optional<QString> readString(const JsonValue& value)
{
    return value.stringValue();
}

// All or nothing: [1, "x"] gives nullopt and not [1]. An empty array is a valid, empty list.
std::optional<std::vector<int>> readIntegers(const JsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    std::vector<int> numbers;
    for (const JsonValue& item : value.toArray()) {
        if (!item.isInteger())
            return std::nullopt;
        numbers.push_back(static_cast<int>(item.toInteger()));
    }
    return numbers;
}

JsonArray integersToJson(const std::vector<int>& numbers)
{
    JsonArray array;
    for (const int number : numbers)
        array.emplace_back(number);
    return array;
}

template<typename T>
void writeOptional(JsonObject& object, const QString& key, const std::optional<T>& value)
{
    // An unset value leaves the key out altogether; no null is written.
    if (value)
        object.insert(key, JsonValue(*value));
}

// JSON has no way to write NaN or infinity, so encoded asks here first. It covers the segments'
// times and the speech stretches; a new time field has to be added here as well.
bool timesAreFinite(const TranscriptOutput& transcript)
{
    const auto finite = [](double value) { return std::isfinite(value); };
    for (const SpeechSegment& segment : transcript.segments) {
        if (!finite(segment.start) || !finite(segment.end))
            return false;
    }
    if (transcript.speech) {
        for (const std::vector<double>& stretch : *transcript.speech) {
            if (!std::all_of(stretch.begin(), stretch.end(), finite))
                return false;
        }
    }
    return true;
}

} // namespace

JsonObject SpeechSegment::toJson() const
{
    JsonObject object{{"start", start}, {"end", end}, {"text", text}};
    writeOptional(object, "raw", raw);
    if (unsure)
        object.insert("unsure", integersToJson(*unsure));
    return object;
}

std::optional<SpeechSegment> SpeechSegment::fromJson(const JsonValue& value)
{
    const JsonObject& object = value.toObject();
    // The three members a segment cannot do without. Only their types are tested, not how the
    // times relate.
    if (!value.isObject() || !object.value("start").isNumber() || !object.value("end").isNumber() ||
        !object.value("text").isString())
        return std::nullopt;
    SpeechSegment segment;
    segment.start = object.value("start").toDouble();
    segment.end = object.value("end").toDouble();
    segment.text = object.value("text").toString();
    // A raw that is rejected here costs the segment, and through TranscriptOutput::fromJson the
    // whole transcript.
    if (!readOptionalMember(object, "raw", segment.raw, readString))
        return std::nullopt;
    segment.unsure = readIntegers(object.value("unsure")); // malformed: dropped, not fatal
    return segment;
}

// Does not test the times itself, so bytes meant for a file are best taken from encoded, which
// does.
JsonObject TranscriptOutput::toJson() const
{
    JsonObject object;
    writeOptional(object, "language", language);
    object.insert("model", model);
    writeOptional(object, "prompt", prompt);
    JsonArray segmentArray;
    for (const SpeechSegment& segment : segments)
        segmentArray.emplace_back(segment.toJson());
    // Written even when there are no segments, because fromJson refuses a transcript without this
    // array.
    object.insert("segments", segmentArray);
    // Set but empty differs from unset: an empty list is written as [], an unset one leaves no
    // key, and reading keeps the two apart.
    if (speech) {
        JsonArray stretches;
        for (const auto& stretch : *speech) {
            JsonArray pair;
            for (const double second : stretch)
                pair.emplace_back(second);
            stretches.emplace_back(pair);
        }
        object.insert("speech", stretches);
    }
    writeOptional(object, "polishModel", polishModel);
    writeOptional(object, "polishError", polishError);
    writeOptional(object, "tone", tone);
    writeOptional(object, "toneNote", toneNote);
    writeOptional(object, "noteApplied", noteApplied);
    writeOptional(object, "transcribeError", transcribeError);
    if (paragraphBreaks)
        object.insert("paragraphBreaks", integersToJson(*paragraphBreaks));
    return object;
}

std::optional<TranscriptOutput> TranscriptOutput::fromJson(const JsonValue& value)
{
    const JsonObject& object = value.toObject();
    if (!value.isObject() || !object.value("model").isString() ||
        !object.value("segments").isArray())
        return std::nullopt;
    TranscriptOutput output;
    output.model = object.value("model").toString();
    for (const JsonValue& item : object.value("segments").toArray()) {
        // One unreadable segment rejects the transcript, so a reader never gets one with silent
        // gaps.
        auto segment = SpeechSegment::fromJson(item);
        if (!segment)
            return std::nullopt;
        output.segments.push_back(std::move(*segment));
    }
    // Strict at both levels: [[0, 1.5], [2, "x"]] is rejected as a whole because of the one
    // string. The number of values in a stretch is taken as it comes.
    const auto readStretches =
        [](const JsonValue& v) -> std::optional<std::vector<std::vector<double>>> {
        if (!v.isArray())
            return std::nullopt;
        std::vector<std::vector<double>> stretches;
        for (const JsonValue& stretch : v.toArray()) {
            if (!stretch.isArray())
                return std::nullopt;
            std::vector<double> pair;
            for (const JsonValue& second : stretch.toArray()) {
                if (!second.isNumber())
                    return std::nullopt;
                pair.push_back(second.toDouble());
            }
            stretches.push_back(pair);
        }
        return stretches;
    };
    const auto readBool = [](const JsonValue& v) -> std::optional<bool> {
        if (!v.isBool())
            return std::nullopt;
        return v.toBool();
    };
    // Stops at the first member that is rejected. The fields filled before that are lost with the
    // local output, so no half-read transcript gets out.
    const bool ok =
        readOptionalMember(object, "language", output.language, readString) &&
        readOptionalMember(object, "prompt", output.prompt, readString) &&
        readOptionalMember(object, "speech", output.speech, readStretches) &&
        readOptionalMember(object, "polishModel", output.polishModel, readString) &&
        readOptionalMember(object, "polishError", output.polishError, readString) &&
        readOptionalMember(object, "tone", output.tone, readString) &&
        readOptionalMember(object, "toneNote", output.toneNote, readString) &&
        readOptionalMember(object, "noteApplied", output.noteApplied, readBool) &&
        readOptionalMember(object, "transcribeError", output.transcribeError, readString) &&
        readOptionalMember(object, "paragraphBreaks", output.paragraphBreaks, readIntegers);
    if (!ok)
        return std::nullopt;
    return output;
}

// An unreadable file, text that is not JSON and JSON of the wrong shape all give nullopt, so the
// caller cannot tell them apart.
std::optional<TranscriptOutput> TranscriptOutput::readFile(const QString& path)
{
    const Result<QByteArray> read = SessionFiles::readSessionPart(path);
    if (!read)
        return std::nullopt;
    const Result<JsonValue> parsed = parseJson(*read);
    return parsed ? fromJson(*parsed) : std::nullopt;
}

Result<QByteArray> TranscriptOutput::encoded() const
{
    // Tested before any JSON is built, so a bad time gives an Error and no bytes at all.
    if (!timesAreFinite(*this))
        return Error{ErrorKind::Malformed, QStringLiteral("the transcript holds a time that is "
                                                          "not a finite number")};
    // Sorted keys make the text independent of the order in which toJson inserts its members, so
    // reordering those lines does not change the stored files.
    return writeJson(toJson(), {.sortedKeys = true, .pretty = true});
}

} // namespace quillon
