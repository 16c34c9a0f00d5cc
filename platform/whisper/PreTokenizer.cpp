/*
 * Decodes the text to code points, classifies each one, then walks once from left to right,
 * cutting off a contraction, a run of one kind or a run of whitespace at each step. Every step
 * takes at least one code point and starts where the last one ended, so the words joined together
 * give back the decoded text.
 */
#include "platform/whisper/PreTokenizer.h"

#include "platform/whisper/ByteLevel.h"

#include <unicode/uchar.h>

namespace quillon::whisper {

namespace {

enum class Kind { Letter, Number, Space, Other };

// Whitespace is tested first because a tab or newline has the control category and would otherwise
// count as Other. Combining marks do count as Other, so they end a run of letters.
Kind kindOf(char32_t c)
{
    const auto u = static_cast<UChar32>(c);
    if (u_isUWhiteSpace(u))
        return Kind::Space;
    switch (u_charType(u)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
        return Kind::Letter;
    case U_DECIMAL_DIGIT_NUMBER:
    case U_LETTER_NUMBER:
    case U_OTHER_NUMBER:
        return Kind::Number;
    default:
        return Kind::Other;
    }
}

// Needs `at` inside the text, and returns 0 when no contraction starts there. Only lower case
// matches, and what follows is not looked at: "'tis" splits into "'t" and "is".
std::size_t contractionLength(const std::vector<char32_t>& text, std::size_t at)
{
    if (text[at] != U'\'' || at + 1 >= text.size())
        return 0;
    const char32_t first = text[at + 1];
    if (first == U's' || first == U't' || first == U'm' || first == U'd')
        return 2;
    if (at + 2 < text.size()) {
        const char32_t second = text[at + 2];
        if ((first == U'r' && second == U'e') || (first == U'v' && second == U'e') ||
            (first == U'l' && second == U'l'))
            return 3;
    }
    return 0;
}

} // namespace

std::vector<std::string> splitWords(std::string_view utf8)
{
    const std::vector<char32_t> text = utf8CodePoints(utf8);
    std::vector<Kind> kinds;
    kinds.reserve(text.size());
    for (char32_t c : text)
        kinds.push_back(kindOf(c));

    std::vector<std::string> words;
    auto emit = [&](std::size_t begin, std::size_t end) {
        std::string word;
        for (std::size_t i = begin; i < end; ++i)
            appendUtf8(word, text[i]);
        words.push_back(std::move(word));
    };
    const std::size_t n = text.size();
    for (std::size_t at = 0; at < n;) {
        if (const std::size_t length = contractionLength(text, at)) {
            emit(at, at + length);
            at += length;
            continue;
        }
        // Only U+0020 joins the word after it; other whitespace doesn't. As contractions are
        // tested at `at` and not at `body`, " 's" gives " '" and "s".
        const std::size_t body = text[at] == U' ' && at + 1 < n ? at + 1 : at;
        if (kinds[body] != Kind::Space) {
            const Kind kind = kinds[body];
            std::size_t end = body + 1;
            while (end < n && kinds[end] == kind)
                ++end;
            emit(at, end);
            at = end;
            continue;
        }
        // "a", two spaces and "b" become "a", " " and " b". A run of one must stay whole:
        // shortening it would emit an empty word and never advance. After two tabs the second
        // isn't joined to the word but emitted alone on the next round.
        std::size_t end = at;
        while (end < n && kinds[end] == Kind::Space)
            ++end;
        // Before a word the run gives up its last character, which joins that word.
        if (end < n && end - at >= 2)
            --end;
        emit(at, end);
        at = end;
    }
    return words;
}

} // namespace quillon::whisper
