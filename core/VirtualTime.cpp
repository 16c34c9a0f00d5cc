#include "core/VirtualTime.h"

#include <algorithm>
#include <atomic>

namespace quillon {

class VirtualExecutor : public Executor
{
public:
    VirtualExecutor(VirtualTime& time, std::string label)
        : m_time(time)
        , m_label(std::move(label))
    {
    }
    // Work still queued for a destroyed executor is dropped, never run on a dead owner.
    ~VirtualExecutor() override { m_alive->store(false); }
    void post(Work work) override { m_time.schedule(this, m_alive, 0, std::move(work)); }
    TimerHandle postAfter(Seconds delay, Work work) override
    {
        return m_time.schedule(this, m_alive, delay.count(), std::move(work));
    }
    std::string label() const override { return m_label; }
    void run(const Work& work) { runAsCurrent(work); }

private:
    VirtualTime& m_time;
    std::string m_label;
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

VirtualTime::VirtualTime(WallTime wallStart)
    : m_wallStart(wallStart)
    , m_main(std::make_unique<VirtualExecutor>(*this, "main"))
    , m_pool(std::make_unique<VirtualExecutor>(*this, "pool"))
{
}

VirtualTime::~VirtualTime() = default;

VirtualTime* VirtualTime::installed()
{
    return ScopedOverride<VirtualTime>::active();
}

WallTime VirtualTime::defaultWallStart()
{
    using namespace std::chrono;
    return sys_days{year{2026} / January / 1};
}

std::unique_ptr<Executor> VirtualTime::makeQueue(std::string label)
{
    return std::make_unique<VirtualExecutor>(*this, std::move(label));
}

TimerHandle VirtualTime::schedule(Executor* owner, std::shared_ptr<std::atomic<bool>> ownerAlive,
                                  double delay, Work work)
{
    TimerHandle handle;
    std::lock_guard lock(m_mutex);
    const double due = m_now + (delay > 0 ? delay : 0);
    m_items.push(
        Item{due, m_nextSequence++, std::move(work), handle, owner, std::move(ownerAlive)});
    return handle;
}

bool VirtualTime::popDue(double limit, Item& item)
{
    std::lock_guard lock(m_mutex);
    if (m_items.empty() || m_items.top().due > limit)
        return false;
    item = std::move(const_cast<Item&>(m_items.top()));
    m_items.pop();
    m_now = std::max(m_now, item.due);
    return true;
}

void VirtualTime::advance(double seconds)
{
    const double target = now() + (seconds > 0 ? seconds : 0);
    Item item;
    while (popDue(target, item)) {
        if (!item.handle.isCancelled() && item.ownerAlive->load())
            static_cast<VirtualExecutor*>(item.owner)->run(item.work);
    }
    // Work run meanwhile may itself have advanced time (a simulated call charging its cost).
    std::lock_guard lock(m_mutex);
    m_now = std::max(m_now, target);
}

double VirtualTime::now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

std::size_t VirtualTime::pendingCount() const
{
    std::lock_guard lock(m_mutex);
    return m_items.size();
}

WallTime VirtualTime::wallTime() const
{
    return m_wallStart + std::chrono::duration_cast<WallTime::duration>(Seconds(now()));
}

} // namespace quillon
