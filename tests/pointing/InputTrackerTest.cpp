/*
 * Drives the input tracker through simulated displays, input events, windows and settings on a
 * virtual clock, then checks the events it hands over when stopped. The fixture's start() places
 * the pointer and makes the tracker with spy overlays, the helpers post presses, drags and keys,
 * and stop() advances the clock until the asynchronous stop delivers. Tests cover the choice
 * between click and drag, merging of double clicks, hold mode, move sampling, a second display and
 * the delayed reading of selections. Two tests call the static captureEvents() directly, without a
 * tracker or clock.
 */
#include "pointing/InputTracker.h"
#include "services/SessionFiles.h"

#include "core/VirtualTime.h"
#include "platform/DesktopConnection.h"
#include "platform/MemoryDefaults.h"
#include "platform/sim/SimDisplays.h"
#include "platform/sim/SimInputEvents.h"
#include "platform/sim/SimWindowList.h"
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using Kind = InputEvent::Kind;
using platform::PointerEvent;

namespace {

// Records what the tracker asks of an overlay, and keeps the drag mark's state.
class OverlaySpy : public LaserOverlay
{
public:
    explicit OverlaySpy(QRectF bounds)
        : m_bounds(bounds)
    {
    }
    QRectF bounds() const override { return m_bounds; }
    void setActive(bool active) override { m_active = active; }
    bool isActive() const override { return m_active; }
    // One entry is added per frame whether lit or not, so the length of the list also counts the
    // frames.
    void updateTrail(bool lit, QPointF, double) override { litFrames.push_back(lit); }
    void clickMark(QPointF p) override { clicks.push_back(p); }
    // A drag leaves a mark only while the overlay is active, so an inactive overlay never reports
    // one.
    void dragMark(QPointF) override { m_drag = m_active; }
    bool hasDragMark() const override { return m_drag; }
    void extendDragMark(QPointF) override {}
    // A ring counts only when a drag mark is there to be closed, and it uses the mark up. So rings
    // == 1 proves that a drag was both marked and finished on this overlay.
    void ringMark(QPointF) override
    {
        if (m_drag)
            ++rings;
        m_drag = false;
    }
    void removeDragMark() override { m_drag = false; }
    void refreshColors() override {}
    void orderOut() override { orderedOut = true; }

    std::vector<bool> litFrames;
    std::vector<QPointF> clicks;
    int rings = 0;
    bool orderedOut = false;

private:
    QRectF m_bounds;
    bool m_active = true;
    bool m_drag = false;
};

// The order of the members matters, as they are destroyed in reverse: each simulated part stands
// before the scope that installs it, and the tracker comes after them and after the functions its
// desktop calls. A new fake belongs above m_tracker, followed directly by its scope.
class Tracking : public ::testing::Test
{
protected:
    VirtualTime m_time;
    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_scopedSettings{m_store};
    platform::sim::SimInputEvents m_input;
    platform::ScopedInputEvents m_scopedInput{m_input};
    platform::sim::SimDisplays m_displays;
    platform::ScopedDisplays m_scopedDisplays{m_displays};
    platform::sim::SimWindowList m_windows;
    platform::ScopedWindowList m_scopedWindows{m_windows};
    // The connection the workspace reads the desktop through, as the application's services put one
    // in place.
    platform::ScopedDesktopConnection m_desktop;

    // Positions in events are fractions of their display, so with this size (100, 100) becomes x =
    // 0.1 and y = 0.125.
    const QRectF m_main{0, 0, 1000, 800};
    // The second display joins the first at x = 1000. It is 500 by 400 in desktop coordinates but
    // has a size of 1000 by 800, and it is the latter that events report as screenSize.
    const OtherScreen m_lg{7, QRectF(1000, 0, 500, 400), QStringLiteral("LG"), QSize(1000, 800)};
    std::shared_ptr<OverlaySpy> m_mainOverlay = std::make_shared<OverlaySpy>(m_main);
    std::shared_ptr<OverlaySpy> m_lgOverlay = std::make_shared<OverlaySpy>(m_lg.bounds);

