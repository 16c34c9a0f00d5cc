// The very casual and excited transforms of Tone.
#include "text/Tone.h"

#include "core/Text.h"
#include "platform/LanguageTools.h"

#include <QSet>

#include <vector>

namespace quillon {

namespace {

// Splits on single spaces only. Word lists written as adjacent string literals therefore need a
// space at each seam, or the two words around it join into one.
QSet<QString> wordSet(const char* words)
{
    QSet<QString> set;
    for (const QString& word : QString::fromUtf8(words).split(u' ', Qt::SkipEmptyParts))
        set.insert(word);
    return set;
}

// Only words in this list may lose their capital at the start of a sentence; an unlisted word,
// such as a name, keeps it. Entries must be lower case and use the straight apostrophe, as they
// are looked up in that form.
const QSet<QString>& casualStarters()
{
    static const QSet<QString> words = wordSet(
        "you we he she it they me us them this that these those there here my your our their his "
        "her its the a an some any all every each both either neither everyone everything someone "
        "something anyone anything nothing nobody one another other and but or so because cause "
        "if when while then also plus though although since until unless as like just maybe "
        "probably actually honestly basically well anyway anyways still already almost really "
        "very too not only even again never always sometimes usually now today tonight tomorrow "
        "yesterday later soon after before first next last finally otherwise instead meanwhile "
        "hopefully luckily apparently obviously definitely totally exactly absolutely seriously "
        "literally kinda sorta on in at for to from with without about by of over under around "
        "through into out up down what why how where who which whose whatever is are was were be "
        "been being do does did have has had can could will would should shall may might must "
        "don't doesn't didn't can't couldn't won't wouldn't shouldn't isn't aren't wasn't weren't "
        "haven't hasn't hadn't it's that's there's here's what's who's how's where's let's you're "
        "we're they're you'll we'll they'll it'll that'll you've we've they've you'd we'd they'd "
        "he's she's he'll she'll hi hey hello yo yeah yep yup yes no nope nah ok okay alright sure "
        "thanks thank cool nice great awesome perfect amazing sounds sorry oh ah um uh hmm wow "
        "haha lol omg btw fyi please good bad love miss glad happy congrats congratulations "
        "welcome cheers bye morning night dear same agreed right true fine done noted let see talk "
        "call text ping got get go going gonna wanna gotta come coming check send sent give take "
        "make made tell ask need want think know guess hope wish feel looks look seems seem try "
        "use add fix remove update change move open close run stop start wait hold keep find show "
        "read write work working ship said says told thought went saw heard meet join bring grab "
        "pick leave remember forgot note sign review merge push pull test build deploy reply "
        "share");
    return words;
}

// Greetings are lowercased even in front of a capitalised word: "Hi Anna" becomes "hi Anna", while
// "The Beatles" stays as it is.
const QSet<QString>& greetingWords()
{
    static const QSet<QString> words = wordSet(
        "hi hey hello yo dear morning thanks thank bye sorry congrats ok okay yes yeah yep no "
        "nope sure oh ah haha lol wow");
    return words;
}

// Starters that can also be a person's name. One of them followed by a word from nameVerbs is
// taken as a name: "Will is late" keeps its capital, "Will you come" loses it.
const QSet<QString>& nameLikeWords()
{
    static const QSet<QString> words = wordSet("will may hope go nice next grab meet keep wish");
    return words;
}

const QSet<QString>& nameVerbs()
{
    static const QSet<QString> words =
        wordSet("is was has had said says does did isn't wasn't hasn't hadn't doesn't didn't");
    return words;
}

// Looked up in lower case and without the final period, so "Dr." is found as "dr".
const QSet<QString>& abbreviations()
{
    static const QSet<QString> words = wordSet(
        "mr mrs ms dr prof st sr jr vs etc inc ltd co corp no approx dept est fig vol mt ave gen "
        "gov sen rep capt lt col sgt jan feb mar apr jun jul aug sep sept oct nov dec");
    return words;
}

// These start a new sentence whatever follows them. The marks in kSentenceEnds do so only before
// white space or at the end of the text.
const QString kSentenceBreakers = QStringLiteral("。！？\n");
const QString kSentenceEnds = QStringLiteral(".!?");
// Characters that may stand between the start of a sentence and its first letter without ending
// the search for that letter.
const QString kOpeners = QStringLiteral("\"'“‘(（「•-");
const QString kTrailingPunctuation = QStringLiteral(",.;:!?…\"')]）」』”");
const QString kAbbreviationWrappers = QStringLiteral("\"'“‘(（");

using Characters = std::vector<QString>;

// The size test matters because contains() looks for a substring: without it an empty string, or
// two neighbouring characters of the set, would match.
bool isOneOf(const QString& character, const QString& set)
{
    return character.size() == 1 && set.contains(character.front());
}

bool isWhite(const QString& character)
{
    return !character.isEmpty() && character.front().isSpace();
}

// Judges the first code point rather than the first UTF-16 unit, so letters stored as surrogate
// pairs are recognised, and a letter with combining marks counts by its base.
bool isLetter(const QString& character)
{
    return !character.isEmpty() && QChar::isLetter(character.toUcs4().front());
}

bool isUpper(const QString& character)
{
    return !character.isEmpty() && QChar::isUpper(character.toUcs4().front());
}

bool containsCJK(const QString& text)
{
    using namespace text::blocks;
    for (const char32_t c : text.toUcs4()) {
        if (text::inAnyBlock(c, {kHangulJamo, kCjkSymbols, kKana, kHangulCompatibilityJamo,
                                 kHanExtensionA, kHanUnified, kHangulSyllables, kHanCompatibility,
                                 kFullwidthForms}))
            return true;
    }
    return false;
}

struct Word
{
    // Counts the trailing punctuation too, so it can lie beyond the length of text;
    // shouldLowercase uses that difference to detect punctuation.
    std::size_t end; // index after the word's last character
    QString text;    // trailing punctuation removed, ’ as '
};

// Reads up to the next white space or the end. Starting on white space gives an empty word whose
// end equals start.
Word nextWord(const Characters& characters, std::size_t start)
{
    std::size_t end = start;
    QString word;
    while (end < characters.size() && !isWhite(characters[end]))
        word += characters[end++];
    word.replace(QChar(0x2019), u'\'');
    while (!word.isEmpty() && kTrailingPunctuation.contains(word.back()))
        word.chop(1);
    return {end, word};
}

// Decides whether the capital at index i is there only because a sentence starts. The word must be
// a listed starter written as one capital and lower-case letters, and must not look like the
// beginning of a name.
bool shouldLowercase(const Characters& characters, std::size_t i)
{
    const Word word = nextWord(characters, i);
    const QString lower = word.text.toLower();
    if (!casualStarters().contains(lower) || word.text.isEmpty())
        return false;
    for (const QStringView c : text::graphemes(word.text)) {
        if (c != u"'" && !isLetter(c.toString()))
            return false;
    }
    if (!isUpper(word.text.left(1)))
        return false;
    const QString tail = word.text.mid(1);
    // Words with further capitals, such as "OK", are left alone. A one-letter word like "A" has an
    // empty tail and passes.
    if (tail != tail.toLower())
        return false;

    // The search for the following word stops at a line break, so a capital on the next line does
    // not affect this word.
    std::size_t j = word.end;
    while (j < characters.size() && isWhite(characters[j]) && characters[j] != u"\n")
        ++j;
    const bool found = j < characters.size();
    const bool noTrailingPunctuation = word.end - i == std::size_t(text::graphemeCount(word.text));
    // The next word matters only if nothing but space separates the two. In "So, Anna" the comma
    // makes the word four characters long against three in text... the name checks are skipped and
    // "So" is lowercased.
    if (noTrailingPunctuation && word.end < j && found) {
        const QString next = nextWord(characters, j).text;
        if (nameLikeWords().contains(lower) && nameVerbs().contains(next.toLower()))
            return false;
        if (isUpper(characters[j]) && next != u"I" && !next.startsWith(QStringLiteral("I'")))
            return greetingWords().contains(lower);
    }
    return true;
}

// Takes the index of a period and examines the characters before it, back to the nearest white
// space. True means that the period belongs to an abbreviation and does not end the sentence.
bool isAbbreviationPeriod(std::size_t i, const Characters& characters)
{
    std::size_t start = i;
    while (start > 0 && !isWhite(characters[start - 1]))
        --start;
    QString token;
    for (std::size_t k = start; k < i; ++k)
        token += characters[k];
    while (!token.isEmpty() && kAbbreviationWrappers.contains(token.front()))
        token.remove(0, 1);
    while (!token.isEmpty() && kAbbreviationWrappers.contains(token.back()))
        token.chop(1);
    token = token.toLower();
    // A single letter is read as an initial, as in "J. Smith". The letter i is excluded because a
    // sentence can end in the pronoun: "so do I."
    if (text::graphemeCount(token) == 1 && token != u"i" && isLetter(token))
        return true;
    const QStringList pieces = token.split(u'.');
    // Recognises dotted initials: at the last period of "e.g." the token is "e.g", whose pieces
    // "e" and "g" are both one or two letters long. "3.5" fails because digits are not letters,
    // and "wait.." fails on its length and its empty pieces.
    if (pieces.size() >= 2) {
        bool initials = true;
        for (const QString& piece : pieces) {
            const qsizetype length = text::graphemeCount(piece);
            bool letters = length >= 1 && length <= 2;
            for (const QStringView c : text::graphemes(piece))
                letters = letters && isLetter(c.toString());
            initials = initials && letters;
        }
        if (initials)
            return true;
    }
    return abbreviations().contains(token);
}

} // namespace

// Changes nothing but the case of letters at sentence starts: "Hi Anna. The plan is set." becomes
// "hi Anna. the plan is set." Text with any CJK character is returned whole.
QString Tone::applyVeryCasual(const QString& text)
{
    if (containsCJK(text))
        return text;
    // Text is skipped only when another language is at least 70 percent likely. Without a
    // recognizer, or without a guess, it is treated as English.
    if (const auto& recognizer = platform::languageTools().recognizer) {
        const auto guess = recognizer->dominantLanguage(text);
        if (guess && guess->code != u"en" && guess->probability >= 0.7)
            return text;
    }

    // Split into graphemes so that an index step is one visible character and a letter is never
    // separated from its combining marks.
    Characters characters;
    for (const QStringView c : text::graphemes(text))
        characters.push_back(c.toString());
    QString result;
    bool atSentenceStart = true;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const QString& character = characters[i];
        if (atSentenceStart && isLetter(character)) {
            result += shouldLowercase(characters, i) ? character.toLower() : character;
            atSentenceStart = false;
            continue;
        }
        // White space and openers keep the sentence start pending; any other character, such as a
        // digit, ends it, so the word after "3 " keeps its capital.
        if (!isWhite(character))
            atSentenceStart = atSentenceStart && isOneOf(character, kOpeners);
        if (isOneOf(character, kSentenceBreakers)) {
            atSentenceStart = true;
        } else if (isOneOf(character, kSentenceEnds)) {
            // A mark with a character directly after it, as in "3.5" or "example.com", does not
            // end a sentence.
            const bool followedByText = i + 1 < characters.size() && !isWhite(characters[i + 1]);
            if (!followedByText)
                atSentenceStart = character != u"." || !isAbbreviationPeriod(i, characters)
                                      ? true
                                      : atSentenceStart;
        }
        result += character;
    }
    return result;
}

// Turns one final full stop into an exclamation mark: "Done." becomes "Done!". Text ending in two
// or more periods, or in another mark, is only trimmed, and empty text stays empty.
QString Tone::excitedEnding(const QString& text)
{
    QString trimmed = text::trimSpacesAndTabs(text);
    if (trimmed.endsWith(u'。')) {
        trimmed.back() = u'！';
    } else if (trimmed.endsWith(u'.') && !trimmed.endsWith(QStringLiteral(".."))) {
        trimmed.back() = u'!';
    }
    return trimmed;
}

} // namespace quillon
