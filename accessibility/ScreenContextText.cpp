/*
 * Splits screen text into words with ICU's word breaker and then corrects the result for Chinese.
 * wordTokens drives it: a locale is picked from the scripts in the text, the raw segments pass
 * through joinScreenWords and then splitParticles, and pieces without a letter are dropped.
 * Segments are offsets into the one source string, so each step has to be given that same string.
 * The word and character sets are built on first use and shared by later calls.
 */
#include "accessibility/ScreenContextText.h"

#include "core/Text.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

namespace quillon::ScreenContext {

namespace {

// One kana anywhere decides for the whole text. It is tested before ideographs because Japanese
// mixes both: the other way round, 日本語です would get the Chinese locale.
icu::Locale tokenizerLocale(const QString& text)
{
    const auto scalars = text.toUcs4();
    if (std::any_of(scalars.begin(), scalars.end(), text::isKana))
        return icu::Locale("ja");
    if (std::any_of(scalars.begin(), scalars.end(), text::isHanIdeograph))
        return icu::Locale("zh", "", "", "");
    return icu::Locale::getRoot();
}

// Words of software screens that the general dictionary cuts apart (验证 | 码, 服务 | 器): kept
// whole, since they are the terms a recogniser most needs.
const QSet<QString>& screenWords()
{
    static const QSet<QString> words = {
        "验证码", "校验码", "动态码", "邀请码", "激活码", "二维码", "扫码",   "用户名", "登录名",
        "数据库", "代码库", "服务器", "浏览器", "文件夹", "工作区", "剪贴板", "快捷键", "输入框",
        "弹窗",   "截图",   "截屏",   "录屏",   "提示词", "大模型", "工单"};
    return words;
}
// A listed word that the dictionary cuts into four pieces would not be rejoined; raise this when
// adding longer words.
constexpr int kLongestScreenWordPieces = 3;

// The durative and perfective particles are words of their own, also where the dictionary
// glues them to a one-character verb (试着 is 试 | 着).
bool isParticle(QChar c)
{
    return c == u'着' || c == u'了';
}

struct Segment
{
    // UTF-16 offsets, with the end exclusive.
    int32_t start;
    int32_t end;
};

// Runs of up to three segments that spell a screen word become one.
std::vector<Segment> joinScreenWords(const QString& text, const std::vector<Segment>& segments)
{
    std::vector<Segment> joined;
    for (std::size_t i = 0; i < segments.size();) {
        std::size_t last = i;
        // Tries the longest run first: at i = 0 with five segments, j starts at 2, then 1. At the
        // last segment j equals i and nothing is tried.
        for (std::size_t j = std::min(segments.size(), i + kLongestScreenWordPieces) - 1; j > i;
             --j) {
            const QString candidate =
                text.sliced(segments[i].start, segments[j].end - segments[i].start);
            if (screenWords().contains(candidate)) {
                last = j;
                break;
            }
        }
        // Without a match last is still i and the segment is copied as it is. The result covers
        // the text without gaps or overlaps.
        joined.push_back({segments[i].start, segments[last].end});
        i = last + 1;
    }
    return joined;
}

std::vector<Segment> splitParticles(const QString& text, const std::vector<Segment>& segments)
{
    std::vector<Segment> split;
    for (const Segment& segment : segments) {
        const QStringView piece =
            QStringView(text).sliced(segment.start, segment.end - segment.start);
        // The size counts UTF-16 units, so exactly one BMP ideograph and a particle qualify. A
        // first character that is itself a function character keeps its particle: 试着 is split, 好了
        // stays whole.
        if (piece.size() == 2 && text::isHanIdeograph(piece[0].unicode()) && isParticle(piece[1]) &&
            !functionCharacters().contains(piece.first(1).toString())) {
            split.push_back({segment.start, segment.start + 1});
            split.push_back({segment.start + 1, segment.end});
        } else {
            split.push_back(segment);
        }
    }
    return split;
}

bool holdsLetter(QStringView token)
{
    // Goes by code points so that letters outside the BMP count. Ideographs are letters in
    // Unicode, while "123" or a lone comma is dropped.
    for (const char32_t c : token.toString().toUcs4()) {
        if (QChar::isLetter(c))
            return true;
    }
    return false;
}

} // namespace

std::vector<WordToken> wordTokens(const QString& text)
{
    std::vector<WordToken> tokens;
    if (text.isEmpty())
        return tokens;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> words(
        icu::BreakIterator::createWordInstance(tokenizerLocale(text), status));
    if (U_FAILURE(status))
        return tokens;
    // QString and ICU both index UTF-16 units, so the boundaries serve as offsets into text
    // without conversion. The iterator refers to subject while it walks, so subject must outlive
    // the loop.
    const icu::UnicodeString subject(reinterpret_cast<const UChar*>(text.utf16()),
                                     int32_t(text.size()));
    words->setText(subject);
    std::vector<Segment> segments;
    int32_t start = words->first();
    // Each boundary ends one segment and starts the next; spaces and punctuation become segments
    // too and fall out at holdsLetter.
    for (int32_t end = words->next(); end != icu::BreakIterator::DONE;
         start = end, end = words->next())
        segments.push_back({start, end});
    for (const Segment& segment : splitParticles(text, joinScreenWords(text, segments))) {
        const QStringView token =
            QStringView(text).sliced(segment.start, segment.end - segment.start);
        // The range takes a start and a length, unlike Segment: 4 to 7 becomes {4, 3}.
        if (holdsLetter(token))
            tokens.push_back({token.toString(), {segment.start, segment.end - segment.start}});
    }
    return tokens;
}

bool hasNonHan(const QString& text)
{
    const auto scalars = text.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(),
                       [](char32_t c) { return !text::isHanIdeograph(c); });
}

const QSet<QString>& functionCharacters()
{
    static const QSet<QString> characters = [] {
        QSet<QString> set;
        const QString list = QStringLiteral("的了是一不有在和也就都还这那个我你他她它们吗呢吧啊呀把"
                                            "被给让要会能可以后前上下里中多少来"
                                            "去到说好很么着过得地再又才对与及或而");
        for (const QStringView c : text::graphemes(list))
            set.insert(c.toString());
        return set;
    }();
    return characters;
}

} // namespace quillon::ScreenContext
