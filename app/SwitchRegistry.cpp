#include "app/SwitchRegistry.h"

#include <algorithm>

namespace quillon::app {

void SwitchRegistry::add(Switch entry)
{
    const auto position =
        std::upper_bound(m_switches.begin(), m_switches.end(), entry.order,
                         [](int order, const Switch& existing) { return order < existing.order; });
    m_switches.insert(position, std::move(entry));
}

void SwitchRegistry::addHandler(int order, FallbackHandler handler)
{
    const auto position =
        std::upper_bound(m_handlers.begin(), m_handlers.end(), order,
                         [](int value, const auto& existing) { return value < existing.first; });
    m_handlers.emplace(position, order, std::move(handler));
}

const Switch* SwitchRegistry::match(const QStringList& arguments) const
{
    if (arguments.size() < 2)
        return nullptr;
    for (const Switch& entry : m_switches) {
        if (entry.name == arguments.at(1) && arguments.size() >= entry.minimumCount)
            return &entry;
    }
    return nullptr;
}

std::vector<FallbackHandler> SwitchRegistry::handlers() const
{
    std::vector<FallbackHandler> result;
    for (const auto& entry : m_handlers)
        result.push_back(entry.second);
    return result;
}

} // namespace quillon::app
