/*
 * Replaces unsure Chinese words in a transcript with screen terms that sound the same once tones
 * are dropped. apply builds one Index from the terms and runs fixText on each segment, which
 * slides windows of one to three word tokens over the text and looks up the pinyin of each
 * candidate. Terms and candidates pass the same isReplaceable test and the same pinyin function,
 * so the two sides of the lookup must be changed together. Swaps are collected first and written
 * afterwards, because token ranges and unsure positions refer to the unchanged text.
 */
#include "text/PinyinBackstop.h"

#include "accessibility/ScreenContextText.h"
#include "core/Text.h"
#include "speech/ChineseScript.h"
#include "speech/SpeechText.h"

#include <map>

namespace quillon::PinyinBackstop {

namespace {

QSet<QString> splitSet(const char* words, QChar separator)
{
    QSet<QString> set;
    for (const QString& word : QString::fromUtf8(words).split(separator, Qt::SkipEmptyParts))
        set.insert(word);
    return set;
}

QSet<QString> characterSet(const char* characters)
{
    QSet<QString> set;
    const QString spelled = QString::fromUtf8(characters); // the views below point into it
    for (const QStringView c : text::graphemes(spelled))
        set.insert(c.toString());
    return set;
}

const QSet<QString>& commonWords()
{
    // Each literal line but the last ends in a space; without it the words on either side of the
    // line join would merge into one.
    static const QSet<QString> words = splitSet(
        "这个 那个 哪个 一个 我们 你们 他们 她们 就是 然后 可以 没有 什么 怎么 因为 所以 但是 如果 "
        "还是 已经 现在 时候 这样 那样 不是 知道 觉得 应该 需要 一下 这里 那里 哪里 自己 进行 使用 "
        "我的 你的 他的 她的 的话 还有 也是 都是 时间 这些 那些 里面 上面 下面 出来 起来 一些 有点 "
        "东西 问题 之后 之前 一样 其实 比如 一次 依次 其次 一直 一起 以前 以后 意思 一定 以及 一般 "
        "一点 有些 有的 只是 只有 是的 事情 实际 世界 试试 看看 看到 看着 说话 说的 做的 做法 方法 "
        "方式 地方 大家 它们 那么 这么 怎样 为什么 怎么样 多少 不过 不会 不能 不要 可能 可是 而且 "
        "并且 或者 然而 虽然 即使 就算 只要 除了 关于 对于 通过 根据 按照 为了 由于 于是 因此 结果 "
        "开始 结束 最后 首先 接着 同时 其他 别的 另外 所有 每个 各个 有人 别人 人家 大概 也许 好像 "
        "似乎 确实 真的 当然 一边 一面 一会 一切 一共 说是 要是 像是 总是 而是 或是 真是 算是 正是 "
        "便是 老是 这时 那时 是时 实时 事实 是是 涉及 设计 实践 事件 其中 期中 制定 指定 重要 中药 "
        "主要 公式 公司 工事 攻势 实施 时事 实事 世事",
        u' ');
    return words;
}

const QSet<QString>& polyphonicCharacters()
{
    static const QSet<QString> characters =
        characterSet("重行长便乐还都得地着了好差发和为种只少数调背处传当倒分干更间将角结解空量难切"
                     "参藏曾查称冲从答"
                     "大担弹度朝奇模石识似宿提通相应于载扎占正中转作给乘假省盛的率");
    return characters;
}

bool isIdeograph(char32_t c)
{
    return text::isHanIdeograph(c);
}

bool isAllIdeographs(const QString& text)
{
    // all_of is true for an empty range, so empty text has to be refused here.
    if (text.isEmpty())
        return false;
    const auto scalars = text.toUcs4();
    return std::all_of(scalars.begin(), scalars.end(), isIdeograph);
}

// Tones are removed by decomposing the letters and dropping their marks, which also turns ü into
// u: 绿 and 路 both give "lu". If a transliteration fails, the character stands for itself and so
// matches only itself.
QString syllable(const QString& character)
{
    const auto latin = text::transliterate(character, QStringLiteral("Han-Latin"));
    if (!latin)
        return character;
    const auto plain =
        text::transliterate(*latin, QStringLiteral("NFD; [:Nonspacing Mark:] Remove; NFC"));
    if (!plain)
        return character;
    QString result = plain->toLower();
    while (!result.isEmpty() && (result.front() == u' ' || result.front() == u'\t'))
        result.remove(0, 1);
    while (!result.isEmpty() && (result.back() == u' ' || result.back() == u'\t'))
        result.chop(1);
    return result;
}

struct PendingSwap
{
    text::Utf16Range range;
    QString term;
    QString candidate;
};

// The candidate text of the window of `count` tokens at `at`, when it may be replaced at all.
std::optional<QString> candidateAt(const std::vector<ScreenContext::WordToken>& tokens,
                                   std::size_t at, std::size_t count, const Index& index)
{
    // Joins the window's tokens and returns nothing as soon as a rule fails. The caller must make
    // sure that at + count stays within the tokens.
    QString joined;
    for (std::size_t k = at; k < at + count; ++k) {
        const auto& token = tokens[k];
        if (!isAllIdeographs(token.text))
            return std::nullopt;
        // Tokens must touch. Otherwise the replaced range would also swallow the space or
        // punctuation between them.
        if (k > at && tokens[k - 1].range.end() != token.range.location)
            return std::nullopt;
        // A lone function character may not be part of a wider window, since it is likely to be
        // grammar beside the word rather than a piece of it.
        if (count > 1 && text::graphemeCount(token.text) == 1 &&
            ScreenContext::functionCharacters().contains(token.text))
            return std::nullopt;
        joined += token.text;
    }
    const qsizetype length = text::graphemeCount(joined);
    // A word already in index.known is spelled as on the screen, so it is left alone even when
    // another term shares its sound.
    if (length < 2 || length > 4 || !isReplaceable(joined) || index.known.contains(joined))
        return std::nullopt;
    return joined;
}

// Grapheme positions of the characters a UTF-16 range covers.
std::pair<int, int> characterSpan(const std::vector<qsizetype>& starts, text::Utf16Range range)
{
    // Both ends stay -1 when no grapheme starts inside the range; the caller tests for that before
    // it loops.
    int first = -1;
    int last = -1;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        if (starts[i] >= range.location && starts[i] < range.end()) {
            if (first < 0)
                first = int(i);
            last = int(i);
        }
    }
    return {first, last};
}

} // namespace

