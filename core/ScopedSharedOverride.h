#pragma once
// A ScopedOverride for a thing its readers share (a settings store, a vocabulary store): the
// override holds one reference for its scope and each reader takes its own, so a reader may keep
// the thing after the scope ended. `Tag` tells apart two slots of the same type.
//
//     ScopedSharedOverride<platform::Defaults> useIt(std::make_shared<MemoryDefaults>());
//
// Threading: any thread may call active() while an override begins or ends.

#include "core/ScopedOverride.h"

#include <memory>
#include <mutex>
#include <optional>

namespace quillon {

template<typename T, typename Tag = T> class ScopedSharedOverride
{
public:
    explicit ScopedSharedOverride(std::shared_ptr<T> replacement)
        : m_held{std::move(replacement)}
    {
        std::lock_guard lock(slotLock());
        m_inPlace.emplace(m_held);
    }
    ~ScopedSharedOverride()
    {
        std::lock_guard lock(slotLock());
        m_inPlace.reset();
    }
    ScopedSharedOverride(const ScopedSharedOverride&) = delete;
    ScopedSharedOverride& operator=(const ScopedSharedOverride&) = delete;

    // The replacement in place, or null.
    static std::shared_ptr<T> active()
    {
        std::lock_guard lock(slotLock());
        const Held* held = ScopedOverride<Held>::active();
        return held ? held->value : nullptr;
    }

private:
    struct Held
    {
        std::shared_ptr<T> value;
    };
    // Guards the slot together with the reference it points to, so a reader never copies a
    // reference that is going away.
    static std::mutex& slotLock()
    {
        static std::mutex lock;
        return lock;
    }
    Held m_held;
    std::optional<ScopedOverride<Held>> m_inPlace; // guarded by slotLock()
};

} // namespace quillon
