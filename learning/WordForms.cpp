/*
 * Compares words and short names for the correction rules. English sound tests reduce words to
 * keys or measure their edit distance; Chinese ones transliterate to pinyin, fold easily confused
 * sounds and compare syllable by syllable. Case, acronym and number tests look at the shape of one
 * word, while spelling, vocabulary and name tests ask outside tables and tools. The letter tables
 * are lower-case, and some functions lowercase their input while others leave that to the caller.
 */
#include "learning/WordForms.h"

#include "learning/CharacterClasses.h"
#include "learning/CorrectionTables.h"
#include "learning/LanguageHelpers.h"
#include "learning/RuleText.h"

#include "core/Text.h"
#include "platform/LanguageTools.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quillon::CorrectionRules {
namespace {

// The same marks that tokenize keeps inside a word, so that matchesWithEnding recognises an ending
// left attached, as in "GLM-4"; the two sets have to agree.
const QStringList kJoiners{QStringLiteral("-"), QStringLiteral("_"), QStringLiteral("."),
                           QStringLiteral("'"), QStringLiteral("’")};

// Matches a single UTF-16 unit only, so an empty string is in no set; nameKey relies on this when
// it looks past the last character.
bool isOneOf(const QString& ch, QStringView set)
{
    return ch.size() == 1 && set.contains(ch.front());
}

QString replaceAll(QString text,
                   std::initializer_list<std::pair<const char16_t*, const char16_t*>> rules)
{
    for (const auto& [from, to] : rules)
        text.replace(QString::fromUtf16(from), QString::fromUtf16(to));
    return text;
}

// Tests only whether y is built from x; isInflection tries both directions. Without full, just the
// known suffixes count, with no spelling change in the stem.
bool isInflectionOneWay(const QString& x, const QString& y, bool full)
{
    for (const QString& suffix : knownSuffixes()) {
        if (y == x + suffix)
            return true;
    }
    if (!full)
        return false;
    const QStringList chars = characters(x);
    const int n = int(chars.size());
    // Doubled final consonant after consonant plus vowel: "stop" gives "stopp", which accepts
    // "stopped" and "stopping". Finals w, x and y are left out because English does not double
    // them.
    if (n >= 3 && !isOneOf(chars[n - 1], u"aeiouwxy") && isOneOf(chars[n - 2], u"aeiou") &&
        !isOneOf(chars[n - 3], u"aeiou")) {
        const QString doubled = x + chars[n - 1];
        if (y == doubled + u"ed" || y == doubled + u"ing")
            return true;
    }
    const QString stem = n > 0 ? QStringList(chars.mid(0, n - 1)).join(QString()) : QString();
    // Silent e: "make" accepts "making" through the stem "mak", and "bake" accepts "baked" by
    // adding d alone.
    if (n > 2 && chars[n - 1] == u"e" && (y == x + u"d" || y == stem + u"ing" || y == stem + u"ed"))
        return true;
    if (n > 2 && chars[n - 1] == u"y" && (y == stem + u"ies" || y == stem + u"ied"))
        return true;
    return false;
}

// The groups overlap without being transitive: c pairs with s and with b, yet s and b share no
// group. The letters are lower-case, so capitals never match.
bool lettersInterchangeable(const QString& a, const QString& b)
{
    static const std::array<QStringView, 10> groups{u"bpdtegcvz", u"ajkh", u"mn", u"lr", u"fsx",
                                                    u"iy",        u"quw",  u"gj", u"cs", u"kq"};
    if (a.size() != 1 || b.size() != 1)
        return false;
    return std::any_of(groups.begin(), groups.end(), [&](QStringView group) {
        return group.contains(a.front()) && group.contains(b.front());
    });
}

// Argument order matters: b may have one extra letter in front of a, as "glm" against "lm", but
// not the reverse. Otherwise the lengths must be equal, from 3 to 5, with at least one letter the
// same in the same place; "glm" and "jlm" pass because g and j share a group.
bool spelledLettersAlike(const QStringList& a, const QStringList& b)
{
    if (b.size() == a.size() + 1 && b.size() >= 3 && b.size() <= 5 && b.mid(1) == a)
        return true;
    if (a.size() != b.size() || a.size() < 3 || a.size() > 5)
        return false;
    QList<int> differing;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            differing.append(i);
    }
    if (differing.size() == a.size())
        return false;
    return std::all_of(differing.begin(), differing.end(),
                       [&](int i) { return lettersInterchangeable(a[i], b[i]); });
}