    // Tests that expect selection reads set this before start().
    bool m_trusted = false;
    std::function<bool(qint64)> m_settling = [](qint64) { return false; };
    std::function<std::optional<QString>(QPointF)> m_selection = [](QPointF) {
        return std::optional<QString>();
    };
    // The virtual times of the selection reads.
    std::vector<double> m_selectionReads;
    std::vector<double> m_onPressTimes;
    std::shared_ptr<InputTracker> m_tracker;
    double m_startedAt = 0;

    // Starts from the real desktop and replaces the parts that would ask other programs. The
    // replacements go through the fixture's members at call time, so a test may exchange
    // m_settling or m_selection later. The label carries the search radius, which lets a test
    // check the radius the tracker asked with.
    InputTracker::Desktop desktop()
    {
        InputTracker::Desktop d = InputTracker::Desktop::real();
        d.trusted = [this] { return m_trusted; };
        d.prepareWebAccess = [](qint64) {};
        d.isSettling = [this](qint64 pid) { return m_settling(pid); };
        d.selectedText = [this](QPointF p) {
            // The read is noted before m_selection runs, so a function that looks at the size of
            // the list already counts its own read: the fourth read sees 4.
            m_selectionReads.push_back(m_time.now());
            return m_selection(p);
        };
        d.elementLabel = [](QPointF, double radius) -> std::optional<QString> {
            QString label = QStringLiteral("button「OK」 r=");
            label += QString::number(radius);
            return label;
        };
        return d;
    }

    // The mode is saved before the tracker is made. The virtual clock is not reset when a test
    // starts several trackers in a loop, so m_startedAt is kept to turn clock times into times
    // within the session.
    void start(PointerMode mode = PointerMode::automatic)
    {
        PointerMode::save(mode);
        m_displays.setPointer(QPointF(500, 500));
        m_tracker = InputTracker::make(desktop());
        m_tracker->onPress = [this](double t) { m_onPressTimes.push_back(t); };
        m_startedAt = m_time.now();
        m_tracker->start(m_mainOverlay, {{m_lg, m_lgOverlay}}, m_startedAt, m_main);
    }

    void pointerTo(QPointF p) { m_displays.setPointer(p); }
    // The user puts Left Option down, the pointer key of hold mode.
    void holdLeftOption()
    {
        // The physical state is set along with the event so that the two agree; the detector's own
        // tests show that a hold ends once the physical flags read as released.
        const std::uint64_t option = modifier::kOption | modifier::kLeftOption;
        m_input.setPhysicalModifierFlags(option);
        m_input.postKey({.type = platform::KeyEvent::Type::flagsChanged,
                         .keyCode = keycode::kLeftOption,
                         .flags = option,
                         .time = m_time.now()});
    }
    void post(PointerEvent::Type type, QPointF p, int button = mousebutton::kLeft,
              std::uint64_t flags = 0)
    {
        // The pointer moves first, so code that asks the displays for its position and code that
        // reads the event see the same point.
        pointerTo(p);
        m_input.postPointer(
            {.type = type, .button = button, .position = p, .flags = flags, .time = m_time.now()});
    }
    void press(QPointF p, int button = mousebutton::kLeft, std::uint64_t flags = 0)
    {
        post(PointerEvent::Type::buttonDown, p, button, flags);
    }
    void release(QPointF p, int button = mousebutton::kLeft)
    {
        post(PointerEvent::Type::buttonUp, p, button);
    }
    void dragTo(QPointF p) { post(PointerEvent::Type::dragged, p); }

    // stop() of the tracker is asynchronous and may wait for outstanding facts, so the clock has
    // to move on before there is a result. Five virtual seconds are also enough for facts that
    // arrive after the tracker has stopped waiting. If no result came, the test fails and goes on
    // with an empty list.
    std::vector<InputEvent> stop()
    {
        std::optional<std::vector<InputEvent>> result;
        spawn(m_time.main(), m_tracker->stop(),
              [&](std::vector<InputEvent> events) { result = std::move(events); });
        m_time.advance(5);
        EXPECT_TRUE(result.has_value());
        return result.value_or(std::vector<InputEvent>{});
    }

    // Moves are sampled as time passes, so their number depends on how long a test lets the clock
    // run; most tests compare the other kinds.
    static std::vector<InputEvent> withoutMoves(const std::vector<InputEvent>& events)
    {
        std::vector<InputEvent> kept;
        for (const InputEvent& e : events) {
            if (e.kind != Kind::move)
                kept.push_back(e);
        }
        return kept;
    }

