#pragma once
// A mouse button as a second talk key: every event of the chosen button is swallowed while it is
// the talk key; a press while idle starts at once, a release after 0.5 s or more stops, a
// shorter click leaves the recording running, and a click during a recording stops it at the
// release. The choice is the setting "mouseTalkButton". Main thread only.

#include "core/Timer.h"
#include "platform/InputEvents.h"
#include "services/Notifications.h"

#include <functional>
#include <memory>
#include <optional>

namespace quillon::input {

class MouseTalkKey
{
public:
    // The raw values are the mouse button numbers.
    enum class Button { off = 0, middle = 2, back = 3, forward = 4 };
    static std::optional<Button> buttonFromRawValue(qint64 raw);
    // The setting's button; off for anything but 2, 3 and 4.
    static Button chosenButton();

    explicit MouseTalkKey(platform::InputEvents& events = platform::inputEvents(),
                          NotificationCenter& center = notifications());
    ~MouseTalkKey();
    MouseTalkKey(const MouseTalkKey&) = delete;
    MouseTalkKey& operator=(const MouseTalkKey&) = delete;

    // Queued onto the main executor, never run inside the tap.
    std::function<void()> onStart = [] {};
    std::function<void()> onStop = [] {};
    std::function<bool()> isRecording = [] { return false; };

    void start();
    // Installs or removes the tap for the current setting.
    void update();
    // The button is the talk key now (read for every mouse event).
    static bool isTalkButton(int button);
    platform::TapVerdict tapCallback(const platform::PointerEvent& event);
    bool hasTap() const { return m_tap.has_value(); }

private:
    bool installTap();
    void removeTap();
    void down();
    void up();
    void queue(const std::function<void()>& callback);

    platform::InputEvents& m_events;
    NotificationCenter& m_center;
    std::optional<int> m_tap;
    Timer m_retryTimer;
    NotificationObservation m_observation;
    std::optional<double> m_downAt;
    bool m_wasRecording = false;
    bool m_startedByThisPress = false;
    // Queued callbacks hold it weakly and do nothing once this key is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quillon::input
