/*
 * Breaks text into lower-cased, NFC-normalised tokens and recognises filler sequences among them.
 * Stripping fillers, spotting a repeated sentence start and counting changes all work on these
 * tokens, and fillers are looked up in one table that is built on first use and then only read.
 * The change count aligns the raw and cleaned tokens with a diff and judges each stretch between
 * two kept tokens as one edit.
 */
#include "text/Cleanup.h"

#include "core/Text.h"
#include "services/SessionText.h"
#include "text/Characters.h"
#include "text/Paragraphs.h"
#include "text/TokenDiff.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace quillon::Cleanup {

namespace {

using Sequence = QStringList;

const char* const kCjkFillers[] = {"嗯",     "啊",     "呃",   "额",   "哦",     "噢",     "唔",
                                   "诶",     "欸",     "哎",   "嘛",   "那个",   "這個",   "这个",
                                   "那個",   "就是",   "然后", "然後", "其实",   "其實",   "反正",
                                   "就是说", "就是說", "对吧", "對吧", "えー",   "えーと", "ええと",
                                   "えっと", "あのー", "あの", "まあ", "なんか", "うーん", "えと"};

// Spell entries in lower case and without punctuation: the table only normalises and splits them
// at spaces, while the text they are compared with has been lower-cased and stripped by words().
const char* const kOtherFillers[] = {
    "um",        "umm",       "uh",        "uhh",     "uhm",      "erm",    "er",   "ah",  "eh",
    "hmm",       "hm",        "mm",        "mhm",     "you know", "i mean", "like", "so",  "well",
    "basically", "actually",  "literally", "kind of", "sort of",  "okay",   "ok",   "euh", "ben",
    "bah",       "du coup",   "en fait",   "genre",   "äh",       "ähm",    "öh",   "öhm", "halt",
    "quasi",     "sozusagen", "este",      "pues",    "o sea",    "bueno",  "tipo", "né",  "então",
    "hum",       "ehm",       "cioè",      "allora",  "insomma",  "э",      "эм",   "ну",  "типа",
    "как бы",    "вот",       "음",        "어",      "아",       "그",     "저기", "뭐",  "막"};

// Longest sequences first, so "就是说" wins over "就是".
const std::vector<Sequence>& fillerTable()
{
    static std::once_flag once;
    static std::vector<Sequence> table;
    // Threads that ask for the table at the same time wait here until one of them has filled and
    // sorted it.
    std::call_once(once, [] {
        // Split by character because words() gives each CJK letter its own token; "就是说" becomes a
        // sequence of three.
        for (const char* filler : kCjkFillers) {
            Sequence characters;
            const QString spelled = QString::fromUtf8(filler); // the views below point into it
            for (const QStringView character : text::graphemes(spelled))
                characters.append(text::nfc(character));
            table.push_back(characters);
        }
        for (const char* filler : kOtherFillers)
            table.push_back(text::nfc(QString::fromUtf8(filler)).split(u' '));
        std::stable_sort(table.begin(), table.end(),
                         [](const Sequence& a, const Sequence& b) { return a.size() > b.size(); });
    });
    return table;
}

// Length of the filler sequence matching at `at`, or 0.
qsizetype fillerAt(const QStringList& tokens, qsizetype at)
{
    for (const Sequence& filler : fillerTable()) {
        // Keeps std::equal from reading past the last token, as it takes its length from the
        // filler.
        if (filler.size() > tokens.size() - at)
            continue;
        if (std::equal(filler.begin(), filler.end(), tokens.begin() + at))
            return filler.size();
    }
    return 0;
}

// The two counts have different units: fillers counts whole sequences, others counts single
// tokens. "um you know kubernetes" gives 2 and 1.
struct FillerTally
{
    int fillers = 0;
    int others = 0;
};

FillerTally countFillers(const QStringList& tokens)
{
    FillerTally tally;
    for (qsizetype at = 0; at < tokens.size();) {
        if (const qsizetype length = fillerAt(tokens, at)) {
            ++tally.fillers;
            at += length;
        } else {
            ++tally.others;
            ++at;
        }
    }
    return tally;
}

// Limits the work of the diff. Below 400 tokens in total a difference of 200 is too much; from 400
// on the limit is half the total, reached when one side is three times the other. So 1000 against
// 3000 is refused (2000 >= 4000 / 2), and 1500 against 2500 is compared.
bool tooFarApartToCompare(qsizetype a, qsizetype b)
{
    const qsizetype total = a + b;
    const qsizetype difference = std::abs(a - b);
    return total > 7999 || (total < 400 && difference >= 200) ||
           (total >= 400 && difference >= total / 2);
}

} // namespace