    // The title "Notes" and the number 42 are fixed, and tests find them again as window and
    // windowID of an event. Only process, owner, frame and layer vary.
    static QVariant window(qint64 pid, const QString& owner, QRectF frame, int layer = 0)
    {
        return QVariantMap{{"pid", pid},
                           {"ownerName", owner},
                           {"name", QStringLiteral("Notes")},
                           {"number", 42},
                           {"layer", layer},
                           {"bounds", QVariantMap{{"X", frame.x()},
                                                  {"Y", frame.y()},
                                                  {"Width", frame.width()},
                                                  {"Height", frame.height()}}}};
    }
};

} // namespace

TEST_F(Tracking, ClickOrDragAtSixPoints)
{
    struct Case
    {
        double distance;
        Kind kind;
    };
    // The threshold itself still counts as a click: a distance of 6.0 gives a click and 6.01 a
    // drag. Both carry the time and place of the press, and the drag adds its end 0.4 s later.
    for (const Case& each : {Case{6.0, Kind::click}, Case{6.01, Kind::drag}}) {
        SCOPED_TRACE(each.distance);
        start();
        m_time.advance(1);
        press({100, 100});
        const double pressT = m_time.now() - m_startedAt;
        m_time.advance(0.2);
        dragTo({100 + each.distance, 100});
        m_time.advance(0.2);
        release({100 + each.distance, 100});
        const std::vector<InputEvent> events = withoutMoves(stop());
        ASSERT_EQ(events.size(), 1u);
        const InputEvent& e = events[0];
        EXPECT_EQ(e.kind, each.kind);
        EXPECT_DOUBLE_EQ(e.t, pressT);
        EXPECT_DOUBLE_EQ(e.x, 0.1);
        EXPECT_DOUBLE_EQ(e.y, 0.125);
        EXPECT_EQ(e.button, QStringLiteral("left"));
        if (each.kind == Kind::drag) {
            EXPECT_DOUBLE_EQ(*e.endT, pressT + 0.4);
            EXPECT_DOUBLE_EQ(*e.endX, (100 + each.distance) / 1000);
            ASSERT_TRUE(e.path);
            EXPECT_EQ(e.path->size(), 3u); // press, the sample 0.2 s on, release
            EXPECT_EQ(m_mainOverlay->rings, 1);
        } else {
            EXPECT_EQ(e.clickCount, 1);
            EXPECT_EQ(m_mainOverlay->clicks.size(), 1u);
        }
        // The fixture lives through both rounds, so the press times and clicks are emptied for the
        // next one. The rings need no reset, as just the second round draws one.
        EXPECT_EQ(m_onPressTimes, std::vector<double>{pressT});
        m_onPressTimes.clear();
        m_mainOverlay->clicks.clear();
    }
}

// Six presses besides the middle one would be seven; here six are posted with the talk button
// among them, and that one yields no event and uses up no id, so the ids run 1, 2, 3. Control
// turns a left click into a right one unless it is Right Ctrl alone, and the back button is
// reported as "middle". Pauses of 2 s keep neighbouring presses from merging.
TEST_F(Tracking, ButtonsOfClicks)
{
    m_windows.setWindows({window(4242, "Editor", QRectF(0, 0, 1000, 800))});
    m_store->setInteger("mouseTalkButton", 2);
    start();
    m_time.advance(1);
    press({10, 10}, mousebutton::kLeft, modifier::kControl);
    release({10, 10});
    m_time.advance(2);
    press({20, 20}, mousebutton::kRight);
    m_time.advance(2);
    press({30, 30}, mousebutton::kMiddle); // the mouse talk key
    m_time.advance(2);
    press({40, 40}, mousebutton::kBack);
    m_time.advance(2);
    // Right Ctrl is the talk key, held through the dictation: no Control of the click.
    press({50, 50}, mousebutton::kLeft, modifier::kControl | modifier::kRightControl);
    release({50, 50});
    m_time.advance(2);
    press({60, 60}, mousebutton::kLeft,
          modifier::kControl | modifier::kRightControl | modifier::kLeftControl);
    release({60, 60});
    const std::vector<InputEvent> events = withoutMoves(stop());
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[3].button, QStringLiteral("left"));
    EXPECT_EQ(events[4].button, QStringLiteral("right"));
    EXPECT_EQ(events[0].button, QStringLiteral("right"));
    EXPECT_EQ(events[1].button, QStringLiteral("right"));
    EXPECT_EQ(events[2].button, QStringLiteral("middle"));
    EXPECT_EQ(events[2].x, 0.04);
    EXPECT_EQ(events[2].app, QStringLiteral("Editor"));
    EXPECT_EQ(events[2].window, QStringLiteral("Notes"));
    EXPECT_EQ(events[2].windowID, 42);
    EXPECT_EQ((std::vector<std::int64_t>{*events[0].id, *events[1].id, *events[2].id}),
              (std::vector<std::int64_t>{1, 2, 3}));
}

