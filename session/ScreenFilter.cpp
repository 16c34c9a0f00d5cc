/*
 * Keeps the screen lines that share a term with the transcript, exactly or by near spelling or
 * sound. filter builds an Index of the transcript's words and Han pairs, then a Matcher lists the
 * hits of one line after another, and a line passes while one of its terms has lines left to give.
 * One Pinyin serves both, so a character converted for the index is ready in its cache for the
 * lines. When the transcript's script cannot be compared or the time runs out, partial results are
 * thrown away and the unchanged lines stand with the reason.
 */
#include "session/ScreenFilter.h"

#include "core/Text.h"

#include <QChar>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace quillon::ScreenFilter {

namespace {

namespace block = text::blocks;

// An exact term carries this many lines, a near one this many.
constexpr int kExactLines = 1;
constexpr int kNearLines = 3;
// Words this long or shorter match only exactly; index members this long or shorter are not
// candidates for near matches.
constexpr int kExactOnlyLength = 3;

bool isIdeograph(char32_t c)
{
    // Narrower than the Chinese test in scriptClass: ideographs of the higher planes are not
    // counted here, so they end a run in hanRuns.
    return text::inAnyBlock(c, {text::blocks::kHanExtensionA, text::blocks::kHanUnified});
}

bool isLetter(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
        return true;
    default:
        return false;
    }
}

bool isNumber(char32_t c)
{
    const auto category = QChar::category(c);
    return category == QChar::Number_DecimalDigit || category == QChar::Number_Letter ||
           category == QChar::Number_Other;
}

QString fromScalar(char32_t c)
{
    return QString::fromUcs4(&c, 1);
}

struct ScriptBlocks
{
    const char* name;
    // The list only points at its elements. They last as long as the program because kScripts is a
    // constant at namespace scope; a ScriptBlocks filled inside a function would not keep them
    // alive after it.
    std::initializer_list<text::ScalarBlock> blocks;
};

// The scripts the filter names when it cannot compare their words.
const ScriptBlocks kScripts[] = {
    {"greek", {block::kGreek, block::kGreekExtended}},
    {"cyrillic",
     {block::kCyrillic, block::kCyrillicExtendedC, block::kCyrillicExtendedA,
      block::kCyrillicExtendedB}},
    {"armenian", {block::kArmenian}},
    {"hebrew", {block::kHebrew, block::kHebrewPresentationForms}},
    {"arabic",
     {block::kArabic, block::kArabicSupplement, block::kArabicExtendedA,
      block::kArabicPresentationFormsA, block::kArabicPresentationFormsB}},
    {"devanagari", {block::kDevanagari}},
    {"bengali", {block::kBengali}},
    {"gurmukhi", {block::kGurmukhi}},
    {"gujarati", {block::kGujarati}},
    {"tamil", {block::kTamil}},
    {"telugu", {block::kTelugu}},
    {"kannada", {block::kKannada}},
    {"malayalam", {block::kMalayalam}},
    {"thai", {block::kThai}},
    {"lao", {block::kLao}},
    {"myanmar", {block::kMyanmar}},
    {"georgian", {block::kGeorgian}},
    {"ethiopic", {block::kEthiopic}},
    {"khmer", {block::kKhmer}},
};

const QSet<QString>& stopChars()
{
    static const QSet<QString> set = [] {
        QSet<QString> chars;
        for (char32_t c :
             QStringLiteral(
                 "的了是一不有在和也就都还这那个我你他她它们吗呢吧啊呀把被给让要会能可以后前"
                 "上下里中多少来去到说好很么着过得地再又才对与及或而")
                 .toUcs4())
            chars.insert(fromScalar(c));
        return chars;
    }();
    return set;
}

