// The settings form of the pointing practice area: in the hold pointer mode the hold key held over
// the area counts one pointing for each hold, from the desktop's keys, and only in the hold mode
// (this program's own keystrokes never start a hold); the counter of those pointings, the idle
// hint under its pointer icon, the badge's check, and the pressed hint a press brings up.
#include "ui/settings/PointerTryArea.h"

#include "core/Clock.h"
#include "core/ScopedOverride.h"
#include "core/VirtualTime.h"
#include "platform/Defaults.h"
#include "platform/MemoryDefaults.h"
#include "platform/sim/SimInputEvents.h"
#include "pointing/PointerColor.h"
#include "pointing/PointerHoldKey.h"
#include "pointing/PointerMode.h"
#include "services/L.h"
#include "tests/ui/ReducedMotion.h"
#include "tests/ui/looks/PaintRecorder.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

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

namespace {

// The settings form of the area as the user sees it: what it draws when idle, after a press and
// while its badge shows.
class TryAreaLook : public ::testing::Test
{
protected:
    TryAreaLook() { m_localisation.preferredLanguages = QStringList{QStringLiteral("en")}; }

    void frames(double seconds)
    {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            m_time.advance(1.0 / 60);
            QApplication::processEvents();
        }
    }

    // The texts the area draws now, as a screen would show them.
    static std::vector<test::PaintedText> drawnTexts(PointerTryArea& area)
    {
        test::PaintRecorder recorder(area.size());
        area.render(&recorder);
        return recorder.texts();
    }
    static const test::PaintedText* drawn(const std::vector<test::PaintedText>& texts,
                                          const QString& text)
    {
        for (const test::PaintedText& each : texts)
            if (each.text == text)
                return &each;
        return nullptr;
    }

    LocalisationHooks m_localisation;
    std::shared_ptr<platform::MemoryDefaults> m_defaults =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_defaults};
    platform::sim::SimInputEvents m_events;
    ScopedOverride<platform::InputEvents> m_useEvents{m_events};
    quillon::testing::ReducedMotion m_reducedMotion;
    VirtualTime m_time;
};

int darkPixels(const QImage& image, const QRect& box)
{
    int dark = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 180 ? 1 : 0;
    return dark;
}

TEST_F(TryAreaLook, TheIdleHintStandsUnderThePointerIcon)
{
    // Without words the icon is all the hint draws: it stands where the stack is centred.
    PointerTryArea bare(QString(), 190, PointerTryArea::Mode::settings);
    bare.resize(350, 190);
    const QImage image = bare.grab().toImage();
    EXPECT_GT(darkPixels(image, QRect(175 - 12, 95 - 12, 24, 24)), 20) << "no pointer icon";

    // With words the icon stands above them, 6 points apart, the two centred together.
    PointerTryArea area(L("main.ptr.tryHint"), 190, PointerTryArea::Mode::settings);
    area.resize(350, 190);
    const auto texts = drawnTexts(area);
    const test::PaintedText* hint = drawn(texts, L("main.ptr.tryHint"));
    ASSERT_TRUE(hint);
    const QImage withText = area.grab().toImage();
    const int iconTop = int(hint->rect.top()) - 6 - 24;
    EXPECT_GT(darkPixels(withText, QRect(175 - 12, iconTop, 24, 24)), 20)
        << "no icon above the hint";
    EXPECT_NEAR(iconTop + (hint->rect.bottom() - iconTop) / 2, 95, 3) << "the stack is centred";
}

// The badge's dot: the laser-coloured pixels of the band at the top.
QRect badgeDot(const QImage& image)
{
    const QColor laser = PointerColor::current().color();
    QRect dot;
    for (int y = 12; y < 40; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - laser.red()) + std::abs(pixel.green() - laser.green()) +
                    std::abs(pixel.blue() - laser.blue()) <
                30)
                dot |= QRect(x, y, 1, 1);
        }
    return dot;
}

TEST_F(TryAreaLook, TheBadgeDotCarriesAWhiteCheck)
{
    PointerTryArea area(L("main.ptr.tryHint"), 190, PointerTryArea::Mode::settings);
    area.resize(350, 190);
    area.setNote(PointerTryModel::Note{QStringLiteral("Noted"), PointerTryArea::frameNow()});
    const QImage image = area.grab().toImage();
    const QRect dot = badgeDot(image);
    ASSERT_FALSE(dot.isEmpty()) << "no badge";
    EXPECT_NEAR(dot.width(), 16, 2);
    // White inside the dot itself, not in the card's corners of its box.
    const QPointF centre = QRectF(dot).center();
    const double inside = dot.width() / 2.0 - 2;
    int white = 0;
    for (int y = dot.top(); y <= dot.bottom(); ++y)
        for (int x = dot.left(); x <= dot.right(); ++x)
            if (std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) < inside)
                white += qGray(image.pixel(x, y)) > 235 ? 1 : 0;
    EXPECT_GT(white, 6) << "no check mark on the dot";
}

