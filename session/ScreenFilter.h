#pragma once
// The screen filter: which recognised screen lines are worth sending with a polish, judged by the
// transcript terms they contain. A line survives when it shares a term with the transcript: the
// same word, a word written almost the same, or for Chinese the same two characters or characters
// pronounced the same or nearly. An exact term carries only the first line it occurs in, a near
// one at most three. Transcripts in scripts whose words it cannot compare, and calls that run out
// of time, are not filtered: every line passes, and the result says why.
//
// Lengths are counted in UTF-16 units. Pure functions: every call builds its own index and caches.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace quillon::ScreenFilter {

// One transcript term found in a kept line.
struct Hit
{
    QString term;
    bool near = false; // a near rather than an exact match
    bool operator==(const Hit&) const = default;
};

struct KeptLine
{
    QString line;
    std::vector<Hit> hits;
    bool operator==(const KeptLine&) const = default;
};

struct Result
{
    QStringList lines; // the input lines
    std::vector<KeptLine> kept;
    QStringList dropped;
    // Why the filter did not run ("time_budget" when its time ran out); kept and dropped are then
    // empty.
    std::optional<QString> unfiltered;
    double ms = 0;

    // Every input line when the filter did not run, else the kept lines in order.
    QStringList keptLines() const;
    bool operator==(const Result&) const = default;
};

inline constexpr char kKanaHangul[] = "kana_hangul";
inline constexpr char kTimeBudget[] = "time_budget";

// Never fails; gives up with a reason when it cannot finish within `limitSeconds` (infinity never
// runs out, 0 runs out on the first line).
Result filter(const QStringList& lines, const QString& transcript, double limitSeconds);

// ---- text analysis shared by the transcript and the screen lines ----

bool isKanaHangul(char32_t scalar);
bool containsKanaHangul(QStringView text);
// The script of a letter the filter cannot compare ("greek", "cyrillic", ..., "other_script");
// none for Latin, Chinese, kana, Hangul and anything that is not a letter.
std::optional<QString> scriptClass(char32_t scalar);
bool containsIdeograph(QStringView text);
bool containsLetter(QStringView text);

QString foldAccents(QStringView text);
QStringList tokens(QStringView text);
// The matchable Latin-script words: folded, lower-cased, with a letter and no ideograph.
QStringList words(QStringView text);
// Runs of consecutive Chinese ideographs of the raw text, each as its characters.
std::vector<QStringList> hanRuns(QStringView text);
// The word without a, e, i, o, u, y and h.
QString skeleton(QStringView word);
// Same initial (of the 23, two-letter ones first) or same final.
bool pinyinNear(const QString& x, const QString& y);

// The toneless lower-case pinyin of single characters, computed once per character per call.
struct Pinyin
{
    QHash<QString, QString> cache;
    QString syllable(const QString& character);
    // Builds this thread's transliterators up front: their first construction takes longer than
    // a whole filter budget.
    static void prepareTransforms();
};

struct Index
{
    QSet<QString> words;
    std::map<int, std::vector<QString>> byLength;
    QSet<QString> skeletons;
    QSet<QString> bigrams;
    QSet<QString> pinyinBigrams;
    QSet<QString> pinyinTrigrams;
    QHash<QString, QSet<QString>> following;

    static Index build(const QString& transcript, Pinyin& pinyin);
};

class Matcher
{
public:
    // `deadline` on the monotonic clock of monotonicSeconds().
    Matcher(const Index& index, Pinyin& pinyin, double deadline);
    // None once the deadline has passed.
    std::optional<std::vector<Hit>> hits(const QString& line);
    bool isNear(const QString& word);
    // Levenshtein distance over UTF-16 units; bound + 1 as soon as a row exceeds the bound.
    int distance(QStringView a, QStringView b, int bound);

private:
    const Index& m_index;
    Pinyin& m_pinyin;
    double m_deadline;
    QHash<QString, bool> m_nearCache;
    std::vector<int> m_previous;
    std::vector<int> m_current;
};

double monotonicSeconds();

} // namespace quillon::ScreenFilter
