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

} // namespace quillon
