#pragma once
// Two questions about a screen point in another application, asked for the events the pointer
// tracking records: a short label of the element under the point (role description and its
// title, description, value or help in corner brackets) and the text selected there. Password
// and other protected fields are never read: they give neither a label nor a selection.
// Synchronous, any thread; nothing when accessibility is not trusted.

#include "accessibility/AX.h"

#include <QPointF>
#include <QSet>
#include <QString>

#include <optional>

namespace quillon::AX {

// The element under a global point, looking through this program's own overlay windows.
std::optional<AXElement> elementAtPoint(QPointF point);
// Buttons, links, menu items and the other roles a click acts on.
const QSet<QString>& clickableRoles();
// The element's own label text, at most 60 characters plus "…"; none without one.
std::optional<QString> labelText(const AXElement& element, const QString& role);
// role description + "「" + label + "」"; none for applications, windows, protected fields and
// unlabelled elements other than images. Over a container, the text nearest the point within the
// radius instead.
std::optional<QString> elementLabel(QPointF point, double radius);
// The selected text of the element under the point or of one of up to 12 ancestors, or of the
// focused element when its frame grown by 4 points contains the point; the empty text when one
// of them answered with an empty selection; none when none answered.
std::optional<QString> selectedText(QPointF point);

} // namespace quillon::AX
