#pragma once
// The text under a point in web content, where a sentence is split into separate static-text
// pieces: the nearest piece within a radius, the sentence rebuilt around it, and an excerpt of at
// most 60 characters around the piece, labelled with its owner's role description.

#include "accessibility/AX.h"

#include <QPointF>

#include <optional>
#include <utility>

namespace quillon::AX {

// Always containers: structural roles, landmark groups, and groups without a label of their own.
bool isStructuralContainer(const AXElement& element, const QString& role);

// The container's static-text runs joined around the target run, with the target's offset in
// characters; none past the deadline (uptime), with more than 60 children or without the target.
std::optional<std::pair<QString, qsizetype>>
stitchTextRuns(const AXElement& container, const AXElement& target, double deadline);

// White space collapsed, then at most 60 characters around the offset, with "…" where cut.
QString excerpt(const QString& text, qsizetype offset);

enum class ElementOwner { otherProcess, ownProcess };

// role description + "「" + excerpt + "」" of the static text nearest the point within the radius,
// searched breadth first from the start element.
std::optional<QString> textAtPoint(const AXElement& start, ElementOwner owner, QPointF point,
                                   double radius);

} // namespace quillon::AX