// The program's own menus, pill and result card take the clicks that start and stop it; they are
// none of the user's doing in the dictated-about application.
TEST_F(Tracking, ClicksOnTheProgramsOwnWindowsAreNoEventsOfTheSession)
{
    constexpr int kMenuLayer = 101;
    const QRectF menu(100, 100, 200, 300);
    // The menu lies over an editor window that fills the display, so a press at its centre is
    // inside both frames. Ignoring it therefore depends on finding the frontmost window and
    // comparing its process with this one.
    m_windows.setWindows({window(QCoreApplication::applicationPid(), "quillon", menu, kMenuLayer),
                          window(4242, "Editor", QRectF(0, 0, 1000, 800))});
    start();
    struct Press
    {
        const char* name;
        int button;
    };
    for (const Press& each :
         {Press{"left", mousebutton::kLeft}, Press{"right", mousebutton::kRight},
          Press{"back", mousebutton::kBack}}) {
        SCOPED_TRACE(each.name);
        m_time.advance(2);
        press(menu.center(), each.button);
        release(menu.center(), each.button);
    }
    m_time.advance(2);
    press({600, 600});
    release({600, 600});
    const std::vector<InputEvent> events = withoutMoves(stop());
    ASSERT_EQ(events.size(), 1u) << "only the click on the editor";
    EXPECT_EQ(events[0].app, QStringLiteral("Editor"));
    EXPECT_EQ(m_onPressTimes.size(), 1u) << "the pill counts no press on the program's menu";
}

// The second press claims a click count of 2 in all rows, so the tracker itself must judge by
// time, place, button and display whether it belongs to the first. In the last row (1250, 200) and
// (500, 400) both lie at the centre of their displays, 0.5 and 0.5, so comparing fractions alone
// would merge them wrongly.
TEST_F(Tracking, DoubleClickReplacesTheClickBefore)
{
    struct Case
    {
        const char* label;
        double gap;
        QPointF second;
        int secondButton;
        QPointF first;
        bool moveBetween;
        size_t clicks;
    };
    const Case cases[] = {
        {"same spot 0.3 s apart", 0.3, {500, 400}, mousebutton::kLeft, {500, 400}, false, 1},
        {"a move between", 0.3, {500, 400}, mousebutton::kLeft, {500, 400}, true, 1},
        {"1.0 s apart", 1.0, {500, 400}, mousebutton::kLeft, {500, 400}, false, 2},
        {"0.01 of the width apart", 0.3, {510, 400}, mousebutton::kLeft, {500, 400}, false, 2},
        {"another button", 0.3, {500, 400}, mousebutton::kRight, {500, 400}, false, 2},
        {"first on the other display", 0.3, {500, 400}, mousebutton::kLeft, {1250, 200}, false, 2},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        start();
        m_time.advance(1);
        press(each.first);
        release(each.first);
        // The detour lasts 0.15 s, longer than the sampling step, so a move can be recorded
        // between the two clicks. The total gap stays at 0.3 s, and the earlier click must be
        // found past that move.
        if (each.moveBetween) {
            pointerTo({700, 700});
            m_time.advance(0.15);
            pointerTo(each.first);
            m_time.advance(each.gap - 0.15);
        } else {
            m_time.advance(each.gap);
        }
        // The desktop's click count: the second press counts as a double click.
        MonitoredEvent second{.type = each.secondButton == mousebutton::kLeft
                                          ? MonitoredEvent::Type::leftMouseDown
                                          : MonitoredEvent::Type::rightMouseDown,
                              .location = each.second,
                              .clickCount = 2};
        m_tracker->dispatch(second);
        second.type = MonitoredEvent::Type::leftMouseUp;
        m_tracker->dispatch(second);
        const std::vector<InputEvent> events = withoutMoves(stop());
        ASSERT_EQ(events.size(), each.clicks);
        EXPECT_EQ(events.back().clickCount, 2);
        // The merged event takes the id of the second press, so its facts are looked up under 2
        // and not under 1.
        EXPECT_EQ(events.back().id, 2);
    }
}

