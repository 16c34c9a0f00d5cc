// The main window's frame: the settings observer's coalescing over the real settings file, the
// settings tab remembered by the navigation, the placement on the screen, and the window's
// show, close and kept frame.

#include "ui/main/MainWindow.h"
#include "core/VirtualTime.h"
#include "platform/Defaults.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "platform/linux/JsonFileDefaults.h"
#include "services/L.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/VirtualAnimationClock.h"
#include "tests/ui/MainWindowServices.h"
#include "tests/ui/ReducedMotion.h"
#include "ui/looks/InterfaceDirection.h"
#include "ui/looks/InterfaceFont.h"
#include "ui/looks/Reveal.h"
#include "ui/main/MainView.h"
#include "ui/main/Sidebar.h"
#include "ui/settings/Prefs.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;

namespace {

// Takes the main window from its stored settings up to its animated frames, mostly as tables of
// cases run through one set of checks. The fixture here writes to a JSON settings file inside a
// temporary sandbox, and its tests end each turn by hand with m_time.runPending(), so that a
// write, the observer's announcement and the check come in a fixed order. The navigation and
// value-reading tests put a memory store in its place, and the placement test needs no window. The
// window tests build a real MainWindow over MainWindowServices, and the one that follows a reveal
// frame by frame steps a virtual animation clock.
class PrefsObserver : public ::testing::Test
{
protected:
    struct Write
    {
        QString key;
        QVariant value; // invalid: remove
    };

    // Writes in list order without ending the turn, so that several writes can fall into one turn.
    // A removal takes the same path, as setObject() with an invalid value.
    void apply(const std::vector<Write>& writes)
    {
        for (const Write& write : writes)
            m_store->setObject(write.key, write.value);
    }

