/*
 * Distils the texts of a screen read into two word lists: ranked terms, and short Chinese words
 * for the pinyin backstop. Both lists take the same path: texts are split into lines, identifiers
 * and addresses are blanked out, and the rest is cut into tokens, with lone Chinese characters
 * joined to a neighbour. The terms are then screened, tallied without regard to case and ranked by
 * frequency, while the backstop words keep their order of appearance. A read that yields neither
 * list is replaced by an empty one that carries a reason.
 */
#include "session/ScreenTerms.h"

#include "accessibility/ScreenContextText.h"
#include "core/Text.h"
#include "learning/SecretText.h"
#include "speech/ChineseScript.h"
#include "text/PinyinBackstop.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace quillon::ScreenContext {

namespace {

// Split at white space and lower-cased into the stop-word set.
constexpr const char* kStopWordText = R"(
的 了 是 在 我 你 他 她 它 我们 你们 他们 咱们 这 那 这个 那个 这里 那里 这儿 那儿 就 都 也 和 跟 与 及 以及 或 或者 有 没 没有 不 不是
吗 呢 吧 啊 呀 嘛 哦 嗯 呃 一 一个 一些 一下 一样 么 着 过 会 能 要 想 说 到 把 被 让 给 对 还 很 更 最 太 为 为了 上 下 中 里 后 前 来 去 个
可以 也可以 可能 应该 需要 什么 怎么 怎样 如果 因为 所以 但是 但 然后 还是 就是 这样 那样 现在 已经 自己 时候 直接 这些 那些 先 再 又 才 而
从 向 比 等 等等 只 只是 每 各 其 其他 之 之后 之前 以后 以前 时 地 得 着呢 一点 有点 比较 非常 其实 而且 并且 然而 另外 不过 只要 只有 还有
以 用 让我 给我 我的 你的 他的 它的 能不能 是不是 有没有 会不会 要不要 这么 那么 多少 几 次 种 些 将 并 该 很多 一直 一定 一般
the a an and or of to in on at for with is are was were be been it this that you your we our i my he she they them as by from not no
yes do does did can will would should could have has had
file edit view go window help new search select point click scroll type open close save cancel done copy paste undo redo settings
preferences share reply send more show hide back next previous home menu today yesterday tomorrow what how why when where here there
but all any its it's use using used add added remove fix update updated run running test tests read write
mon tue wed thu fri sat sun jan feb mar apr may jun jul aug sep oct nov dec am pm ok
です ます した して いる ある から まで など この その あの こと もの ため よう ない なる れる られる
)";

// All these lengths count graphemes, not UTF-16 units.
constexpr int kLongestHanTerm = 6;
constexpr int kLongestCjkTerm = 8;
constexpr int kLongestOtherTerm = 30;
constexpr int kShortestBackstopWord = 2;
constexpr int kLongestBackstopWord = 4;

bool isCjk(char32_t c)
{
    return text::isHanIdeograph(c) || text::isKana(c) ||
           text::inAnyBlock(c, {text::blocks::kHangulSyllables, text::blocks::kHangulJamo});
}

template<typename Predicate> bool allScalars(const QString& text, Predicate predicate)
{
    const auto scalars = text.toUcs4();
    // Empty text fails here, although std::all_of would accept it, so an empty string does not
    // pass as all Chinese.
    return !scalars.isEmpty() && std::all_of(scalars.begin(), scalars.end(), predicate);
}

template<typename Predicate> bool anyScalar(const QString& text, Predicate predicate)
{
    const auto scalars = text.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(), predicate);
}

bool isAllHan(const QString& text)
{
    return allScalars(text, text::isHanIdeograph);
}

qsizetype characterCount(const QString& text)
{
    return text::graphemeCount(text);
}

bool isFunctionCharacter(const QString& character)
{
    return functionCharacters().contains(character);
}

bool isTrimmed(char32_t c)
{
    return QChar::isSpace(c) || text::isLineBreak(c) || QChar::isPunct(c);
}

