#pragma once
// A service its owner keeps but builds only when something first asks for it, for services
// whose building has effects (reading the settings, the desktop or the shortcuts) that must not
// come before the first use: a diagnostic run puts its own settings in place before it asks.
// The owner puts the slot where the service's accessor finds it (a ScopedOverride<BuiltOnUse<T>>)
// and lets go of what was built by destroying the slot.
//
//     if (auto* owned = ScopedOverride<BuiltOnUse<HealthMonitor>>::active())
//         return owned->get();
//
// Threading: any thread; the first use builds, under the slot's lock.

#include "core/ScopedOverride.h"

#include <functional>
#include <memory>
#include <mutex>

namespace quillon {

template<typename T> class BuiltOnUse
{
public:
    using Build = std::function<std::shared_ptr<T>()>;

    // Builds with T's default constructor, which may be private to all but this class.
    BuiltOnUse()
        : m_build(&BuiltOnUse::buildDefault)
    {
    }
    explicit BuiltOnUse(Build build)
        : m_build(std::move(build))
    {
    }
    BuiltOnUse(const BuiltOnUse&) = delete;
    BuiltOnUse& operator=(const BuiltOnUse&) = delete;

    // The service of the slot in place. None in place is a fault of the caller's setup: nothing
    // builds one of its own, which would keep its threads past every owner.
    static T& inPlace(const char* service)
    {
        if (BuiltOnUse* owned = ScopedOverride<BuiltOnUse>::active())
            return owned->get();
        detail::noServiceInPlace(service);
    }

    T& get() { return *shared(); }
    std::shared_ptr<T> shared()
    {
        std::lock_guard held(m_lock);
        if (!m_value)
            m_value = m_build();
        return m_value;
    }

private:
    static std::shared_ptr<T> buildDefault() { return std::shared_ptr<T>(new T()); }

    const Build m_build;
    std::mutex m_lock; // guards m_value
    std::shared_ptr<T> m_value;
};

// A slot of its own put in place for one scope, for a test or a tool that runs without the
// application's services: what was built goes with the scope.
template<typename T> class ScopedBuiltOnUse
{
public:
    ScopedBuiltOnUse()
        : m_inPlace(m_slot)
    {
    }
    explicit ScopedBuiltOnUse(typename BuiltOnUse<T>::Build build)
        : m_slot(std::move(build))
        , m_inPlace(m_slot)
    {
    }

    T& get() { return m_slot.get(); }

private:
    BuiltOnUse<T> m_slot;
    ScopedOverride<BuiltOnUse<T>> m_inPlace;
};

} // namespace quillon
