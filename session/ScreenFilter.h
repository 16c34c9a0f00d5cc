#pragma once
// The screen filter: which recognised screen lines are worth sending with a polish, judged by the
// transcript terms they contain. The matching itself is not built yet: for now every call reports
// why it did not run, and callers keep every line, exactly as they do when the filter runs out of
// time.

#include <QString>
#include <QStringList>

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

// The reason the stand-in gives until the matching is built.
inline constexpr char kNotBuilt[] = "not_built";

// Never fails; gives up with a reason when it cannot finish within `limitSeconds`.
Result filter(const QStringList& lines, const QString& transcript, double limitSeconds);

} // namespace quillon::ScreenFilter