    // The order of these members matters: the sandbox needs the directory's path, the store is
    // opened once the sandbox is in place, and the scoped settings take the store. They are
    // destroyed in reverse, so the directory goes after everything that uses it.
    QTemporaryDir m_root;
    platform::paths::ScopedSandbox m_sandbox{m_root.path()};
    std::shared_ptr<platform::JsonFileDefaults> m_store =
        std::make_shared<platform::JsonFileDefaults>(platform::JsonFileDefaults::standardDomain());
    platform::ScopedSettings m_settings{m_store};
    VirtualTime m_time;
};

TEST_F(PrefsObserver, AnnouncesOncePerTurnAndOnlyWhenAWatchedValueReallyChanged)
{
    const struct
    {
        const char* name;
        std::vector<Write> before; // stored before the observer starts
        std::vector<Write> turn;   // written in one turn after the start
        // How often changed fires for the whole turn, not per write: three watched keys in a burst
        // give 1, and polishTranscript going from true to false and back to true gives 0, because
        // only the value at the end of the turn counts.
        int announced;
    } cases[] = {
        {"the first change after the start", {}, {{"polishTranscript", false}}, 1},
        {"written twice, back to the old value",
         {{"polishTranscript", true}},
         {{"polishTranscript", false}, {"polishTranscript", true}},
         0},
        {"a key nobody watches", {}, {{"home.startClosed", true}}, 0},
        {"a tone key", {}, {{"tone.email", "formal"}}, 1},
        {"a removed value that held 7", {{"keepDays", 7}}, {{"keepDays", QVariant()}}, 1},
        {"a burst over several watched keys",
         {},
         {{"fnHotkey", false}, {"talkShortcut", "ctrl"}, {"appearance", "dark"}},
         1},
        {"the same value written again", {{"appearance", "dark"}}, {{"appearance", "dark"}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one store, so a value left by one would become the next one's old value.
        // The unwatched key is added by hand because watchedKeys() does not list it.
        for (const QString& key : Prefs::watchedKeys() + QStringList{"home.startClosed"})
            m_store->remove(key);
        apply(c.before);
        // Lets the preparing writes settle before the observer exists, so that none of them can be
        // counted as a change of the turn under test.
        m_time.runPending();
        Prefs prefs;
        int announced = 0;
        // Connected before start(), so an announcement made by starting alone would be counted too
        // and fail the cases that expect 0.
        QObject::connect(&prefs, &Prefs::changed, [&] { ++announced; });
        prefs.start();
        apply(c.turn);
        m_time.runPending();
        EXPECT_EQ(announced, c.announced);
    }
}

TEST_F(PrefsObserver, ASecondStartObservesOnceAndLaterTurnsCompareAgainstTheLastAnnounced)
{
    Prefs prefs;
    int announced = 0;
    QObject::connect(&prefs, &Prefs::changed, [&] { ++announced; });
    prefs.start();
    // The second start must not add a second observation that announces on its own, which would
    // make the first count 2.
    prefs.start();
    m_store->setString("appearance", "dark");
    m_time.runPending();
    EXPECT_EQ(announced, 1);
    // Both writes fall into one turn and end at dark, the value announced last, so the count stays
    // at 1. Measured against the start, when no appearance was stored, dark would still look like
    // a change.
    m_store->setString("appearance", "light");
    m_store->setString("appearance", "dark");
    m_time.runPending();
    EXPECT_EQ(announced, 1) << "back where the last announcement left it";
    m_store->setString("appearance", "light");
    m_time.runPending();
    EXPECT_EQ(announced, 2);
}

TEST_F(PrefsObserver, EveryWindowMirrorsWhileTheInterfaceIsArabicOrHebrew)
{
    LocalisationHooks tables;
    // The translation tables are read from the source tree's resources for as long as the hooks
    // are in scope.
    tables.folders = QStringList{QStringLiteral(QUILLON_SOURCE_RESOURCES "/i18n")};
    Prefs prefs;
    prefs.start();
    followInterfaceDirection(prefs);
    QWidget open;
    // The list alternates between right-to-left and left-to-right, so each step has to turn the
    // direction round, and ending on English leaves the application left-to-right.
    for (const char* language : {"ar", "de", "he", "en"}) {
        SCOPED_TRACE(language);
        setUILanguage(QString::fromLatin1(language));
        // The direction is followed through prefs, so the turn has to run before the widgets are
        // checked.
        m_time.runPending();
        const Qt::LayoutDirection expected =
            QByteArray(language) == "ar" || QByteArray(language) == "he" ? Qt::RightToLeft
                                                                           : Qt::LeftToRight;
        EXPECT_EQ(open.layoutDirection(), expected) << "a window open during the change";
        EXPECT_EQ(QWidget().layoutDirection(), expected) << "a window made after it";
    }
}

TEST_F(PrefsObserver, EveryWindowAndMenuDrawsInTheInterfaceLanguagesFont)
{
    LocalisationHooks tables;
    tables.folders = QStringList{QStringLiteral(QUILLON_SOURCE_RESOURCES "/i18n")};
    // Taken before followInterfaceFont() can change the application's font, since the expected
    // families are built on it.
    const QFont base = QApplication::font();
    Prefs prefs;
    prefs.start();
    followInterfaceFont(prefs);
    QWidget open;
    QMenu menu;
    menu.addAction(QStringLiteral("item"));
    open.show();
    // popup() returns at once, where exec() would hold the test in the menu's own event loop; the
    // menu is thus open while the language changes.
    menu.popup(QPoint(0, 0));
    for (const char* language : {"zh-Hans", "ja", "hi", "de", "th", "ko", "en"}) {
        SCOPED_TRACE(language);
        setUILanguage(QString::fromLatin1(language));
        m_time.runPending();
        // Open widgets hear of the application's new font in a posted event.
        QApplication::processEvents();
        // A language with a script family puts it in front of the base families, and one without
        // gets the base families alone. The whole list is compared, so a family left over from the
        // previous language fails the check.
        const QString script = scriptFamily(QString::fromLatin1(language));
        const QStringList expected =
            script.isEmpty() ? base.families() : QStringList{script} + base.families();
        EXPECT_EQ(open.font().families(), expected) << "a window open during the change";
        EXPECT_EQ(menu.font().families(), expected) << "a menu open during the change";
        EXPECT_EQ(QWidget().font().families(), expected) << "a window made after it";
    }
    EXPECT_EQ(QApplication::font().families(), base.families()) << "back in English";
}

TEST(PrefsSettings, AppearanceAndFinishSoundReadTheirStoredKinds)
{
    auto store = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings settings(store);
    const struct
    {
        QVariant appearance;
        // Only the exact lower-case strings count. Another case, an unknown word, a missing value
        // and a number all read as no choice.
        std::optional<Appearance> expected;
    } appearances[] = {{"light", Appearance::light}, {"dark", Appearance::dark},
                       {"Dark", std::nullopt},       {"system", std::nullopt},
                       {QVariant(), std::nullopt},   {1, std::nullopt}};
    for (const auto& c : appearances) {
        SCOPED_TRACE(c.appearance.toString().toStdString());
        store->setObject("appearance", c.appearance);
        EXPECT_EQ(currentAppearance(), c.expected);
    }
    const struct
    {
        QVariant stored;
        // On is the default: a missing value gives true, and so does the string "false", which is
        // not taken for a boolean. The boolean false and the number 0 do switch the sound off.
        bool expected;
    } sounds[] = {{QVariant(), true}, {"false", true}, {false, false}, {0, false}, {true, true}};
    for (const auto& c : sounds) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        store->setObject("finishSound", c.stored);
        EXPECT_EQ(finishSoundEnabled(), c.expected);
    }
}

TEST(MainNavigation, RemembersTheSettingsTabShownLast)
{
    auto store = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings settings(store);
    const struct
    {
        const char* name;
        bool accountFeature;
        std::vector<MainPage> visited;
        // Home, insights and dictionary are no settings tabs and leave this value alone, so
        // privacy survives two later pages. Without a visit it is general.
        MainPage lastSettings;
    } cases[] = {
        {"a new window", true, {}, MainPage::general},
        {"recording, then home", true, {MainPage::recording, MainPage::home}, MainPage::recording},
        {"privacy, insights, dictionary",
         true,
         {MainPage::privacy, MainPage::insights, MainPage::dictionary},
         MainPage::privacy},
        {"the account tab", true, {MainPage::about, MainPage::account}, MainPage::account},
        {"the account tab with the account feature off",
         false,
         {MainPage::about, MainPage::account},
         MainPage::about},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for every case, as the store is shared, and before the navigation is built.
        store->setBool("featureAccount", c.accountFeature);
        MainNav nav;
        for (MainPage page : c.visited)
            nav.setPage(page);
        EXPECT_EQ(nav.lastSettings(), c.lastSettings);
        // The page itself follows every visit, even to the account tab with its feature off; in
        // that case only lastSettings() stays behind, at about.
        EXPECT_EQ(nav.page(), c.visited.empty() ? MainPage::home : c.visited.back());
    }
}

TEST(MainNavigation, APageIsNamedByItsExactRawValue)
{
    for (MainPage page : allMainPages())
        EXPECT_EQ(mainPageFromRawValue(rawValue(page)), page);
    // Matching neither ignores case nor trims spaces, and an unknown name gives no page instead of
    // a default one.
    for (const char* raw : {"Home", "", " home", "settings", "shortcuts"})
        EXPECT_EQ(mainPageFromRawValue(raw), std::nullopt) << raw;
    // The recording page uses the shortcuts icon, although "shortcuts" is not accepted as a page
    // name above.
    EXPECT_EQ(icon(MainPage::recording), Icon::shortcuts);
}

TEST(MainWindowPlacement, CentresAcrossWithMostOfTheFreeHeightBelow)
{
    // Half of the free width goes to the left and four tenths of the free height above. On the
    // full-HD screen that is (1920 - 1200) / 2 = 360 and (1080 - 800) * 0.4 = 112. A window taller
    // than the visible area starts at its top, so the free height of -100 gives y = 30 and not a
    // title bar above the screen.
    const struct
    {
        const char* name;
        QRectF visible;
        QSizeF window;
        // Rounding comes after the screen's own origin is added: -1201 + 0.5 = -1200.5 becomes
        // -1201, while rounding the 0.5 first would give -1200. Likewise -801 + 2 * 0.4 = -800.2
        // becomes -800.
        QPoint origin;
    } cases[] = {
        {"a full-HD screen", {0, 0, 1920, 1080}, {1200, 800}, {360, 112}},
        {"a panel along the top", {0, 25, 1920, 1055}, {1200, 800}, {360, 127}},
        {"a screen lower than the window", {0, 30, 1280, 700}, {1200, 800}, {40, 30}},
        {"a screen to the left of the primary", {-1920, 0, 1920, 1080}, {1200, 800}, {-1560, 112}},
        {"halves away from zero", {0, 0, 1201, 801}, {1200, 800}, {1, 0}},
        {"negative halves away from zero", {-1201, -801, 1201, 802}, {1200, 800}, {-1201, -800}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MainWindow::placement(c.visible, c.window), c.origin);
    }
}

class MainWindowShow : public test::SandboxTest
{
protected:
    // Built after the sandbox base and destroyed before it. Each test's MainWindow is a local of
    // the test body, so it is gone before these services are.
    test::MainWindowServices m_services;
};

// MainView has no meta-object of its own: found by its type.
MainView* mainViewIn(QWidget* window)
{
    // The search covers children at every depth and takes the first match. Null means there is
    // none, so callers assert on the result before using it.
    for (QWidget* child : window->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<MainView*>(child))
            return found;
    return nullptr;
}

TEST_F(MainWindowShow, KeepsItsPageUnlessGivenOneAndComesBackAsTheSameWindowAfterAClose)
{
    MainWindow owner;
    int closed = 0;
    owner.hooks().closed = [&] { ++closed; };
    owner.show(MainPage::dictionary);
    QWidget* window = owner.window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QString("Quillon"));
    // Its minimum, cut to a screen too small for it (the offscreen screen is 800 by 600).
    const QSize room = window->screen()->availableGeometry().size() -
                       (window->frameGeometry().size() - window->size());
    // boundedTo() takes the smaller value for width and height separately, so one side can be cut
    // while the other keeps its minimum.
    EXPECT_EQ(window->minimumSize(),
              QSize(MainWindow::kMinimumWidth, MainWindow::kMinimumHeight).boundedTo(room));
    // Without an argument show() leaves the navigation alone, so the dictionary page from the
    // first call stays.
    owner.show();
    EXPECT_EQ(owner.nav().page(), MainPage::dictionary);

    window->close();
    EXPECT_FALSE(window->isVisible()) << "closing hides the window";
    EXPECT_EQ(closed, 1);
    owner.show(MainPage::recording);
    // The pointer from before the close is compared, so the widget has to be kept and shown again,
    // not rebuilt.
    EXPECT_EQ(owner.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(owner.nav().lastSettings(), MainPage::recording);

    MainView* view = mainViewIn(window);
    ASSERT_TRUE(view);
    EXPECT_TRUE(dynamic_cast<SettingsContainer*>(view->content()));
    owner.nav().setPage(MainPage::home);
    // Home did not touch the remembered settings tab, so the button leads back to recording.
    view->sidebar()->settingsButton()->click();
    EXPECT_EQ(owner.nav().page(), MainPage::recording) << "the settings button goes back";
    owner.openSettings();
    EXPECT_EQ(owner.nav().page(), MainPage::general) << "the settings item always opens general";
}

TEST_F(MainWindowShow, WithTheDockIconKeptClosingMinimisesInstead)
{
    settings().setBool(MainWindow::kDockIconAlwaysKey, true);
    MainWindow owner;
    owner.show();
    owner.window()->close();
    // Qt counts a minimised window as visible, so it takes both checks to tell minimising from
    // hiding.
    EXPECT_TRUE(owner.window()->isVisible());
    EXPECT_TRUE(owner.window()->isMinimized());
    owner.show();
    EXPECT_FALSE(owner.window()->isMinimized());
}

// A reveal's frames along the ease-out curve of a page change: how far in at each moment.
constexpr std::initializer_list<quillon::testing::VirtualAnimationClock::Frame> kPageFrames = {
    {0, 0}, {45, 0.4375}, {90, 0.75}, {180, 1}};

// A new page rises from 6 points below its place as it fades in; between two settings tabs the
// container stays and only the new tab's page fades in. The first page is there at once.
TEST_F(MainWindowShow, ANewPageRisesAsItFadesInAndANewSettingsTabOnlyFades)
{
    // In place before the window is built, so that no reveal starts on real time.
    quillon::testing::VirtualAnimationClock clock;
    MainWindow owner;
    owner.show(MainPage::home);
    MainView* view = mainViewIn(owner.window());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->contentReveal(), nullptr) << "the first page is no change";

    owner.nav().setPage(MainPage::insights);
    ASSERT_NE(view->contentReveal(), nullptr);
    QImage halfWay;
    clock.play(kPageFrames, [&](const auto& frame) {
        SCOPED_TRACE(frame.atMs);
        // A failed ASSERT in here returns from the lambda only: it spares this frame the null
        // pointer, but the later frames and the rest of the test still run.
        ASSERT_NE(view->contentReveal(), nullptr);
        EXPECT_NEAR(view->contentReveal()->amount(), frame.amount, 0.02);
        // The rise is tied to the fade: at 45 ms the amount is 0.4375, so the page is still 6 *
        // 0.5625 = 3.375 points low, and at 180 ms it is in place.
        EXPECT_NEAR(view->contentReveal()->offset(), 6 * (1 - frame.amount), 0.1);
        EXPECT_TRUE(view->content()->isVisible()) << "it comes in visibly from the start";
        if (frame.atMs == 90)
            halfWay = view->grab().toImage();
    });
    EXPECT_NE(halfWay, view->grab().toImage()) << "half-way the page is drawn otherwise";

    owner.nav().setPage(MainPage::general);
    // 200 ms outlasts the 180 ms reveal, so the container has fully arrived before the tab
    // changes.
    clock.step(std::chrono::milliseconds(200));
    auto* settings = dynamic_cast<SettingsContainer*>(view->content());
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->pageReveal(), nullptr) << "the container came in as a whole";
    owner.nav().setPage(MainPage::recording);
    EXPECT_EQ(view->content(), settings) << "the tab column stays put";
    ASSERT_NE(settings->pageReveal(), nullptr);
    clock.play(kPageFrames, [&](const auto& frame) {
        SCOPED_TRACE(frame.atMs);
        EXPECT_NEAR(settings->pageReveal()->amount(), frame.amount, 0.02);
        EXPECT_DOUBLE_EQ(settings->pageReveal()->offset(), 0) << "a tab's page only fades";
    });
}

