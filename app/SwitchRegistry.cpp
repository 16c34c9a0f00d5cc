/*
 * Keeps the rows sorted as they are added, so a lookup walks from the front and takes the first
 * fit.
 */
#include "app/SwitchRegistry.h"

#include <algorithm>
#include <tuple>

namespace quillon::app {

void SwitchRegistry::add(Switch entry)
{
    const auto key = [](const Switch& row) { return std::tuple(row.stage, row.order); };
    // upper_bound places a row behind those with an equal key, so ties keep their order of
    // registration.
    const auto position = std::upper_bound(
        m_switches.begin(), m_switches.end(), entry,
        [&key](const Switch& added, const Switch& existing) { return key(added) < key(existing); });
    m_switches.insert(position, std::move(entry));
}

void SwitchRegistry::addAfterTableStep(std::function<void()> step)
{
    m_afterTableSteps.push_back(std::move(step));
}

// The result points into m_switches; a later add can leave it dangling.
const Switch* SwitchRegistry::match(const Arguments& arguments, Stage stage) const
{
    if (arguments.size() < 2)
        return nullptr;
    // A row with too few arguments is passed over, which the caller sees as no match.
    for (const Switch& entry : m_switches) {
        if (entry.stage == stage && entry.name == arguments.value(1) &&
            arguments.size() >= entry.minimumCount)
            return &entry;
    }
    return nullptr;
}

void SwitchRegistry::runAfterTableSteps() const
{
    for (const auto& step : m_afterTableSteps)
        step();
}

} // namespace quillon::app