bool wordsAlike(const QString& a, const QString& b, const QStringList& charsA,
                const QStringList& charsB)
{
    const int distance = editDistance(charsA, charsB);
    const int longer = int(std::max(charsA.size(), charsB.size()));
    const int shorter = int(std::min(charsA.size(), charsB.size()));
    if (longer <= 4)
        return distance < 2;
    // Example: "kitten" and "sitting" are 3 edits apart over 7 characters, 0.43, and pass without
    // the skeletons.
    if (double(distance) / longer < 0.5)
        return true;
    if (shorter < 5)
        return false;
    const QStringList skeletonA = characters(consonantSkeleton(a));
    const QStringList skeletonB = characters(consonantSkeleton(b));
    // Short skeletons agree too easily by chance, so both need at least three consonants and the
    // same first one.
    if (skeletonA.size() <= 2 || skeletonB.size() <= 2 || skeletonA.front() != skeletonB.front())
        return false;
    const int skeletonLonger = int(std::max(skeletonA.size(), skeletonB.size()));
    // The limit admits one difference in three consonants (0.33) but not two in five (0.40).
    return double(editDistance(skeletonA, skeletonB)) / skeletonLonger <= 0.34;
}

QString toLatinWithoutMarks(const QString& text)
{
    return text::transliterate(text,
                               QStringLiteral("Any-Latin; NFD; [:Nonspacing Mark:] Remove; NFC"))
        .value_or(text);
}

struct Syllable
{
    QString initial;
    QString final;
};

// Expects folded syllables, where zh, ch and sh are already one letter. A single letter such as
// "a" is all final and has no initial.
Syllable splitSyllable(const QString& syllable)
{
    static const QStringView initials = u"bpmfdtnlgkhjqxrzcsyw";
    if (syllable.size() > 1 && initials.contains(syllable.front()))
        return {syllable.left(1), syllable.mid(1)};
    return {QString(), syllable};
}

// Both strings must be non-empty, since front() is read from each; compareSyllables tests that
// before calling.
bool nearInitials(const QString& a, const QString& b)
{
    static const std::array<QStringView, 8> groups{u"jqx", u"zcs", u"bp", u"dt",
                                                   u"gk",  u"nl",  u"fh", u"rl"};
    return std::any_of(groups.begin(), groups.end(), [&](QStringView group) {
        return group.contains(a.front()) && group.contains(b.front());
    });
}

enum class SyllableMatch { exact, near, bad };

// Only one half may differ: "zan" and "can" are near by z and c, "ban" and "ba" by the final n,
// but "ban" and "pa" are bad because both halves differ.
SyllableMatch compareSyllables(const QString& a, const QString& b)
{
    if (a == b)
        return SyllableMatch::exact;
    const Syllable x = splitSyllable(a);
    const Syllable y = splitSyllable(b);
    if (x.initial != y.initial) {
        const bool near = x.final == y.final && !x.initial.isEmpty() && !y.initial.isEmpty() &&
                          nearInitials(x.initial, y.initial);
        return near ? SyllableMatch::near : SyllableMatch::bad;
    }
    const bool near = x.final == y.final + u"n" || y.final == x.final + u"n" ||
                      (x.final == u"ian" && y.final == u"ie") ||
                      (x.final == u"ie" && y.final == u"ian");
    return near ? SyllableMatch::near : SyllableMatch::bad;
}

// Both lists must have the same length, as shorter is indexed by option's positions. One bad
// syllable rejects the pair; otherwise it needs an exact syllable as an anchor and a near one as
// the actual difference.
bool optionFits(const QStringList& option, const QStringList& shorter)
{
    int exact = 0;
    int near = 0;
    for (int i = 0; i < option.size(); ++i) {
        switch (compareSyllables(option[i], shorter[i])) {
        case SyllableMatch::exact:
            ++exact;
            break;
        case SyllableMatch::near:
            ++near;
            break;
        case SyllableMatch::bad:
            return false;
        }
    }
    return exact > 0 && near > 0;
}