TEST_F(TryAreaLook, TheBadgeStandsInTheTopTrailingCornerItsDotFirst)
{
    // Its capsule 12 from the corner, the text 10 inside the capsule's trailing end.
    constexpr double kTextEnd = 12 + 10;
    const struct
    {
        const char* name;
        Qt::LayoutDirection direction;
    } cases[] = {{"left to right", Qt::LeftToRight}, {"right to left", Qt::RightToLeft}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PointerTryArea area(L("main.ptr.tryHint"), 190, PointerTryArea::Mode::settings);
        area.setLayoutDirection(c.direction);
        area.resize(350, 190);
        area.setNote(PointerTryModel::Note{QStringLiteral("Noted"), PointerTryArea::frameNow()});
        const auto texts = drawnTexts(area);
        const test::PaintedText* text = drawn(texts, QStringLiteral("Noted"));
        ASSERT_TRUE(text) << "no badge text";
        const QRect dot = badgeDot(area.grab().toImage());
        ASSERT_FALSE(dot.isEmpty()) << "no badge dot";
        if (c.direction == Qt::LeftToRight) {
            EXPECT_NEAR(text->rect.right(), 350 - kTextEnd, 2);
            EXPECT_LT(dot.right(), text->rect.left()) << "the text before the dot";
        } else {
            EXPECT_NEAR(text->rect.left(), kTextEnd, 2);
            EXPECT_GT(dot.left(), text->rect.right()) << "the text before the dot";
        }
    }
}

TEST_F(TryAreaLook, APressShowsThePressedHintAtTheBottomForTwoAndAHalfSeconds)
{
    PointerTryArea area(L("main.ptr.tryHint"), 190, PointerTryArea::Mode::settings);
    area.resize(500, 190);
    area.show();
    const QPoint centre = area.rect().center();
    // From elsewhere: a move to where the pointer already is moves nothing.
    QTest::mouseMove(&area, QPoint(5, 5));
    QTest::mouseMove(&area, centre);
    frames(0.1);
    EXPECT_FALSE(drawn(drawnTexts(area), L("main.ptr.tryPressed")));
    QTest::mousePress(&area, Qt::LeftButton, {}, centre);
    frames(0.1);
    QTest::mouseRelease(&area, Qt::LeftButton, {}, centre);
    frames(0.1);
    {
        const auto texts = drawnTexts(area);
        const test::PaintedText* pressed = drawn(texts, L("main.ptr.tryPressed"));
        ASSERT_TRUE(pressed) << "no pressed hint";
        EXPECT_NEAR(pressed->rect.center().x(), 250, 2) << "centred";
        // Its capsule's padding (6) and the inset (12) below it.
        EXPECT_NEAR(pressed->rect.bottom(), 190 - 12 - 6, 3);
    }
    frames(2.5);
    EXPECT_FALSE(drawn(drawnTexts(area), L("main.ptr.tryPressed"))) << "still shown after 2.5 s";
}

TEST_F(HoldArea, TheCounterShowsTheRecognisedPointingsAtTheBottomLeadingCorner)
{
    m_defaults->setString("pointerMode", PointerMode(PointerMode::hold).rawValue());
    PointerTryArea area(L("main.ptr.tryHint"), 190, PointerTryArea::Mode::settings);
    area.resize(350, 190);
    area.show();
    // From elsewhere: a move to where the pointer already is moves nothing.
    QTest::mouseMove(&area, QPoint(5, 5));
    QTest::mouseMove(&area, area.rect().center());
    frames(0.1);
    const auto counter = [&area] {
        test::PaintRecorder recorder(area.size());
        area.render(&recorder);
        for (const test::PaintedText& text : recorder.texts())
            if (text.text.startsWith(L("main.ptr.tryCount", {1}).chopped(1)))
                return std::optional(text);
        return std::optional<test::PaintedText>();
    };
    EXPECT_FALSE(counter()) << "nothing counted yet";
    press(key.modifierFlag() | key.ownBits(), platform::KeyEvent::Origin::outside);
    frames(0.6);
    press(0, platform::KeyEvent::Origin::outside);
    frames(0.1);
    ASSERT_EQ(area.model().count(), 1);
    const std::optional<test::PaintedText> shown = counter();
    ASSERT_TRUE(shown) << "no counter";
    EXPECT_EQ(shown->text, L("main.ptr.tryCount", {1}));
    EXPECT_NEAR(shown->rect.left(), 12, 1);
    EXPECT_NEAR(shown->rect.bottom(), 190 - 12, 3);
}

} // namespace