// White space, line breaks and punctuation off both ends.
QString trimmedWord(const QString& text)
{
    // Working on whole scalars keeps surrogate pairs intact. Symbols are not punctuation, so
    // "(C++)," becomes "C++".
    const auto scalars = text.toUcs4();
    qsizetype first = 0;
    qsizetype last = scalars.size();
    while (first < last && isTrimmed(scalars[first]))
        ++first;
    while (last > first && isTrimmed(scalars[last - 1]))
        --last;
    QString trimmed;
    for (qsizetype i = first; i < last; ++i) {
        const char32_t c = scalars[i];
        trimmed += QString::fromUcs4(&c, 1);
    }
    return trimmed;
}

QStringList linesOf(const QString& text)
{
    QStringList lines;
    QString line;
    // Empty lines are dropped, so CR LF needs no special case.
    for (const char32_t c : text.toUcs4()) {
        if (text::isLineBreak(c)) {
            if (!line.isEmpty())
                lines << line;
            line.clear();
        } else {
            line += QString::fromUcs4(&c, 1);
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

QString trimmedOf(const QString& text, QStringView characters)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && characters.contains(text[first]))
        ++first;
    while (last > first && characters.contains(text[last - 1]))
        --last;
    return text.sliced(first, last - first);
}

// Letter case that jumps about: two or more humps of at most two letters (HTMLParser splits
// into HTML and Parser; GitHub and McDonald keep at most one short hump).
bool hasJumpyCase(const QString& letters)
{
    constexpr int kShortHump = 2;
    int shortHumps = 0;
    int humpLength = 0;
    for (qsizetype i = 0; i < letters.size(); ++i) {
        const QChar letter = letters[i];
        bool startsHump = false;
        if (i > 0 && letter.isUpper()) {
            const bool previousLower = letters[i - 1].isLower();
            // Looking ahead splits an acronym from the word behind it: the P in HTMLParser follows
            // a capital but precedes a lower-case letter, so it opens a new hump.
            const bool nextLower = i + 1 < letters.size() && letters[i + 1].isLower();
            startsHump = previousLower || nextLower;
        }
        if (startsHump) {
            shortHumps += humpLength <= kShortHump ? 1 : 0;
            humpLength = 0;
        }
        ++humpLength;
    }
    // The last hump has no successor to close it, so it is counted here.
    shortHumps += humpLength > 0 && humpLength <= kShortHump ? 1 : 0;
    return shortHumps >= 2;
}

} // namespace

const QSet<QString>& stopWords()
{
    // Built once, on the first call. Lookups must fold the word with rootLower too, or capitalised
    // stop words slip through.
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const QString& word :
             QString::fromUtf8(kStopWordText)
                 .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            set.insert(text::rootLower(word));
        return set;
    }();
    return words;
}

// The tests run from the broadest sign to the subtlest, and the first that matches decides. Text
// under 8 UTF-16 units is let through without a look, so short names keep their odd casing.
bool looksLikeIdentifier(const QString& text)
{
    constexpr int kShortest = 8;
    constexpr int kLongRun = 20;
    constexpr int kEncodedRun = 12;
    if (text.size() < kShortest)
        return false;
    if (looksLikeSecret(text))
        return true;
    // A long run needs just one character that is not a lower-case letter, such as a digit, hyphen
    // or capital. "internationalization", 20 lower-case letters, gets past this test.
    if (text.size() >= kLongRun &&
        std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isLower(); }))
        return true;
    // A slash is enough from 12 units on, so a relative path such as "src/main/app" counts as an
    // identifier too.
    if (text.size() >= kEncodedRun && std::any_of(text.begin(), text.end(), [](QChar c) {
            return QStringView(u"+/=").contains(c);
        }))
        return true;
    // Needs at least three groups of four or more characters: "ABCD-1234-EFGH" matches,
    // "well-known" does not.
    static const text::Regex groupedCode(
        QStringLiteral("^[A-Za-z0-9]{4,}(?:[-_][A-Za-z0-9]{4,}){2,}$"));
    if (groupedCode.contains(text))
        return true;
    QString letters;
    for (const QChar c : text) {
        if (c.isLetter())
            letters += c;
    }
    // Case can only jump about where both cases occur, so all-capital and all-lower-case text ends
    // here.
    if (letters.size() < kShortest ||
        std::none_of(letters.begin(), letters.end(), [](QChar c) { return c.isUpper(); }) ||
        std::none_of(letters.begin(), letters.end(), [](QChar c) { return c.isLower(); }))
        return false;
    return hasJumpyCase(letters);
}

