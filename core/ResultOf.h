#pragma once
// ResultOf<T, E>: Result<T> for a subsystem whose callers need more than a kind and a message
// (a reply's status and body, the import's failure cases, which of two failures ended a
// download). A value or the subsystem's own error E; no exception on the way.
//
//     template<typename T> using Read = ResultOf<T, Failure>;
//     Read<Scan> scan = readWisprFlow(env);
//     if (!scan)
//         return scan.error();               // passes the Failure on

#include <utility>
#include <variant>

namespace quillon {

template<typename T, typename E> class [[nodiscard]] ResultOf
{
public:
    using Value = T;
    using ErrorType = E;

    ResultOf(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    {
    }
    ResultOf(E error)
        : m_state(std::in_place_index<1>, std::move(error))
    {
    }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const E& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, E> m_state;
};

} // namespace quillon