const QSet<QString>& stopWords()
{
    // The entries are two characters long, like the pairs that Matcher::hits looks up. A pair with
    // a stop character never gets that far, so 现在 is already skipped for its 在, while 问题 is held
    // back by this set.
    static const QSet<QString> set = [] {
        const QString text =
            QStringLiteral("这个 那个 一个 我们 你们 他们 就是 然后 可以 没有 什么 怎么 因为 所以 "
                           "但是 如果 还是 已经 现在 时候 这样 那样 "
                           "不是 知道 觉得\n应该 需要 一下 这里 那里 自己 进行 使用 我的 你的 的话 "
                           "还有 也是 都是 的时 时间 这些 那些 里面 "
                           "上面 下面 出来 起来 一些 有点\n东西 问题 之后 之前 一样 其实 比如");
        QSet<QString> words;
        for (const QString& word :
             text.split(QRegularExpression(QStringLiteral("[ \n]")), Qt::SkipEmptyParts))
            words.insert(word);
        return words;
    }();
    return set;
}

// The two-letter initials must stay in front, because initialOf takes the first one that fits:
// with "z" before "zh", "zhang" would give the initial "z" and the final "hang".
const char* const kInitials[] = {"zh", "ch", "sh", "b", "p", "m", "f", "d", "t", "n", "l", "g",
                                 "k",  "h",  "j",  "q", "x", "r", "z", "c", "s", "y", "w"};

QString initialOf(const QString& syllable)
{
    for (const char* initial : kInitials)
        if (syllable.startsWith(QLatin1String(initial)))
            return QString::fromLatin1(initial);
    // A syllable such as "an" has no initial; pinyinNear then compares the whole syllable as its
    // final.
    return QString();
}

} // namespace

double monotonicSeconds()
{
    // The steady clock does not jump when the system time is set, so deadlines made from it hold.
    // Its values mean something only against each other.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QStringList Result::keptLines() const
{
    // After a give-up the kept list is empty, so the full input is returned instead of nothing.
    if (unfiltered)
        return lines;
    QStringList survivors;
    survivors.reserve(qsizetype(kept.size()));
    for (const KeptLine& entry : kept)
        survivors.append(entry.line);
    return survivors;
}

bool isKanaHangul(char32_t c)
{
    return text::inAnyBlock(c, {block::kHangulJamo, block::kKana, block::kHangulCompatibilityJamo,
                                block::kKanaExtension, block::kHangulSyllables,
                                block::kHalfwidthKatakana});
}

bool containsKanaHangul(QStringView text)
{
    const auto scalars = text.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(), [](uint c) { return isKanaHangul(c); });
}

std::optional<QString> scriptClass(char32_t c)
{
    // No value means the character does not stand in the way of a comparison. That includes
    // digits, punctuation and combining marks, which are not letters.
    if (!isLetter(c))
        return std::nullopt;
    // Chinese, with the ideographs of the higher planes and the marks 々 〆 〇.
    if (text::inAnyBlock(c, {block::kHanExtensionA, block::kHanUnified, block::kIdeographicMarks,
                             block::kHanCompatibility, block::kHanSupplementary,
                             block::kHanExtensionsGH}) ||
        isKanaHangul(c))
        return std::nullopt;
    if (text::inAnyBlock(c, {block::kBasicLatinUpper, block::kBasicLatinLower,
                             block::kFeminineOrdinal, block::kMasculineOrdinal,
                             block::kLatinLettersToModifiers, block::kPhoneticExtensions,
                             block::kLatinExtendedAdditional, block::kLatinExtendedC,
                             block::kLatinExtendedD, block::kLatinExtendedE, block::kLatinLigatures,
                             block::kFullwidthLatinUpper, block::kFullwidthLatinLower}))
        return std::nullopt;
    for (const ScriptBlocks& script : kScripts)
        if (text::inAnyBlock(c, script.blocks))
            return QString::fromLatin1(script.name);
    // A letter outside the listed blocks still gets a name, so an unlisted script stops the filter
    // as well.
    return QStringLiteral("other_script");
}

bool containsIdeograph(QStringView text)
{
    const auto scalars = text.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(), [](uint c) { return isIdeograph(c); });
}

