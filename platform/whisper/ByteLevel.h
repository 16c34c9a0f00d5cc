#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::whisper {

// Byte-level BPE writes every byte as one printable character: printable Latin-1 bytes stand
// for themselves, the others for U+0100 onwards in byte order.
std::string byteLevelEncode(std::string_view bytes);

// The raw bytes of a token text in that alphabet; absent when a character is outside it.
std::optional<std::string> byteLevelDecode(std::string_view text);

// The code points of UTF-8 text; invalid sequences give U+FFFD, one per bad byte.
std::vector<char32_t> utf8CodePoints(std::string_view text);

// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, char32_t codePoint);

// The bytes with every invalid UTF-8 sequence replaced by U+FFFD.
std::string repairUtf8(std::string_view bytes);

} // namespace quillon::whisper
