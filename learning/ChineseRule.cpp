/*
 * Judges whether an edit that put in Han text yields a term, and offers Han lookups for the code
 * around that judgement. judgeChinese compares the folded pinyin of both sides: equal sound goes
 * to homophone, which relies on enclosing names and word boundaries, and different sound goes to
 * nameRule, which wants a near sound and loose single characters in the segmented clause. No
 * verdict means the edit teaches nothing. Text ranges are UTF-16 offsets while index ranges count
 * tokens, and the two must not be mixed. The caller's LineCache supplies the segmentation for
 * nameRule.
 */
#include "learning/ChineseRule.h"
#include "core/Text.h"

#include "learning/CharacterClasses.h"
#include "learning/ClauseMarks.h"
#include "learning/CorrectionTables.h"
#include "learning/ModelPairs.h"
#include "learning/RuleText.h"
#include "learning/Tokenizer.h"
#include "learning/WordForms.h"

#include <algorithm>

namespace quillon::CorrectionRules {
namespace {

// Counted in code points on each side of the range, so a surrogate pair uses up one step, not two.
constexpr int kClauseReach = 20;
constexpr int kMaxEditedTokens = 6;

bool isHanCharactersToken(const Token& token)
{
    const QList<char32_t> list = scalars(token.text);
    // A token can be isHan and still hold kana, so every scalar is checked too. isHanScalar leaves
    // out the iteration mark, so a token containing one fails.
    return token.isHan() && !list.isEmpty() && std::all_of(list.begin(), list.end(), isHanScalar);
}

bool allHanCharacters(const Tokens& tokens)
{
    return std::all_of(tokens.begin(), tokens.end(), isHanCharactersToken);
}

QString joinedTexts(const Tokens& tokens)
{
    return tokenTexts(tokens).join(QString());
}

QString foldedPinyin(const QString& text)
{
    // The syllables are joined without a separator, so only the run of sound is compared and not
    // where one syllable ends. Text without any syllables gives an empty string.
    QString folded;
    for (const QString& syllable : pinyinSyllables(text))
        folded += foldPinyin(syllable);
    return folded;
}

TextRange rangeOf(const Tokens& tokens)
{
    // The list must not be empty, since front and back are read unchecked. The range also takes in
    // whatever lies between the first and last token.
    return {tokens.front().range.start, tokens.back().range.end};
}

QString firstCharacter(const QString& text)
{
    const QStringList chars = characters(text);
    return chars.isEmpty() ? QString() : chars.front();
}

bool isFunctionOrAdverb(const QString& ch)
{
    return chineseFunctionCharacters().contains(ch) || chineseAdverbs().contains(ch);
}

bool isClauseStop(QChar ch)
{
    return quillon::text::isLineBreak(ch.unicode()) || QStringView(u"。！？!?；;").contains(ch);
}

// Whether a word of more than one character of the line holding `range` covers it.
bool longerWordCovers(const QString& text, TextRange range)
{
    // The whole line is segmented, because word boundaries depend on the neighbouring characters.
    // The length test matters for a one-character range, which its own one-character word would
    // otherwise always cover.
    const QList<TextRange> words = chineseWordRanges(text, lineRange(range, text));
    return std::any_of(words.begin(), words.end(), [&](const TextRange& word) {
        return word.start <= range.start && word.end >= range.end &&
               characterCount(slice(text, word)) > 1;
    });
}

// Handles edits that sound the same as what they replaced. A name around the edit is tried first
// and can give a sure verdict; without a usable one, the token counts choose between a model-only
// verdict, a plain verdict and none.
std::optional<Verdict> homophone(const Tokens& pasted, const Tokens& edited, const QString& from,
                                 const QString& editedText, const QString& pastedText)
{
    const TextRange editedRange = rangeOf(edited);
    const auto name = enclosingName(editedRange, editedText, lineRange(editedRange, editedText));
    if (name) {
        const int length = characterCount(slice(editedText, *name));
        // Names of 2 to 6 characters qualify. If an ordinary longer word also covers the name, the
        // name is dropped only when the pasted text was inside a longer word as well, since that
        // is one word swapped for another. Otherwise the name stands, and the term is the whole
        // name, not just the edited part.
        if (length >= 2 && length <= 6) {
            const Verdict sure{.term = slice(editedText, *name), .from = from, .sure = true};
            if (!longerWordCovers(editedText, *name))
                return sure;
            if (longerWordCovers(pastedText, rangeOf(pasted)))
                return std::nullopt;
            return sure;
        }
    }
    const QString term = joinedTexts(edited);
    // One token for one token is weak evidence, so the verdict is marked modelOnly, and a function
    // character or a part of a longer word gets none.
    if (pasted.size() == 1 && edited.size() == 1) {
        if (chineseFunctionCharacters().contains(firstCharacter(edited.front().text)) ||
            longerWordCovers(editedText, editedRange))
            return std::nullopt;
        return Verdict{.term = term, .from = from, .modelOnly = true};
    }
    // Two to four edited tokens can stand without the model mark. Five or six, or a single token
    // that replaced several, fall through to no verdict.
    if (edited.size() >= 2 && edited.size() <= 4) {
        const bool allFunction = std::all_of(edited.begin(), edited.end(), [](const Token& t) {
            return chineseFunctionCharacters().contains(firstCharacter(t.text));
        });
        if (allFunction || longerWordCovers(editedText, editedRange))
            return std::nullopt;
        return Verdict{.term = term, .from = from};
    }
    return std::nullopt;
}

// Handles edits that sound different from the pasted text. The cheap table and sound checks run
// first, and the clause is segmented only for edits that pass them.
std::optional<Verdict> nameRule(const Tokens& pasted, const Tokens& edited, const QString& from,
                                const QString& editedText, LineCache& cache)
{
    if (edited.size() < 2 || edited.size() > kMaxEditedTokens || !allHanCharacters(pasted))
        return std::nullopt;
    if (!nearSound(joinedTexts(pasted), joinedTexts(edited)))
        return std::nullopt;
    if (isFunctionOrAdverb(firstCharacter(edited.front().text)))
        return std::nullopt;
    const QString lastFirst = firstCharacter(edited.back().text);
    // 一 may end a name even when the tables list it as a function character or adverb.
    if (isFunctionOrAdverb(lastFirst) && edited.back().text != u"一")
        return std::nullopt;
    if (resultComplements().contains(lastFirst))
        return std::nullopt;

    const TextRange range = rangeOf(edited);
    const TextRange clause = clauseAround(editedText, range);
    const QList<TextRange> words = cache.segmented(clause);
    // A word crossing either edge means the edit cuts through a real word. For an edit at [3,5), a
    // word at [4,6) starts before 5 and ends after it, so there is no verdict.
    for (const TextRange& word : words) {
        if ((word.start < range.start && word.end > range.start) ||
            (word.start < range.end && word.end > range.end))
            return std::nullopt;
    }
    QList<TextRange> inside;
    for (const TextRange& word : words) {
        if (word.start >= range.start && word.end <= range.end)
            inside.append(word);
    }
    auto single = [&](const TextRange& word) {
        return characterCount(slice(editedText, word)) == 1;
    };
    // Adverbs still count as content at this point. The stricter isContent below leaves them out
    // as well, so passing here is necessary but not enough.
    const bool someContent = std::any_of(inside.begin(), inside.end(), [&](const TextRange& w) {
        return single(w) && !chineseFunctionCharacters().contains(slice(editedText, w));
    });
    if (!someContent)
        return std::nullopt;
    auto isContent = [&](const TextRange& word) {
        return single(word) && !isFunctionOrAdverb(slice(editedText, word));
    };
    const Verdict keyed{.term = joinedTexts(edited), .from = from, .pairKeyed = true};
    // Two neighbouring single characters that the segmenter could not join into a word look like
    // an unknown name. Their offsets must meet, so a gap between them breaks the pair.
    for (int i = 0; i + 1 < inside.size(); ++i) {
        if (isContent(inside[i]) && isContent(inside[i + 1]) &&
            inside[i].end == inside[i + 1].start)
            return keyed;
    }
    // With no such pair, a leading surname can still carry the edit, but only if a recognised name
    // covers all of it. The names are requested this late because the earlier test often makes
    // them needless.
    if (!inside.isEmpty() && isContent(inside.front()) &&
        chineseSurnames().contains(slice(editedText, inside.front()))) {
        const QList<TextRange> names = cache.named(clause);
        if (std::any_of(names.begin(), names.end(), [&](const TextRange& n) {
                return n.start <= range.start && n.end >= range.end;
            }))
            return keyed;
    }
    return std::nullopt;
}

} // namespace

std::optional<Verdict> judgeChinese(const Tokens& pasted, const Tokens& edited, const QString& from,
                                    const QString& editedText, const QString& pastedText,
                                    LineCache& cache)
{
    if (edited.isEmpty() || edited.size() > kMaxEditedTokens || !allHanCharacters(edited))
        return std::nullopt;
    const QString editedSound = foldedPinyin(joinedTexts(edited));
    // Without this check, two texts with no readable sound would compare equal and be taken for
    // homophones.
    if (editedSound.isEmpty())
        return std::nullopt;
    if (foldedPinyin(joinedTexts(pasted)) != editedSound)
        return nameRule(pasted, edited, from, editedText, cache);
    return homophone(pasted, edited, from, editedText, pastedText);
}

TextRange clauseAround(const QString& text, TextRange range)
{
    int start = range.start;
    for (int moves = 0; moves < kClauseReach && start > 0; ++moves) {
        int previous = start - 1;
        // Stepping over a whole surrogate pair keeps the start from landing in the middle of a
        // character.
        if (previous > 0 && text[previous].isLowSurrogate() && text[previous - 1].isHighSurrogate())
            --previous;
        // The stop mark stays outside the clause. In "你好。我叫张三" the range [5,7) grows back to 3,
        // just after the mark at 2, and gives [3,7).
        if (isClauseStop(text[previous]))
            break;
        start = previous;
    }
    int end = range.end;
    for (int moves = 0; moves < kClauseReach && end < text.size(); ++moves) {
        if (isClauseStop(text[end]))
            break;
        end += (text[end].isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
    }
    return {start, end};
}

std::optional<IndexRange> locatePhrase(const QString& phrase, const Tokens& tokens,
                                       IndexRange range)
{
    // The phrase is split by the same tokenizer as the text, so the two can be compared token by
    // token. The comparison is exact, including case.
    const QStringList texts = tokenTexts(tokenize(phrase));
    const int n = int(texts.size());
    if (n == 0 || tokens.size() < n)
        return std::nullopt;
    for (int i = 0; i + n <= tokens.size(); ++i) {
        // Runs that miss the range are skipped. With two phrase tokens and range [5,6), only
        // starts 4 and 5 are tried: 3 ends at 5, and 6 begins too late.
        if (i >= range.hi || i + n <= range.lo)
            continue;
        bool equal = true;
        for (int k = 0; k < n && equal; ++k)
            equal = tokens[i + k].text == texts[k];
        if (equal)
            return IndexRange{i, i + n};
    }
    return std::nullopt;
}

// Looks for another changed hunk directly beside this one, or one joiner away, and returns its
// number. The left side is tried first and wins when both would do.
std::optional<int> neighbourChange(const Tokens& edited, IndexRange range,
                                   const QList<std::optional<int>>& hunkOf, int ownHunk,
                                   const QSet<int>& hunks)
{
    auto touching = [&](int x, int y) {
        return edited[std::min(x, y)].range.end == edited[std::max(x, y)].range.start;
    };
    for (const int direction : {-1, 1}) {
        const int edge = direction < 0 ? range.lo : range.hi - 1;
        const int neighbour = edge + direction;
        // neighbour can be -1 or one past the end. The isPlainHanToken tests must stay ahead of
        // touching, which indexes the list without a bounds check.
        if (!isPlainHanToken(edited, edge) || !isPlainHanToken(edited, neighbour) ||
            !touching(edge, neighbour))
            continue;
        const std::optional<int> neighbourHunk = hunkOf.value(neighbour);
        // An unchanged neighbour is crossed only if it is a joiner, and only one is crossed. The
        // token beyond it must touch, belong to a different hunk in the given set, and not start
        // with a function character.
        if (!neighbourHunk) {
            if (!chineseJoiners().contains(edited[neighbour].text))
                continue;
            const int further = neighbour + direction;
            if (!isPlainHanToken(edited, further) || !touching(neighbour, further))
                continue;
            const std::optional<int> furtherHunk = hunkOf.value(further);
            if (furtherHunk && !startsWithFunctionCharacter(edited, further) &&
                *furtherHunk != ownHunk && hunks.contains(*furtherHunk))
                return furtherHunk;
            continue;
        }
        const std::optional<int> edgeHunk = hunkOf.value(edge);
        if ((edgeHunk && edgeHunk == neighbourHunk) || *neighbourHunk == ownHunk ||
            startsWithFunctionCharacter(edited, neighbour))
            continue;
        // A direct neighbour's hunk counts if it is in the set. It also counts outside the set
        // when the edge token is itself a joiner.
        if (hunks.contains(*neighbourHunk) || chineseJoiners().contains(edited[edge].text))
            return neighbourHunk;
    }
    return std::nullopt;
}

} // namespace quillon::CorrectionRules
