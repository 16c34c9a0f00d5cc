#pragma once
// The general pool that pool() reaches: its threads, and its owner in an executable that runs
// without the application's services (a test main, a benchmark, a test's helper program).

#include "core/ScopedOverride.h"
#include "core/WorkerExecutor.h"

#include <memory>
#include <optional>

namespace quillon {

inline constexpr char kGeneralPoolLabel[] = "quillon.pool";

// One thread per core, and at least two.
std::unique_ptr<WorkerExecutor> makeGeneralPool();

// The general pool for its scope. At its end the work still running has kEndBound to end; past
// that the pool and its threads are left to the end of the process, as the services leave theirs.
class ScopedGeneralPool
{
public:
    static constexpr Seconds kEndBound{3.0};

    ScopedGeneralPool();
    ~ScopedGeneralPool();
    ScopedGeneralPool(const ScopedGeneralPool&) = delete;
    ScopedGeneralPool& operator=(const ScopedGeneralPool&) = delete;

private:
    std::unique_ptr<WorkerExecutor> m_pool;
    std::optional<ScopedOverride<WorkerExecutor>> m_inPlace;
};

} // namespace quillon
