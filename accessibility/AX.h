#pragma once
// The thin common layer over the desktop's accessibility: the system-wide element, typed reads
// that answer nothing instead of failing, the element frame, the batched read with its fallback
// and stall rules, and the address of the focused web page. Synchronous; each call into another
// process blocks for at most the element's messaging time-out; any thread.

#include "platform/Accessibility.h"

#include <QSet>

#include <optional>
#include <vector>

namespace quillon::AX {

using platform::AXElement;
using platform::AXElementList;
using platform::AXError;
using platform::AXRange;
using platform::AXValue;

// The selected desktop's accessibility.
platform::Accessibility& api();

// The one system-wide element, with its 0.3 s messaging time-out.
AXElement systemWide();
bool isProcessTrusted();

// An attribute name of the program's scrambled table (protectedContent, editableAncestor,
// classList, selectedTextMarkerRange, stringForTextMarkerRange, manualAccessibility,
// enhancedUserInterface).
const QString& attributeName(std::string_view row);
const QString& protectedContentAttribute();
const QString& editableAncestorAttribute();
const QString& classListAttribute();

// U+200B, U+FEFF and U+2060: the characters text::stripZeroWidth drops.
const QSet<char16_t>& zeroWidthCharacters();
// The title-bar buttons of a window.
const QSet<QString>& windowButtonSubroles();

// Typed reads: an error, a nil value or another type answer nothing.
std::optional<AXValue> attribute(const AXElement& element, const QString& name);
std::optional<QString> stringAttribute(const AXElement& element, const QString& name);
std::optional<AXElement> elementAttribute(const AXElement& element, const QString& name);
std::optional<bool> boolAttribute(const AXElement& element, const QString& name);
AXElementList elementsAttribute(const AXElement& element, const QString& name);
std::optional<QRectF> frame(const AXElement& element);
std::optional<QSizeF> sizeValue(const std::optional<AXValue>& value);
std::optional<QPointF> pointValue(const std::optional<AXValue>& value);
std::optional<AXRange> rangeValue(const std::optional<AXValue>& value);
std::optional<QString> stringValue(const std::optional<AXValue>& value);
std::optional<bool> boolValue(const std::optional<AXValue>& value);
std::optional<AXElement> elementValue(const std::optional<AXValue>& value);
std::optional<qint64> pidOf(const AXElement& element);

// The batched read: always one entry per name, in order. A slot the other application did not
// supply (an error-typed value) is kept and no caller's type test accepts it; a call that stalls
// (-25204) gives all nil; another failure falls back to one read per name, stopping at the first
// stall.
std::vector<std::optional<AXValue>> values(const AXElement& element, const QStringList& names);

// The system-wide "AXFocusedUIElement"; nothing when it cannot be read.
std::optional<AXElement> systemFocusedElement();

// The address of the outermost web area within 80 elements up from the focus.
std::optional<QUrl> focusedWebAreaURL();

} // namespace quillon::AX
