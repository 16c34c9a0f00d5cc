#pragma once
// Work that must be done whenever the process ends normally, and an end of the process that does
// that work but skips the destructors of static objects.

#include <functional>
#include <memory>

namespace quillon {

// Runs `work` when the process ends by returning from main or through std::exit, or through
// exitWithoutStaticTeardown; later work runs first.
void atProcessExit(std::function<void()> work);

// Runs the exit work, flushes the standard streams and ends the process with `status` without
// running the destructors of static objects; a sanitizer build runs its leak check first, which
// it would otherwise run after them.
[[noreturn]] void exitWithoutStaticTeardown(int status);

// While it lives, an end of the process through std::exit from inside a library, on the thread
// that made it (the toolkit's, on the main thread, when the X server goes away), first runs
// `rescue`, then the exit work, and ends the process with status 1 at once: the destructors of
// static objects would race the threads still running. Newer rescues run first; a rescue must
// not wait for the event loop.
class UnplannedExitRescue
{
public:
    explicit UnplannedExitRescue(std::function<void()> rescue);
    ~UnplannedExitRescue();
    UnplannedExitRescue(const UnplannedExitRescue&) = delete;
    UnplannedExitRescue& operator=(const UnplannedExitRescue&) = delete;
};

// Keeps `owned` alive to the end of the process, never destroying it: for a thing its owner let
// go of while work still running may use it. Held from a global, so the leak checker at exit does
// not take it for a lost one. Any thread.
void keepToProcessEnd(std::shared_ptr<void> owned);

} // namespace quillon
