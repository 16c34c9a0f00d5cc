#pragma once
// Cooperative cancellation: whoever holds a copy can ask; the work checks when it can stop.

#include <atomic>
#include <memory>

namespace quillon {

class CancelToken
{
public:
    CancelToken()
        : m_flag(std::make_shared<std::atomic<bool>>(false))
    {
    }
    void cancel() const { m_flag->store(true); }
    bool isCancelled() const { return m_flag->load() || (m_parent && m_parent->isCancelled()); }

    // A token cancelled with this one that can also be cancelled on its own, for work that the
    // holder may stop without stopping the rest.
    CancelToken child() const
    {
        CancelToken token;
        token.m_parent = std::make_shared<const CancelToken>(*this);
        return token;
    }

private:
    std::shared_ptr<std::atomic<bool>> m_flag;
    std::shared_ptr<const CancelToken> m_parent;
};

} // namespace quillon
