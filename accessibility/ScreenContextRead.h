#pragma once
// The holder of one key-down screen read: started in the background at key-down, waited for by
// several consumers, each until its own deadline (uptime seconds). The read always ends in a
// record, so every holder is done once its read returns; a deadline that passes first gives
// none, and the result stays for later waiters.

#include "accessibility/ScreenContextRecord.h"
#include "core/SharedResult.h"
#include "core/Task.h"

#include <functional>
#include <memory>

namespace quillon {

class ScreenContextRead
{
public:
    using Operation = std::function<ScreenContext::Read()>;

    // Runs the operation on the pool and returns at once.
    static std::shared_ptr<ScreenContextRead> start(Operation operation, double keyDown);

    double keyDown() const { return m_keyDown; }
    // Blocks until the read is done or the deadline; a done read is returned whatever the
    // deadline.
    std::optional<ScreenContext::Read> waitValue(double deadline) const;
    // The same without blocking the caller, who resumes on its own executor.
    Task<std::optional<ScreenContext::Read>> value(double deadline) const;

private:
    explicit ScreenContextRead(double keyDown)
        : m_keyDown(keyDown)
    {
    }

    const double m_keyDown;
    // Settled by the read; shared with the work that runs it.
    const std::shared_ptr<SharedResult<ScreenContext::Read>> m_read =
        std::make_shared<SharedResult<ScreenContext::Read>>();
};

} // namespace quillon
