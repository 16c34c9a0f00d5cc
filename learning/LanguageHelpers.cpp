/*
 * Answers language questions for the correction rules by combining the platform's spelling,
 * recognition and name tools with ICU word segmentation. Spell-checker languages come from the
 * user's settings, or else the preferred languages, plus a confident guess from the line itself.
 * Word and name lookups work on UTF-16 offsets and translate results from a slice back to the text
 * it was cut from. LineCache keeps those results per stretch, so repeated questions about one text
 * do not run the tools again. A missing recognizer or tagger yields no guess or no names rather
 * than an error.
 */
#include "learning/LanguageHelpers.h"

#include "learning/CharacterClasses.h"
#include "learning/CorrectionTables.h"
#include "learning/RuleText.h"

#include "platform/Defaults.h"
#include "platform/LanguageTools.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>

namespace quillon::CorrectionRules {
namespace {

// The recognizer is asked only for lines with at least this many Latin-side letters: eleven are
// too few, twelve are enough. Its guess must then also reach the confidence below.
constexpr int kLanguageRecognitionLetters = 12;
constexpr double kLanguageRecognitionConfidence = 0.8;

int latinLetterCount(const QString& line)
{
    int count = 0;
    for (const QString& ch : characters(line))
        count += isLatinSideLetter(ch) ? 1 : 0;
    return count;
}

// Cuts at a hyphen or an underscore, so pt-BR and pt_BR both become pt.
QString languagePart(const QString& code)
{
    return code.section(u'-', 0, 0).section(u'_', 0, 0);
}

// Codes from the settings are kept as written, while preferred languages are cut to their language
// part. Duplicates may remain; spellLanguages drops them when it builds its result.
QStringList candidateLanguageCodes(const QString& line)
{
    QStringList codes = platform::settings()
                            ->stringArray(QStringLiteral("spokenLanguages"))
                            .value_or(QStringList());
    if (codes.isEmpty()) {
        for (const QString& language : platform::languageTools().preferredLanguages) {
            const QString code = languagePart(language);
            if (!code.isEmpty())
                codes.append(code);
        }
    }
    const auto& tools = platform::languageTools();
    if (latinLetterCount(line) >= kLanguageRecognitionLetters && tools.recognizer) {
        const auto guess = tools.recognizer->dominantLanguage(line);
        // The guess is added to the user's languages and does not replace them. A recognised
        // language without a dictionary can therefore make spellLanguages return nothing for the
        // line.
        if (guess && guess->probability >= kLanguageRecognitionConfidence)
            codes.append(guess->code.section(u'-', 0, 0));
    }
    return codes;
}

std::optional<QString> availableIdentifier(const QStringList& available, const QString& code)
{
    for (const QString& identifier : available) {
        // The underscore keeps a code from matching a longer one: fi accepts fi_FI but not fil.
        // The first hit in the list wins, even if an exact match comes later.
        if (identifier == code || identifier.startsWith(code + u'_'))
            return identifier;
    }
    return std::nullopt;
}

// The days that ICU's dictionary splits after their first character when a word before it ends
// with that character: 说明|天|到 is read 说|明天|到, as anyone reads it.
const QStringList kDayWords = {QStringLiteral("明天"), QStringLiteral("今天"),
                               QStringLiteral("昨天"), QStringLiteral("后天"),
                               QStringLiteral("前天")};

// A word of two or more characters followed by a lone character that together end in a day word
// gives up its last character to the day.
void preferDayWords(const QString& text, QList<TextRange>& words)
{
    for (qsizetype i = 0; i + 1 < words.size(); ++i) {
        TextRange& word = words[i];
        TextRange& next = words[i + 1];
        if (word.end != next.start || word.end - word.start < 2 || next.end - next.start != 1)
            continue;
        // Offsets count UTF-16 units, so moving the border by one here would cut a surrogate pair
        // in half.
        if (text.at(word.end - 1).isSurrogate())
            continue;
        // With 说明 at 0 to 2 and 天 at 2 to 3, the two units from offset 1 read 明天, and the ranges
        // become 0 to 1 and 1 to 3. The length check above keeps the first word from becoming
        // empty.
        if (kDayWords.contains(text.mid(word.end - 1, 2))) {
            --word.end;
            --next.start;
        }
    }
}

// Segments the whole text so that words near the range see their context, then keeps those lying
// fully inside it. A word that crosses either end is dropped, and a failure to create the iterator
// gives an empty list.
QList<TextRange> segmentWords(const QString& text, TextRange range, const char* locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> words(
        icu::BreakIterator::createWordInstance(icu::Locale(locale), status));
    if (U_FAILURE(status))
        return {};
    // This string aliases the buffer of text without copying it, so text must stay unchanged while
    // the iterator is in use.
    const icu::UnicodeString unicode(false, reinterpret_cast<const UChar*>(text.utf16()),
                                     int32_t(text.size()));
    words->setText(unicode);
    QList<TextRange> all;
    int32_t start = words->first();
    for (int32_t end = words->next(); end != icu::BreakIterator::DONE;
         start = end, end = words->next()) {
        // Lower statuses mark spaces and punctuation. They are not stored, but start still moves
        // past them.
        if (words->getRuleStatus() >= UBRK_WORD_NONE_LIMIT)
            all.append({start, end});
    }
    // This must precede the filter, which could otherwise remove one half of a split day word
    // before it is repaired.
    preferDayWords(text, all);
    QList<TextRange> ranges;
    for (const TextRange& word : all) {
        if (word.start >= range.start && word.end <= range.end)
            ranges.append(word);
    }
    return ranges;
}

QList<TextRange> namesOfKinds(const QString& text, TextRange range, bool personalOnly)
{
    const auto& tools = platform::languageTools();
    const auto& tagger = tools.names;
    if (!tagger || range.isEmpty())
        return {};
    QList<TextRange> ranges;
    for (const platform::TaggedName& name : tagger->names(slice(text, range))) {
        if (personalOnly && name.kind != platform::NameKind::personal)
            continue;
        // The tagger sees just the slice, so its offsets start at zero and need the range's start
        // added.
        ranges.append({range.start + int(name.start), range.start + int(name.end)});
    }
    return ranges;
}

} // namespace

QStringList splitGroups(const QString& text)
{
    QStringList groups;
    for (const QString& line : text.split(u'\n')) {
        for (const QString& piece : line.split(u'|')) {
            if (!piece.isEmpty())
                groups.append(piece);
        }
    }
    return groups;
}

QStringList alphanumericRuns(QStringView text)
{
    QStringList runs;
    QString run;
    for (const QString& ch : characters(text)) {
        if (isLetterOrNumber(ch)) {
            run += ch;
        } else if (!run.isEmpty()) {
            runs.append(run);
            run.clear();
        }
    }
    if (!run.isEmpty())
        runs.append(run);
    return runs;
}

int occurrences(const QStringList& words, const QStringList& pattern)
{
    if (words.isEmpty() || pattern.isEmpty() || pattern.size() > words.size())
        return 0;
    int count = 0;
    for (int start = 0; start + pattern.size() <= words.size(); ++start) {
        // Strings are compared exactly, so callers must fold case beforehand if it should not
        // matter.
        if (words.mid(start, pattern.size()) == pattern)
            ++count;
    }
    return count;
}

bool stripPossessive(Tokens& tokens, const QString& text)
{
    if (tokens.isEmpty() || !tokens.last().isWord())
        return false;
    const Token& last = tokens.last();
    if (characterCount(last.text) <= 2)
        return false;
    if (!last.text.endsWith(u"'s") && !last.text.endsWith(u"’s"))
        return false;
    const QString stem = last.text.chopped(2);
    if (!hasLetter(stem))
        return false;
    // Either ending is two UTF-16 units long, so the same 2 shortens the text and the range. The
    // range is taken before the assignment below, which overwrites the token that last refers to.
    const TextRange range{last.range.start, last.range.end - 2};
    tokens.last() = Token{slice(text, range), range, Token::Kind::word};
    return true;
}

std::optional<QStringList> spellLanguages(const QString& line)
{
    const auto& tools = platform::languageTools();
    const QStringList available =
        tools.spelling ? tools.spelling->availableLanguages() : QStringList();
    const QStringList candidates = candidateLanguageCodes(line);

    QStringList result{QStringLiteral("en")};
    if (available.contains(QStringLiteral("en_GB")))
        result.append(QStringLiteral("en_GB"));
    for (QString code : candidates) {
        // Languages in other scripts are skipped before the dictionary lookup, so their absence
        // from the spell checker does not void the line.
        if (code == u"en" || nonLatinLanguageCodes().contains(code))
            continue;
        if (code == u"no")
            code = QStringLiteral("nb");
        const auto identifier = availableIdentifier(available, code);
        // One language without a dictionary voids the whole result, because a word correct in that
        // language would look misspelled in the others.
        if (!identifier)
            return std::nullopt;
        if (!result.contains(*identifier))
            result.append(*identifier);
    }
    return result;
}

QList<TextRange> chineseWordRanges(const QString& text, TextRange range)
{
    const auto& tools = platform::languageTools();
    const auto& recognizer = tools.recognizer;
    const auto dominant =
        recognizer ? recognizer->dominantLanguage(slice(text, range)) : std::nullopt;
    // Without a recognizer, or with any other guess, the simplified locale is used.
    const bool traditional = dominant && dominant->code == u"zh-Hant";
    return segmentWords(text, range, traditional ? "zh_Hant" : "zh_Hans");
}

QList<TextRange> taggedNames(const QString& text, TextRange range)
{
    return namesOfKinds(text, range, false);
}

LineCache::LineCache(QString text)
    : m_text(std::move(text))
{
}

// Segments the stretch cut out on its own, so characters outside it cannot influence the words,
// unlike a direct chineseWordRanges call on the full text. A word found at 0 to 2 in a stretch
// starting at 10 is stored as 10 to 12.
QList<TextRange> LineCache::segmented(TextRange stretch)
{
    const quint64 k = key(stretch);
    if (const auto found = m_segmented.constFind(k); found != m_segmented.cend())
        return *found;
    const QString part = slice(m_text, stretch);
    QList<TextRange> ranges;
    for (const TextRange& word : chineseWordRanges(part, {0, int(part.size())}))
        ranges.append({stretch.start + word.start, stretch.start + word.end});
    m_segmented.insert(k, ranges);
    return ranges;
}

QList<TextRange> LineCache::named(TextRange stretch)
{
    const quint64 k = key(stretch);
    // Empty results are stored as well, so a stretch without names is tagged only once.
    if (const auto found = m_named.constFind(k); found != m_named.cend())
        return *found;
    const QList<TextRange> ranges = namesOfKinds(m_text, stretch, true);
    m_named.insert(k, ranges);
    return ranges;
}

} // namespace quillon::CorrectionRules