TEST_F(Tracking, TheDesktopsPressesCountUpToDoubleClicks)
{
    start();
    m_time.advance(1);
    // No click count is given with these presses, unlike the dispatched ones above. Each press
    // replaces the click before it, so three presses 0.2 s apart leave one event with a count of
    // 3.
    for (int i = 0; i < 3; ++i) {
        press({300, 300});
        release({300, 300});
        m_time.advance(0.2);
    }
    const std::vector<InputEvent> events = withoutMoves(stop());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].clickCount, 3);
}

TEST_F(Tracking, HoldModeIgnoresPressesWithoutTheHoldKey)
{
    start(PointerMode::hold);
    m_time.advance(1);
    // Without the hold key the whole gesture is ignored: no press callback, no ring and, as the
    // event count at the end shows, no drag.
    press({100, 100});
    dragTo({200, 200});
    release({200, 200});
    EXPECT_TRUE(m_onPressTimes.empty());
    EXPECT_EQ(m_mainOverlay->rings, 0);

    // Left Option alone, held past 0.2 s, starts a hold; presses count during it.
    holdLeftOption();
    m_time.advance(0.5);
    ASSERT_TRUE(m_tracker->hold() && m_tracker->hold()->holding());
    press({300, 300});
    release({300, 300});
    pointerTo({320, 300});
    m_time.advance(0.3);
    // Stopping during the hold records the span so far.
    const std::vector<InputEvent> events = withoutMoves(stop());
    // The hold itself becomes a point event beside the click made during it. It comes first
    // because events are ordered by their start, although it is closed last.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::point);
    EXPECT_EQ(events[1].kind, Kind::click);
    EXPECT_LE(events[0].t, events[1].t);
}

