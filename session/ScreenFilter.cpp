#include "session/ScreenFilter.h"

namespace quillon::ScreenFilter {

QStringList Result::keptLines() const
{
    if (unfiltered)
        return lines;
    QStringList survivors;
    survivors.reserve(qsizetype(kept.size()));
    for (const KeptLine& entry : kept)
        survivors.append(entry.line);
    return survivors;
}

Result filter(const QStringList& lines, const QString& /*transcript*/, double /*limitSeconds*/)
{
    Result result;
    result.lines = lines;
    result.unfiltered = QString::fromLatin1(kNotBuilt);
    return result;
}

} // namespace quillon::ScreenFilter
