#pragma once
// A serial queue whose thread runs a Qt event loop, for work that owns QObjects needing one
// (sockets: their I/O and signals are served by the loop of the thread they live on). Work runs
// first in first out; delayed work runs from the loop's timers. Under virtual time it is an
// ordinary virtual queue on the test thread, whose Qt events the test serves itself.
//
// The queue may be destroyed from any thread, its own included: the loop ends after the work
// already posted, and the thread is joined unless the destruction runs on it.

#include "core/Executor.h"

#include <memory>
#include <thread>

namespace quillon {

class EventLoopQueue : public Executor
{
public:
    explicit EventLoopQueue(std::string label);
    ~EventLoopQueue() override;
    EventLoopQueue(const EventLoopQueue&) = delete;
    EventLoopQueue& operator=(const EventLoopQueue&) = delete;

    void post(Work work) override;
    TimerHandle postAfter(Seconds delay, Work work) override;
    std::string label() const override { return m_label; }

private:
    struct Loop;
    std::string m_label;
    std::unique_ptr<Executor> m_virtual; // under virtual time
    std::shared_ptr<Loop> m_loop;        // otherwise
    std::thread m_thread;
};

} // namespace quillon
