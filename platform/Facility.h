#pragma once
// How each desktop facility is reached: a test's replacement while one is in place, else the
// simulated implementation when QUILLON_PLATFORM=sim, else the real one. Nothing outside
// platform/ knows which one runs.

#include <QString>

#include <atomic>

namespace quillon::platform {

// Test hook: puts a replacement in place for one scope and restores the previous one.
template<typename Interface> class ScopedFacility
{
public:
    explicit ScopedFacility(Interface& replacement)
        : m_previous(slot().exchange(&replacement))
    {
    }
    ~ScopedFacility() { slot().store(m_previous); }
    ScopedFacility(const ScopedFacility&) = delete;
    ScopedFacility& operator=(const ScopedFacility&) = delete;

    static Interface* replacement() { return slot().load(); }

private:
    static std::atomic<Interface*>& slot()
    {
        static std::atomic<Interface*> current{nullptr};
        return current;
    }
    Interface* m_previous;
};

inline bool simulatedDesktop()
{
    return qEnvironmentVariable("QUILLON_PLATFORM") == QLatin1String("sim");
}

template<typename Interface, typename Simulated, typename Real> Interface& selectFacility()
{
    if (Interface* replacement = ScopedFacility<Interface>::replacement())
        return *replacement;
    if (simulatedDesktop()) {
        static Simulated simulated;
        return simulated;
    }
    static Real real;
    return real;
}

} // namespace quillon::platform
