/*
 * Judges one replacement that contains letters and returns a verdict with its degree of certainty,
 * or nothing when it shows no sign of a term. judgeLatin filters out unsuitable replacements,
 * folds both sides into comparison keys and gathers facts about the edited line in a LatinContext.
 * Name pairs are tried first; then equal keys, digits on both sides, and all remaining cases each
 * have their own judge. These judges read the shared context, so its fields must be filled before
 * they are called. Spelling, capitals, sound and the script of the line supply the evidence.
 */
#include "learning/LatinRule.h"

#include "learning/CharacterClasses.h"
#include "learning/ClauseMarks.h"
#include "learning/CorrectionTables.h"
#include "learning/LanguageHelpers.h"
#include "learning/RuleText.h"
#include "learning/WordForms.h"

#include <algorithm>

namespace quillon::CorrectionRules {
namespace {

// How a replacement is judged: learnt at once, an unsure pair, or one for the backend model.
enum class Judgement { sure, unsure, modelOnly };

constexpr int kMaxNewTokens = 3;
// Counted in characters. Shorter words are too weak as evidence for the spelling, capital and
// sound tests that use this bound.
constexpr int kMinTermLength = 3;

// Holds references to judgeLatin's arguments, so it must not outlive that call. kA and kB are the
// folded keys of the old and new text, and latinLine is false once the line contains a CJK
// character.
struct LatinContext
{
    const Tokens& oldTokens;
    const Tokens& newTokens;
    const QString& newText;
    const QString& oldSpelling;
    const Tokens& allNew;
    int firstNewIndex;
    const QString& editedText;
    QString kA;
    QString kB;
    TextRange line;
    std::optional<QStringList> languages;
    bool latinLine = true;
    bool start = false;
    bool plain = false;

