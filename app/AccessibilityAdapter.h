#pragma once
// The accessibility port over the accessibility layer: the key-down screen read runs on the pool
// and is stored as the session's ".screen-context.json"; web accessibility is switched on and
// restored by the shared web-accessibility session; trust is whether the accessibility bus
// answers, and the window pids come from the on-screen window list.

#include "app/ControllerPorts.h"

namespace quillon::app {

class AccessibilityAdapter : public AccessibilityPort
{
public:
    bool trusted() const override;
    void promptForTrust() override;
    void noteFrontApp(std::optional<qint64> pid) override;
    void prepare(qint64 pid, bool front) override;
    std::vector<qint64> windowPids() const override;
    void setRecording(bool recording) override;
    void dictationFinished() override;
    void restoreLeftovers() override;
    void restoreAll(double limit) override;
    std::shared_ptr<ScreenContextRead> startScreenContext(const FrontApplication& front,
                                                          double keyDown) override;
};

} // namespace quillon::app