bool containsLetter(QStringView text)
{
    const auto scalars = text.toUcs4();
    return std::any_of(scalars.begin(), scalars.end(), [](uint c) { return isLetter(c); });
}

QString foldAccents(QStringView text)
{
    QString folded;
    // Decomposition splits "é" into "e" and a mark, and the mark is dropped. The letters in the
    // switch have no such decomposition and are replaced by hand. Capitals among them come out in
    // lower case, which suits words, whose tokens are lowered afterwards.
    for (char32_t c : text::nfd(text).toUcs4()) {
        if (QChar::category(c) == QChar::Mark_NonSpacing)
            continue;
        switch (c) {
        case 0x00D8:
        case 0x00F8:
            folded += QLatin1Char('o');
            break;
        case 0x00DF:
        case 0x1E9E:
            folded += QStringLiteral("ss");
            break;
        case 0x0110:
        case 0x0111:
            folded += QLatin1Char('d');
            break;
        case 0x0131:
            folded += QLatin1Char('i');
            break;
        case 0x0141:
        case 0x0142:
            folded += QLatin1Char('l');
            break;
        default:
            folded += fromScalar(c);
        }
    }
    return folded;
}

QStringList tokens(QStringView text)
{
    QStringList result;
    QString word;
    const auto flush = [&] {
        if (!word.isEmpty())
            result.append(std::exchange(word, QString()));
    };
    // The compatibility form turns full-width letters and digits into ordinary ones, so both
    // spellings give the same token.
    const QString prepared = text::rootLower(text).normalized(QString::NormalizationForm_KC);
    for (char32_t c : prepared.toUcs4()) {
        // Such a character is a token by itself and also ends the word before it: "iPhone15手机"
        // gives "iphone15", "手" and "机".
        if (text::isKanaHanOrHangul(c)) {
            flush();
            result.append(fromScalar(c));
        } else if (isLetter(c) || isNumber(c)) {
            word += fromScalar(c);
        } else {
            flush();
        }
    }
    flush();
    return result;
}

QStringList words(QStringView text)
{
    QStringList result;
    // Drops Han characters, which hanRuns handles, and tokens without a letter: "2024" goes, "v2"
    // stays.
    for (const QString& token : tokens(foldAccents(text)))
        if (!containsIdeograph(token) && containsLetter(token))
            result.append(token);
    return result;
}

// Splits a text into stretches of neighbouring Han characters. Anything else ends a stretch, a
// space or comma included, so the pairs and triples built from it never reach across punctuation.
std::vector<QStringList> hanRuns(QStringView text)
{
    std::vector<QStringList> runs;
    QStringList run;
    for (char32_t c : text.toUcs4()) {
        if (isIdeograph(c)) {
            run.append(fromScalar(c));
        } else if (!run.isEmpty()) {
            runs.push_back(std::exchange(run, QStringList()));
        }
    }
    if (!run.isEmpty())
        runs.push_back(run);
    return runs;
}

QString skeleton(QStringView word)
{
    QString result;
    // Expects lower case, since capital vowels would stay. "kubernetes" and "kubernates" both
    // become "kbrnts", which lets isNear match words whose vowels were heard wrongly.
    for (QChar c : word)
        if (!QStringLiteral("aeiouyh").contains(c))
            result += c;
    return result;
}

bool pinyinNear(const QString& x, const QString& y)
{
    if (x.isEmpty() || y.isEmpty())
        return false;
    // One shared half is enough: "zhang" and "zhong" agree in the initial "zh", "lan" and "nan" in
    // the final "an". Two empty initials do not count as agreement.
    const QString initialX = initialOf(x);
    if (!initialX.isEmpty() && initialX == initialOf(y))
        return true;
    const QString finalX = x.mid(initialX.size());
    return !finalX.isEmpty() && finalX == y.mid(initialOf(y).size());
}

