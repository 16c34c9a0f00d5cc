/*
 * Tallies dictations in a hash keyed by application name and copies the tally into an ordered list
 * on request.
 */
#include "history/AppUsage.h"

#include "core/Text.h"

#include <algorithm>

namespace quillon::history {

void AppTally::add(const QString& name, const std::optional<QString>& bundleID)
{
    AppUsage& app = m_apps[name];
    app.name = name;
    if (bundleID)
        app.bundleID = bundleID;
    ++app.count;
}

std::vector<AppUsage> AppTally::sorted() const
{
    // The composed keys are built once, ahead of the sort; as UCS-4 lists they compare by code
    // point, which UTF-16 strings would not.
    std::vector<std::pair<QList<uint>, AppUsage>> keyed;
    for (const AppUsage& app : m_apps)
        keyed.emplace_back(text::nfc(app.name).toUcs4(), app);
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.second.count != b.second.count)
            return a.second.count > b.second.count;
        return a.first < b.first;
    });
    std::vector<AppUsage> apps;
    for (auto& entry : keyed)
        apps.push_back(std::move(entry.second));
    return apps;
}

} // namespace quillon::history
