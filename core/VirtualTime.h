#pragma once
// Virtual time for tests: while one VirtualTime lives, the clock, the main executor, the pool and
// every SerialQueue made meanwhile run on the test thread, and time moves only through advance().
// Work due at the same virtual instant runs in the order it was posted.
//
// Threading: advance() and the rest of the object belong to the test thread. Other threads (a
// real facility's watcher reporting to the main executor) may post and read the clock at any
// moment, even while the virtual time ends: what they reach outlives it, and work posted once it
// ended is dropped.

#include "core/Clock.h"
#include "core/Executor.h"
#include "core/ScopedOverride.h"

#include <memory>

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

    Executor& main();
    Executor& pool();
    std::unique_ptr<Executor> makeQueue(std::string label);

    // The instance in place (the innermost while several live), or null. For the test thread.
    static VirtualTime* installed();
    // The main executor, pool and clock of the instance in place, or null; any thread may ask.
    static Executor* installedMain();
    static Executor* installedPool();
    static const Clock* installedClock();
    static WallTime defaultWallStart();

private:
    friend class VirtualExecutor;
    friend class VirtualClock;
    struct Schedule;
    struct Reachable;

    std::shared_ptr<Schedule> m_schedule;
    Reachable* m_reachable; // owned by the retired list: never freed
    ScopedOverride<Reachable> m_reachableInPlace;
    // Last: in place once the rest is built, out of place before any of it goes.
    ScopedOverride<VirtualTime> m_inPlace{*this};
};

} // namespace quillon
