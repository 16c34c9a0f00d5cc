#include "core/VirtualTime.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <queue>
#include <vector>

namespace quillon {

// The queued work, shared by the virtual time and every executor made from it.
struct VirtualTime::Schedule
{
    struct Item
    {
        double due;
        std::uint64_t sequence;
        Work work;
        TimerHandle handle;
        Executor* owner;
        std::shared_ptr<std::atomic<bool>> ownerAlive;
        bool operator>(const Item& other) const
        {
            return due != other.due ? due > other.due : sequence > other.sequence;
        }
    };

    mutable std::mutex lock; // guards everything below
    bool closed = false;
    double now = 0;
    std::uint64_t nextSequence = 0;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> items;

    TimerHandle add(Executor* owner, std::shared_ptr<std::atomic<bool>> ownerAlive, double delay,
                    Work work)
    {
        TimerHandle handle;
        std::lock_guard held(lock);
        if (closed)
            return handle; // the work goes when the caller's copy does, outside the lock
        const double due = now + (delay > 0 ? delay : 0);
        items.push(
            Item{due, nextSequence++, std::move(work), handle, owner, std::move(ownerAlive)});
        return handle;
    }

    bool popDue(double limit, Item& item)
    {
        std::lock_guard held(lock);
        if (items.empty() || items.top().due > limit)
            return false;
        item = std::move(const_cast<Item&>(items.top()));
        items.pop();
        now = std::max(now, item.due);
        return true;
    }

    // Drops every queued item and refuses new ones. Dropping work can post more (a destructor
    // among its captures), so items go batch by batch until none is left; each batch goes after
    // the lock is let go (`held` ends before `dropped`).
    void close()
    {
        for (;;) {
            decltype(items) dropped;
            std::lock_guard held(lock);
            if (items.empty()) {
                closed = true;
                return;
            }
            std::swap(dropped, items);
        }
    }
};

class VirtualExecutor : public Executor
{
public:
    VirtualExecutor(std::shared_ptr<VirtualTime::Schedule> schedule, std::string label)
        : m_schedule(std::move(schedule))
        , m_label(std::move(label))
    {
    }
    // Work still queued for a destroyed executor is dropped, never run on a dead owner.
    ~VirtualExecutor() override { m_alive->store(false); }
    void post(Work work) override { m_schedule->add(this, m_alive, 0, std::move(work)); }
    TimerHandle postAfter(Seconds delay, Work work) override
    {
        return m_schedule->add(this, m_alive, delay.count(), std::move(work));
    }
    std::string label() const override { return m_label; }
    void run(const Work& work) { runAsCurrent(work); }

private:
    std::shared_ptr<VirtualTime::Schedule> m_schedule;
    std::string m_label;
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};

class VirtualClock : public Clock
{
public:
    VirtualClock(std::shared_ptr<VirtualTime::Schedule> schedule, WallTime wallStart)
        : m_schedule(std::move(schedule))
        , m_wallStart(wallStart)
    {
    }
    double uptime() const override { return now(); }
    double hostTime() const override { return now(); }
    WallTime wallTime() const override
    {
        return m_wallStart + std::chrono::duration_cast<WallTime::duration>(Seconds(now()));
    }
    double now() const
    {
        std::lock_guard held(m_schedule->lock);
        return m_schedule->now;
    }

private:
    std::shared_ptr<VirtualTime::Schedule> m_schedule;
    WallTime m_wallStart;
};

// What other threads reach of a virtual time. It is never freed, so a thread that looked it up
// just before its time ended finds a closed schedule rather than freed memory.
struct VirtualTime::Reachable
{
    VirtualClock clock;
    VirtualExecutor main;
    VirtualExecutor pool;

    static Reachable& make(const std::shared_ptr<Schedule>& schedule, WallTime wallStart)
    {
        static std::mutex lock; // guards retired
        static auto* retired = new std::vector<std::unique_ptr<Reachable>>();
        std::lock_guard held(lock);
        retired->push_back(std::unique_ptr<Reachable>(
            new Reachable{{schedule, wallStart}, {schedule, "main"}, {schedule, "pool"}}));
        return *retired->back();
    }
};

VirtualTime::VirtualTime(WallTime wallStart)
    : m_schedule(std::make_shared<Schedule>())
    , m_reachable(&Reachable::make(m_schedule, wallStart))
    , m_reachableInPlace(*m_reachable)
{
}

VirtualTime::~VirtualTime()
{
    m_schedule->close();
}

VirtualTime* VirtualTime::installed()
{
    return ScopedOverride<VirtualTime>::active();
}

Executor* VirtualTime::installedMain()
{
    Reachable* reachable = ScopedOverride<Reachable>::active();
    return reachable ? &reachable->main : nullptr;
}

Executor* VirtualTime::installedPool()
{
    Reachable* reachable = ScopedOverride<Reachable>::active();
    return reachable ? &reachable->pool : nullptr;
}

const Clock* VirtualTime::installedClock()
{
    Reachable* reachable = ScopedOverride<Reachable>::active();
    return reachable ? &reachable->clock : nullptr;
}

WallTime VirtualTime::defaultWallStart()
{
    using namespace std::chrono;
    return sys_days{year{2026} / January / 1};
}

Executor& VirtualTime::main()
{
    return m_reachable->main;
}

Executor& VirtualTime::pool()
{
    return m_reachable->pool;
}

std::unique_ptr<Executor> VirtualTime::makeQueue(std::string label)
{
    return std::make_unique<VirtualExecutor>(m_schedule, std::move(label));
}

void VirtualTime::advance(double seconds)
{
    const double target = now() + (seconds > 0 ? seconds : 0);
    for (;;) {
        // One item per turn, dropped outside the lock: its work's captures may post as they go.
        Schedule::Item item;
        if (!m_schedule->popDue(target, item))
            break;
        if (!item.handle.isCancelled() && item.ownerAlive->load())
            static_cast<VirtualExecutor*>(item.owner)->run(item.work);
    }
    // Work run meanwhile may itself have advanced time (a simulated call charging its cost).
    std::lock_guard held(m_schedule->lock);
    m_schedule->now = std::max(m_schedule->now, target);
}

double VirtualTime::now() const
{
    return m_reachable->clock.now();
}

std::size_t VirtualTime::pendingCount() const
{
    std::lock_guard held(m_schedule->lock);
    return m_schedule->items.size();
}

WallTime VirtualTime::wallTime() const
{
    return m_reachable->clock.wallTime();
}

} // namespace quillon
