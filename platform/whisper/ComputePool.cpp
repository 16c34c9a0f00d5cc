#include "platform/whisper/ComputePool.h"

#include "core/ScopedOverride.h"

#include <immintrin.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <set>
#include <string>
#include <utility>

namespace quillon::whisper {

namespace {

// How long an idle worker keeps watching for the next job before it sleeps: the decoder
// hands out many small jobs in a row, and waking a sleeping thread costs more than a job.
constexpr auto kSpinTime = std::chrono::microseconds(200);
// Spins between looks at the clock while watching.
constexpr int kSpinsPerClockRead = 64;

// Waits this many pauses (a few microseconds) before yielding the core while a job finishes:
// on a busy machine the thread it waits for may need that core.
constexpr int kPausesBeforeYield = 1024;

// One step of a spinning wait: pauses first, which leave the core's other hardware thread its
// share, then yields.
inline void relax(int& spins)
{
    if (++spins < kPausesBeforeYield)
        _mm_pause();
    else
        std::this_thread::yield();
}

// Whether a Background holder is on this thread.
thread_local bool t_inBackground = false;

// How much nicer the background threads are than the program: a core's other threads keep about
// nine tenths of it while they want it, and wake ahead of these, yet a piece of work one of these
// has begun still ends within a few of its own lengths on a busy machine (at the scheduler's idle
// class it could wait seconds, and the user waits for it once the key is released).
constexpr int kBackgroundNicenessAdded = 10;

void lowerToBackgroundPriority()
{
    // Linux keeps a niceness per thread, and nice() changes the calling thread's, relative to the
    // program's own (a program started under `nice` goes further, to the limit of 19). Raising
    // it needs no privilege; a refusal leaves the usual priority.
    [[maybe_unused]] const int niceness = nice(kBackgroundNicenessAdded);
}

std::string firstLine(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

} // namespace

ComputePool::ComputePool(int threadCount)
    : ComputePool(threadCount, threadCount)
{
}

ComputePool::ComputePool(int lightThreads, int fullThreads)
    : ComputePool(lightThreads, fullThreads, Priority::usual)
{
}

ComputePool::ComputePool(int lightThreads, int fullThreads, Priority priority)
    : m_lightThreads(std::clamp(lightThreads, 1, std::max(1, fullThreads)))
    , m_width(m_lightThreads)
{
    for (int i = 1; i < std::max(1, fullThreads); ++i)
        m_workers.emplace_back([this, priority, worker = i - 1] {
            if (priority == Priority::background)
                lowerToBackgroundPriority();
            workerLoop(worker);
        });
}

ComputePool::~ComputePool()
{
    m_stopping.store(true);
    m_generation.fetch_add(1);
    {
        std::lock_guard lock(m_sleepMutex);
    }
    m_wake.notify_all();
    {
        std::lock_guard lock(m_widthMutex);
    }
    m_widthChanged.notify_all();
    for (auto& worker : m_workers)
        worker.join();
}

// Matrix products gain little beyond eight threads, and the rest of the desktop keeps cores.
int ComputePool::defaultThreadCount()
{
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

int ComputePool::physicalCoreCount()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::set<std::pair<std::string, std::string>> cores;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        const std::string topology =
            "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
        // A processor whose topology is not shown counts as a core of its own.
        const std::string package = firstLine(topology + "physical_package_id");
        const std::string core = firstLine(topology + "core_id");
        cores.emplace(package.empty() && core.empty() ? "cpu" + std::to_string(cpu) : package,
                      core);
    }
    return std::max(1, static_cast<int>(cores.size()));
}

ComputePool::FullWidth::FullWidth(ComputePool& pool)
    : m_pool(pool)
{
    m_pool.changeFullWidthHolders(+1);
}

ComputePool::FullWidth::~FullWidth()
{
    m_pool.changeFullWidthHolders(-1);
}

ComputePool::Background::Background()
    : m_previous(std::exchange(t_inBackground, true))
{
}

ComputePool::Background::~Background()
{
    t_inBackground = m_previous;
}

void ComputePool::changeFullWidthHolders(int change)
{
    {
        std::lock_guard lock(m_widthMutex);
        m_fullWidthHolders += change;
        m_fullWidthHeld.store(m_fullWidthHolders > 0);
        m_width.store(m_fullWidthHolders > 0 ? fullThreadCount() : m_lightThreads);
    }
    m_widthChanged.notify_all();
}

ComputePool& ComputePool::shared()
{
    return ScopedOverride<ComputePool>::required("on-device engine's compute pool");
}

ComputePool& ComputePool::backgroundPool()
{
    std::call_once(m_backgroundPoolMade, [this] {
        m_backgroundPool.reset(new ComputePool(fullThreadCount(), fullThreadCount(), Priority::background));
    });
    return *m_backgroundPool;
}

void ComputePool::run(std::size_t count, Task body)
{
    if (t_inBackground && !m_fullWidthHeld.load())
        backgroundPool().runHere(count, body);
    else
        runHere(count, body);
}

void ComputePool::runHere(std::size_t count, Task body)
{
    if (count == 0)
        return;
    if (count == 1 || m_workers.empty()) {
        for (std::size_t i = 0; i < count; ++i)
            body(i);
        return;
    }
    std::lock_guard submit(m_submitMutex);
    Job job{body, count};
    m_job.store(&job);
    m_generation.fetch_add(1);
    if (m_sleepers.load() > 0) {
        // Taking the mutex orders this wake after a sleeper's last look at the generation.
        {
            std::lock_guard lock(m_sleepMutex);
        }
        m_wake.notify_all();
    }
    drain(job);
    int spins = 0;
    while (job.finished.load(std::memory_order_acquire) != count)
        relax(spins);
    // A worker that saw this job may still hold its pointer: wait until none can.
    m_job.store(nullptr);
    while (m_active.load() != 0)
        relax(spins);
}

void ComputePool::drain(Job& job)
{
    for (;;) {
        const std::size_t index = job.next.fetch_add(1, std::memory_order_relaxed);
        if (index >= job.count)
            return;
        job.body(index);
        job.finished.fetch_add(1, std::memory_order_release);
    }
}

void ComputePool::waitForJob(unsigned long seen)
{
    const auto spinUntil = std::chrono::steady_clock::now() + kSpinTime;
    int spins = 0;
    do {
        for (int i = 0; i < kSpinsPerClockRead; ++i) {
            if (m_generation.load(std::memory_order_acquire) != seen)
                return;
            relax(spins);
        }
    } while (std::chrono::steady_clock::now() < spinUntil);
    std::unique_lock lock(m_sleepMutex);
    m_sleepers.fetch_add(1);
    m_wake.wait(lock, [&] { return m_generation.load() != seen; });
    m_sleepers.fetch_sub(1);
}

void ComputePool::waitForWidth(int worker)
{
    std::unique_lock lock(m_widthMutex);
    m_widthChanged.wait(lock, [&] { return worker + 1 < m_width.load() || m_stopping.load(); });
}

void ComputePool::workerLoop(int worker)
{
    unsigned long seen = 0;
    for (;;) {
        if (worker + 1 >= m_width.load(std::memory_order_relaxed)) {
            waitForWidth(worker);
            if (m_stopping.load())
                return;
            // `seen` stays as it was, so that a job handed out while this worker woke is joined.
        }
        waitForJob(seen);
        seen = m_generation.load();
        if (m_stopping.load())
            return;
        if (worker + 1 >= m_width.load(std::memory_order_relaxed))
            continue;
        // Counted before the pointer is read, so that the submitter, which clears the pointer
        // before it waits for the count to fall to zero, never returns while this thread
        // could still reach its job.
        m_active.fetch_add(1);
        if (Job* job = m_job.load())
            drain(*job);
        m_active.fetch_sub(1);
    }
}

} // namespace quillon::whisper
