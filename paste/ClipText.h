#pragma once
// What each kind of target is offered for one result: the plain text with numbered screenshot
// references for chat applications, the numbered text of AI chats and web pages, the rich
// pieces of the HTML and rich-text payloads, and the paste targets with their files and steps.

#include "paste/ClipLines.h"
#include "platform/ApplicationIds.h"

#include <QSet>

#include <utility>

namespace quillon {

// One paste of a multi-step paste.
struct PasteStep
{
    enum class Kind { text, files, image };
    Kind kind = Kind::text;
    QString text;
    // The files of a files step; the one image of an image step.
    QStringList files;
    bool operator==(const PasteStep&) const = default;

    static PasteStep ofText(QString text) { return {Kind::text, std::move(text), {}}; }
    static PasteStep ofFiles(QStringList files) { return {Kind::files, {}, std::move(files)}; }
    static PasteStep ofImage(QString image) { return {Kind::image, {}, {std::move(image)}}; }
};

struct PasteTarget
{
    QString name;
    platform::ApplicationIdSet bundleIDs;
    QString text;
    QStringList files;
    std::vector<PasteStep> steps;
    QStringList hosts;
    bool operator==(const PasteTarget&) const = default;
};

namespace Clipboard {

struct Rich
{
    struct Piece
    {
        enum class Kind { text, image };
        Kind kind = Kind::text;
        // The line's text, or the screenshot's path.
        QString value;
        bool operator==(const Piece&) const = default;
    };
    std::vector<Piece> pieces;
    // The plain text when no piece carries text; empty otherwise.
    QString fallback;
    bool hasImage() const;
    bool operator==(const Rich&) const = default;
};

// Names of the web targets, and of the one chat application pasted in rich steps.
inline const QString kWebText = QStringLiteral("WebText");
inline const QString kWebTry = QStringLiteral("WebTry");
inline const QString kWeb = QStringLiteral("Web");
// "Web" or "WebTry", not "WebText".
inline bool isWebOrTry(const QString& name)
{
    return name == kWeb || name == kWebTry;
}
inline const QString kAIMarker = QStringLiteral("> ");
inline const QString kWebMarker = QStringLiteral("▸ ");
// The most screenshots a web target pastes.
constexpr int kMostWebImages = 20;

QString text(const std::vector<Group>& groups);
QString numberedImageText(const std::vector<Group>& groups, const QString& marker);
Rich rich(const std::vector<Group>& groups);
QString actionText(const std::vector<Group>& groups);
std::vector<PasteStep> richSteps(const std::vector<Rich::Piece>& pieces,
                                 const std::optional<QString>& video);
// One target per chat application, per AI chat, then "WebText", "WebTry" and "Web".
std::vector<PasteTarget> steps(const std::vector<Group>& groups, const QString& sessionFolder);
// The first target named "ChatGPT".
std::optional<PasteTarget> chatGPTTarget(const std::vector<PasteTarget>& targets);
// The text pieces joined by a blank line; the spoken words only.
QString richText(const std::vector<Rich::Piece>& pieces);

// A line's text with a numbered reference when it has a screenshot (the number runs on).
QString richLineText(const Line& line, int& number);
// The pending references as one line of their own.
void flushRefs(QStringList& pending, QStringList& out);

// Spaces or line breaks to put around pasted text, given the two characters before the caret
// and the one after it (see caretNeighbours).
enum class PasteShape { inline_, block };
std::pair<QString, QString> affix(const QString& pasted, const QString& before,
                                  const QString& after, PasteShape shape);
// The last two characters (grapheme clusters) of the text before the caret and the first one of
// the text after it, as the spacing reads them.
std::pair<QString, QString> caretNeighbours(const QString& before, const QString& after);

// The four clip notes: AI with and without images, web with and without images.
QStringList notes();
// The line of the text before the caret that holds the note, when the caret is on it.
std::optional<QString> noteLine(const QString& beforeCaret, const QString& note);
bool isNoteLine(const QString& line);
// After a partial backspace over an earlier footer or note: how many more Delete presses finish
// it off (0, 1 or 2), from the text before the caret and the footer the presses were meant for.
int remainingDeletes(const QString& beforeCaret, const QString& footer);

bool isLocalHost(const QString& host);

QString trimTrailingWhitespace(const QString& text);
// Lines trimmed, empty ones dropped, joined by a space except between two CJK characters (for a
// single-line field).
QString joinIntoOneLine(const QString& text);
QString removeWhitespace(const QString& text);
qsizetype scalarCount(const QString& text);

} // namespace Clipboard
} // namespace quillon
