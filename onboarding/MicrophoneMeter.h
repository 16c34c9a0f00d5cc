#pragma once
// The microphone step's capture of the default source: its buffers prove that the microphone
// delivers audio and drive the meter. Opened on entering the step and on device changes, closed
// on leaving it; the opening runs off the main thread, the levels are handed to the main executor.

#include "onboarding/DesktopPermissions.h"

#include <functional>
#include <memory>

namespace quillon::onboarding {

class MicrophoneMeter
{
public:
    // Told on the main executor: every smoothed level, and the first buffer or a failure.
    struct Listener
    {
        std::function<void(double level)> level;
        std::function<void()> factsChanged;
    };
    explicit MicrophoneMeter(Listener listener);
    ~MicrophoneMeter();

    // Does nothing while a capture runs or opens. After a failed start the failure stays in
    // the facts until this start hears audio or fails too; a stop forgets it.
    void start();
    void stop();
    bool running() const;
    CaptureFacts facts() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace quillon::onboarding
