#pragma once
// Cooperative cancellation: whoever holds a copy can ask; the work checks when it can stop.

#include <atomic>
#include <memory>

namespace quillon {

class CancelToken
{
public:
    CancelToken() : m_flag(std::make_shared<std::atomic<bool>>(false)) {}
    void cancel() const { m_flag->store(true); }
    bool isCancelled() const { return m_flag->load(); }

private:
    std::shared_ptr<std::atomic<bool>> m_flag;
};

} // namespace quillon