QString Pinyin::syllable(const QString& character)
{
    if (auto found = cache.constFind(character); found != cache.constEnd())
        return *found;
    // The character itself is the fallback when a conversion fails, so it then matches by identity
    // and not by sound. On success the tone marks are gone: "zhōng" becomes "zhong", and tones
    // play no part in matching.
    QString value = character;
    if (const auto latin = text::transliterate(character, QStringLiteral("Han-Latin")))
        if (const auto plain = text::transliterate(*latin, QStringLiteral("Latin-ASCII")))
            value = text::rootLower(*plain);
    value = text::trimSpacesAndTabs(value);
    cache.insert(character, value);
    return value;
}

void Pinyin::prepareTransforms()
{
    // The object and its cached syllable are discarded; the call matters for the set-up of the
    // conversions.
    Pinyin().syllable(QStringLiteral("中"));
}

Index Index::build(const QString& transcript, Pinyin& pinyin)
{
    Index index;
    const QStringList list = ScreenFilter::words(transcript);
    for (qsizetype i = 0; i < list.size(); ++i) {
        index.words.insert(list[i]);
        // Neighbouring words are also stored joined, so a spoken "data base" matches "database" on
        // the screen.
        if (i + 1 < list.size())
            index.words.insert(list[i] + list[i + 1]);
    }
    for (const QString& word : index.words) {
        if (word.size() <= kExactOnlyLength)
            continue;
        // Grouping by length lets isNear visit just the lengths within reach of its edit bound.
        // The joined words are grouped too.
        index.byLength[int(word.size())].push_back(word);
        index.skeletons.insert(skeleton(word));
    }
    for (const QStringList& run : hanRuns(transcript)) {
        for (qsizetype i = 0; i + 1 < run.size(); ++i) {
            index.bigrams.insert(run[i] + run[i + 1]);
            // The space keeps the two syllables apart, so "xi an" and "xian" cannot give the same
            // key. Matcher::hits must build its keys in exactly this form, as for the trigrams
            // below.
            index.pinyinBigrams.insert(pinyin.syllable(run[i]) + QLatin1Char(' ') +
                                       pinyin.syllable(run[i + 1]));
            if (i + 2 < run.size())
                index.pinyinTrigrams.insert(pinyin.syllable(run[i]) + QStringLiteral(" * ") +
                                            pinyin.syllable(run[i + 2]));
            // Remembers which characters came after this one, for lines that repeat the first
            // character of a pair and differ in the second.
            index.following[run[i]].insert(run[i + 1]);
        }
    }
    return index;
}

Matcher::Matcher(const Index& index, Pinyin& pinyin, double deadline)
    : m_index(index)
    , m_pinyin(pinyin)
    , m_deadline(deadline)
{
}

