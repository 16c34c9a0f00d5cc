#pragma once
// A line that would not fit its width first shrinks, down to a share of its size, and only then
// is cut with an ellipsis.

#include <QFont>
#include <QString>

namespace quillon::ui {

// The font at the largest pixel size, from its own (sized in pixels or points) down to
// `smallest` times it, at which the text fits `width`; the smallest when none does.
QFont fittedFont(QFont font, const QString& text, double width, double smallest);
// The same, down to a pixel size given outright.
QFont fittedFontDownTo(QFont font, const QString& text, double width, int leastPixelSize);
// The text in the fitted font, cut with an ellipsis where even that is too wide.
QString fittedText(const QFont& fitted, const QString& text, double width);

} // namespace quillon::ui
