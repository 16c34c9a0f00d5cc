#pragma once
// A result's session text read back as lines to paste: paragraphs grouped with the action lines
// that belong to them, the screenshot each line refers to, time marks and the agent-guide
// paragraph taken out.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillon::Clipboard {

struct Line
{
    QString text;
    // The absolute path of the screenshot the line names, if any.
    std::optional<QString> image;
    bool isAction = false;
    bool operator==(const Line&) const = default;

    static Line parse(const QString& raw);
};
using Group = std::vector<Line>;

// The groups of a result: paragraphs with the action-only paragraphs before them (or, at the
// end, after the last one); the agent-guide paragraph dropped. Reads the "guideReference"
// setting for every paragraph.
std::vector<Group> lines(const QString& markdown);

// The screenshot reference a line ends in: the text from `cutStart` up to `closing` (a closing
// bracket, which stays) goes; `path` is the screenshot's absolute path.
struct ImageReference
{
    qsizetype cutStart = 0;
    qsizetype closing = 0;
    QString path;
    bool operator==(const ImageReference&) const = default;
};
std::optional<ImageReference> trailingImage(const QString& line);

// Hangul syllables, CJK punctuation, kana and ideographs, full-width forms.
bool containsCJK(QStringView text);

} // namespace quillon::Clipboard