QString maskIdentifiers(const QString& line)
{
    static const text::Regex addressesAndPaths(QStringLiteral(
        "https?://\\S+|www\\.\\S+|\\S+@\\S+\\.\\S+|(?:~|/Users|/home|/private|/var|/tmp)/\\S+"));
    static const text::Regex asciiRun(QStringLiteral("[A-Za-z0-9_+/=.:\\-]+"));
    // Addresses go first, as a whole, so that the run pattern does not judge their pieces one by
    // one. The space put in their place keeps the words on either side apart.
    QString masked = addressesAndPaths.replaceAll(line, u" ");
    const auto runs = asciiRun.allMatches(masked);
    // From the last run to the first, so the earlier ranges stay valid.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        // The run is judged without its outer punctuation but removed with it. In
        // "ABCD-1234-EFGH." the full stop would otherwise defeat the grouped-code pattern.
        if (looksLikeIdentifier(trimmedOf(run->text, u".:-_")))
            masked.replace(run->range.location, run->range.length, QStringLiteral(" "));
    }
    return masked;
}

// Tokens of two or more characters, and anything not purely Chinese, pass unchanged. A lone
// Chinese character is dropped unless it can be joined, and a function character does not join at
// all.
QStringList lineTokens(const QString& line)
{
    QStringList tokens;
    for (const WordToken& token : wordTokens(maskIdentifiers(line)))
        tokens << token.text;
    QStringList out;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& token = tokens[i];
        if (!isAllHan(token) || characterCount(token) >= 2) {
            out << token;
            continue;
        }
        // A single character is only emitted joined to a neighbour.
        const bool functional = isFunctionCharacter(token);
        if (i + 1 < tokens.size()) {
            const QString& next = tokens[i + 1];
            const qsizetype nextCount = characterCount(next);
            // A following word of two characters is accepted whatever it consists of, but a single
            // one must not be a function character. A lone 甲 before 乙丙 gives 甲乙丙, and 乙丙 is still
            // emitted on its own turn.
            if (isAllHan(next) && nextCount <= 2 && !functional &&
                (nextCount == 2 || !isFunctionCharacter(text::cutGraphemes(next, 1))))
                out << token + next;
        }
        if (i > 0) {
            const QString& previous = tokens[i - 1];
            // Only a lone character is joined from behind; a longer previous word already stands
            // as a token of its own.
            if (isAllHan(previous) && characterCount(previous) == 1 && !functional &&
                !isFunctionCharacter(previous))
                out << previous + token;
        }
    }
    return out;
}

bool isTermCandidate(const QString& text)
{
    const QString word = trimmedWord(text);
    if (word.isEmpty() || stopWords().contains(text::rootLower(word)) || word.contains(u'@'))
        return false;
    // Four digits in a row anywhere rule the word out, so "Build20241" is refused despite its
    // letters.
    static const text::Regex fourDigits(QStringLiteral("[0-9]{4}"));
    if (fourDigits.contains(word))
        return false;
    const bool onlyNumbersAndPunctuation = allScalars(word, [](char32_t c) {
        return QChar::isNumber(c) || QChar::isPunct(c) || QChar::isSpace(c);
    });
    if (onlyNumbersAndPunctuation || looksLikeSecret(word))
        return false;
    const qsizetype count = characterCount(word);
    // The purely Chinese case must come before the wider CJK test, which would also accept it and
    // allow 8 characters instead of 6.
    if (isAllHan(word))
        return count >= 2 && count <= kLongestHanTerm;
    if (allScalars(word, isCjk))
        return count >= 2 && count <= kLongestCjkTerm;
    if (count < 2 || count > kLongestOtherTerm)
        return false;
    // A text like "5+3" gets past the number test, because the plus is a symbol and not
    // punctuation, and is turned away here at the latest for want of a letter.
    return anyScalar(word, [](char32_t c) { return QChar::isLetter(c); });
}