TEST_F(Tracking, OnlyTheUsersKeysSpoilAHoldOfThePointerKey)
{
    using Origin = platform::KeyEvent::Origin;
    using KeyType = platform::KeyEvent::Type;
    constexpr std::uint16_t kKeyA = 0;
    const std::uint64_t option = modifier::kOption | modifier::kLeftOption;
    // Shift: the talk key may hold Control itself, which a hold then lets pass.
    const std::uint64_t optionShift = option | modifier::kShift | modifier::kLeftShift;
    // Returns a function instead of posting at once, so that the table can be built before the
    // clock runs; the event's time is read when the function is called.
    auto key = [&](KeyType type, std::uint16_t code, std::uint64_t flags, Origin origin) {
        return [=, this] {
            m_input.postKey({.type = type,
                             .keyCode = code,
                             .flags = flags,
                             .time = m_time.now(),
                             .origin = origin});
        };
    };
    const struct
    {
        const char* name;
        std::function<void()> press;
        bool stillHolding;
    } cases[] = {
        {"the user types a key", key(KeyType::keyDown, kKeyA, option, Origin::outside), false},
        {"the user adds Shift",
         key(KeyType::flagsChanged, keycode::kLeftShift, optionShift, Origin::outside), false},
        {"this program's key", key(KeyType::keyDown, kKeyA, option, Origin::thisProcess), true},
        {"this program's Shift",
         key(KeyType::flagsChanged, keycode::kLeftShift, optionShift, Origin::thisProcess), true},
        {"this program pastes", [&] { m_input.postKeystroke(keycode::kV, modifier::kCommand); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(PointerMode::hold);
        m_input.setPhysicalModifierFlags(option);
        key(KeyType::flagsChanged, keycode::kLeftOption, option, Origin::outside)();
        m_time.advance(0.5);
        ASSERT_TRUE(m_tracker->hold() && m_tracker->hold()->holding());
        c.press();
        m_time.advance(0.1);
        EXPECT_EQ(m_tracker->hold()->holding(), c.stillHolding);
        // The key is released physically before stopping, so the next round does not begin with
        // Option still down from this one.
        m_input.setPhysicalModifierFlags(0);
        stop();
    }
}

TEST_F(Tracking, FrameTickLightsOnlyTheDisplayUnderAHold)
{
    struct Case
    {
        PointerMode mode;
        bool holdKey;
        bool litSomewhere;
    };
    // The three rows show that neither the key without hold mode nor hold mode without the key
    // lights anything. With both, just the display under the pointer is lit, here the second one.
    for (const Case& each :
         {Case{PointerMode::off, true, false}, Case{PointerMode::hold, false, false},
          Case{PointerMode::hold, true, true}}) {
        SCOPED_TRACE(PointerMode(each.mode).rawValue().toStdString());
        m_mainOverlay->litFrames.clear();
        m_lgOverlay->litFrames.clear();
        start(each.mode);
        pointerTo({1200, 100}); // on the other display
        if (each.holdKey) {
            holdLeftOption();
        }
        m_time.advance(1);
        const std::vector<bool>& lg = m_lgOverlay->litFrames;
        EXPECT_EQ(std::count(lg.begin(), lg.end(), true) > 0, each.litSomewhere);
        EXPECT_EQ(
            std::count(m_mainOverlay->litFrames.begin(), m_mainOverlay->litFrames.end(), true), 0);
        // Every overlay gets every frame, about 60 a second.
        EXPECT_NEAR(double(m_mainOverlay->litFrames.size()), 60, 2);
        EXPECT_EQ(m_mainOverlay->litFrames.size(), lg.size());
        m_input.setPhysicalModifierFlags(0);
        stop();
        EXPECT_TRUE(m_mainOverlay->orderedOut && m_lgOverlay->orderedOut);
    }
}

TEST_F(Tracking, LitShotsOfAnotherDisplayAtMostEveryFifthOfASecond)
{
    m_displays.setDisplays({{1, "Main", m_main, 1, true}, {m_lg.id, "LG", m_lg.bounds, 2, false}});
    QTemporaryDir session;
    start(PointerMode::hold);
    // The shots are attached after start() but before the clock moves, so they are in place when
    // the hold begins.
    m_tracker->screenShots = ScreenShots::make(session.path(), {m_lg});
    holdLeftOption();
    pointerTo({1200, 100}); // lit on the other display
    m_time.advance(1.2);
    pointerTo({500, 400}); // lit on the recorded display: no lit shots
    m_time.advance(1.0);
    const QStringList lits =
        QDir(session.filePath(SessionFiles::kStillScreens)).entryList({"lit-*.jpg"});
    // The hold starts 0.2 s in; from then on one lit shot every 0.2 s while over the LG.
    EXPECT_GE(lits.size(), 4);
    EXPECT_LE(lits.size(), 6);
    std::vector<int> times;
    for (const QString& name : lits)
        times.push_back(name.mid(4, name.size() - 8).toInt());
    std::sort(times.begin(), times.end());
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 199);
    EXPECT_LE(times.back(), 1200);
}

TEST_F(Tracking, TheEffectSettingSwitchesTheOverlaysAtStartAndRefresh)
{
    m_store->setBool("pointerEffect", false);
    start();
    EXPECT_FALSE(m_mainOverlay->isActive());
    EXPECT_FALSE(m_lgOverlay->isActive());
    m_store->setBool("pointerEffect", true);
    m_tracker->refresh();
    EXPECT_TRUE(m_mainOverlay->isActive());
    EXPECT_TRUE(m_lgOverlay->isActive());
    stop();
}

// A resting pointer gives one move, however many ticks pass, and time over the other display adds
// none. So the two events are the arrival at (100, 100) and the one at (200, 100), whose x is 200
// / 1000.
TEST_F(Tracking, MovesAreSampledOverTheRecordedDisplayOnly)
{
    start();
    pointerTo({100, 100});
    m_time.advance(0.55); // five ticks at rest: one move
    pointerTo({1200, 100});
    m_time.advance(0.5); // on the other display: none
    pointerTo({200, 100});
    m_time.advance(0.1);
    const std::vector<InputEvent> events = stop();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].toJson().size(), 4u);
    EXPECT_DOUBLE_EQ(events[1].x, 0.2);
}

