#include "accessibility/ScreenContextRead.h"

#include "core/Clock.h"
#include "core/Executor.h"
#include "core/VirtualTime.h"

#include <algorithm>

namespace quillon {

namespace {

constexpr double kVirtualStep = 0.01;

} // namespace

std::shared_ptr<ScreenContextRead> ScreenContextRead::start(Operation operation, double keyDown)
{
    auto reader = std::shared_ptr<ScreenContextRead>(new ScreenContextRead(keyDown));
    // The work keeps the reader alive until the read has finished.
    pool().post([reader, operation = std::move(operation)] { reader->store(operation()); });
    return reader;
}

void ScreenContextRead::store(ScreenContext::Read read)
{
    std::lock_guard lock(m_lock);
    m_value = std::move(read);
    m_done.notify_all();
}

std::optional<ScreenContext::Read> ScreenContextRead::waitValue(double deadline) const
{
    {
        std::lock_guard lock(m_lock);
        if (m_value)
            return m_value;
    }
    const double left = deadline - currentClock().uptime();
    if (left <= 0)
        return std::nullopt;
    if (VirtualTime* time = VirtualTime::installed()) {
        // Work due before the deadline (the read among it) runs on this thread meanwhile; the
        // wait ends at the first step that finds the read done.
        while (currentClock().uptime() < deadline) {
            time->advance(std::min(kVirtualStep, deadline - currentClock().uptime()));
            std::lock_guard lock(m_lock);
            if (m_value)
                return m_value;
        }
        return std::nullopt;
    }
    std::unique_lock lock(m_lock);
    m_done.wait_for(lock, std::chrono::duration<double>(left),
                    [this] { return m_value.has_value(); });
    return m_value;
}

Task<std::optional<ScreenContext::Read>> ScreenContextRead::value(double deadline) const
{
    auto self = shared_from_this();
    co_await on(pool());
    co_return self->waitValue(deadline);
}

} // namespace quillon
