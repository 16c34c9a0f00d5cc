// The sidebar's update banner and the about page's update button in every phase of the updater,
// driven by the scripted engine in virtual time: whether the banner shows and takes clicks, its
// lines and dot, and the button's title and state; a click on either reaches the updater.
#include "ui/updates/UpdateViews.h"
#include "core/VirtualTime.h"
#include "services/L.h"
#include "support/SimUpdateEngine.h"
#include "tests/support/VirtualAnimationClock.h"
#include "tests/ui/ReducedMotion.h"
#include "ui/components/Spinner.h"
#include "ui/looks/Palette.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::support;
using namespace quillon::ui;

namespace {

// An updater started on a scripted engine, which the tests drive through sim. The updater's
// callback captures this scene, so a scene must stay where it was built. Virtual time is declared
// first and so outlives the updater.
struct Scene
{
    Scene()
    {
        localisation.preferredLanguages = QStringList{QStringLiteral("en")};
        auto engine = std::make_unique<SimUpdateEngine>();
        // Taken before the engine is moved into the updater, which owns it from then on; sim only
        // points to it.
        sim = engine.get();
        log = engine->log();
        // The updater gets a function rather than a value, so a test can change busy later and the
        // next question sees it.
        updater.start(std::move(engine), [this] { return busy; });
        time.runPending();
    }
    // Plays two steps: the engine reports version 2.0, and once the updater calls back to go on,
    // it reports the update ready. The last callback notes "install" in the log, which is how a
    // test sees that the installation was asked for.
    void found()
    {
        sim->driver()->showUpdateFound({QStringLiteral("2.0")}, {}, [this] {
            sim->driver()->showReadyToInstallAndRelaunch(sim->noting(QStringLiteral("install")));
        });
    }

    VirtualTime time;
    LocalisationHooks localisation;
    bool busy = false;
    Updater updater{{.isBundleWritable = [] { return true; }}};
    SimUpdateEngine* sim = nullptr;
    std::shared_ptr<SimUpdateEngine::Log> log;
};

TEST(UpdateViews, TheBannerAndTheButtonShowEachPhase)
{
    struct Row
    {
        const char* label;
        std::function<void(Scene&)> play;
        bool bannerShown;
        bool bannerClickable;
        QStringList lines;
        // No value means that the banner has no dot.
        std::optional<QColor> dot;
        QString button;
        bool buttonEnabled;
    };
    const QString available = QStringLiteral("Quillon 2.0 is available");
    const std::vector<Row> rows = {
        {"none", [](Scene&) {}, false, false, {}, std::nullopt, "Check for Updates", true},
        {"preparing",
         [](Scene& s) { s.sim->driver()->showUpdateFound({QStringLiteral("2.0")}, {}, [] {}); },
         true,
         false,
         {"Preparing update…"},
         std::nullopt,
         "Check for Updates",
         false},
        {"ready",
         [](Scene& s) { s.found(); },
         true,
         true,
         {available, "Restart to update"},
         palette::brand(),
         "Restart to update",
         true},
        {"queued",
         [](Scene& s) {
             s.found();
             // Busy must be set before installWhenIdle(): that alone separates this row from
             // "installing", where the same call goes ahead at once.
             s.busy = true;
             s.updater.installWhenIdle();
         },
         true,
         false,
         {available, "Installs after dictating"},
         QColor(palette::kInkTertiary.light()),
         "Check for Updates",
         false},
        {"installing",
         [](Scene& s) {
             s.found();
             s.updater.installWhenIdle();
         },
         true,
         false,
         {available, "Installing…"},
         std::nullopt,
         "Check for Updates",
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Scene scene;
        // Both views are built before the phase is played, so they have to follow the updater's
        // changes and not just read its state once.
        UpdateBanner banner(scene.updater);
        UpdateCheckButton button(scene.updater);
        row.play(scene);
        EXPECT_EQ(!banner.isHidden(), row.bannerShown);
        // Shown and clickable are separate: while preparing, queued or installing the banner is
        // visible but disabled.
        EXPECT_EQ(banner.isEnabled(), row.bannerClickable);
        EXPECT_EQ(banner.lines(), row.lines);
        EXPECT_EQ(banner.dotColour(), row.dot);
        EXPECT_EQ(button.text(), row.button);
        EXPECT_EQ(button.isEnabled(), row.buttonEnabled);
    }
}

// The small progress indicators turn once a second while shown: a quarter of a second on, the
// ring is drawn a quarter round, and a whole round brings it back; with reduced motion it stands
// still.
TEST(UpdateViews, TheProgressIndicatorsTurnOnceASecondUnlessMotionIsReduced)
{
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<QWidget>(Scene&)> make;
    } cases[] = {
        {"the banner preparing an update",
         [](Scene& scene) -> std::unique_ptr<QWidget> {
             // The callback that would go on to the ready step is left empty, so the update stays
             // in preparation and the indicator keeps turning.
             scene.sim->driver()->showUpdateFound({QStringLiteral("2.0")}, {}, [] {});
             auto banner = std::make_unique<UpdateBanner>(scene.updater);
             banner->resize(220, banner->sizeHint().height());
             return banner;
         }},
        {"the spinner of a waiting row",
         [](Scene&) -> std::unique_ptr<QWidget> {
             return std::make_unique<Spinner>(16, palette::kInkSecondary);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quillon::testing::forEachMotion([&](bool reduced) {
            // The clock comes before the scene and the widget, so that it is in place when their
            // animations start. The widget, declared last, goes before the updater it shows.
            quillon::testing::VirtualAnimationClock clock;
            Scene scene;
            const std::unique_ptr<QWidget> widget = c.make(scene);
            widget->show();
            clock.step(std::chrono::milliseconds(0));
            const QImage start = widget->grab().toImage();
            clock.step(spinner::kRound / 4);
            const QImage quarter = widget->grab().toImage();
            // Added to the quarter already stepped, this makes exactly one round: 250 ms and 750
            // ms.
            clock.step(spinner::kRound * 3 / 4);
            const QImage round = widget->grab().toImage();
            // Checks both ways: the pictures must be equal with reduced motion and must differ
            // without it.
            EXPECT_EQ(start == quarter, reduced) << "a quarter of a second on";
            EXPECT_EQ(start, round) << "a whole round on";
        });
    }
}

TEST(UpdateViews, AClickOnTheReadyBannerInstallsAndTheIdleButtonChecks)
{
    Scene scene;
    UpdateBanner banner(scene.updater);
    UpdateCheckButton button(scene.updater);
    button.click();
    EXPECT_EQ(scene.log->count(QStringLiteral("check")), 1);
    // The update is reported directly by the script; the check noted above does not lead to it.
    scene.found();
    banner.click();
    // The scene is not busy, so the click goes straight to installing without passing through the
    // queue.
    EXPECT_EQ(scene.updater.phase(), UpdatePhase::installing);
    EXPECT_EQ(scene.log->count(QStringLiteral("install")), 1);
}

} // namespace
