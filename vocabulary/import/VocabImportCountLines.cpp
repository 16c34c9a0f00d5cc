/*
 * Tells noise from entries in a single line of text. isCountLine trims the line and first looks
 * for a letter or number; without one the line is noise whatever the flag says. The label and
 * counter tests run after that, on a lower-cased copy, so the label set and the counter pattern
 * are both written in lower case.
 */
#include "vocabulary/import/VocabImportCountLines.h"

#include "core/Text.h"
#include "vocabulary/import/VocabImportText.h"

#include <unicode/uchar.h>

namespace quillon::VocabImport {

namespace {

// Judged by the first scalar of each character.
bool holdsLetterOrNumber(const QString& text)
{
    // An empty text has no characters and falls through to false, so isCountLine treats a blank
    // line as noise.
    for (const QStringView character : text::graphemes(text)) {
        const char32_t first = character.toUcs4().value(0);
        // The numeric type also covers characters that are not plain digits, such as "½".
        if (u_hasBinaryProperty(UChar32(first), UCHAR_ALPHABETIC) ||
            u_getIntPropertyValue(UChar32(first), UCHAR_NUMERIC_TYPE) != U_NT_NONE)
            return true;
    }
    return false;
}

// Anchored at both ends: "12 words" matches, while "12" and "12 words a day" do not.
const text::Regex& countPattern()
{
    static const text::Regex pattern(
        QStringLiteral("^\\d+\\s+(terms?|words?|items?|entries|results?)$"));
    return pattern;
}

} // namespace

// Lookups use the lowered line, so a label added here with a capital would not match.
const QSet<QString>& chromeWords()
{
    static const QSet<QString> words{"dictionary",
                                     "my dictionary",
                                     "personal dictionary",
                                     "team dictionary",
                                     "terms",
                                     "words",
                                     "vocabulary",
                                     "all terms",
                                     "my terms",
                                     "team terms",
                                     "personal terms",
                                     "auto learning",
                                     "auto-learning",
                                     "auto learned",
                                     "auto-learned",
                                     "personal",
                                     "team",
                                     "shortcuts",
                                     "snippets",
                                     "replacements",
                                     "add",
                                     "add term",
                                     "add word",
                                     "add new",
                                     "new term",
                                     "new word",
                                     "search",
                                     "search terms",
                                     "search dictionary",
                                     "search words",
                                     "edit",
                                     "delete",
                                     "remove",
                                     "cancel",
                                     "save",
                                     "done",
                                     "replace with",
                                     "replacement",
                                     "sounds like",
                                     "import",
                                     "export"};
    return words;
}

bool isCountLine(const QString& line, bool windowLabels)
{
    const QString trimmed = trimmedWhiteSpace(line);
    if (!holdsLetterOrNumber(trimmed))
        return true;
    // Without the flag a line such as "Team" stays an entry.
    if (!windowLabels)
        return false;
    const QString lowered = text::rootLower(trimmed);
    // Labels are compared with the whole line: "Add" is noise, "Add-on" is not.
    return chromeWords().contains(lowered) || countPattern().contains(lowered);
}

} // namespace quillon::VocabImport
