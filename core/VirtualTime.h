#pragma once
// Virtual time for tests: while one VirtualTime lives, the clock, the main executor, the pool and
// every SerialQueue made meanwhile run on the test thread, and time moves only through advance().
// Work due at the same virtual instant runs in the order it was posted.

#include "core/Clock.h"
#include "core/Executor.h"
#include "core/ScopedOverride.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <queue>
#include <vector>

namespace quillon {

class VirtualTime : public Clock
{
public:
    // Wall time starts at 2026-01-01T00:00:00Z unless given.
    explicit VirtualTime(WallTime wallStart = defaultWallStart());
    ~VirtualTime() override;
    VirtualTime(const VirtualTime&) = delete;
    VirtualTime& operator=(const VirtualTime&) = delete;

    // Runs, in order, all work due up to now + seconds (including work that work posts), then
    // leaves the clock at now + seconds.
    void advance(double seconds);
    void runPending() { advance(0); }
    double now() const;
    std::size_t pendingCount() const;

    double uptime() const override { return now(); }
    double hostTime() const override { return now(); }
    WallTime wallTime() const override;

    Executor& main() { return *m_main; }
    Executor& pool() { return *m_pool; }
    std::unique_ptr<Executor> makeQueue(std::string label);

    // The instance in place (the innermost while several live), or null.
    static VirtualTime* installed();
    static WallTime defaultWallStart();

private:
    friend class VirtualExecutor;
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
    TimerHandle schedule(Executor* owner, std::shared_ptr<std::atomic<bool>> ownerAlive,
                         double delay, Work work);
    bool popDue(double limit, Item& item);

    WallTime m_wallStart;
    mutable std::mutex m_mutex;
    double m_now = 0;
    std::uint64_t m_nextSequence = 0;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> m_items;
    std::unique_ptr<Executor> m_main;
    std::unique_ptr<Executor> m_pool;
    // Last: in place once the rest is built, out of place before any of it goes.
    ScopedOverride<VirtualTime> m_inPlace{*this};
};

} // namespace quillon
