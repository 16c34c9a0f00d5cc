/*
 * Carries Qt strings into ICU and back for segmentation, normalisation, case, transliteration and
 * regular expressions. Both string types hold UTF-16, so an offset ICU reports indexes the
 * caller's view with no conversion. The cluster functions all work from one list of boundaries,
 * found with a break iterator kept per thread, while transliterators are shared by the whole
 * process, each behind its own lock. A Regex compiles its pattern and collects its group names
 * once, in its constructor, and each search then makes a matcher of its own. ICU failures come
 * back as a plainer result, not as an exception: the text unchanged, no value, or no matches.
 */
#include "core/Text.h"

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <map>
#include <memory>
#include <mutex>

namespace quillon::text {

namespace {

// Copies the units, so the result stays good after the view's own text is gone.
icu::UnicodeString toIcu(QStringView text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    // The length is passed along because ICU's buffer need not end in a null.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// Boundaries of grapheme clusters as UTF-16 offsets, the text's end included.
std::vector<qsizetype> graphemeBoundaries(QStringView text)
{
    // The leading 0 is there even for empty text, so the list has one entry more than there are
    // clusters. "e", U+0301, "x" gives 0, 2, 3: two clusters.
    std::vector<qsizetype> boundaries{0};
    if (text.isEmpty())
        return boundaries;
    // Building an iterator costs far more than one short text's walk, and counts run in loops;
    // an iterator is not shared between threads, so each thread keeps its own.
    thread_local UErrorCode status = U_ZERO_ERROR;
    thread_local std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // The status is per thread as well, so a thread whose iterator could not be built stays on
    // this path: every UTF-16 unit then counts as a cluster, and the list still ends at the text's
    // size.
    if (U_FAILURE(status) || !iterator) {
        for (qsizetype i = 1; i <= text.size(); ++i)
            boundaries.push_back(i);
        return boundaries;
    }
    // The iterator refers to this string while it walks, so it needs a name that lives through the
    // loop; a temporary would be gone too soon.
    const icu::UnicodeString subject = toIcu(text);
    iterator->setText(subject);
    iterator->first();
    for (int32_t next = iterator->next(); next != icu::BreakIterator::DONE; next = iterator->next())
        boundaries.push_back(next);
    return boundaries;
}

// The instances are ICU's own singletons: callers must not delete them.
const icu::Normalizer2* normalizer(bool composed)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* instance = composed ? icu::Normalizer2::getNFCInstance(status)
                                                : icu::Normalizer2::getNFDInstance(status);
    return U_SUCCESS(status) ? instance : nullptr;
}

QString normalize(QStringView text, bool composed)
{
    const icu::Normalizer2* instance = normalizer(composed);
    if (!instance)
        return text.toString();
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString result = instance->normalize(toIcu(text), status);
    return U_SUCCESS(status) ? fromIcu(result) : text.toString();
}

} // namespace

std::vector<QStringView> graphemes(QStringView text)
{
    const auto boundaries = graphemeBoundaries(text);
    std::vector<QStringView> clusters;
    for (std::size_t i = 1; i < boundaries.size(); ++i)
        clusters.push_back(text.sliced(boundaries[i - 1], boundaries[i] - boundaries[i - 1]));
    return clusters;
}

qsizetype graphemeCount(QStringView text)
{
    // One less than the boundaries, as the 0 at the start closes no cluster.
    return static_cast<qsizetype>(graphemeBoundaries(text).size()) - 1;
}

char32_t firstScalar(QStringView text)
{
    if (text.isEmpty())
        return 0;
    // A pair such as D83D DE00 is joined into one scalar, U+1F600; the size is checked first so
    // that text[1] exists.
    if (text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[0], text[1]);
    return text[0].unicode();
}

char32_t lastScalar(QStringView text)
{
    const qsizetype n = text.size();
    if (n == 0)
        return 0;
    if (n > 1 && text[n - 1].isLowSurrogate() && text[n - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[n - 2], text[n - 1]);
    return text[n - 1].unicode();
}

QString isolated(const QString& text)
{
    constexpr char16_t kFirstStrongIsolate = 0x2068;
    constexpr char16_t kPopDirectionalIsolate = 0x2069;
    // The closing mark ends the isolate, so what follows takes the sentence's direction again. The
    // marks are part of the result: it is two units longer than the text, even an empty one.
    return QChar(kFirstStrongIsolate) + text + QChar(kPopDirectionalIsolate);
}

QString cutGraphemes(QStringView text, qsizetype count)
{
    const auto boundaries = graphemeBoundaries(text);
    if (count < 0)
        count = 0;
    // Three clusters have four boundaries: a count of 3 gives 4 >= 4 and returns the whole text, a
    // count of 2 cuts at boundaries[2].
    if (count + 1 >= static_cast<qsizetype>(boundaries.size()))
        return text.toString();
    return text.first(boundaries[std::size_t(count)]).toString();
}

QString trimSpacesAndTabs(QStringView text)
{
    // A tab is a control character, not a space separator, so it needs its own test. No-break and
    // ideographic spaces are separators and go too.
    const auto isSpaceOrTab = [](QChar c) {
        return c == u'\t' || c.category() == QChar::Separator_Space;
    };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpaceOrTab(text[start]))
        ++start;
    // Stopping at start keeps a text of nothing but spaces from being trimmed past its beginning;
    // it comes out empty.
    while (end > start && isSpaceOrTab(text[end - 1]))
        --end;
    return text.sliced(start, end - start).toString();
}

QString stripZeroWidth(QStringView text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // Each of the three is a single UTF-16 unit, so testing unit by unit cannot split a
        // surrogate pair. The zero-width joiner U+200D is not among them, so joined emoji stay
        // whole.
        if (c != QChar(0x200B) && c != QChar(0xFEFF) && c != QChar(0x2060))
            result += c;
    }
    return result;
}

