#pragma once
// The short caption a capture gets on the pill while recording: the gesture noted and, when
// known, the element's name or the selected text, cut to one line of 24 characters and quoted
// in the interface language. Pure apart from the interface texts.

#include "pointing/InputEvent.h"

#include <QString>

#include <optional>

namespace quillon::pill {

// The longest name or selection shown whole, in characters.
inline constexpr qsizetype kCaptionNameLimit = 24;

// The text on one line (trimmed lines joined by a space), cut to 24 characters with "…", in
// the quotation marks of the interface; none when nothing is left.
std::optional<QString> quotedForCaption(const std::optional<QString>& text);
// Possibly empty (scrolls and moves), never absent.
QString captionText(const InputEvent& event);

} // namespace quillon::pill
