// The events file of a session ("events.jsonl") and the stale selections marked before it.

#include "session/PostProcessor.h"

#include "core/Files.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"

#include <QDir>

namespace quillon {

namespace {

// Turns input events into the text of the events file and reads the numbers of the shown
// screenshots back out of it. Writing skips moves, scales the other events, sets their listed
// state and shot number by index, and puts each on a line of its own as JSON; reading splits at
// those line ends. Marking stale selections is a separate pass over the events that keeps their
// order and count.
bool selects(const InputEvent& event)
{
    return event.kind == InputEvent::Kind::drag ||
           (event.kind == InputEvent::Kind::click && event.clickCount && *event.clickCount > 1);
}

const JsonWriteOptions kLineOptions{.sortedKeys = true, .pretty = false, .escapeSlashes = false};

} // namespace

std::vector<InputEvent> PostProcessor::markStaleSelections(std::vector<InputEvent> events)
{
    std::optional<QString> last;
    for (InputEvent& event : events) {
        if (!selects(event) || !event.selectedText || event.selectedText->isEmpty())
            continue;
        // The comparison is with the latest non-empty selection, so "a", "a", "b", "a" marks the
        // second alone. Events without selected text leave that memory as it is.
        if (!event.selectionStale && last == event.selectedText)
            event.selectionStale = true;
        last = event.selectedText;
    }
    return events;
}

QByteArray PostProcessor::eventsFileText(const std::vector<InputEvent>& events,
                                         const std::vector<int>& listed,
                                         const QHash<int, int>& shotNumbers, double width,
                                         double height)
{
    const QSet<int> shown(listed.begin(), listed.end());
    QByteArray text;
    // The index counts skipped moves too, since listed and shotNumbers refer to positions in the
    // full vector: with a move at 0, the click after it is still looked up as 1.
    for (int index = 0; index < int(events.size()); ++index) {
        if (events[size_t(index)].kind == InputEvent::Kind::move)
            continue;
        InputEvent scaled = scaleEvent(events[size_t(index)], width, height);
        scaled.shown = shown.contains(index);
        if (const auto number = shotNumbers.constFind(index); number != shotNumbers.constEnd())
            scaled.shot = *number;
        else
            scaled.shot.reset();
        const JsonValue json = scaled.toJson();
        // NaN or infinity has no JSON form: such an event is left out.
        if (!holdsOnlyFiniteNumbers(json))
            continue;
        text += writeJson(json, kLineOptions);
        text += '\n';
    }
    return text;
}

std::optional<QSet<int>> PostProcessor::shownShots(const QString& sessionFolder)
{
    const Result<QByteArray> file =
        SessionFiles::readSessionFile(sessionFolder, SessionFiles::kEvents);
    if (!file)
        return std::nullopt;
    bool anyShot = false;
    QSet<int> shots;
    for (const QByteArray& line : file->split('\n')) {
        if (line.isEmpty())
            continue;
        const Result<JsonValue> parsed = parseJson(line);
        const std::optional<InputEvent> event =
            parsed ? InputEvent::fromJson(*parsed) : std::nullopt;
        if (!event || !event->shot)
            continue;
        anyShot = true;
        if (event->shown == true && event->kind != InputEvent::Kind::scroll)
            shots.insert(int(*event->shot));
    }
    // No value means the file names no shot at all; an empty set means it names some, but none to
    // show.
    if (!anyShot)
        return std::nullopt;
    return shots;
}

} // namespace quillon
