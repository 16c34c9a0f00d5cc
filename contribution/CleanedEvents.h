#pragma once
// The copy of a session's events.jsonl that an upload sends: events the session text does not
// show and scroll events are left out, and an event whose action line the user deleted carries
// "removed" as its first key: "card" for a line deleted in the result card, "field" for one
// deleted from the pasted text. Every other byte of a kept line is as read. The local file is
// never changed.

#include "contribution/UploadParts.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillon::Contribute {

// What one line of session text points at: a screenshot, else a time "mm:ss", else nothing.
struct ShotReference
{
    std::optional<int> shot;
    std::optional<QString> time;
    bool operator==(const ShotReference& other) const
    {
        return shot ? shot == other.shot : !other.shot && time == other.time;
    }
};
ShotReference parseShotReference(const QString& line);

struct Removal
{
    QString kind;
    QSet<int> shots;
    QStringList times; // consumed as events take them
};

// The lines of a text that begin with "> " or "- ".
QStringList actionLines(const QString& text);
Removal cardRemovals(const QString& sessionFolder);
Removal fieldRemovals(const QString& sessionFolder);

enum class CorrectionMarks { off, on };
// The cleaned copy, none when events.jsonl cannot be read or the copy cannot be written.
std::optional<QString> cleanEvents(const QString& sessionFolder, CorrectionMarks marks);
// One line as written into the copy, none when it is left out.
std::optional<QByteArray> cleanEventLine(const QByteArray& line, std::vector<Removal>& removals);

// Without a "corrections.json" part, the events part is replaced by a copy without "field"
// marks (the new file joins the temporary files).
void substituteCleanedFiles(PartList& parts, const QString& sessionFolder, QStringList& tempFiles);

} // namespace quillon::Contribute
