#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// The values every correction rule passes around. Positions in texts are UTF-16 offsets and
// every range is half-open.
namespace quillon::CorrectionRules {

struct TextRange
{
    int start = 0;
    int end = 0;

    int length() const { return end - start; }
    bool isEmpty() const { return end <= start; }
    bool contains(int position) const { return position >= start && position < end; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// A range of token (or list) indexes.
struct IndexRange
{
    int lo = 0;
    int hi = 0;

    int size() const { return hi > lo ? hi - lo : 0; }
    bool isEmpty() const { return hi <= lo; }
    bool contains(int index) const { return index >= lo && index < hi; }
    bool overlaps(const IndexRange& other) const
    {
        return !isEmpty() && !other.isEmpty() && lo < other.hi && other.lo < hi;
    }
    friend bool operator==(const IndexRange&, const IndexRange&) = default;
};

struct Token
{
    enum class Kind { word, han, punct };

    QString text;
    TextRange range;
    Kind kind = Kind::word;

    bool isWord() const { return kind == Kind::word; }
    bool isHan() const { return kind == Kind::han; }
    bool isPunct() const { return kind == Kind::punct; }
};

using Tokens = QList<Token>;

// One changed stretch: pasted tokens `ra` replaced by edited tokens `rb`.
struct Hunk
{
    IndexRange ra;
    IndexRange rb;
    friend bool operator==(const Hunk&, const Hunk&) = default;
};

using Hunks = QList<Hunk>;

enum class ClauseKind { japanese, chinese, neutral };

// Per-token marks against the dictated chunks.
struct ClauseMarks
{
    QList<bool> inChunk;
    QList<bool> japanese;
    QList<int> clauseIds;
};

struct KanaGroup
{
    IndexRange ra;
    IndexRange rb;
    QString term;
    QString from;
};

struct Alignment
{
    QList<KanaGroup> groups;
    QSet<int> explained;
    int joinCount = 0;
};

// One learnable edit; build it with designated initialisers, naming the flags it sets.
struct Verdict
{
    QString term;           // the new spelling
    QString from;           // the old spelling
    bool sure = false;      // learn without asking
    bool modelOnly = false; // only the backend model may decide
    bool pairKeyed = false; // sightings count under the pair's key, not the term alone
    bool noModel = false;   // never sent to the backend model
};

struct Evaluation
{
    QStringList sure;
    QMap<QString, QString> from;
    QSet<QString> modelOnly;
    QList<std::pair<QString, QString>> pairs;
    QSet<QString> pairKeyed;
    QSet<QString> noModel;

    bool isEmpty() const
    {
        return sure.isEmpty() && from.isEmpty() && modelOnly.isEmpty() && pairs.isEmpty() &&
               pairKeyed.isEmpty() && noModel.isEmpty();
    }
};

struct PairEdges
{
    struct Edge
    {
        int gap = 0;
        bool counts = false;
        friend bool operator==(const Edge&, const Edge&) = default;
    };

    std::optional<Edge> left;
    std::optional<Edge> right;
    friend bool operator==(const PairEdges&, const PairEdges&) = default;
};

struct ModelPair
{
    QString from;
    QString to;
    std::optional<PairEdges> edges;
    bool chinese = false;
    QSet<int> breaks;
    QList<IndexRange> optional;
};

} // namespace quillon::CorrectionRules
