#pragma once

#include "platform/Appearance.h"

#include <map>

namespace quillon::platform::sim {

class SimAppearance : public Appearance
{
public:
    bool reducesMotion = false;
    bool reduceMotion() const override { return reducesMotion; }

    std::optional<ColourScheme> preferredColourScheme() const override { return m_scheme; }
    // The desktop changes its preference: the observers hear of it.
    void prefer(std::optional<ColourScheme> scheme)
    {
        m_scheme = scheme;
        const auto observers = m_observers;
        for (const auto& [token, observer] : observers)
            observer();
    }
    int addObserver(Observer observer) override
    {
        m_observers.emplace(m_nextToken, std::move(observer));
        return m_nextToken++;
    }
    void removeObserver(int token) override { m_observers.erase(token); }

private:
    std::optional<ColourScheme> m_scheme;
    std::map<int, Observer> m_observers;
    int m_nextToken = 1;
};

} // namespace quillon::platform::sim