// A coarse early test with no upper bound: Hangul syllables and emoji pass as well. candidateAt
// does the strict check for ideographs.
bool hasHanRange(const QString& text)
{
    const auto scalars = text.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(),
                       [](char32_t c) { return c >= text::blocks::kHanExtensionA.first; });
}

QString pinyin(const QString& text, PinyinCache& cache)
{
    QStringList syllables;
    for (const QStringView c : text::graphemes(text)) {
        const QString character = c.toString();
        // The iterator is read before the next insert, which may rehash the cache and invalidate
        // it.
        auto found = cache.constFind(character);
        if (found == cache.constEnd())
            found = cache.insert(character, syllable(character));
        syllables.append(*found);
    }
    return syllables.join(u' ');
}

// Used for terms and candidates alike. One character with several readings is enough to refuse a
// word, because the transliteration gives a single reading that may not be the spoken one: 银行
// fails on 行. An empty word is refused too, as allFunction stays true.
bool isReplaceable(const QString& word)
{
    if (commonWords().contains(word))
        return false;
    bool allFunction = true;
    for (const QStringView c : text::graphemes(word)) {
        const QString character = c.toString();
        if (polyphonicCharacters().contains(character))
            return false;
        allFunction = allFunction && ScreenContext::functionCharacters().contains(character);
    }
    return !allFunction;
}

QString foldToSimplified(const QString& text)
{
    const QString simplified = toSimplified(text);
    if (simplified == text)
        return text;
    // Text that the conversion to traditional leaves unchanged is wholly traditional: "設計" folds
    // to "设计", but the mixed "設计" becomes "設計" and is therefore returned as it was.
    const auto traditional = text::transliterate(text, QStringLiteral("Hans-Hant"));
    return !traditional || *traditional == text ? simplified : text;
}

