#pragma once
// The session file's guard against forged lines. Outside text (speech, window titles, element
// names, selections, error texts) written into the session file must not read back as one of the
// lines the program parses out of it; each such spot gets a Markdown backslash escape. The escapes
// belong to the file only: text taken from the file to paste has them removed again.

#include <QString>

namespace quillon::ForgedLines {

// `fold` also puts a text meant for one line on one line.
enum class LineBreaks { keep, fold };

// Outside text made safe for the session file: what would read back as an action line, a
// screenshot reference, a time mark or the footer gets a Markdown escape.
QString escaped(const QString& text, LineBreaks lineBreaks);

// Session text with the escapes `escaped` puts in taken out again, as the user spoke and saw it.
QString unescaped(const QString& sessionText);

} // namespace quillon::ForgedLines
