#pragma once

#include "core/Json.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillon {

// One tracked input event of a recording, as it travels through ".raw-events.json",
// "events.jsonl" and a parked recording. Times are seconds since the tracker's reference time;
// positions are fractions of the display the event belongs to (y growing downwards).
struct InputEvent
{
    enum class Kind { click, drag, scroll, hover, point, move };

    static std::optional<Kind> kindFromRawValue(QStringView raw);
    static QString rawValue(Kind kind);

    Kind kind = Kind::move;
    double t = 0;
    double x = 0;
    double y = 0;
    std::optional<QString> button;
    std::optional<std::int64_t> clickCount;
    std::optional<double> endT;
    std::optional<double> endX;
    std::optional<double> endY;
    // Samples [t, x, y]; readers skip entries of fewer than three numbers.
    std::optional<std::vector<std::vector<double>>> path;
    std::optional<double> scrollDX;
    std::optional<double> scrollDY;
    std::optional<QString> app;
    std::optional<QString> bundle;
    std::optional<QString> window;
    std::optional<std::int64_t> windowID;
    std::optional<std::int64_t> id;
    std::optional<QString> selectedText;
    std::optional<bool> selectionStale;
    std::optional<QString> element;
    std::optional<bool> shown;
    std::optional<std::int64_t> shot;
    std::optional<QString> shape; // any text; the recogniser writes "check", "cross" or "arrow"
    std::optional<QString> screen;
    std::optional<std::vector<double>> screenSize; // pixels, width then height

    JsonObject toJson() const;
    // Nothing when a required key is missing, the kind is unknown or a listed key has the wrong
    // type; unknown keys are ignored and null reads as absent.
    static std::optional<InputEvent> fromJson(const JsonValue& json);
    // The events of a JSON array, as ".raw-events.json" holds them, decoded one at a time so a
    // long list builds no tree of its own; Malformed when it is not an array or any element does
    // not decode.
    static Result<std::vector<InputEvent>> listFromJsonText(QByteArrayView utf8);
    // The events of the session at `folder`, read only inside it (no link is followed).
    static Result<std::vector<InputEvent>> readSessionEvents(const QString& folder);

    // What one recording holds: the tracker records a move at most every tenth of a second and a
    // person makes a few gestures a second, so more events a second are no recording's; a
    // recording of any length may hold kEventsOfAnyRecording, none more than kMostOfAnyRecording.
    static constexpr double kMostPerRecordedSecond = 20;
    static constexpr std::size_t kEventsOfAnyRecording = 1000;
    static constexpr std::size_t kMostOfAnyRecording = 200'000;
    static std::size_t mostFor(double recordedSeconds);
    // Drops the events past the first mostFor(recordedSeconds); gives how many it dropped.
    static std::size_t keepWhatARecordingHolds(std::vector<InputEvent>& events,
                                               double recordedSeconds);

    bool operator==(const InputEvent&) const = default;
};

// The name inside an element description: the text between the first "「" and the last "」",
// spaces and tabs trimmed, one trailing "…" removed; nothing without both marks in that order.
std::optional<QString> elementLabel(const std::optional<QString>& element);

} // namespace quillon
