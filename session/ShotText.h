#pragma once
// The recognised text of a screenshot set: its lines joined into the set's text, the lines a
// drag selection covers, and the line breaks put back into a selection that accessibility
// delivered as one line.

#include "platform/TextRecognition.h"
#include "pointing/InputEvent.h"

#include <QString>

#include <vector>

namespace quillon::ShotText {

using Line = platform::RecognizedLine;

// The lines' texts in reading order, one per line, no line feed at the end.
QString joined(const std::vector<Line>& lines);

// The lines (in reading order) that a drag covers; the event's fractions are scaled by the
// pixel width and height. A drag without an end covers nothing.
std::vector<Line> linesUnderDrag(const std::vector<Line>& lines, const InputEvent& drag,
                                 double width, double height);

// Line feeds inserted where a covered line ends well short of the widest one, and before
// bullets; a text that already has a line feed is returned unchanged.
QString restoreLineBreaks(const QString& text, const std::vector<Line>& underDrag);

} // namespace quillon::ShotText