// Lists the terms one line shares with the transcript, with near set for those that do not match
// exactly. An empty list means nothing is shared; no value means the time ran out, and filter then
// gives up on all lines.
std::optional<std::vector<Hit>> Matcher::hits(const QString& line)
{
    std::vector<Hit> found;
    for (const QString& word : ScreenFilter::words(line)) {
        if (monotonicSeconds() > m_deadline)
            return std::nullopt;
        // Words of one or two letters are too common to tie a line to the transcript, so even an
        // exact match is no hit.
        if (word.size() <= 2)
            continue;
        if (m_index.words.contains(word))
            found.push_back({word, false});
        else if (word.size() > kExactOnlyLength && isNear(word))
            found.push_back({word, true});
    }
    // The last look at the clock for this line: once past it, the Han runs are worked through to
    // the end.
    if (monotonicSeconds() > m_deadline)
        return std::nullopt;
    const QSet<QString>& stops = stopChars();
    for (const QStringList& run : hanRuns(line)) {
        for (qsizetype i = 0; i + 1 < run.size(); ++i) {
            const QString& a = run[i];
            const QString& b = run[i + 1];
            if (stops.contains(a) || stops.contains(b))
                continue;
            const QString pair = a + b;
            const QString key = m_pinyin.syllable(a) + QLatin1Char(' ') + m_pinyin.syllable(b);
            // The same sound with other characters is a near hit: 公事 on the screen for 公式 in the
            // transcript, both "gong shi". The same characters are an exact hit unless the pair is
            // a stop word. Either way the looser test below is skipped.
            if (m_index.pinyinBigrams.contains(key)) {
                if (!m_index.bigrams.contains(pair))
                    found.push_back({pair, true});
                else if (!stopWords().contains(pair))
                    found.push_back({pair, false});
                continue;
            }
            const auto followers = m_index.following.constFind(a);
            if (followers == m_index.following.constEnd())
                continue;
            const QString syllableB = m_pinyin.syllable(b);
            for (const QString& x : *followers) {
                if (x == b || stops.contains(x))
                    continue;
                // The first character is the same and the second sounds similar: with 文件 in the
                // transcript, 文静 is near, because "jian" and "jing" share the initial "j". One
                // such follower is enough, so the pair is added once.
                if (pinyinNear(m_pinyin.syllable(x), syllableB)) {
                    found.push_back({pair, true});
                    break;
                }
            }
        }
        for (qsizetype i = 0; i + 2 < run.size(); ++i) {
            const QString& p = run[i];
            const QString& q = run[i + 1];
            const QString& r = run[i + 2];
            if (stops.contains(p) || stops.contains(q) || stops.contains(r))
                continue;
            // The outer characters must sound alike while the middle one is free: 王建国 in the
            // transcript makes 王卫国 a near hit through "wang * guo".
            if (!m_index.pinyinTrigrams.contains(m_pinyin.syllable(p) + QStringLiteral(" * ") +
                                                 m_pinyin.syllable(r)))
                continue;
            const QString triple = p + q + r;
            // A triple that contains a term already found in this line adds nothing new and would
            // use up another count in filter.
            const bool covered = std::any_of(found.begin(), found.end(), [&triple](const Hit& hit) {
                return triple.contains(hit.term);
            });
            if (!covered)
                found.push_back({triple, true});
        }
    }
    return found;
}

bool Matcher::isNear(const QString& word)
{
    // Answers are kept for the life of the matcher, the negative ones too, so a word repeated on
    // many lines is compared once.
    if (auto cached = m_nearCache.constFind(word); cached != m_nearCache.constEnd())
        return *cached;
    const int n = int(word.size());
    bool near = false;
    const QString shape = skeleton(word);
    // Fewer than three consonants say too little: "data" and "duty" would both be "dt".
    if (shape.size() >= 3 && m_index.skeletons.contains(shape))
        near = true;
    for (int length = std::max(4, n - 2); !near && length <= n + 2; ++length) {
        const int longer = std::max(length, n);
        // Two words of four letters are not compared by distance, since one changed letter is a
        // quarter of the word. They can still be near through their skeletons.
        if (longer <= 4)
            continue;
        // Two edits are allowed once the longer word has seven letters, one below that.
        // "kubernetes" against "cubernetes" has ten letters and a distance of 1, so it is near
        // although the skeletons differ.
        const int bound = longer >= 7 ? 2 : 1;
        if (std::abs(length - n) > bound)
            continue;
        const auto bucket = m_index.byLength.find(length);
        if (bucket == m_index.byLength.end())
            continue;
        for (const QString& candidate : bucket->second)
            if (distance(word, candidate, bound) <= bound) {
                near = true;
                break;
            }
    }
    m_nearCache.insert(word, near);
    return near;
}

