#pragma once
// A text kept to a number of lines: wrapped at a width, a text that takes more lines ends the
// last one kept with an ellipsis, so that it still shows where it goes on.

#include <QString>
#include <QTextOption>

class QFont;

namespace quillon::ui {

// The text as it shows in at most `maxLines` lines of `width` in `font`, broken as `wrap` breaks
// them; a line break of the text starts a new line (it comes back as QChar::LineSeparator).
// A text that fits, or a limit below one line, gives the text as it is.
QString keptToLines(const QString& text, const QFont& font, double width, int maxLines,
                    QTextOption::WrapMode wrap);

} // namespace quillon::ui
