#pragma once
// The one way a test replaces a process-wide thing (a desktop facility, the HTTP transport, a
// component's hooks): a ScopedOverride<T> puts a replacement in place for its scope and restores
// the previous one when it goes.
//
//     SimKeychain keychain;
//     ScopedOverride<platform::Keychain> useIt(keychain);
//
// The owner of the thing asks ScopedOverride<T>::active() first and falls back to its own.
// Overrides nest and must end in the reverse order they began (scopes do that). Threading: the
// slot is atomic, so any thread may read it; put overrides in place before starting work that
// reads them. Tests check that none is left in place when a test ends.

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace quillon {

namespace detail {
// Ends the process for the use of a service that has no instance of its own where none is in
// place: a fault of the caller's setup, which making one would hide while its threads ran on.
[[noreturn]] inline void noServiceInPlace(const char* service)
{
    std::fprintf(stderr, "No %s in place: the application's services or a scoped instance own it\n",
                 service);
    std::abort();
}

// How many overrides of any kind are in place now.
inline std::atomic<int>& overridesInPlace()
{
    static std::atomic<int> count{0};
    return count;
}
} // namespace detail

template<typename T> class ScopedOverride
{
public:
    explicit ScopedOverride(T& replacement)
        : m_replacement(&replacement)
        , m_previous(slot().exchange(&replacement))
    {
        ++detail::overridesInPlace();
    }
    // Nothing in place for the scope, for a test of what a caller does where the owner of the
    // thing (a test main's own) is taken away.
    static ScopedOverride none() { return ScopedOverride(nullptr); }
    ~ScopedOverride()
    {
        if (!slot().compare_exchange_strong(m_replacement, m_previous)) {
            std::fputs("ScopedOverride ended out of order\n", stderr);
            std::terminate();
        }
        --detail::overridesInPlace();
    }
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

    // The replacement in place, or null.
    static T* active() { return slot().load(); }
    // The one in place, for a service with no instance of its own.
    static T& required(const char* service)
    {
        if (T* inPlace = active())
            return *inPlace;
        detail::noServiceInPlace(service);
    }

private:
    explicit ScopedOverride(std::nullptr_t)
        : m_replacement(nullptr)
        , m_previous(slot().exchange(nullptr))
    {
        ++detail::overridesInPlace();
    }
    static std::atomic<T*>& slot()
    {
        static std::atomic<T*> current{nullptr};
        return current;
    }
    T* m_replacement;
    T* m_previous;
};

// How many overrides are in place, of every kind together.
inline int overridesInPlace()
{
    return detail::overridesInPlace().load();
}

} // namespace quillon
