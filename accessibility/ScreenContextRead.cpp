#include "accessibility/ScreenContextRead.h"

#include "core/Clock.h"
#include "core/Deadline.h"
#include "core/Executor.h"

namespace quillon {

namespace {

Task<ScreenContext::Read> readOf(std::shared_ptr<SharedResult<ScreenContext::Read>> read)
{
    co_return co_await read->wait();
}

} // namespace

std::shared_ptr<ScreenContextRead> ScreenContextRead::start(Operation operation, double keyDown)
{
    auto reader = std::shared_ptr<ScreenContextRead>(new ScreenContextRead(keyDown));
    pool().post(
        [read = reader->m_read, operation = std::move(operation)] { read->succeed(operation()); });
    return reader;
}

std::optional<ScreenContext::Read> ScreenContextRead::waitValue(double deadline) const
{
    return m_read->waitUntil(deadline);
}

Task<std::optional<ScreenContext::Read>> ScreenContextRead::value(double deadline) const
{
    const std::shared_ptr<SharedResult<ScreenContext::Read>> read = m_read;
    if (read->isSettled())
        co_return read->waitUntil(deadline);
    co_return co_await withDeadline(deadline - currentClock().uptime(), readOf(read));
}

} // namespace quillon