// Counts insertions, deletions and substitutions, keeping two rows of the table. The result is
// exact up to bound; a larger one may merely say that the bound was passed.
int Matcher::distance(QStringView a, QStringView b, int bound)
{
    if (a.isEmpty())
        return int(b.size());
    if (b.isEmpty())
        return int(a.size());
    const std::size_t columns = std::size_t(b.size()) + 1;
    // The rows are members so that they are reused between calls. They grow together and never
    // shrink; cells beyond columns hold old values and are not read.
    if (m_previous.size() < columns) {
        m_previous.resize(columns);
        m_current.resize(columns);
    }
    for (std::size_t k = 0; k < columns; ++k)
        m_previous[k] = int(k);
    for (qsizetype j = 1; j <= a.size(); ++j) {
        m_current[0] = int(j);
        int least = m_current[0];
        for (qsizetype k = 1; k <= b.size(); ++k) {
            const int substitution = m_previous[k - 1] + (a[j - 1] == b[k - 1] ? 0 : 1);
            m_current[k] = std::min({m_previous[k] + 1, m_current[k - 1] + 1, substitution});
            least = std::min(least, m_current[k]);
        }
        // The least value of a row never falls in later rows, so the final distance cannot come
        // back within the bound.
        if (least > bound)
            return bound + 1;
        // The finished row becomes the previous one, which is why the answer is read from
        // m_previous after the loop.
        std::swap(m_previous, m_current);
    }
    return m_previous[std::size_t(b.size())];
}

// Works through the lines from first to last, and earlier lines use up the counts of their terms.
// A later line with no other term is dropped, so the order of the input decides what is kept.
Result filter(const QStringList& lines, const QString& transcript, double limitSeconds)
{
    // Set-up, not filtering: outside the budget, or the first call of a thread would give up.
    if (containsIdeograph(transcript) ||
        std::any_of(lines.begin(), lines.end(),
                    [](const QString& line) { return containsIdeograph(line); }))
        Pinyin::prepareTransforms();
    const double start = monotonicSeconds();
    Result result;
    result.lines = lines;
    const auto finish = [&result, start]() -> Result {
        result.ms = (monotonicSeconds() - start) * 1000;
        return result;
    };
    // Clears what was decided so far, so a caller sees either a complete filtering or the whole
    // input, never a half-filtered list.
    const auto giveUp = [&result, &finish](const QString& reason) {
        result.kept.clear();
        result.dropped.clear();
        result.unfiltered = reason;
        return finish();
    };
    // Must be asked separately, because scriptClass gives no name for kana and Hangul. Only the
    // transcript is tested; lines in other scripts do not stop the filter.
    if (containsKanaHangul(transcript))
        return giveUp(QString::fromLatin1(kKanaHangul));
    // A single letter of a script that cannot be compared is enough to give up, and the first one
    // found supplies the reason.
    for (char32_t c : transcript.toUcs4())
        if (const auto script = scriptClass(c))
            return giveUp(*script);
    Pinyin pinyin;
    const Index index = Index::build(transcript, pinyin);
    // The limit runs from start, so the time spent on the index is taken from the time for the
    // lines.
    Matcher matcher(index, pinyin, start + limitSeconds);
    QHash<QString, int> counts;
    for (const QString& line : lines) {
        const auto hits = matcher.hits(line);
        if (!hits)
            return giveUp(QString::fromLatin1(kTimeBudget));
        std::vector<Hit> surviving;
        for (const Hit& hit : *hits) {
            const auto count = counts.constFind(hit.term);
            // Exact and near hits on a term share one count. After one counted hit an exact hit no
            // longer carries a line, while a near hit still does until the count is three.
            if (count == counts.constEnd() || *count < (hit.near ? kNearLines : kExactLines))
                surviving.push_back(hit);
        }
        // Covers both a line without hits and one whose terms are used up.
        if (surviving.empty()) {
            result.dropped.append(line);
            continue;
        }
        // Raised after the whole line is judged, so a term that occurs twice in it passes twice
        // and then counts twice. Dropped lines use up nothing. This must come before surviving is
        // moved into the result.
        for (const Hit& hit : surviving)
            ++counts[hit.term];
        result.kept.push_back({line, std::move(surviving)});
    }
    return finish();
}

} // namespace quillon::ScreenFilter