QStringList foldedSyllables(const QString& text)
{
    QStringList folded;
    for (const QString& syllable : pinyinSyllables(text))
        folded.append(foldPinyin(syllable));
    return folded;
}

} // namespace

bool isInflection(const QString& a, const QString& b, bool full)
{
    if (a == b)
        return false;
    if (isInflectionOneWay(a, b, full) || isInflectionOneWay(b, a, full))
        return true;
    if (!full)
        return false;
    const QSet<int> groupsA = irregularFormGroups(a);
    return !groupsA.isEmpty() && groupsA.intersects(irregularFormGroups(b));
}

// After a joiner anything may follow, so "GLM-4" matches "GLM"; without one, the entire remainder
// must be a known suffix.
bool matchesWithEnding(const QString& word, const QString& pattern)
{
    if (word == pattern)
        return true;
    if (!word.startsWith(pattern) || word.size() == pattern.size())
        return false;
    const QString rest = word.mid(pattern.size());
    return std::any_of(kJoiners.begin(), kJoiners.end(),
                       [&](const QString& joiner) { return rest.startsWith(joiner); }) ||
           knownSuffixes().contains(rest);
}

bool containsWords(const QStringList& words, const QStringList& pattern)
{
    if (pattern.isEmpty() || pattern.size() > words.size())
        return false;
    for (int start = 0; start + pattern.size() <= words.size(); ++start) {
        bool matched = true;
        for (int i = 0; i < pattern.size() && matched; ++i) {
            const bool last = i == pattern.size() - 1;
            matched = last ? matchesWithEnding(words[start + i], pattern[i])
                           : words[start + i] == pattern[i];
        }
        if (matched)
            return true;
    }
    return false;
}

// Builds a rough key so that names spelled differently but pronounced alike come out equal:
// "Stephen" and "Steven" both become "stefen" and then "stfn". The digit 0 stands for "th", which
// is why it survives the letter filter below.
QString nameKey(const QString& word)
{
    const QStringList chars = characters(replaceAll(lowercased(word), {{u"ph", u"f"},
                                                                       {u"ck", u"k"},
                                                                       {u"th", u"0"},
                                                                       {u"q", u"k"},
                                                                       {u"x", u"ks"},
                                                                       {u"z", u"s"},
                                                                       {u"v", u"f"}}));
    QString key;
    QString lastAppended;
    for (int i = 0; i < chars.size(); ++i) {
        QString ch = chars[i];
        if (!isLetter(ch) && ch != u"0")
            continue;
        const QString next = i + 1 < chars.size() ? chars[i + 1] : QString();
        // c is soft before e, i or y and hard elsewhere. Later vowels are dropped, and h and w
        // stay only at the start or before a vowel.
        if (ch == u"c")
            ch = isOneOf(next, u"eiy") ? QStringLiteral("s") : QStringLiteral("k");
        else if (isOneOf(ch, u"aeiouy") && i != 0)
            continue;
        else if (isOneOf(ch, u"hw") && i != 0 && !isOneOf(next, u"aeiou"))
            continue;
        // Compares with the last letter kept, not the last one read, so repeats collapse even
        // across dropped vowels: "Bob" gives "b".
        if (ch != lastAppended) {
            key += ch;
            lastAppended = ch;
        }
    }
    return key;
}

// Coarser than nameKey: vowels, h, w and y vanish even at the start, and voiced consonants merge
// with voiceless ones. "cubernetes" and "kubernetes" both give "kprnts". The tables are lower-case
// and the word is not lowercased here, so capitals pass through unmapped.
QString consonantSkeleton(const QString& word)
{
    const QString replaced = replaceAll(word, {{u"ph", u"f"},
                                               {u"ck", u"k"},
                                               {u"sh", u"s"},
                                               {u"ch", u"s"},
                                               {u"th", u"t"},
                                               {u"wh", u"w"},
                                               {u"qu", u"k"},
                                               {u"ce", u"se"},
                                               {u"ci", u"si"},
                                               {u"cy", u"sy"},
                                               {u"x", u"ks"}});
    // Paired by index, b to p through z to s, so both strings must keep the same length and order.
    // Soft c is already s by now, leaving hard c to become k.
    static constexpr QStringView kMappedFrom = u"bdgcqvz";
    static constexpr QStringView kMappedTo = u"ptkkkfs";
    QString skeleton;
    QString lastAppended;
    for (const QString& original : characters(replaced)) {
        if (!isLetter(original) || isOneOf(original, u"aeiouyhw"))
            continue;
        const qsizetype mapped = original.size() == 1 ? kMappedFrom.indexOf(original.front()) : -1;
        const QString ch = mapped >= 0 ? QString(kMappedTo[mapped]) : original;
        if (ch != lastAppended) {
            skeleton += ch;
            lastAppended = ch;
        }
    }
    return skeleton;
}

