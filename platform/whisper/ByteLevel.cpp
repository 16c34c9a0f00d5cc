/*
 * Maps raw bytes to printable text and back, and reads and writes UTF-8. Both directions of the
 * byte mapping rest on one table of 256 characters, built on first use; decoding inverts that same
 * table, so the two cannot drift apart. Text is read through one strict sequence decoder, whose
 * failures become replacement characters rather than errors.
 */
#include "platform/whisper/ByteLevel.h"

#include <array>

namespace quillon::whisper {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The gaps are the control bytes, space, 0x7F to 0xA0 and the soft hyphen 0xAD: 68 bytes in all.
bool standsForItself(int byte)
{
    return (byte >= '!' && byte <= '~') || (byte >= 0xA1 && byte <= 0xAC) ||
           (byte >= 0xAE && byte <= 0xFF);
}

const std::array<char32_t, 256>& byteCharacters()
{
    static const std::array<char32_t, 256> table = [] {
        std::array<char32_t, 256> characters{};
        char32_t next = 256;
        // The order of this loop fixes the alphabet: byte 0x00 gets U+0100, and space, the 33rd
        // byte without a character of its own, gets U+0120. The last one, 0xAD, gets U+0143.
        for (int byte = 0; byte < 256; ++byte)
            characters[byte] = standsForItself(byte) ? char32_t(byte) : next++;
        return characters;
    }();
    return table;
}

// Decodes one UTF-8 sequence at text[at]; returns its length, or 0 when it is invalid.
std::size_t decodeOne(std::string_view text, std::size_t at, char32_t& codePoint)
{
    // The caller must pass an index inside the text. On a 0 result codePoint may hold a partial
    // value or none.
    const auto byte = static_cast<unsigned char>(text[at]);
    std::size_t length;
    char32_t minimum;
    if (byte < 0x80) {
        codePoint = byte;
        return 1;
    } else if ((byte & 0xE0) == 0xC0) {
        length = 2, codePoint = byte & 0x1F, minimum = 0x80;
    } else if ((byte & 0xF0) == 0xE0) {
        length = 3, codePoint = byte & 0x0F, minimum = 0x800;
    } else if ((byte & 0xF8) == 0xF0) {
        length = 4, codePoint = byte & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Overlong forms would give one character several spellings: C0 80 decodes to 0, below the
    // two-byte minimum of 0x80, and is refused. Surrogates are refused too.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

std::string byteLevelEncode(std::string_view bytes)
{
    std::string text;
    for (unsigned char byte : bytes)
        appendUtf8(text, byteCharacters()[byte]);
    return text;
}

std::optional<std::string> byteLevelDecode(std::string_view text)
{
    // 512 entries cover the highest character in use, U+0143; -1 marks those that stand for no
    // byte.
    static const std::array<int, 512> inverse = [] {
        std::array<int, 512> table;
        table.fill(-1);
        for (int byte = 0; byte < 256; ++byte)
            table[byteCharacters()[byte]] = byte;
        return table;
    }();
    std::string bytes;
    for (char32_t codePoint : utf8CodePoints(text)) {
        // Malformed UTF-8 arrives here as U+FFFD, beyond the table, so it also makes the whole
        // result absent. The range test must come first, as it guards the index.
        if (codePoint >= inverse.size() || inverse[codePoint] < 0)
            return std::nullopt;
        bytes.push_back(static_cast<char>(inverse[codePoint]));
    }
    return bytes;
}

std::vector<char32_t> utf8CodePoints(std::string_view text)
{
    std::vector<char32_t> codePoints;
    codePoints.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t codePoint;
        const std::size_t length = decodeOne(text, at, codePoint);
        codePoints.push_back(length ? codePoint : kReplacement);
        // Stepping a single byte after a failure lets decoding resume at the next valid start: E2
        // 82 41 gives two replacements, then A.
        at += length ? length : 1;
    }
    return codePoints;
}

void appendUtf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

std::string repairUtf8(std::string_view bytes)
{
    std::string text;
    // Only a first guess: a bad byte grows to the three bytes of U+FFFD.
    text.reserve(bytes.size());
    for (char32_t codePoint : utf8CodePoints(bytes))
        appendUtf8(text, codePoint);
    return text;
}

} // namespace quillon::whisper
