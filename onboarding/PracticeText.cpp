/*
 * Word counts and speaking rates are worked out one grapheme at a time, and dictated text is glued
 * onto what the field held. The rate rests on the count, and the count on the two character tests.
 * No function keeps state, so calls may come in any order.
 */
#include "onboarding/PracticeText.h"

#include "core/Text.h"
#include "ui/resultcard/ResultDraft.h"

#include <QStringList>

namespace quillon::onboarding {

namespace {

// The ideographs with the Yijing hexagrams between their blocks, the kana and the Hangul
// syllables: each counts as a word of its own.
bool isCJKCharacter(QStringView character)
{
    // One matching scalar is enough, so given a whole text this is a search through it.
    for (const char32_t scalar : character.toUcs4())
        if (text::inAnyBlock(scalar, {text::blocks::kHanExtensionAToUnified, text::blocks::kKana,
                                      text::blocks::kHangulSyllables}))
            return true;
    return false;
}

bool isLetterOrDigit(QStringView character)
{
    // The first scalar decides, so a letter followed by combining marks is still a letter.
    const char32_t scalar = text::firstScalar(character);
    return QChar::isLetter(scalar) || QChar::isNumber(scalar);
}

} // namespace

bool hasCJK(QStringView text)
{
    return isCJKCharacter(text);
}

int practiceWordCount(QStringView text)
{
    int words = 0;
    bool inWord = false;
    for (const QStringView character : text::graphemes(text)) {
        if (isCJKCharacter(character)) {
            ++words;
            // A CJK character also ends the run before it: "ab漢cd" gives three words.
            inWord = false;
        } else if (isLetterOrDigit(character)) {
            if (!inWord)
                ++words;
            inWord = true;
        } else {
            // An apostrophe ends the run as well, so "don't" counts as two.
            inWord = false;
        }
    }
    return words;
}

std::optional<int> wordsPerMinute(QStringView text, double seconds)
{
    // This also keeps zero out of the division: 10 words in 4 s give 150, 5 words in 4 s give 75
    // and so no rate.
    if (seconds < kShortestRatedSeconds)
        return std::nullopt;
    const int rate = int(practiceWordCount(text) / seconds * 60);
    if (rate < kSlowestShownRate)
        return std::nullopt;
    return rate;
}

QString joinPracticeText(const QString& base, const QString& spoken)
{
    if (base.isEmpty())
        return spoken;
    if (base.endsWith(u' ') || base.endsWith(u'\n'))
        return base + spoken;
    return base + u' ' + spoken;
}

QString spokenText(const QString& markdown, const QString& sessionFolder)
{
    // Only parsed: the draft is never saved, so its pasteboard is never used.
    const ResultDraft draft(markdown, sessionFolder, [](const Clipboard::Contents&) {});
    QStringList speech;
    for (const ResultDraft::Unit& unit : draft.units())
        if (unit.kind == ResultDraft::Kind::speech)
            speech << unit.text;
    return speech.join(u'\n');
}

} // namespace quillon::onboarding