QStringList words(const QString& text)
{
    QStringList tokens;
    QString current;
    // Normalises the word as a whole, so a base letter and a combining mark that arrived as
    // separate code points are composed.
    auto flushWord = [&] {
        if (!current.isEmpty())
            tokens.append(text::nfc(current));
        current.clear();
    };
    const QString lowered = text::rootLower(text);
    // Iterates over code points, since a character outside the BMP is two QChars and could not be
    // classified by halves.
    for (const char32_t c : lowered.toUcs4()) {
        if (isCJK(c)) {
            flushWord();
            // CJK punctuation yields no token but has already ended the word before it.
            if (text::isLetterOrMark(c))
                tokens.append(text::nfc(QString::fromUcs4(&c, 1)));
        } else if (text::isAlphanumeric(c)) {
            current.append(QString::fromUcs4(&c, 1));
        } else if (c == U'\'' || c == U'\u2019') {
            // Joins only a word already begun: "don't" stays one token, and the opening quote of
            // "'tis" is dropped.
            if (!current.isEmpty())
                current.append(QString::fromUcs4(&c, 1));
        } else {
            flushWord();
        }
    }
    // The last word may have no separator after it to flush it.
    flushWord();
    return tokens;
}

QStringList contentWords(const QString& text)
{
    const QStringList tokens = words(text);
    QStringList kept;
    for (qsizetype at = 0; at < tokens.size();) {
        if (const qsizetype length = fillerAt(tokens, at)) {
            at += length;
        } else {
            kept.append(tokens.at(at));
            ++at;
        }
    }
    return kept;
}

bool repeatedByNext(const QString& sentence, const QString& next)
{
    // A finished sentence that is said again does not count as a false start.
    if (SessionWriter::endsSentence(sentence.trimmed()))
        return false;
    const QStringList first = contentWords(sentence);
    const QStringList following = contentWords(next);
    // An empty range equals the start of anything, so a sentence made only of fillers has to be
    // ruled out explicitly.
    return !first.isEmpty() && following.size() >= first.size() &&
           std::equal(first.begin(), first.end(), following.begin());
}

std::optional<Count> count(const QString& raw, const QString& cleaned)
{
    const QStringList a = words(raw);
    const QStringList b = words(cleaned);
    if (a.isEmpty() && b.isEmpty())
        return std::nullopt;
    // Placed before the size check, so identical texts get a zero count however long they are.
    if (a == b)
        return Count{};
    if (tooFarApartToCompare(a.size(), b.size()))
        return std::nullopt;

    const TokenDiff diff = diffTokens(a, b);
    Count result;
    QStringList run;
    int pendingInsertions = 0;
    auto closeRun = [&] {
        if (run.isEmpty() && pendingInsertions == 0)
            return;
        const FillerTally tally = countFillers(run);
        result.fillers += tally.fillers;
        if (tally.others > 0 || pendingInsertions > 0)
            ++result.fixes;
        run.clear();
        pendingInsertions = 0;
    };
    qsizetype j = 0;
    qsizetype i = 0;
    while (true) {
        while (j < a.size() && diff.removed[std::size_t(j)])
            run.append(a.at(j++));
        // Edits at the very end have no kept token after them, so the run is closed here.
        if (j >= a.size() && i >= b.size()) {
            closeRun();
            return result;
        }
        if (i < b.size() && diff.inserted[std::size_t(i)]) {
            ++pendingInsertions;
            ++i;
            continue;
        }
        // Neither token is flagged, so both are the same kept word. The two indexes advance
        // together to stay aligned.
        closeRun();
        ++i;
        ++j;
    }
}

} // namespace quillon::Cleanup