// Fractions refer to the display the drag is on: x is (1100 - 1000) / 500 = 0.2 and the end's y is
// 200 / 400 = 0.5. The ring appears on that display's overlay, and the press callback stays silent
// because it concerns the recorded display.
TEST_F(Tracking, AnOtherDisplayDragCarriesThatDisplay)
{
    start();
    m_time.advance(1);
    press({1100, 100});
    dragTo({1200, 200});
    release({1200, 200});
    const std::vector<InputEvent> events = withoutMoves(stop());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::drag);
    EXPECT_DOUBLE_EQ(events[0].x, 0.2);
    EXPECT_DOUBLE_EQ(*events[0].endY, 0.5);
    EXPECT_EQ(events[0].screen, QStringLiteral("LG"));
    EXPECT_EQ(events[0].screenSize, (std::vector<double>{1000, 800}));
    EXPECT_EQ(m_lgOverlay->rings, 1);
    EXPECT_TRUE(m_onPressTimes.empty());
}

TEST(CaptureEvents, TheWindowReachesBackToPendingLookups)
{
    std::vector<InputEvent> events;
    auto add = [&](Kind kind, double t, std::optional<std::int64_t> id = {}) {
        InputEvent e;
        e.kind = kind;
        e.t = t;
        e.id = id;
        events.push_back(e);
    };
    for (double t = 0; t < 30; t += 0.1)
        add(Kind::move, t);
    add(Kind::click, 30, 1);
    InputTracker::FactsById results{{1, {std::nullopt, QStringLiteral("label"), false}}};

    InputTracker::CaptureList list =
        InputTracker::captureEvents(events, results, std::nullopt, std::nullopt, 31, true);
    // The window opens 10 s before the newest click, 30 - 10 = 20. The moves inside it are left
    // out of the list, and the click gets its label from the results by id.
    EXPECT_DOUBLE_EQ(list.since, 20);
    ASSERT_EQ(list.events.size(), 1u);
    EXPECT_EQ(list.events[0].element, QStringLiteral("label"));

    // A pending click at 15 s after which no move came is taken, and widens the next pass.
    events.clear();
    for (double t = 0; t < 15; t += 0.1)
        add(Kind::move, t);
    add(Kind::click, 15, 1);
    add(Kind::click, 30, 2);
    // An entry with empty facts still counts as an answer, so click 2 is settled and click 1 alone
    // is pending. With the last argument true the window goes back to 15 - 10 = 5; with false it
    // stays at 30 - 10 = 20.
    results = {{2, {}}};
    list = InputTracker::captureEvents(events, results, std::nullopt, 30, 31, true);
    EXPECT_DOUBLE_EQ(list.since, 5);
    EXPECT_EQ(list.events.size(), 2u);
    list = InputTracker::captureEvents(events, results, std::nullopt, 30, 31, false);
    EXPECT_DOUBLE_EQ(list.since, 20);
}

// Each pass opens the window 10 s before its click and so finds the pending click 8 s earlier. The
// fourth pass, from 26 s, gives 16 and takes in the click at 18 s; a fifth would have gone on to 8
// s. The five events are the clicks from 18 to 50 s.
TEST(CaptureEvents, AtMostFourPasses)
{
    // Moves every 0.5 s and pending clicks every 8 s: each pass reaches one click further back.
    std::vector<InputEvent> events;
    for (int step = 0; step <= 100; ++step) {
        InputEvent move;
        move.t = step * 0.5;
        events.push_back(move);
        if (step % 16 == 4) {
            InputEvent click;
            click.kind = Kind::click;
            click.t = move.t;
            click.id = step;
            events.push_back(click);
        }
    }
    // Clicks at 2, 10, 18, 26, 34, 42 and 50 s; passes from g = 50, 42, 34, 26.
    const InputTracker::CaptureList list =
        InputTracker::captureEvents(events, {}, std::nullopt, std::nullopt, 51, true);
    EXPECT_DOUBLE_EQ(list.since, 16);
    EXPECT_EQ(list.events.size(), 5u);
}

