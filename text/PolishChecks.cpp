/*
 * Decides whether a polished sentence may stand in for the raw one. checkOutput handles an empty
 * result apart, then compares lengths, writing systems, shared words and forbidden tags, and the
 * first failed test refuses the text. scriptChanged and lostMostWords both give up on very short
 * input, where shares and ratios say little, and let it through. Apart from the setting read in
 * isEnabled, the results depend only on the arguments.
 */
#include "text/PolishChecks.h"

#include "core/Text.h"
#include "platform/Defaults.h"
#include "text/Cleanup.h"

#include <QHash>

namespace quillon::TranscriptPolisher {

namespace {

// The weight of a letter in the script comparison: an ideograph says more than a kana or a
// Hangul letter, which say more than a letter of an alphabet.
struct ScriptRange
{
    text::ScalarBlock block;
    WritingSystem system;
    int weight;
};

// The first block that contains a letter gives its system and weight, and letters outside these
// blocks add nothing. "API接口" weighs 3 for latin and 6 for han.
constexpr ScriptRange kScriptRanges[] = {
    {text::blocks::kLatinToExtendedB, WritingSystem::latin, 1},
    {text::blocks::kLatinExtendedAdditional, WritingSystem::latin, 1},
    {text::blocks::kGreek, WritingSystem::greek, 1},
    {text::blocks::kCyrillic, WritingSystem::cyrillic, 1},
    {text::blocks::kHebrew, WritingSystem::hebrew, 1},
    {text::blocks::kArabic, WritingSystem::arabic, 1},
    {text::blocks::kArabicSupplement, WritingSystem::arabic, 1},
    {text::blocks::kDevanagari, WritingSystem::devanagari, 1},
    {text::blocks::kThai, WritingSystem::thai, 1},
    {text::blocks::kKana, WritingSystem::kana, 2},
    {text::blocks::kHanExtensionA, WritingSystem::han, 3},
    {text::blocks::kHanUnified, WritingSystem::han, 3},
    {text::blocks::kHangulJamo, WritingSystem::hangul, 2},
    {text::blocks::kHangulSyllables, WritingSystem::hangul, 2},
};

// Compared with lowercased text, so entries must be in lower case. The missing closing bracket
// lets "<think" also catch "<thinking>" and tags with attributes.
const char* const kRefusedTags[] = {"<think", "</think", "<transcript", "<screen"};

bool isLetterOrMark(char32_t c)
{
    // The range tests rely on the order of QChar's categories. Marks belong here because the vowel
    // signs of scripts such as Devanagari are marks and would otherwise break words apart.
    const auto category = QChar::category(c);
    return (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other) ||
           (category >= QChar::Mark_NonSpacing && category <= QChar::Mark_Enclosing);
}

bool isAlphanumeric(char32_t c)
{
    const auto category = QChar::category(c);
    return isLetterOrMark(c) ||
           (category >= QChar::Number_DecimalDigit && category <= QChar::Number_Other);
}

bool isOwnWordScalar(char32_t c)
{
    return text::isKanaHanOrHangul(c);
}

int total(const QMap<WritingSystem, int>& weights)
{
    int sum = 0;
    for (const int weight : weights)
        sum += weight;
    return sum;
}

} // namespace

bool isEnabled()
{
    const QVariant stored = platform::settings()->object(QStringLiteral("polishTranscript"));
    // A missing or non-numeric value counts as on; only a number equal to zero turns it off.
    return !platform::Defaults::isNumber(stored) || stored.toDouble() != 0;
}

QMap<WritingSystem, int> scriptWeights(const QString& text)
{
    QMap<WritingSystem, int> weights;
    for (const char32_t c : text.toUcs4()) {
        if (!isLetterOrMark(c))
            continue;
        for (const ScriptRange& range : kScriptRanges) {
            if (range.block.contains(c)) {
                weights[range.system] += range.weight;
                break;
            }
        }
    }
    return weights;
}

bool scriptChanged(const QString& polished, const QString& raw)
{
    const auto rawWeights = scriptWeights(raw);
    const auto newWeights = scriptWeights(polished);
    const int rawTotal = total(rawWeights);
    const int newTotal = total(newWeights);
    // With no weighted letters on one side there is nothing to compare, and the divisions below
    // would be by zero.
    if (rawTotal == 0 || newTotal == 0)
        return false;
    for (auto it = rawWeights.cbegin(); it != rawWeights.cend(); ++it) {
        // A system needs a weight of 6 in the raw text to count, which is two ideographs or six
        // Latin letters.
        if (it.value() < 6)
            continue;
        const double rawShare = double(it.value()) / rawTotal;
        const double newShare = double(newWeights.value(it.key(), 0)) / newTotal;
        // A dominant system may not shrink to a trace, and one with a fair share may not vanish.
        // "打开 settings" weighs 6 for han and 8 for latin; polished to "Open settings", han falls
        // from 0.43 to 0 and the change is reported.
        if ((rawShare >= 0.6 && newShare < 0.2) || (rawShare >= 0.3 && newShare == 0))
            return true;
    }
    return false;
}

// Kana, ideographs and Hangul count as a word each, while other letters and digits are gathered
// into runs. Single characters below the kana block are then dropped: "Don't open 设置2" gives don,
// open, 设 and 置.
QStringList comparableWords(const QString& text)
{
    QStringList words;
    QString current;
    auto endWord = [&] {
        if (!current.isEmpty())
            words.append(current);
        current.clear();
    };
    for (const char32_t c : text.toLower().toUcs4()) {
        if (isOwnWordScalar(c)) {
            endWord();
            words.append(QString::fromUcs4(&c, 1));
        } else if (isAlphanumeric(c)) {
            current.append(QString::fromUcs4(&c, 1));
        } else {
            endWord();
        }
    }
    endWord();
    QStringList kept;
    for (const QString& word : words) {
        if (word.toUcs4().size() > 1 || word.toUcs4().front() >= text::blocks::kKana.first)
            kept.append(word);
    }
    return kept;
}

bool lostMostWords(const QString& polished, const QString& raw)
{
    const QStringList rawWords = comparableWords(raw);
    if (rawWords.size() < 6)
        return false;
    // Counts make each polished word match only once, so a word repeated in the raw text needs as
    // many copies in the polished one. Word order plays no part.
    QHash<QString, int> available;
    for (const QString& word : comparableWords(polished))
        ++available[word];
    int found = 0;
    for (const QString& word : rawWords) {
        auto it = available.find(word);
        if (it != available.end() && *it > 0) {
            --*it;
            ++found;
        }
    }
    // With ten raw words, three found are enough and two are not.
    return double(found) / double(rawWords.size()) < 0.3;
}

bool checkOutput(const QString& polished, const QString& raw, bool noteApplied,
                 const std::optional<QString>& next)
{
    if (polished.isEmpty()) {
        // An emptied sentence passes at once when no note was applied or the raw text has fewer
        // than four content words. Otherwise the next sentence must exist and repeat it.
        if (!noteApplied || Cleanup::contentWords(raw).size() < 4)
            return true;
        return next && Cleanup::repeatedByNext(raw, *next);
    }
    const qsizetype newLength = text::graphemeCount(polished);
    const qsizetype rawLength = text::graphemeCount(raw);
    // The constant leaves short sentences room for added punctuation: 20 raw graphemes allow up to
    // 40, and 2 allow 13.
    if (double(newLength) > 1.5 * double(rawLength) + 10)
        return false;
    // Raw text under 12 graphemes may shrink freely; from 40, a result of 10 passes and 9 is
    // refused.
    if (rawLength >= 12 && double(newLength) < 0.25 * double(rawLength))
        return false;
    if (scriptChanged(polished, raw) || lostMostWords(polished, raw))
        return false;
    const QString lowered = polished.toLower();
    for (const char* tag : kRefusedTags) {
        if (lowered.contains(QLatin1String(tag)))
            return false;
    }
    return true;
}

} // namespace quillon::TranscriptPolisher
