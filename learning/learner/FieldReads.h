#pragma once
// The text rules of watching a pasted field: the chunks that recognise the paste, the clean-up
// of a read, and whether a read still shows the paste.

#include <QString>
#include <QStringList>

#include <optional>

namespace quillon::FieldReads {

constexpr int kChunkLength = 4;   // characters
constexpr int kShortestChunk = 3; // characters
constexpr qsizetype kMaxChunks = 60;

// Consecutive 4-character groups of each spoken line (a line's last group only with at least 3
// characters), thinned evenly to at most 60.
QStringList chunksOf(const QStringList& speech);

// No-break spaces as spaces, zero-width characters removed, "\r\n" as "\n".
QString normalised(const QString& text);

struct Read
{
    enum class Kind { accepted, empty, unreadable };
    Kind kind = Kind::unreadable;
    QString text; // the normalised text when accepted
    bool isAccepted() const { return kind == Kind::accepted; }
};

// A read is taken when it holds at least a third of the chunks; a refused empty or blank text
// reads as an empty field, anything else refused (nothing, another text) as unreadable.
Read judge(const std::optional<QString>& raw, const QStringList& chunks);

// Whether the field shows one whole spoken line: the paste is found.
bool showsPaste(const QString& normalisedText, const QStringList& speech);

// The end of a text for the trace: its last 24 characters.
QString tail(const QString& text);

} // namespace quillon::FieldReads
