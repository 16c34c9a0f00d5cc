/*
 * Turns presses of the chosen mouse button into queued start and stop calls. The setting decides
 * whether a button tap is installed; its callback swallows that button's events and passes the
 * others on. A press notes its time and whether a recording was running, and the release decides
 * from both whether to stop. A failed installation is retried by timer until it succeeds or the
 * button is turned off.
 */
#include "input/MouseTalkKey.h"

#include "core/Clock.h"
#include "platform/Defaults.h"
#include "services/TestBuild.h"

namespace quillon::input {

namespace {

using platform::PointerEvent;

constexpr double kHoldThreshold = 0.5;
constexpr Seconds kTapRetryPeriod{3.0};
const QString kSettingKey = QStringLiteral("mouseTalkButton");

} // namespace

std::optional<MouseTalkKey::Button> MouseTalkKey::buttonFromRawValue(qint64 raw)
{
    // Button 1 gives none, like every number not listed, so chosenButton falls back to off for it.
    switch (raw) {
    case 0:
        return Button::off;
    case 2:
        return Button::middle;
    case 3:
        return Button::back;
    case 4:
        return Button::forward;
    }
    return std::nullopt;
}

MouseTalkKey::Button MouseTalkKey::chosenButton()
{
    return buttonFromRawValue(platform::settings()->integer(kSettingKey)).value_or(Button::off);
}

bool MouseTalkKey::isTalkButton(int button)
{
    const Button chosen = chosenButton();
    // Off has the value 0, so without the first test events of button 0 would match while the talk
    // key is off.
    return chosen != Button::off && int(chosen) == button;
}

MouseTalkKey::MouseTalkKey(platform::InputEvents& events, NotificationCenter& center)
    : m_events(events)
    , m_center(center)
{
}

MouseTalkKey::~MouseTalkKey()
{
    removeTap();
}

void MouseTalkKey::start()
{
    m_observation =
        NotificationObservation(m_center, notification::kMouseTalkKeyChanged, [this] { update(); });
    update();
}

void MouseTalkKey::update()
{
    const Button chosen = chosenButton();
    if (chosen == Button::off) {
        removeTap();
        m_retryTimer.cancel();
        return;
    }
    // Also true for a tap already in place, so going from middle to back keeps the tap and only
    // passes the claim {3} instead of {2}.
    if (installTap()) {
        m_events.setButtonClaims(*m_tap, {int(chosen)});
        m_retryTimer.cancel();
        return;
    }
    if (!m_retryTimer.isActive()) {
        m_retryTimer = Timer::repeating(mainExecutor(), kTapRetryPeriod, [this] {
            // The setting is read again at each try, since the timer may outlast the choice that
            // started it.
            if (chosenButton() != Button::off && installTap()) {
                m_events.setButtonClaims(*m_tap, {int(chosenButton())});
                m_retryTimer.cancel();
            }
        });
    }
}

bool MouseTalkKey::installTap()
{
    if (m_tap)
        return true;
    m_tap =
        m_events.installButtonTap([this](const PointerEvent& event) { return tapCallback(event); });
    return m_tap.has_value();
}

void MouseTalkKey::removeTap()
{
    if (!m_tap)
        return;
    m_events.removeTap(*m_tap);
    m_tap.reset();
    m_downAt.reset(); // a held press is forgotten without a stop
}

platform::TapVerdict MouseTalkKey::tapCallback(const PointerEvent& event)
{
    if (TestBuild::keysYielded() || !isTalkButton(event.button))
        return platform::TapVerdict::pass;
    if (event.type == PointerEvent::Type::buttonDown)
        down();
    else if (event.type == PointerEvent::Type::buttonUp)
        up();
    return platform::TapVerdict::swallow; // drags of the talk button too
}

void MouseTalkKey::queue(const std::function<void()>& callback)
{
    // The callback is copied, so changing onStart or onStop later does not affect a call already
    // queued.
    mainExecutor().post([alive = std::weak_ptr(m_alive), callback] {
        if (alive.lock())
            callback();
    });
}

void MouseTalkKey::down()
{
    // A second down without an up keeps the time of the first.
    if (m_downAt)
        return;
    m_downAt = currentClock().uptime();
    // Read before the queued onStart can run; by the release, the recording this press started
    // would look like an earlier one.
    m_wasRecording = isRecording();
    m_startedByThisPress = !m_wasRecording;
    if (!m_wasRecording)
        queue(onStart);
}

void MouseTalkKey::up()
{
    // A release whose press was not seen here, or was forgotten with the tap, does nothing.
    if (!m_downAt)
        return;
    const double pressedAt = *m_downAt;
    m_downAt.reset();
    const double now = currentClock().uptime();
    // A press at 10.0 that started the recording leaves it running when released at 10.3 and stops
    // it when released at 10.5. A press that found a recording running stops it however short it
    // was.
    if (m_wasRecording || (m_startedByThisPress && now - pressedAt >= kHoldThreshold))
        queue(onStop);
}

} // namespace quillon::input
