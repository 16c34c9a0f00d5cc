#pragma once
// Matching a session's stored event lines ("events.jsonl") again to its recorded input events
// and its numbered screenshots, before a retranscription renders the session anew. Line i belongs
// to the i-th recorded event that is not a move. Files of the new layout name each event's
// screenshot in `shot`; in the old layout the n screenshots belong to the n listed lines in
// order. Scrolls and hovers are never listed again. Nothing here writes a file.

#include "pointing/InputEvent.h"
#include "session/KeyFrame.h"
#include "ui/resultcard/RetranscribeFailure.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace quillon::ui::relisting {

struct EventLine
{
    QString text;
    // None when the line does not decode: such a line counts for the match but is never listed.
    std::optional<InputEvent> event;
};

// The non-empty lines of the text, each decoded where it can be.
std::vector<EventLine> readLines(const QString& text);
// The indices of the events that are not moves, in order.
std::vector<int> candidates(const std::vector<InputEvent>& events);
// The number of a screenshot file name ("^\d+\.jpg$", leading zeros allowed); none for any other
// name or a number too large.
std::optional<std::int64_t> shotNumber(const QString& fileName);
// The screenshot numbers present in the folder; none when it cannot be listed.
std::set<std::int64_t> shotNumbers(const QString& folder);

struct Listing
{
    // The event indices whose lines were listed before, in line order.
    std::vector<int> listed;
    // Event index → screenshot number.
    std::map<int, std::int64_t> shots;
};

// A mismatch when the lines, the events and the screenshots do not line up.
Retranscribed<Listing> relist(const std::vector<int>& candidates,
                              const std::vector<EventLine>& lines,
                              const std::set<std::int64_t>& shotNumbers);
std::vector<int> dropScrollsAndHovers(const std::vector<int>& listed,
                                      const std::vector<InputEvent>& events);

// The screenshot of every finally listed event that has one.
QHash<int, KeyFrame> keyFrames(const std::vector<int>& finalListing, const Listing& listing,
                               const std::vector<InputEvent>& events, const QString& folder);
// The recognised texts of the listed screenshots, in listing order; missing files are skipped.
QStringList ocrTexts(const std::vector<int>& finalListing, const Listing& listing,
                     const QString& folder);
// The new text of "events.jsonl": undecodable lines as they were, the others with `shown` and
// `shot` set from the final listing and the screenshot map, one per line.
QString rewrittenLines(const std::vector<EventLine>& lines, const std::vector<int>& candidates,
                       const std::vector<int>& finalListing, const Listing& listing);

} // namespace quillon::ui::relisting
