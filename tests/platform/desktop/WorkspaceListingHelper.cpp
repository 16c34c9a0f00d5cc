// Lists the desktop's applications once, in a process of its own so that it opens its own X
// connection: prints "running N" and "front PID" (or "front none").
#include "platform/DesktopConnection.h"
#include "platform/linux/DesktopWorkspace.h"

#include <cstdio>

int main()
{
    const quillon::platform::ScopedDesktopConnection desktop;
    const quillon::platform::DesktopWorkspace workspace;
    std::printf("running %zu\n", workspace.runningApplications().size());
    const auto front = workspace.frontApplication();
    if (front)
        std::printf("front %lld\n", static_cast<long long>(front->pid));
    else
        std::printf("front none\n");
    return 0;
}