TEST_F(MainWindowShow, WithReducedMotionANewPageAndTabAreInPlaceAtOnce)
{
    // Declared before the window, so it is in force for the window's whole life.
    quillon::testing::ReducedMotion reduced;
    MainWindow owner;
    owner.show(MainPage::home);
    MainView* view = mainViewIn(owner.window());
    ASSERT_TRUE(view);
    owner.nav().setPage(MainPage::insights);
    // The reveal is still created with reduced motion, but it stands at its end values without any
    // clock being stepped.
    ASSERT_NE(view->contentReveal(), nullptr);
    EXPECT_DOUBLE_EQ(view->contentReveal()->amount(), 1);
    EXPECT_DOUBLE_EQ(view->contentReveal()->offset(), 0);
    owner.nav().setPage(MainPage::general);
    // Two settings pages in a row are needed: the first brings in the container as a whole, and
    // only the change to the second gives it a page reveal.
    owner.nav().setPage(MainPage::about);
    auto* settings = dynamic_cast<SettingsContainer*>(view->content());
    ASSERT_TRUE(settings);
    ASSERT_NE(settings->pageReveal(), nullptr);
    EXPECT_DOUBLE_EQ(settings->pageReveal()->amount(), 1);
}

// A frame kept by an earlier run wins over the placement: on the headless desktop, whose screen
// has room for it (desktop/MainWindowFrameDesktopTest.cpp).

} // namespace
