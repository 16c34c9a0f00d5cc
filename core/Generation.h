#pragma once
// Generation tokens for stale callbacks: delayed work captures a token, and runs only while no
// newer generation has begun (a new recording, a new watch, a reset).

#include "core/Executor.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace quillon {

class Generation
{
public:
    class Token
    {
    public:
        bool isCurrent() const { return m_counter->load() == m_value; }

    private:
        friend class Generation;
        Token(std::shared_ptr<std::atomic<std::uint64_t>> counter, std::uint64_t value)
            : m_counter(std::move(counter))
            , m_value(value)
        {
        }
        std::shared_ptr<std::atomic<std::uint64_t>> m_counter;
        std::uint64_t m_value;
    };

    Token token() const { return Token(m_counter, m_counter->load()); }
    // Begins a new generation: every earlier token goes stale.
    Token advance() { return Token(m_counter, ++*m_counter); }

    // Wraps work so that it runs only while the current token is still current.
    Work guard(Work work) const
    {
        return [token = token(), work = std::move(work)] {
            if (token.isCurrent())
                work();
        };
    }

private:
    std::shared_ptr<std::atomic<std::uint64_t>> m_counter =
        std::make_shared<std::atomic<std::uint64_t>>(0);
};

} // namespace quillon