QString nfc(QStringView text)
{
    return normalize(text, true);
}

QString nfd(QStringView text)
{
    return normalize(text, false);
}

bool canonicallyEqual(QStringView a, QStringView b)
{
    // Identical units are equal without normalising. Otherwise "é" as U+00E9 and as "e" with
    // U+0301 both compose to U+00E9 and compare equal.
    return a == b || nfc(a) == nfc(b);
}

QString rootLower(QStringView text)
{
    icu::UnicodeString subject = toIcu(text);
    // Naming the root locale keeps the result the same on every machine: "I" becomes "i" even
    // where the user's language is Turkish.
    subject.toLower(icu::Locale::getRoot());
    return fromIcu(subject);
}

QString substring(QStringView text, Utf16Range range)
{
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, text.size());
    // The end is clamped from start, not from 0, so a negative length gives an empty text. A range
    // at -2 of length 5 ends at 3 and yields the first three units.
    const qsizetype end = std::clamp<qsizetype>(range.end(), start, text.size());
    return text.sliced(start, end - start).toString();
}

Utf16Range alignToGraphemes(QStringView text, Utf16Range range)
{
    const auto boundaries = graphemeBoundaries(text);
    qsizetype start = std::clamp<qsizetype>(range.location, 0, text.size());
    qsizetype end = std::clamp<qsizetype>(range.end(), start, text.size());
    // The start moves back to the last boundary at or before it, the end forward to the first at
    // or after it. With boundaries 0, 2, 3, the range {1, 1} becomes {0, 2}. An empty range on a
    // boundary stays empty, but one inside a cluster grows to the whole cluster.
    for (auto it = boundaries.rbegin(); it != boundaries.rend(); ++it) {
        if (*it <= start) {
            start = *it;
            break;
        }
    }
    for (const qsizetype boundary : boundaries) {
        if (boundary >= end) {
            end = boundary;
            break;
        }
    }
    return {start, end - start};
}

namespace {

// One transform of the process, built on its first use. A transliterator is not safe to use from
// two threads at once, and each instance holds its own copy of its rules: one per thread grew the
// program by a copy for every pool thread that ever ran the transform.
struct SharedTransform
{
    std::mutex lock; // guards transform and every use of it
    std::unique_ptr<icu::Transliterator> transform;
};

// Finds or makes the slot for an id, without building the transform. The cache lock is held for
// the lookup only, so a slow build holds up callers of the same id and nobody else. Slots are
// never erased, which keeps the returned reference good after the lock is released.
SharedTransform& sharedTransform(const QString& transformId)
{
    static std::mutex cacheLock; // guards cache
    // Never released: pool threads left running at the process's end may still transliterate.
    static auto* cache = new std::map<QString, std::unique_ptr<SharedTransform>>;
    std::lock_guard guard(cacheLock);
    std::unique_ptr<SharedTransform>& entry = (*cache)[transformId];
    if (!entry)
        entry = std::make_unique<SharedTransform>();
    return *entry;
}

} // namespace

std::optional<QString> transliterate(QStringView text, const QString& transformId)
{
    SharedTransform& shared = sharedTransform(transformId);
    // Held through both the build and the use, so two threads can neither build the same transform
    // twice nor run it at once.
    std::lock_guard guard(shared.lock);
    if (!shared.transform) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(
            icu::Transliterator::createInstance(toIcu(transformId), UTRANS_FORWARD, status));
        // The slot stays empty after a failure, so the next call with this id tries again.
        if (U_FAILURE(status) || !made)
            return std::nullopt;
        shared.transform = std::move(made);
    }
    icu::UnicodeString subject = toIcu(text);
    shared.transform->transliterate(subject);
    return fromIcu(subject);
}

// ---- Regex ----

struct Regex::Compiled
{
    std::unique_ptr<icu::RegexPattern> pattern;
    std::vector<QString> groupNames;
};