    // An unsure judgement leaves both flags false; there is no separate flag for it.
    Verdict verdict(Judgement judgement) const
    {
        return {.term = newText,
                .from = oldSpelling,
                .sure = judgement == Judgement::sure,
                .modelOnly = judgement == Judgement::modelOnly};
    }
    // True when words were merged, for example two old tokens replaced by one.
    bool fewerNewTokens() const { return newTokens.size() < oldTokens.size(); }
    bool spelled(const QString& word) const { return isSpelledCorrectly(word, languages); }
    bool startsSentenceAt(int i) const
    {
        return startsSentence(allNew, firstNewIndex + i, editedText);
    }
};

const QStringList kEnglish{QStringLiteral("en")};

bool hasTripledLetter(const QString& word)
{
    const QStringList chars = characters(lowercased(word));
    for (int i = 2; i < chars.size(); ++i) {
        // Case is folded first, so Lll counts as tripled. The letter test lets runs such as 111
        // pass.
        if (isLetter(chars[i]) && chars[i] == chars[i - 1] && chars[i] == chars[i - 2])
            return true;
    }
    return false;
}

// No separator is put in, so git and hub become github and can be compared with a joined spelling.
QString oldJoined(const Tokens& tokens)
{
    return tokenTexts(tokens).join(QString());
}

QString digitsOf(const QString& text)
{
    QString digits;
    for (const QString& ch : characters(text)) {
        if (isNumber(ch))
            digits += ch;
    }
    return digits;
}

// Accepts two single capitalised words that share a name key and sound alike, such as two
// spellings of one name. It needs known spell-checker languages, because the last test asks each
// non-English one about the new word.
bool isNamePair(const LatinContext& c)
{
    if (!c.languages || c.oldTokens.size() != 1 || c.newTokens.size() != 1)
        return false;
    const QString& a = c.oldTokens.front().text;
    const QString& b = c.newTokens.front().text;
    for (const QString& word : {a, b}) {
        if (characterCount(word) < kMinTermLength || !isAllLetters(word) || !isCapitalized(word))
            return false;
    }
    const QString lowerB = lowercased(b);
    if (calendarWords().contains(lowerB) || holidays().contains(lowerB))
        return false;
    if (nameKey(a) != nameKey(b) || !soundsAlike(c.kA, c.kB, false))
        return false;
    for (const QString& word : {a, b}) {
        // The word must be correct with its capital and wrong without it, which singles out proper
        // names. Rose fails because rose is an ordinary word.
        if (!isSpelledCorrectly(word, kEnglish) || isSpelledCorrectly(lowercased(word), kEnglish))
            return false;
    }
    return std::none_of(c.languages->begin(), c.languages->end(), [&](const QString& language) {
        return !language.startsWith(u"en") && isSpelledCorrectly(b, QStringList{language});
    });
}

// With equal keys, what can differ is what folding and joining hide, such as capitals or spaces.
// Each new token may raise a flag, and afterwards a term outranks a join, which outranks an
// identifier.
std::optional<Verdict> sameKey(const LatinContext& c)
{
    bool identifier = false;
    bool term = false;
    bool join = false;
    const bool oldAllWords = std::all_of(c.oldTokens.begin(), c.oldTokens.end(),
                                         [](const Token& t) { return t.isWord(); });
    for (const Token& token : c.newTokens) {
        const QString& w = token.text;
        const int length = characterCount(w);
        // Tested before mixed case, so a token that fits both counts as an identifier and does not
        // make the verdict sure by itself.
        if (isCodeIdentifier(w)) {
            identifier = true;
        } else if (isMixedCase(w)) {
            term = true;
        } else if (isAllCaps(w) && length >= kMinTermLength && !c.spelled(lowercased(w))) {
            term = true;
        } else if (c.fewerNewTokens() && hasLettersAndDigits(w)) {
            term = true;
        } else if (isCapitalized(w) && length >= kMinTermLength) {
            // On an all-Latin line a capital alone sets no flag here; the word must also result
            // from a merge and be misspelled. Beside CJK text, a word outside the English
            // vocabulary is a term, and a known one counts only away from a sentence start. That
            // start is measured at the first new token and applied to all of them.
            if (c.fewerNewTokens() && !c.spelled(w))
                term = true;
            else if (!c.latinLine && isOutsideEnglishVocabulary(w))
                term = true;
            else if (!c.latinLine && !c.start)
                identifier = true;
        } else if (c.fewerNewTokens() && length >= kMinTermLength && hasNoUppercase(w) &&
                   oldAllWords && !c.spelled(w)) {
            join = true;
        }
    }
    if (term)
        return c.verdict(Judgement::sure);
    // A lower-case merge goes to the model alone, unless another token was an identifier, which
    // makes it unsure.
    if (join)
        return c.verdict(identifier ? Judgement::unsure : Judgement::modelOnly);
    if (identifier)
        return c.verdict(Judgement::unsure);
    return std::nullopt;
}

std::optional<Verdict> differentDigits(const LatinContext& c)
{
    // The digits must agree in order, so a change from v4 to v5 is a different number and not a
    // respelling. A new text that begins with a number is refused too.
    if (digitsOf(c.kA) != digitsOf(c.kB) || isNumber(characters(c.newText).value(0)))
        return std::nullopt;
    const QString lettersA = lettersOnly(c.kA);
    const QString lettersB = lettersOnly(c.kB);
    if (characterCount(lettersA) < kMinTermLength || characterCount(lettersB) < kMinTermLength)
        return std::nullopt;
    const bool spelledOut = isAllUppercase(lettersOnly(c.newText));
    // Sound decides between sure and unsure. If the new letters are all capitals, old letters that
    // already form a known acronym also prevent a sure verdict.
    const bool sure = soundsAlike(lettersA, lettersB, spelledOut) &&
                      (!spelledOut || !techAcronyms().contains(lettersA));
    return c.verdict(sure ? Judgement::sure : Judgement::unsure);
}

bool sameBeforeLastHyphen(const QString& a, const QString& b)
{
    if (!a.contains(u'-') || !b.contains(u'-'))
        return false;
    // The comparison ignores case: build-one and Build-two both leave build, so only the last part
    // differs and differentKeys gives no verdict.
    return lowercased(a.left(a.lastIndexOf(u'-'))) == lowercased(b.left(b.lastIndexOf(u'-')));
}

// Each new token can set term, which may lead to a sure verdict, or ask, which cannot. The order
// of the branches matters, since the first one that fits decides for its token.
std::optional<Verdict> differentKeys(const LatinContext& c)
{
    if (isInflection(c.kA, c.kB, c.plain) ||
        sameBeforeLastHyphen(oldJoined(c.oldTokens), c.newText))
        return std::nullopt;
    bool ask = false;
    bool term = false;
    // Does nothing on an all-Latin line, so a correctly spelled capitalised word is no evidence
    // there. Beside CJK text, the English vocabulary chooses between the two flags.
    auto vocabularyTest = [&](const QString& w) {
        if (c.latinLine)
            return;
        (isOutsideEnglishVocabulary(w) ? term : ask) = true;
    };
    for (int i = 0; i < c.newTokens.size(); ++i) {
        const Token& token = c.newTokens[i];
        const QString& w = token.text;
        const int length = characterCount(w);
        const bool misspelled = length >= kMinTermLength && isAllLetters(w) && !c.spelled(w);
        const bool capitalised = length >= kMinTermLength && isCapitalized(w);
        if (calendarWords().contains(lowercased(w)))
            continue;
        if (isCodeIdentifier(w)) {
            // A code identifier only asks, though another token can still set term.
            ask = true;
        } else if (isMixedCase(w) || (isAllCaps(w) && length > 1) || hasLettersAndDigits(w)) {
            term = true;
        } else if (capitalised && i == 0 && misspelled) {
            (c.latinLine && c.startsSentenceAt(i) ? ask : term) = true;
        } else if (capitalised && i == 0 && c.startsSentenceAt(i)) {
            // The position already explains this capital, so the name tagger is not consulted and
            // only the vocabulary test remains.
            vocabularyTest(w);
        } else if (capitalised && i > 0 && misspelled) {
            term = true;
        } else if (capitalised) {
            // Reached by correctly spelled capitalised words whose capital the sentence start does
            // not explain. A name found by the tagger makes one a term even on an all-Latin line.
            if (overlapsName(token.range, c.editedText, c.line))
                term = true;
            else
                vocabularyTest(w);
        } else if (misspelled) {
            ask = true;
        }
    }
    if (!ask && !term)
        return std::nullopt;
    const bool spelledOut =
        isAllCaps(c.newText) && isAllLetters(c.newText) && isAllLetters(oldJoined(c.oldTokens));
    // All three conditions are needed: a term, a matching sound, and, for a spelled-out acronym,
    // an old key that is not itself a known acronym.
    const bool sure = term && soundsAlike(c.kA, c.kB, spelledOut) &&
                      (!spelledOut || !techAcronyms().contains(c.kA));
    return c.verdict(sure ? Judgement::sure : Judgement::unsure);
}

} // namespace

// newTokens must hold at least one token, because its first range locates the line. firstNewIndex
// is the position of that token within allNew.
std::optional<Verdict> judgeLatin(const Tokens& oldTokens, const Tokens& newTokens,
                                  const QString& newText, const QString& oldSpelling,
                                  const Tokens& allNew, int firstNewIndex,
                                  const QString& editedText)
{
    if (newTokens.size() > kMaxNewTokens || !hasLetter(newText))
        return std::nullopt;
    if (std::any_of(newTokens.begin(), newTokens.end(),
                    [](const Token& t) { return hasTripledLetter(t.text); }))
        return std::nullopt;

    LatinContext c{oldTokens, newTokens, newText, oldSpelling, allNew, firstNewIndex, editedText};
    c.kA = latinFold(oldJoined(oldTokens));
    c.kB = latinFold(newText);
    if (c.kA.isEmpty() || c.kB.isEmpty())
        return std::nullopt;
    c.line = lineRange(newTokens.front().range, editedText);
    const QString lineText = slice(editedText, c.line);
    // Languages are chosen from the whole edited line, as a replacement of a few words is too
    // short to recognise.
    c.languages = spellLanguages(lineText);
    const QStringList lineChars = characters(lineText);
    c.latinLine = std::none_of(lineChars.begin(), lineChars.end(),
                               [](const QString& ch) { return isCJKCharacter(ch); });
    c.start = startsSentence(allNew, firstNewIndex, editedText);

    bool capitalizedTerm = false;
    for (int i = 0; i < newTokens.size(); ++i)
        capitalizedTerm = capitalizedTerm || isCapitalizedTerm(i, newTokens[i].text, c.start);
    // Without capitals that mark a term, contractions alone give no verdict. Anything else is
    // marked plain, which isInflection takes into account later.
    if (!isAllCaps(newText) && !capitalizedTerm) {
        if (isAllContractions(newTokens))
            return std::nullopt;
        c.plain = true;
    }

    // An ordinary English word replaced by a common acronym is dropped here, unless its key is
    // itself a known acronym. The size checks come first because front() needs a token.
    if (oldTokens.size() == 1 && !isAllCaps(oldTokens.front().text) && newTokens.size() == 1 &&
        c.kA != c.kB && isCommonAcronym(newTokens.front().text) && !techAcronyms().contains(c.kA) &&
        isSpelledCorrectly(lowercased(oldTokens.front().text), kEnglish))
        return std::nullopt;

    // This must run before the key comparison, since differentKeys could otherwise judge the pair
    // as a term and lose the pairKeyed and noModel flags.
    if (isNamePair(c))
        return Verdict{.term = newText, .from = oldSpelling, .pairKeyed = true, .noModel = true};
    if (c.kA == c.kB)
        return sameKey(c);
    // Digits on just one side do not qualify, so such a change goes to differentKeys.
    if (hasDigit(c.kA) && hasDigit(c.kB))
        return differentDigits(c);
    return differentKeys(c);
}

} // namespace quillon::CorrectionRules
