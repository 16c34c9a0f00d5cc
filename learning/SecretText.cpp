/*
 * Splits a text at white space and tests each piece for the irregular mix of digits and Latin-side
 * letters that keys and passwords show. One matching piece is enough for the whole text.
 */
#include "learning/SecretText.h"

#include "learning/CharacterClasses.h"
#include "learning/RuleText.h"

#include <QStringList>

namespace quillon {

using namespace CorrectionRules;

namespace {

// Shape of one unbroken stretch of letters and digits. `groups` counts its alternating parts:
// "a1b2" has 4, "abc12" has 2.
struct RunShape
{
    int length = 0;
    bool hasDigit = false;
    bool hasLetter = false;
    int groups = 0;
};

bool pieceLooksLikeSecret(const QStringList& chars)
{
    int digits = 0;
    int consecutiveDigits = 0;
    bool fourDigitsInARow = false;
    bool hasLatinLetter = false;
    for (const QString& ch : chars) {
        const bool digit = isASCIIDigit(ch);
        digits += digit ? 1 : 0;
        consecutiveDigits = digit ? consecutiveDigits + 1 : 0;
        fourDigitsInARow = fourDigitsInARow || consecutiveDigits >= 4;
        hasLatinLetter = hasLatinLetter || isLatinSideLetter(ch);
    }
    if (digits == 0 || !hasLatinLetter)
        return false;
    if (fourDigitsInARow)
        return true;

    QList<RunShape> runs;
    bool inRun = false;
    bool lastWasDigit = false;
    for (const QString& ch : chars) {
        const bool digit = isASCIIDigit(ch);
        // Any other character, such as a hyphen, ends the run, so "ab-12" forms two runs.
        if (!digit && !isLatinSideLetter(ch)) {
            inRun = false;
            continue;
        }
        if (!inRun) {
            runs.append(RunShape{});
            inRun = true;
            runs.last().groups = 1;
        } else if (digit != lastWasDigit) {
            ++runs.last().groups;
        }
        RunShape& run = runs.last();
        ++run.length;
        run.hasDigit = run.hasDigit || digit;
        run.hasLetter = run.hasLetter || !digit;
        lastWasDigit = digit;
    }

    bool longLetterRun = false;
    for (const RunShape& run : runs)
        longLetterRun = longLetterRun || (!run.hasDigit && run.length >= 3);
    // A letter-only run of three or more suggests an ordinary word and switches this test off.
    // "a12-b34" has four digits and no such run, so it matches; "abc-12-34" does not.
    if (!longLetterRun && (digits > 3 || chars.size() > 11))
        return true;
    for (const RunShape& run : runs) {
        if (run.hasDigit && run.hasLetter && (run.length > 11 || run.groups >= 4))
            return true;
    }
    return false;
}

} // namespace

bool looksLikeSecret(QStringView text)
{
    QStringList piece;
    for (const QString& ch : characters(text)) {
        if (isWhiteSpace(ch)) {
            if (pieceLooksLikeSecret(piece))
                return true;
            piece.clear();
        } else {
            piece.append(ch);
        }
    }
    // The last piece has no white space after it and is tested here. Empty pieces hold no digit
    // and never match.
    return pieceLooksLikeSecret(piece);
}

} // namespace quillon