int editDistance(const QStringList& a, const QStringList& b)
{
    if (a.isEmpty())
        return int(b.size());
    if (b.isEmpty())
        return int(a.size());
    // Two rows are enough, as each cell needs only the row above and the cell to its left. After
    // the last swap the finished row is in previous.
    QList<int> previous(b.size() + 1);
    QList<int> current(b.size() + 1);
    for (int j = 0; j <= b.size(); ++j)
        previous[j] = j;
    for (int i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[b.size()];
}

bool soundsAlike(const QString& a, const QString& b, bool spelled)
{
    const QStringList charsA = characters(a);
    const QStringList charsB = characters(b);
    if (charsA.isEmpty() && charsB.isEmpty())
        return false;
    return spelled ? spelledLettersAlike(charsA, charsB) : wordsAlike(a, b, charsA, charsB);
}

QString latinFold(const QString& text)
{
    QString folded;
    for (const QString& ch : characters(lowercased(toLatinWithoutMarks(text)))) {
        if (isLetterOrNumber(ch))
            folded += ch;
    }
    return folded;
}

// A plural s is dropped before the lookup only if everything before it is uppercase, so "APIs" is
// looked up as "api".
bool isCommonAcronym(const QString& word)
{
    QStringList chars = characters(word);
    if (!chars.isEmpty() && chars.last() == u"s" &&
        std::all_of(chars.begin(), chars.end() - 1,
                    [](const QString& ch) { return isUppercaseCharacter(ch); }))
        chars.removeLast();
    if (chars.size() <= 1)
        return false;
    const bool capitals = std::all_of(chars.begin(), chars.end(), [](const QString& ch) {
        return isLetter(ch) && isUppercaseCharacter(ch);
    });
    return capitals && techAcronyms().contains(lowercased(chars.join(QString())));
}

// Judges letters alone, so "MP3" counts through "MP", while "A4" has too few letters.
bool isAllCaps(const QString& word)
{
    const QString letters = lettersOnly(word);
    return characterCount(letters) >= 2 && isAllUppercase(letters);
}

bool isMixedCase(const QString& word)
{
    const QStringList chars = characters(word);
    const bool hasLower = std::any_of(chars.begin(), chars.end(),
                                      [](const QString& ch) { return isLowercaseCharacter(ch); });
    return hasLower &&
           std::any_of(chars.begin() + std::min<qsizetype>(1, chars.size()), chars.end(),
                       [](const QString& ch) { return isUppercaseCharacter(ch); });
}

bool isCapitalized(const QString& word)
{
    const QStringList chars = characters(word);
    return !chars.isEmpty() && isUppercaseCharacter(chars.front()) &&
           std::none_of(chars.begin() + 1, chars.end(),
                        [](const QString& ch) { return isUppercaseCharacter(ch); });
}

// A capital on the first word of a sentence proves nothing, so that word is refused whatever its
// case shape, mixed case included.
bool isCapitalizedTerm(int index, const QString& word, bool sentenceStart)
{
    if (index < 1 && sentenceStart)
        return false;
    return isCapitalized(word) || isMixedCase(word);
}

// Needs two steps from lower to upper case: "getUserName" has two, while "userName" has one and
// fails. An uppercase second character also rules a word out.
bool isCodeIdentifier(const QString& word)
{
    const QStringList chars = characters(word);
    if (chars.isEmpty() || !isLowercaseCharacter(chars.front()))
        return false;
    if (chars.size() > 1 && isUppercaseCharacter(chars[1]))
        return false;
    int humps = 0;
    for (int i = 1; i < chars.size(); ++i) {
        if (isLowercaseCharacter(chars[i - 1]) && isUppercaseCharacter(chars[i]))
            ++humps;
    }
    return humps >= 2;
}

bool hasLettersAndDigits(const QString& word)
{
    return hasLetter(word) && hasDigit(word);
}

// Separators are ignored: "1,000" has four digits and is long, "999" is not.
bool isLongNumber(const QString& text)
{
    if (hasLetter(text))
        return false;
    int numbers = 0;
    for (const QString& ch : characters(text))
        numbers += isNumber(ch) ? 1 : 0;
    return numbers > 3;
}

// No language list means no judgement, hence true. With a list but no checker, the word passes as
// long as the list is not empty; an empty list gives false either way.
bool isSpelledCorrectly(const QString& word, const std::optional<QStringList>& languages)
{
    if (!languages)
        return true;
    const auto& tools = platform::languageTools();
    const auto& checker = tools.spelling;
    if (!checker)
        return !languages->isEmpty();
    return std::any_of(languages->begin(), languages->end(),
                       [&](const QString& language) { return checker->isCorrect(word, language); });
}

bool isOutsideEnglishVocabulary(const QString& word)
{
    const auto& tools = platform::languageTools();
    const auto& words = tools.englishWords;
    if (!words)
        return false;
    const QString lower = lowercased(word);
    return !calendarWords().contains(lower) && !words->contains(lower);
}

// The strict comparisons treat ranges as half-open: a name at 0 to 4 does not overlap a range at 4
// to 6.
bool overlapsName(TextRange range, const QString& text, TextRange searchRange)
{
    if (range.isEmpty())
        return false;
    const QList<TextRange> names = taggedNames(text, searchRange);
    return std::any_of(names.begin(), names.end(), [&](const TextRange& name) {
        return !name.isEmpty() && name.start < range.end && name.end > range.start;
    });
}

std::optional<TextRange> enclosingName(TextRange range, const QString& text, TextRange searchRange)
{
    for (const TextRange& name : taggedNames(text, searchRange)) {
        if (name.start <= range.start && name.end >= range.end)
            return name;
    }
    return std::nullopt;
}

QStringList pinyinSyllables(const QString& text)
{
    return alphanumericRuns(lowercased(toLatinWithoutMarks(text)));
}

// Merges sounds that speakers often confuse: "zhang" becomes "zang" and then "zan". The one-letter
// initials are what splitSyllable expects.
QString foldPinyin(const QString& syllable)
{
    QString folded = syllable;
    for (const auto& [from, to] : {std::pair{u"zh", u"z"}, {u"ch", u"c"}, {u"sh", u"s"}}) {
        if (folded.startsWith(QStringView(from))) {
            folded = QString::fromUtf16(to) + folded.mid(2);
            break;
        }
    }
    if (folded.endsWith(u"ng"))
        folded.chop(1);
    return folded;
}

bool nearSound(const QString& a, const QString& b)
{
    const QStringList sa = foldedSyllables(a);
    const QStringList sb = foldedSyllables(b);
    // One syllable per character is required, which keeps out Latin words: "ab" is one run for two
    // characters.
    if (sa.size() != characterCount(a) || sb.size() != characterCount(b))
        return false;
    // Texts that fold to the same syllables are rejected here, so only a real difference counts.
    // The shorter side needs two syllables, since optionFits wants one exact and one near.
    if (sa == sb || std::abs(sa.size() - sb.size()) > 1 || std::min(sa.size(), sb.size()) < 2)
        return false;
    const QStringList& longer = sa.size() >= sb.size() ? sa : sb;
    const QStringList& shorter = sa.size() >= sb.size() ? sb : sa;
    if (longer.size() == shorter.size())
        return optionFits(longer, shorter);
    // Tries dropping each syllable of the longer side in turn. "li xiao min" fits "li mi" with
    // xiao removed, li exact and min near mi; against "li min" it fails because no syllable is
    // merely near.
    for (int removed = 0; removed < longer.size(); ++removed) {
        QStringList option = longer;
        option.removeAt(removed);
        if (optionFits(option, shorter))
            return true;
    }
    return false;
}

} // namespace quillon::CorrectionRules
