#pragma once
// What a character is, by its Unicode category: the word characters the clean-up keeps together
// and an address keeps unescaped.

namespace quillon::text {

// A letter of any script or a combining mark.
bool isLetterOrMark(char32_t c);
// A letter, a mark or a number of any kind.
bool isAlphanumeric(char32_t c);

} // namespace quillon::text
