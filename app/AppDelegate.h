#pragma once
// The application delegate: lives as long as the process and carries the launch sequence and
// the termination work. The launch does nothing yet; the subsystems add their steps.

namespace quillon::app {

class AppDelegate
{
public:
    void applicationDidFinishLaunching();
    void applicationWillTerminate();
};

} // namespace quillon::app
