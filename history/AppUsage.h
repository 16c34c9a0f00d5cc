#pragma once
// Pasted dictations per application, as the home totals and the insights list them.

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace quillon::history {

struct AppUsage
{
    QString name;
    std::optional<QString> bundleID;
    std::int64_t count = 0;
    bool operator==(const AppUsage&) const = default;
};

// Counts dictations by application name. A dictation that names no bundle id keeps the one an
// earlier dictation of the same name gave.
class AppTally
{
public:
    void add(const QString& name, const std::optional<QString>& bundleID);
    // Most used first; equal counts by name (Unicode scalar order of the composed form).
    std::vector<AppUsage> sorted() const;

private:
    QHash<QString, AppUsage> m_apps;
};

} // namespace quillon::history
