#pragma once
// The holder of one key-down screen read: started in the background at key-down, waited for by
// several consumers, each until its own deadline (uptime seconds). The read always ends in a
// record, so every holder is done once its read returns; a deadline that passes first gives
// none, and the result stays for later waiters.

#include "accessibility/ScreenContextRecord.h"
#include "core/Task.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace quillon {

class ScreenContextRead : public std::enable_shared_from_this<ScreenContextRead>
{
public:
    using Operation = std::function<ScreenContext::Read()>;

    // Runs the operation on the pool and returns at once.
    static std::shared_ptr<ScreenContextRead> start(Operation operation, double keyDown);

    double keyDown() const { return m_keyDown; }
    // Blocks until the read is done or the deadline; a done read is returned whatever the
    // deadline.
    std::optional<ScreenContext::Read> waitValue(double deadline) const;
    // The same without blocking the caller: the wait runs on the pool.
    Task<std::optional<ScreenContext::Read>> value(double deadline) const;

private:
    explicit ScreenContextRead(double keyDown)
        : m_keyDown(keyDown)
    {
    }
    void store(ScreenContext::Read read);

    const double m_keyDown;
    mutable std::mutex m_lock; // guards m_value
    mutable std::condition_variable m_done;
    std::optional<ScreenContext::Read> m_value;
};

} // namespace quillon