TEST_F(Tracking, FactsOfADoubleClickWaitForSettlingWebContent)
{
    m_trusted = true;
    m_windows.setWindows({window(4242, "Browser", QRectF(0, 0, 1000, 800))});
    m_settling = [](qint64 pid) { return pid == 4242; };
    start();
    m_time.advance(1);
    press({300, 300});
    release({300, 300});
    press({300, 300});
    release({300, 300});
    const double released = m_time.now();
    const std::vector<InputEvent> events = withoutMoves(stop());
    std::vector<double> after;
    // Rounding to hundredths allows an exact comparison of the times. The page never settles, so
    // the selection is tried four times in all and the event ends without text, while the element
    // label is still delivered. The reads go on while the stop is already waiting.
    for (double at : m_selectionReads)
        after.push_back(std::round((at - released) * 100) / 100);
    EXPECT_EQ(after, (std::vector<double>{0.2, 1.0, 2.0, 3.0}));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_FALSE(events[0].selectedText);
    EXPECT_EQ(events[0].element, QStringLiteral("button「OK」 r=0"));
}

TEST_F(Tracking, ALeftOverSelectionIsReadAgainAndMarkedStale)
{
    m_trusted = true;
    m_selection = [](QPointF) { return std::optional(QStringLiteral("the same words")); };
    start();
    m_time.advance(1);
    press({100, 100});
    dragTo({200, 100});
    release({200, 100});
    m_time.advance(1);
    press({150, 300}); // the next drag ends 100 points from the first
    dragTo({200, 300});
    release({200, 300});
    const double released = m_time.now();
    m_time.advance(2);
    // Within 40 points of the last read: not stale.
    press({190, 280});
    dragTo({230, 290});
    release({230, 290});
    const std::vector<InputEvent> events = withoutMoves(stop());
    ASSERT_EQ(events.size(), 3u);
    EXPECT_FALSE(events[0].selectionStale);
    EXPECT_EQ(events[1].selectedText, QStringLiteral("the same words"));
    EXPECT_EQ(events[1].selectionStale, true);
    EXPECT_FALSE(events[2].selectionStale);
    // The second drag was read at 0.2 s and three more times, 0.3 s apart.
    ASSERT_EQ(m_selectionReads.size(), 6u);
    EXPECT_NEAR(m_selectionReads[4] - released, 1.1, 1e-9);
    EXPECT_FALSE(events[0].element); // drags ask for no element
}

TEST_F(Tracking, FactsLaterThanTheStopsCapAreDropped)
{
    m_trusted = true;
    m_windows.setWindows({window(4242, "Browser", QRectF(0, 0, 1000, 800))});
    // Settling for three reads, then a selection that looks left over: delivered at 3.9 s.
    m_settling = [this](qint64) { return m_selectionReads.size() < 4; };
    m_selection = [this](QPointF) {
        return m_selectionReads.size() < 4 ? std::nullopt : std::optional(QStringLiteral("old"));
    };
    start();
    m_tracker->dispatch({.type = MonitoredEvent::Type::leftMouseDown, .location = QPointF(10, 10)});
    m_tracker->dispatch(
        {.type = MonitoredEvent::Type::leftMouseDragged, .location = QPointF(90, 10)});
    m_tracker->dispatch({.type = MonitoredEvent::Type::leftMouseUp, .location = QPointF(90, 10)});
    m_time.advance(4); // a first selection read at (90, 10)
    ASSERT_EQ(m_tracker->factResults().size(), 1u);
    m_tracker->dispatch(
        {.type = MonitoredEvent::Type::leftMouseDown, .location = QPointF(10, 500)});
    m_tracker->dispatch(
        {.type = MonitoredEvent::Type::leftMouseDragged, .location = QPointF(90, 500)});
    m_tracker->dispatch({.type = MonitoredEvent::Type::leftMouseUp, .location = QPointF(90, 500)});
    // Emptying the list restarts the count, so the second drag goes through the settling phase
    // again instead of being answered at its first read.
    m_selectionReads.clear();
    const std::vector<InputEvent> events = withoutMoves(stop());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[1].selectedText);
    // The stop had already handed over the events without this text, yet the lookup still finished
    // within the 5 s that the helper advances, so its result is stored.
    EXPECT_EQ(m_tracker->factResults().size(), 2u); // it came, after the stop had gone on
}
