/*
 * Reads a session's event file as one text and decodes it line by line, first to JSON and then to
 * an event, keeping the file's order. The point count works on that same decoded list, so skipped
 * lines never count.
 */
#include "history/SessionEvents.h"

#include "core/Files.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"

#include <QList>

#include <algorithm>

namespace quillon {

std::vector<InputEvent> readSessionEvents(const QString& sessionFolder)
{
    const auto text = SessionFiles::readSessionText(sessionFolder, SessionFiles::kEvents);
    if (!text)
        return {};
    std::vector<InputEvent> events;
    for (const QStringView line : QStringView(*text).split(u'\n', Qt::SkipEmptyParts)) {
        const auto parsed = parseJson(line.toUtf8());
        if (!parsed)
            continue;
        if (auto event = InputEvent::fromJson(*parsed))
            events.push_back(std::move(*event));
    }
    return events;
}

std::int64_t shownPointCount(const QString& sessionFolder)
{
    const std::vector<InputEvent> events = readSessionEvents(sessionFolder);
    return std::count_if(events.begin(), events.end(), [](const InputEvent& event) {
        // Points marked true, marked false and without a mark give a count of 2.
        return event.kind == InputEvent::Kind::point && event.shown.value_or(true);
    });
}

} // namespace quillon