Index buildIndex(const QStringList& terms)
{
    Index index;
    QSet<QString> ambiguous;
    PinyinCache cache;
    for (const QString& original : terms) {
        const QString term = foldToSimplified(original);
        const qsizetype length = text::graphemeCount(term);
        if (term.isEmpty() || ScreenContext::hasNonHan(term) || length < 2 || length > 4 ||
            !isReplaceable(term))
            continue;
        // Recorded before the check for ambiguity, so terms that share a sound are still known and
        // do not get replaced.
        index.known.insert(term);
        index.known.insert(toSimplified(term));
        const QString key = pinyin(term, cache);
        const auto existing = index.termByPinyin.constFind(key);
        // The same term seen twice is no conflict. Conflicting keys are removed only after the
        // loop: if 迷药 and 秘药 cleared "mi yao" at once, a third term with that sound would enter as
        // if it were the only one.
        if (existing != index.termByPinyin.constEnd() && *existing != term)
            ambiguous.insert(key);
        else
            index.termByPinyin.insert(key, term);
    }
    for (const QString& key : ambiguous)
        index.termByPinyin.remove(key);
    return index;
}

// Positions in unsure count graphemes, not UTF-16 units. Without any of them, or when the text
// holds kana or is not fully simplified, it comes back unchanged with no swaps.
FixResult fixText(const QString& text, const std::optional<std::vector<int>>& unsure,
                  const Index& index)
{
    FixResult result{text, {}};
    if (!unsure || unsure->empty() || index.termByPinyin.isEmpty() || !hasHanRange(text) ||
        containsKana(text) || toSimplified(text) != text)
        return result;

    const auto tokens = ScreenContext::wordTokens(text);
    std::vector<qsizetype> starts; // UTF-16 offset of each character
    qsizetype offset = 0;
    for (const QStringView c : text::graphemes(text)) {
        starts.push_back(offset);
        offset += c.size();
    }
    const QSet<int> unsurePositions(unsure->begin(), unsure->end());
    PinyinCache cache;
    std::vector<PendingSwap> pending;
    for (std::size_t at = 0; at < tokens.size();) {
        bool swapped = false;
        // Wider windows go first, so a term split over several tokens wins over a part of it. The
        // test against 1 stops the unsigned counter before it can wrap below zero.
        for (std::size_t count = 3; count >= 1 && !swapped; --count) {
            if (at + count > tokens.size())
                continue;
            const auto candidate = candidateAt(tokens, at, count, index);
            if (!candidate)
                continue;
            const text::Utf16Range range{tokens[at].range.location,
                                         tokens[at + count - 1].range.end() -
                                             tokens[at].range.location};
            const auto [first, last] = characterSpan(starts, range);
            bool anyUnsure = false;
            // One unsure character in the window is enough.
            for (int position = first; position <= last && first >= 0; ++position)
                anyUnsure = anyUnsure || unsurePositions.contains(position);
            if (!anyUnsure)
                continue;
            const auto entry = index.termByPinyin.constFind(pinyin(*candidate, cache));
            // Ambiguous sounds were taken out of the index, so they end here like unknown ones and
            // the next narrower window is tried.
            if (entry == index.termByPinyin.constEnd() || *entry == *candidate ||
                toSimplified(*entry) == *candidate)
                continue;
            pending.push_back({range, *entry, *candidate});
            // Moving past the whole window keeps the pending ranges in order and free of overlap.
            at += count;
            swapped = true;
        }
        if (!swapped)
            ++at;
    }
    // Replacing from the back keeps the earlier ranges valid even if a term takes more UTF-16
    // units than the word it replaces, as an ideograph stored as a surrogate pair does. The swaps
    // below are still reported in text order.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
        result.text.replace(it->range.location, it->range.length, it->term);
    for (const PendingSwap& swap : pending)
        result.swaps.push_back({swap.candidate, swap.term});
    return result;
}

ApplyResult apply(const TranscriptOutput& output, const QStringList& terms)
{
    ApplyResult result{output, {}};
    const Index index = buildIndex(terms);
    if (index.termByPinyin.isEmpty())
        return result;
    for (SpeechSegment& segment : result.output.segments) {
        const FixResult fixed = fixText(segment.text, segment.unsure, index);
        if (fixed.swaps.empty())
            continue;
        // Must come before the text is overwritten. A raw text that is already present is kept, so
        // it stays the earliest one.
        if (!segment.raw)
            segment.raw = segment.text;
        segment.text = fixed.text;
        result.swaps.insert(result.swaps.end(), fixed.swaps.begin(), fixed.swaps.end());
    }
    return result;
}

} // namespace quillon::PinyinBackstop
