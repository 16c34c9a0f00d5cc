/*
 * Recognizes the notes and footers at the end of a result and the action lines within it. The note
 * functions compare against the localized strings of the current language. Notes that mention
 * images and notes that don't are related through noteFamily and noteVariants, while
 * parseShotReference supplies the test that firstActionLine applies line by line.
 */
#include "paste/ClipNotes.h"

#include "core/Text.h"
#include "paste/ClipText.h"
#include "platform/Defaults.h"
#include "services/L.h"
#include "services/SessionStore.h"

namespace quillon::Clipboard {

namespace {

const QString kParagraphBreak = QStringLiteral("\n\n");
const QString kVideoSuffix = QStringLiteral(".mp4");

bool isNoteWithImages(const QString& note)
{
    return note == L(QStringLiteral("clip.aiNote")) || note == L(QStringLiteral("clip.webNote"));
}

} // namespace

std::optional<QString> trailingNote(const QString& text)
{
    for (const QString& note : notes()) {
        if (text.endsWith(note))
            return note;
    }
    return std::nullopt;
}

// The relation is one-sided: a note with images accepts all four notes, one without images only
// the two of its own kind.
QStringList noteFamily(const QString& note)
{
    if (isNoteWithImages(note))
        return notes();
    return {L(QStringLiteral("clip.aiNoteNoImages")), L(QStringLiteral("clip.webNoteNoImages"))};
}

// A note with images is shown only by itself. The imageless ones also accept their counterpart
// with images, and an unknown note is treated as the AI one.
QStringList noteVariants(const QString& note)
{
    if (isNoteWithImages(note))
        return {note};
    if (note == L(QStringLiteral("clip.webNoteNoImages")))
        return {L(QStringLiteral("clip.webNote")), L(QStringLiteral("clip.webNoteNoImages"))};
    return {L(QStringLiteral("clip.aiNote")), L(QStringLiteral("clip.aiNoteNoImages"))};
}

QString lastParagraph(const QString& text)
{
    const QString trimmed = trimTrailingWhitespace(text);
    const qsizetype at = trimmed.lastIndexOf(kParagraphBreak);
    return at < 0 ? trimmed : trimmed.mid(at + kParagraphBreak.size());
}

QString dropGuideFooter(const QString& text)
{
    const qsizetype at = text.lastIndexOf(kParagraphBreak);
    if (at < 0)
        return text;
    const QStringView footer = QStringView(text).mid(at + kParagraphBreak.size());
    // A footer that names an ".mp4" stays, since cutting it would lose the recording's path. A
    // text of a single paragraph is returned whole.
    if (footer.contains(guideLink()) && !footer.contains(kVideoSuffix))
        return text.left(at);
    return text;
}

// The index counts all lines split at "\n", blank ones included.
std::optional<qsizetype> firstActionLine(const QString& text)
{
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(QStringLiteral("> ")))
            continue;
        const ShotReference reference = parseShotReference(lines[i]);
        if (reference.shot || reference.time)
            return i;
    }
    return std::nullopt;
}

const QStringList& deliveredVerdicts()
{
    static const QStringList verdicts{QStringLiteral("text"), QStringLiteral("changed"),
                                      QStringLiteral("read"), QStringLiteral("terminal"),
                                      QStringLiteral("sent")};
    return verdicts;
}

} // namespace quillon::Clipboard

namespace quillon {

// "> Click (01:23, /s/12.jpg)" gives shot 12, and "> Click (01:23)" gives the time "01:23".
// Without a time stamp the result is empty even if a screenshot is named.
ShotReference parseShotReference(const QString& line)
{
    // The lookahead leaves what follows the time unconsumed, so the search for a screenshot starts
    // right after it.
    static const text::Regex stamp(QStringLiteral(" \\(\\d{2,}:\\d{2}(?=, |\\)|-\\d{2,}:\\d{2})"));
    static const text::Regex shot(QStringLiteral("/(\\d{1,4})\\.jpg"));
    const auto found = stamp.firstMatch(line);
    if (!found)
        return {};
    const QString rest = line.mid(found->range.end());
    const auto shots = shot.allMatches(rest);
    // The last numbered name wins; digits must come directly after "/".
    if (!shots.empty() && shots.back().groups.size() > 1 && shots.back().groups[1])
        return {.shot = text::substring(rest, *shots.back().groups[1]).toInt()};
    return {.time = found->text.mid(2)};
}

bool autoPasteEnabled()
{
    const QVariant stored = platform::settings()->object(QStringLiteral("autoPasteIntoInput"));
    // A value stored with another type counts as not set.
    return stored.typeId() == QMetaType::Bool ? stored.toBool() : true;
}

} // namespace quillon
