#pragma once
// The trailers a result text can end in (the clip note of AI and web targets, the agent-guide
// footer), the test for an action line of a result, and the automatic-paste setting.

#include <QString>
#include <QStringList>

#include <optional>

namespace quillon::Clipboard {

// The first clip note the text ends with.
std::optional<QString> trailingNote(const QString& text);
// The notes that count as the same note in a field.
QStringList noteFamily(const QString& note);
// The notes whose presence shows that the note landed.
QStringList noteVariants(const QString& note);
QString lastParagraph(const QString& text);
// The text without a last paragraph that holds the guide reference and names no recording.
QString dropGuideFooter(const QString& text);
// The index of the first "> " line that names a screenshot number or a time stamp.
std::optional<qsizetype> firstActionLine(const QString& text);
// The paste check's verdicts that mean the text surely landed (read back, sent, typed into a
// terminal): only after these may the action-line tip appear.
const QStringList& deliveredVerdicts();

} // namespace quillon::Clipboard

namespace quillon {

// A result line's screenshot number, or else its time stamp.
struct ShotReference
{
    std::optional<int> shot;
    std::optional<QString> time;
    bool operator==(const ShotReference&) const = default;
};
ShotReference parseShotReference(const QString& line);

// "autoPasteIntoInput" when stored as a flag; on otherwise.
bool autoPasteEnabled();

} // namespace quillon
