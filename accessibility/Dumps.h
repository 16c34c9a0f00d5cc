#pragma once
// Fixed-wording text dumps of another application's accessibility tree for the diagnostics.
// Values of secure and protected elements are masked: a dump never prints a password.

#include "accessibility/AX.h"

#include <QRectF>

namespace quillon::AX {

QString dumpFocus(qint64 pid);
QString dumpWindows(qint64 pid);
QString describeElement(const AXElement& element);
// Each distinct element (with its parent) met on a grid over the rectangle, top row first, once:
// "(x,y)  " and its description.
QStringList describeAncestors(const QRectF& rectangle, double step);
// "[focused] " and the focused element's short plain attributes, or "no focused element".
QString describeFocusedElement(qint64 pid);
QString briefDescription(const AXElement& element);

// Every element as one indented line (300 lines, depth 11).
void dumpTree(const AXElement& element, int depth, QStringList& lines);
// Only the elements that look like text inputs, each with its four nearest ancestors.
void dumpInputs(const AXElement& element, int depth, const QStringList& path, int& visited,
                QStringList& lines);

} // namespace quillon::AX
