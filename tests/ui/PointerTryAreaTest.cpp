// The settings form of the pointing practice area in the hold pointer mode: the hold key held
// over the area counts one pointing for each hold, from the desktop's keys, and only in the hold
// mode; this program's own keystrokes never start a hold.
#include "ui/PointerTryArea.h"

#include "core/Clock.h"
#include "core/ScopedOverride.h"
#include "core/VirtualTime.h"
#include "platform/Defaults.h"
#include "platform/MemoryDefaults.h"
#include "platform/sim/SimInputEvents.h"
#include "pointing/PointerHoldKey.h"
#include "pointing/PointerMode.h"
#include "services/L.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;

namespace {

class HoldArea : public ::testing::Test
{
protected:
    HoldArea() { m_defaults->setString("pointerHoldKey", PointerHoldKey(key).rawValue()); }

    // Shows the area in the mode and holds the key over it for the time.
    int holdsCounted(PointerMode mode, platform::KeyEvent::Origin origin)
    {
        m_defaults->setString("pointerMode", mode.rawValue());
        PointerTryArea area(L("main.ptr.tryHint"), 190, PointerTryArea::Mode::settings);
        area.resize(350, 190);
        area.show();
        QTest::mouseMove(&area, area.rect().center());
        frames(0.1);
        press(key.modifierFlag() | key.ownBits(), origin);
        frames(0.6);
        press(0, origin);
        frames(0.1);
        return area.model().count();
    }

    void press(std::uint64_t flags, platform::KeyEvent::Origin origin)
    {
        m_events.postKey({.type = platform::KeyEvent::Type::flagsChanged,
                          .keyCode = keycode::kRightOption,
                          .flags = flags,
                          .time = currentClock().hostTime(),
                          .origin = origin});
    }

    void frames(double seconds)
    {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            m_time.advance(1.0 / 60);
            QApplication::processEvents();
        }
    }

    const PointerHoldKey key = PointerHoldKey::rightOption;
    LocalisationHooks m_localisation;
    std::shared_ptr<platform::MemoryDefaults> m_defaults =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_defaults};
    platform::sim::SimInputEvents m_events;
    ScopedOverride<platform::InputEvents> m_useEvents{m_events};
    VirtualTime m_time;
};

TEST_F(HoldArea, AHoldOfTheKeyOverTheAreaCountsOncePerHoldInTheHoldModeOnly)
{
    const struct
    {
        const char* name;
        PointerMode mode;
        platform::KeyEvent::Origin origin;
        int counted;
    } cases[] = {
        {"the hold mode", PointerMode::hold, platform::KeyEvent::Origin::outside, 1},
        {"the automatic mode", PointerMode::automatic, platform::KeyEvent::Origin::outside, 0},
        {"this program's own keys", PointerMode::hold, platform::KeyEvent::Origin::thisProcess, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(holdsCounted(c.mode, c.origin), c.counted);
    }
}

} // namespace