QStringList terms(const QStringList& texts, int limit)
{
    struct Tally
    {
        int count = 0;
        int firstSeen = 0;
        QString display;
    };
    QHash<QString, Tally> tallies;
    for (const QString& text : texts) {
        for (const QString& line : linesOf(text)) {
            for (const QString& token : lineTokens(line)) {
                const QString word = trimmedWord(token);
                if (!isTermCandidate(word))
                    continue;
                const QString key = text::rootLower(word);
                auto found = tallies.find(key);
                // The first spelling met is the one shown: "Quill" followed by "quill" twice makes
                // one entry, "Quill", with a count of 3. The count starts at 0 because the
                // increment below also runs for a new entry.
                if (found == tallies.end())
                    found = tallies.insert(key, {0, int(tallies.size()), word});
                ++found->count;
            }
        }
    }
    // The pointers refer into the hash, so nothing may be inserted into it from here on.
    std::vector<const Tally*> ranked;
    for (const Tally& tally : tallies)
        ranked.push_back(&tally);
    std::sort(ranked.begin(), ranked.end(), [](const Tally* a, const Tally* b) {
        // Hash order is arbitrary; breaking ties by first appearance makes the ranking the same
        // for the same input.
        return a->count != b->count ? a->count > b->count : a->firstSeen < b->firstSeen;
    });
    QStringList out;
    qsizetype total = 0;
    for (std::size_t i = 0; i < ranked.size() && int(i) < limit; ++i) {
        total += characterCount(ranked[i]->display);
        // The first term that overruns the budget ends the list, even if a shorter one further
        // down would still fit.
        if (total > kTermCharacterBudget)
            break;
        out << ranked[i]->display;
    }
    return out;
}

QStringList backstopWords(const QStringList& texts)
{
    QSet<QString> seen; // simplified forms
    QStringList out;
    for (const QString& text : texts) {
        for (const QString& line : linesOf(text)) {
            // Japanese also uses Chinese characters, so one kana rules out the whole line rather
            // than just its own token.
            if (anyScalar(line, text::isKana))
                continue; // Japanese
            for (const QString& token : lineTokens(line)) {
                const qsizetype count = characterCount(token);
                if (!isAllHan(token) || count < kShortestBackstopWord ||
                    count > kLongestBackstopWord)
                    continue;
                const QString simplified = toSimplified(token);
                const QString form = PinyinBackstop::foldToSimplified(token);
                // Comparing simplified forms lets the traditional and simplified spellings of a
                // word count once. A form that cannot be replaced is skipped without being
                // remembered.
                if (seen.contains(simplified) || !PinyinBackstop::isReplaceable(form))
                    continue;
                seen.insert(simplified);
                out << form;
                // Stopping here favours the words that appear earliest, since nothing is ranked by
                // frequency.
                if (out.size() == kBackstopWordLimit)
                    return out;
            }
        }
    }
    return out;
}

Read extractTerms(const Read& read)
{
    const QStringList texts = read.texts();
    Read filled = read;
    filled.terms = terms(texts, kTermLimit);
    filled.backstopWords = backstopWords(texts);
    if (!filled.terms.isEmpty() || !filled.backstopWords.isEmpty())
        return filled;
    // Starting from a fresh Read drops everything else the input carried; only the time spent
    // reading is copied over.
    Read empty;
    empty.source = QStringLiteral("none");
    empty.reason = QStringLiteral("nothing");
    empty.readMs = read.readMs;
    return empty;
}

} // namespace quillon::ScreenContext