// The groups are offsets, so subject must be the text that was searched. A group that took no part
// in the match gives nullopt, as an unknown name does.
std::optional<QString> Regex::Match::group(const QString& name, QStringView subject) const
{
    for (std::size_t i = 0; i < groupNames.size(); ++i) {
        if (groupNames[i] == name && groups[i])
            return substring(subject, *groups[i]);
    }
    return std::nullopt;
}

Regex::Regex(const QString& pattern, int options)
{
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError{};
    const uint32_t flags = (options & CaseInsensitive) ? UREGEX_CASE_INSENSITIVE : 0;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(toIcu(pattern), flags, parseError, status));
    // Leaving m_compiled null is what marks the pattern invalid: isValid() tests it and matches()
    // returns nothing.
    if (U_FAILURE(status) || !compiled) {
        m_error = QStringLiteral("invalid pattern at offset %1: %2")
                      .arg(parseError.offset)
                      .arg(QLatin1String(u_errorName(status)));
        return;
    }
    m_compiled = std::make_unique<Compiled>();
    m_compiled->pattern = std::move(compiled);
    // Named groups: ICU maps names to numbers; find each group's name by scanning the pattern.
    UErrorCode countStatus = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> probe(m_compiled->pattern->matcher(countStatus));
    const int32_t groupCount = U_SUCCESS(countStatus) ? probe->groupCount() : 0;
    // One slot more than there are groups, because index 0 stands for the whole match and has no
    // name.
    m_compiled->groupNames.assign(std::size_t(groupCount) + 1, QString());
    static const QString namedGroupStart = QStringLiteral("(?<");
    for (qsizetype at = pattern.indexOf(namedGroupStart); at >= 0;
         at = pattern.indexOf(namedGroupStart, at + 1)) {
        // The name starts after the three characters of "(?<". In "(?<y>a)" at is 0 and close is
        // 4, so mid(3, 1) gives "y". With no ">" left, no further named group can follow.
        const qsizetype close = pattern.indexOf(u'>', at + 3);
        if (close < 0)
            break;
        const QString name = pattern.mid(at + 3, close - at - 3);
        if (name.isEmpty() || name.startsWith(u'=') || name.startsWith(u'!'))
            continue; // look-behind, not a name
        UErrorCode nameStatus = U_ZERO_ERROR;
        // ICU has the last word: text that only looks like a group, such as an escaped
        // parenthesis, has no number under that name and is passed over.
        const int32_t number = m_compiled->pattern->groupNumberFromName(toIcu(name), nameStatus);
        if (U_SUCCESS(nameStatus) && number > 0 && number <= groupCount)
            m_compiled->groupNames[std::size_t(number)] = name;
    }
}

// Defined here, where Compiled is complete, since the unique_ptr must be able to delete it. A
// moved-from Regex has no pattern and behaves as an invalid one.
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

bool Regex::isValid() const
{
    return m_compiled != nullptr;
}

std::vector<Regex::Match> Regex::matches(QStringView subject, std::size_t limit) const
{
    std::vector<Match> matches;
    if (!m_compiled)
        return matches;
    // The matcher keeps a reference to this string, so it must outlive the matcher.
    const icu::UnicodeString input = toIcu(subject);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(m_compiled->pattern->matcher(input, status));
    if (U_FAILURE(status))
        return matches;
    // An error during the search ends the loop, and the matches found before it are still
    // returned.
    while (matches.size() < limit && matcher->find(status) && U_SUCCESS(status)) {
        Match match;
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        match.range = {start, end - start};
        match.text = substring(subject, match.range);
        match.groupNames = m_compiled->groupNames;
        for (int32_t group = 0; group <= matcher->groupCount(); ++group) {
            const int32_t groupStart = matcher->start(group, status);
            // ICU gives -1 for a group that took no part, as for "b" in "(a)|(b)" matched on "a".
            // The empty entry keeps groups in step with groupNames.
            if (groupStart < 0)
                match.groups.emplace_back(std::nullopt);
            else
                match.groups.emplace_back(
                    Utf16Range{groupStart, matcher->end(group, status) - groupStart});
        }
        matches.push_back(std::move(match));
    }
    return matches;
}

std::vector<Regex::Match> Regex::allMatches(QStringView subject) const
{
    return matches(subject, SIZE_MAX);
}

std::optional<Regex::Match> Regex::firstMatch(QStringView subject) const
{
    // The limit of 1 ends the search at the first match instead of walking the whole subject.
    auto found = matches(subject, 1);
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

QString Regex::replaceAll(QStringView subject, QStringView replacement) const
{
    QString result;
    qsizetype copied = 0;
    // Matches come in ascending order without overlap, so copied never moves back. Replacing
    // "[0-9]+" by "#" in "a1b22" copies "a", adds "#" and moves copied to 2, then copies "b", adds
    // "#" and moves it to 5, giving "a#b#". With no match the tail below is the whole subject.
    for (const Match& match : allMatches(subject)) {
        result += subject.sliced(copied, match.range.location - copied);
        result += replacement;
        copied = match.range.end();
    }
    result += subject.sliced(copied);
    return result;
}

} // namespace quillon::text
