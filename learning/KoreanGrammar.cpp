/*
 * Decides by table lookups whether the gap after a token is a Korean word boundary, and whether a
 * replacement only trades one particle for another. The boundary test rebuilds the Hangul words on
 * both sides of the gap from touching tokens, then peels particles off the right one. The swap
 * test joins the token texts and passes them to a Korean or a Japanese check, which also reads
 * what stands around the change. Both Korean paths find particles through trailingParticle, so the
 * order of the particle table affects both.
 */
#include "learning/KoreanGrammar.h"

#include "learning/CharacterClasses.h"
#include "learning/CorrectionTables.h"
#include "learning/RuleText.h"

namespace quillon::CorrectionRules {
namespace {

bool isHangulWordToken(const Token& token)
{
    return token.isHan() && isAllHangulText(token.text);
}

QString joinedTexts(const Tokens& tokens)
{
    QString joined;
    for (const Token& token : tokens)
        joined += token.text;
    return joined;
}

// The first particle the word ends with that is shorter than the word.
QString trailingParticle(const QString& word)
{
    const int length = characterCount(word);
    // Table order decides: where one particle ends with another, the one listed first is returned.
    // A word that is itself a particle is not matched by it, so the stem never becomes empty.
    for (const QString& particle : koreanParticles()) {
        if (word.endsWith(particle) && characterCount(particle) < length)
            return particle;
    }
    return {};
}

QString nextHangulWord(const Tokens& tokens, int index)
{
    QString word;
    for (int i = index + 1; i < tokens.size() && isHangulWordToken(tokens[i]); ++i) {
        // The first token may stand apart from token index, since that gap is the one being
        // judged. Later tokens must touch their predecessor, or they belong to another word.
        if (i > index + 1 && tokens[i - 1].range.end != tokens[i].range.start)
            break;
        word += tokens[i].text;
    }
    return word;
}

QString previousHangulWord(const Tokens& tokens, int index)
{
    QString word;
    for (int i = index; i >= 0 && isHangulWordToken(tokens[i]); --i) {
        if (i < index && tokens[i].range.end != tokens[i + 1].range.start)
            break;
        word.prepend(tokens[i].text);
    }
    return word;
}

bool isJapaneseParticleText(const QString& text)
{
    return text.isEmpty() || japaneseParticles().contains(text);
}

// An empty x or y stands for a particle added or removed; the x == y test also rules out both
// being empty. A change before any token is refused because a particle needs a word in front of
// it.
bool isJapaneseParticleSwap(const QString& x, const QString& y, const Tokens& tokens, int first,
                            int end, const QString& text)
{
    if (!isJapaneseParticleText(x) || !isJapaneseParticleText(y) || x == y || first == 0)
        return false;
    const Token& before = tokens[first - 1];
    const int changeStart = first < tokens.size() ? tokens[first].range.start : int(text.size());
    // An empty token range has no changed token that could touch the word before it, so a gap is
    // accepted there.
    if (before.range.end != changeStart && first != end)
        return false;
    const char32_t last = lastScalar(before.text);
    return isHanOrIterationMark(last) || isLengthMark(last) || isKatakana(last);
}

QString hangulBefore(const QString& text, int position)
{
    int start = position;
    while (start > 0 && isHangulSyllable(text[start - 1].unicode()))
        --start;
    return text.mid(start, position - start);
}

QString hangulAfter(const QString& text, int position)
{
    int end = position;
    while (end < text.size() && isHangulSyllable(text[end].unicode()))
        ++end;
    return text.mid(position, end - position);
}

bool isKoreanParticleSwap(const QString& x, const QString& y, const Tokens& tokens, int first,
                          int end, const QString& text)
{
    if (first >= end)
        return false;
    // The change may cover just part of a word, so it is widened to the whole Hangul run.
    // Replacing 는 with 가 after 학교 compares 학교는 with 학교가; with both particles in the table, the
    // stems agree and the particles differ.
    const QString prefix = hangulBefore(text, tokens[first].range.start);
    const QString suffix = hangulAfter(text, tokens[end - 1].range.end);
    const QString wx = prefix + x + suffix;
    const QString wy = prefix + y + suffix;
    if (koreanParticleSet().contains(wx) && koreanParticleSet().contains(wy))
        return true;
    const auto [stemX, particleX] = splitKoreanParticle(wx);
    const auto [stemY, particleY] = splitKoreanParticle(wy);
    return stemX == stemY && particleX != particleY;
}

} // namespace

std::pair<QString, QString> splitKoreanParticle(const QString& word)
{
    const QString particle = trailingParticle(word);
    return {word.left(word.size() - particle.size()), particle};
}

bool isKoreanGrammarJoin(const Tokens& tokens, int index)
{
    const QString next = nextHangulWord(tokens, index);
    const QString previous = previousHangulWord(tokens, index);
    if (koreanDeterminers().contains(previous))
        return true;

    QString word = next;
    // Particles can be stacked, so up to three rounds each take one off the end. A bound noun
    // stops the peeling, even if its last syllable looks like a particle.
    for (int round = 0; round < 3; ++round) {
        if (koreanParticleSet().contains(word))
            return true;
        const QString particle = trailingParticle(word);
        if (particle.isEmpty() || koreanBoundNouns().contains(word))
            break;
        word.chop(particle.size());
    }
    // Peeling leaves at least one character, so the word is empty here only when no Hangul token
    // follows.
    if (word.isEmpty())
        return true;
    if (koreanBoundNouns().contains(word) || koreanBoundNouns().contains(next))
        return true;
    for (const QString& stem : koreanVerbStems()) {
        if (word.startsWith(stem)) {
            if (characterCount(word) <= 4)
                return true;
            // The first stem that matches settles this test; a word of more than four characters
            // goes on to the endings instead of to further stems.
            break;
        }
    }
    const int length = characterCount(word);
    if (length < 2)
        return false;
    for (const QString& ending : koreanEndings()) {
        if (word.endsWith(ending) && characterCount(ending) < length)
            return true;
    }
    return false;
}

bool isParticleSwap(const Tokens& replaced, const Tokens& replacing, const Tokens& tokens,
                    int first, int end, const QString& text, bool korean)
{
    const QString x = joinedTexts(replaced);
    const QString y = joinedTexts(replacing);
    return korean ? isKoreanParticleSwap(x, y, tokens, first, end, text)
                  : isJapaneseParticleSwap(x, y, tokens, first, end, text);
}

} // namespace quillon::CorrectionRules
