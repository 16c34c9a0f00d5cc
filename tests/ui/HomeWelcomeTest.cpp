// The home page's welcome banner: its tinted box with the check, the key line's caps and the close
// button standing out of the padding, and its fade as it goes, closed or done once the third
// dictation comes in while the page shows.
#include "contribution/Consent.h"
#include "contribution/ContributeEnvironment.h"
#include "contribution/LifeCycle.h"
#include "core/BuiltOnUse.h"
#include "core/ScopedOverride.h"
#include "history/History.h"
#include "history/UsageLog.h"
#include "input/HealthMonitor.h"
#include "input/MicDevices.h"
#include "input/Shortcuts.h"
#include "platform/Defaults.h"
#include "services/L.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/ScreenPixels.h"
#include "tests/support/VirtualAnimationClock.h"
#include "tests/ui/OwnChild.h"
#include "tests/ui/ReducedMotion.h"
#include "tests/ui/looks/PixelMeasures.h"
#include "ui/components/PageLayout.h"
#include "ui/looks/KeyTextLabel.h"
#include "ui/looks/Motion.h"
#include "ui/looks/Palette.h"
#include "ui/looks/PaletteText.h"
#include "ui/looks/Reveal.h"
#include "ui/main/HomePage.h"
#include "ui/main/MainPage.h"
#include "ui/main/HomeWelcome.h"
#include "ui/settings/ContributeSettingRow.h"
#include "ui/settings/ImproveSentence.h"
#include "ui/settings/Prefs.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using namespace quillon;
using namespace quillon::ui;

namespace {

// Checks the welcome banner by its pixels, geometry, texts and stored settings, first alone in a
// window and then on a whole home page. The fixtures build on one another: the base one stores the
// settings that make the banner due, a second makes the contribution notice due as well, and a
// third puts a history of its own in place for the page to read. Tests of the look use the static
// preview, while the closing test uses a live banner. Where a fade-out is measured, the banner is
// first waited for in real time and the virtual clock takes over afterwards. A new dictation
// travels from the scanned items through a history reload into the usage count, which makes the
// page let the banner go.
WallTime now()
{
    return std::chrono::time_point_cast<WallTime::duration>(std::chrono::system_clock::now());
}

// Makes a usage entry dated now, which falls after the start time that the fixture stores a minute
// back. The key has to differ between entries that are to count separately.
history::UsageEntry dictated(const QString& key, std::int64_t words)
{
    history::UsageEntry entry;
    entry.key = key;
    entry.date = now();
    entry.words = words;
    entry.typingSeconds = 600;
    entry.duration = 60;
    return entry;
}

class WelcomeBanner : public test::SandboxTest
{
protected:
    // Runs before a test builds its banner, so the settings are in place when the banner reads
    // them.
    WelcomeBanner()
    {
        m_localisation.preferredLanguages = QStringList{QStringLiteral("en")};
        settings().setBool(HomeWelcome::kVisibleKey, true);
        // Stored as seconds since the epoch in a double, 60 seconds before now. Dictations made
        // during the test are therefore later than the banner's start.
        settings().setDouble(
            HomeWelcome::kSinceKey,
            std::chrono::duration<double>(now().time_since_epoch()).count() - 60);
    }

    LocalisationHooks m_localisation;
    ScopedBuiltOnUse<input::HealthMonitor> m_healthMonitor;
    ScopedBuiltOnUse<input::MicDevices> m_microphones;
};

TEST_F(WelcomeBanner, ItsBoxIsTintedWithTheAccentAndItsCheckLetsTheBoxThrough)
{
    const quillon::testing::ReducedMotion reduced;
    // On the page's canvas, as the home page shows it.
    QWidget window;
    // The box is a translucent tint, so what lies behind it shows in the pixels. The window is
    // filled with the page colour, which the expected colours below are blended from.
    window.setAutoFillBackground(true);
    QPalette colours = window.palette();
    const QColor page = palette::kCanvas.in(window);
    colours.setColor(QPalette::Window, page);
    window.setPalette(colours);
    auto* layout = new QVBoxLayout(&window);
    // Without margins the banner's coordinates are the window's, and the pixel positions below can
    // be read off the banner's own measures.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* shown = new HomeWelcome({}, HomeWelcome::Mode::staticPreview, &window);
    layout->addWidget(shown);
    window.resize(600, shown->sizeHint().height());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    const HomeWelcome& banner = *shown;
    const QImage shot = window.grab().toImage();
    const QColor accent = palette::kAccent.in(banner);
    // The widget is taller than its box by kBelow, the room it keeps underneath.
    EXPECT_EQ(banner.boxRect().toAlignedRect().height(), banner.height() - HomeWelcome::kBelow);
    const QColor fill = blend(page, accent, HomeWelcome::kFillOpacity);
    const QColor border = blend(page, accent, HomeWelcome::kBorderOpacity);
    EXPECT_TRUE(quillon::testing::nearColour(shot.pixelColor(300, 6), fill, 3))
        << shot.pixelColor(300, 6).name().toStdString();
    // The top row is the border's, with the edge of the fill under it.
    EXPECT_TRUE(quillon::testing::nearColour(shot.pixelColor(300, 0), border, 9))
        << shot.pixelColor(300, 0).name().toStdString();
    // One pixel in from the corner the page still shows, since the rounding leaves that pixel
    // outside the box.
    EXPECT_TRUE(quillon::testing::nearColour(shot.pixelColor(1, 1), page, 3))
        << "the corner is rounded off";
    // The check circle, 18 across, 16 in and 1 below the padding's top.
    const QPointF circle(16, 16 + 1);
    // The point (25, 20) is on the circle's vertical axis, 3 below its top, where the check does
    // not reach.
    EXPECT_TRUE(quillon::testing::nearColour(shot.pixelColor((circle + QPointF(9, 3)).toPoint()),
                                             accent, 3));
    // The offsets are fractions of the circle's 18, so the point is (16 + 10.44, 17 + 9.27) =
    // (26.44, 26.27). Cutting off the decimals picks pixel (26, 26), the one that contains the
    // point.
    const QPointF onTheCheck = circle + QPointF(0.58 * 18, 0.515 * 18);
    const QColor check = shot.pixelColor(int(onTheCheck.x()), int(onTheCheck.y()));
    // The stroke is thin and its edges are smoothed, so its pixel is asked to be clearly lighter
    // than the accent, not to match a given colour.
    EXPECT_GT(check.lightness(), accent.lightness() + 60)
        << "the check is cut out of the circle: " << check.name().toStdString();
}

TEST_F(WelcomeBanner, TheKeyLineDrawsTheShortcutAsACap)
{
    HomeWelcome banner({}, HomeWelcome::Mode::staticPreview);
    const KeyTextLabel& line = *banner.keyLine();
    // Read from the shortcuts in force, so the test holds whichever key is set.
    const QString toggle = input::shortcuts().toggle().displayText();
    EXPECT_EQ(line.text(), L("home.welcome.key", {toggle}));
    EXPECT_TRUE(line.keys().contains(toggle));
}

TEST_F(WelcomeBanner, ItsTitleIsAHeadingForAssistiveTechnologies)
{
    HomeWelcome banner({}, HomeWelcome::Mode::staticPreview);
    const QString title = L("home.welcome.title");
    const QList<PaletteText*> texts = quillon::testing::ownChildren<PaletteText>(banner);
    // Found by its exact wording, since the banner holds other texts of the same type.
    const auto found = std::find_if(texts.begin(), texts.end(),
                                    [&](const PaletteText* text) { return text->text() == title; });
    ASSERT_NE(found, texts.end());
    // Qt keeps and frees this interface itself, so it is not deleted here.
    QAccessibleInterface* announced = QAccessible::queryAccessibleInterface(*found);
    ASSERT_NE(announced, nullptr);
    EXPECT_EQ(announced->role(), QAccessible::Heading);
    EXPECT_EQ(announced->text(QAccessible::Name), title);
}

TEST_F(WelcomeBanner, TheCloseButtonStandsOutOfThePaddingAtTheTrailingEnd)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction);
        HomeWelcome banner({}, HomeWelcome::Mode::staticPreview);
        banner.setLayoutDirection(direction);
        banner.resize(600, 120);
        banner.show();
        QApplication::processEvents();
        const QRect close = banner.closeButton()->geometry();
        EXPECT_EQ(close.size(), QSize(28, 28));
        // The padding is 16 and the button reaches 4 out of it, so it sits 12 from the top and 12
        // from the trailing edge.
        EXPECT_EQ(close.top(), 16 - 4);
        // QRect::right() is the last column inside the rectangle, hence the extra 1. A button 28
        // wide at x 560 has its right at 587, and 600 - 587 - 1 = 12.
        EXPECT_EQ(direction == Qt::LeftToRight ? 600 - close.right() - 1 : close.left(), 16 - 4);
    }
}

TEST_F(WelcomeBanner, ClosingFadesItOutForGood)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* banner = new HomeWelcome({}, HomeWelcome::Mode::live, &window);
    layout->addWidget(banner);
    window.resize(600, 200);
    window.show();
    // Shown is the state the banner is heading for, so it may still be fading in when this wait
    // ends.
    ASSERT_TRUE(quillon::testing::waitUntil(
        [&] { return banner->reveal().state() == Reveal::State::shown; }));
    quillon::testing::VirtualAnimationClock clock;
    // Steps through the whole fade so that the banner stands at full strength before it is closed.
    // The frames below are measured from 1.
    clock.step(std::chrono::milliseconds(HomeWelcome::kFade));
    ASSERT_DOUBLE_EQ(banner->reveal().amount(), 1);
    banner->closeButton()->click();
    // The setting changes with the click, not at the end of the fade.
    EXPECT_FALSE(settings().boolValue(HomeWelcome::kVisibleKey));
    // Out along an ease-out curve over 0.2 s.
    clock.play({{0, 1}, {100, 0.125}, {200, 0}}, [&](const auto& frame) {
        SCOPED_TRACE(frame.atMs);
        // Halfway out, 0.5 cubed = 0.125 is left.
        EXPECT_NEAR(banner->reveal().amount(), frame.amount, 0.02);
    });
    EXPECT_FALSE(banner->isVisible());
}

// The contribution's details as the application makes them, here a stand-in of the same size.
class ContributionNoticeDue : public WelcomeBanner
{
protected:
    // The features, region, account and server default together make the notice due. The first
    // test asserts this before it relies on it.
    ContributionNoticeDue()
    {
        settings().setBool("featureContribute", true);
        settings().setBool("featureAccount", true);
        m_environment.region = QStringLiteral("US");
        Contribute::switchAccount(QStringLiteral("user-1"));
        Contribute::storeServerDefault(QStringLiteral("on"));
        // Remembers the label it makes, so a test can look at the details that were opened.
        improveDetailsHooks().make = [this] { return m_details = new QLabel("details"); };
    }
    // The hook captures this fixture. Left in place, it would write to a destroyed object when
    // details are next made.
    ~ContributionNoticeDue() override { improveDetailsHooks().make = nullptr; }

    // Opens the details as a click on the sentence's link does, whatever its address.
    void clickLink(ImproveSentence& sentence) const
    {
        emit sentence.linkActivated(QStringLiteral("https://example.com/"));
    }

    Contribute::ContributeEnvironment m_environment;
    // Null until details are opened, and not owned here.
    QWidget* m_details = nullptr;
};

TEST_F(ContributionNoticeDue, TheBannerInvitesToContributeWithTheDetailsInAPopover)
{
    ASSERT_TRUE(Contribute::needsNotice());
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* banner = new HomeWelcome({}, HomeWelcome::Mode::staticPreview, &window);
    layout->addWidget(banner);
    window.resize(600, 300);
    window.show();
    ImproveSentence* line = banner->contributeLine();
    ASSERT_TRUE(line);
    // The sentence is rich text, so the plain wording is escaped before the two are compared.
    EXPECT_TRUE(line->text().startsWith(L("onb.improve.row").toHtmlEscaped()));
    EXPECT_TRUE(line->text().contains(QLatin1String(kImproveDetailsAddress)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The link is drawn in the brand colour.
    const QImage drawn = line->grab().toImage();
    // Counts strongly red pixels. Smoothed glyph edges fall outside the thresholds, so the check
    // asks for more than 20 and not for an exact number.
    int brandPixels = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (const QColor c = drawn.pixelColor(x, y);
                c.red() > 220 && c.green() < 130 && c.blue() < 110)
                ++brandPixels;
    EXPECT_GT(brandPixels, 20);
    // The details do not exist until the link is used.
    EXPECT_EQ(line->details(), nullptr);
    clickLink(*line);
    ASSERT_TRUE(line->details());
    ASSERT_TRUE(m_details);
    EXPECT_EQ(m_details->size(), QSize(400, 440));

    // With a choice stored the notice is no longer due, so a banner built afterwards has no
    // contribution line.
    Contribute::storeConsentChoice(true, QStringLiteral("settings"), WallTime());
    ASSERT_FALSE(Contribute::needsNotice());
    HomeWelcome answered({}, HomeWelcome::Mode::staticPreview);
    EXPECT_EQ(answered.contributeLine(), nullptr) << "no notice due, no line";
}

TEST_F(ContributionNoticeDue, TheSettingsRowExplainsWithTheSentenceAndItsDetails)
{
    Prefs prefs;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* row = new ContributeSettingRow(prefs, QStringLiteral("settings"),
                                         ContributeSettingRow::Divider::below, std::nullopt,
                                         &window);
    layout->addWidget(row);
    window.resize(700, 200);
    window.show();
    ImproveSentence* sentence = row->sentence();
    ASSERT_TRUE(sentence);
    EXPECT_TRUE(sentence->isVisible());
    EXPECT_TRUE(sentence->text().contains(QLatin1String(kImproveDetailsAddress)));
    EXPECT_EQ(sentence->font().pixelSize(), 13);
    clickLink(*sentence);
    ASSERT_TRUE(sentence->details());
    EXPECT_EQ(m_details->size(), QSize(400, 440));
}

// The settings row's sentence keeps 1.5 points more between its lines than the same sentence
// without room of its own (the home banner's), on its pixels in light and dark and in Hebrew.
TEST_F(ContributionNoticeDue, TheSettingsRowsSentenceKeepsRoomBetweenItsLines)
{
    constexpr double kLineSpacing = 1.5;
    // Measures the mean distance between text lines on the drawn widget. Three lines or more give
    // at least two distances to average.
    const auto pitchOf = [](QWidget& sentence) {
        const QImage image = sentence.grab().toImage();
        const QList<double> lines = test::textLineCentres(
            image, image.rect(), test::inkOnBackground(image, image.rect()).background);
        // EXPECT, since the lambda returns a number and a fatal assertion cannot be used in it.
        EXPECT_GE(lines.size(), 3) << "the sentence wraps";
        return test::linePitch(lines);
    };
    for (const char* language : {"en", "he"}) {
        // Lasts for one language's turn, and reads the tables from the source folder so that the
        // Hebrew text is found.
        LocalisationHooks tables;
        tables.folders = QStringList{QStringLiteral(QUILLON_SOURCE_RESOURCES "/i18n")};
        tables.preferredLanguages = QStringList{QString::fromLatin1(language)};
        for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
            SCOPED_TRACE(std::string(language) +
                         (appearance == Appearance::dark ? ", dark" : ", light"));
            Prefs prefs;
            QWidget window;
            window.setLayoutDirection(
                QLatin1String(language) == QLatin1String("he") ? Qt::RightToLeft : Qt::LeftToRight);
            applyAppearance(window, appearance);
            auto* layout = new QVBoxLayout(&window);
            auto* row = new ContributeSettingRow(prefs, QStringLiteral("settings"),
                                                 ContributeSettingRow::Divider::none, std::nullopt,
                                                 &window);
            layout->addWidget(row);
            layout->addStretch();
            // Narrow enough for the sentence to wrap. The stretch keeps the spare height away from
            // the row.
            window.resize(320, 500);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            ImproveSentence* sentence = row->sentence();
            // The same text, size and colours without the row's extra spacing, so the difference
            // in pitch is that spacing alone. Declared after the window, its parent, it is
            // destroyed first and is not deleted twice.
            ImproveSentence plain({.size = SettingRow::kDetailSize}, palette::kInkSecondary,
                                  palette::brand(), Popover::ArrowEdge::bottom, &window);
            // It is in no layout, so it is sized by hand to the row's width, at which both
            // sentences wrap alike.
            plain.resize(sentence->width(), plain.heightForWidth(sentence->width()));
            // Measured on whole rows, the mean distances are within a quarter of a point each.
            EXPECT_NEAR(pitchOf(*sentence) - pitchOf(plain), kLineSpacing, 0.5);
        }
    }
}

// A home page over a history whose scan the test fills: the usage log holds two dictations.
class WelcomeOnThePage : public WelcomeBanner
{
protected:
    WelcomeOnThePage()
    {
        // Written before the history is created, so that it has two dictations to start from.
        EXPECT_TRUE(history::writeUsageLog(history::usageLogPath(),
                                           {dictated("a@1", 80), dictated("b@1", 40)}));
        history::History::Dependencies dependencies;
        // Returns a copy of m_scanned at each scan, so items added later appear after the next
        // reload.
        dependencies.scanSessions = [this](const QString&) { return m_scanned; };
        m_history = std::make_unique<history::History>(dependencies);
        m_historyInPlace.emplace(*m_history);
    }

    // Finds the banner by its C++ type and skips hidden ones. Null means that no banner is
    // showing, whether it was never built or has faded out.
    HomeWelcome* shownBanner(const HomePage& page) const
    {
        for (QWidget* child : page.findChildren<QWidget*>())
            if (auto* banner = dynamic_cast<HomeWelcome*>(child); banner && banner->isVisible())
                return banner;
        return nullptr;
    }

    std::vector<HistoryItem> m_scanned;
    Prefs m_prefs;
    ScopedOverride<Prefs> m_usePrefs{m_prefs};
    MainNav m_nav;
    std::unique_ptr<history::History> m_history;
    // Declared after the history, so the override is lifted before the history it points to is
    // destroyed.
    std::optional<ScopedOverride<history::History>> m_historyInPlace;
};

TEST_F(WelcomeOnThePage, TheThirdDictationFadesTheBannerOutWhileThePageShows)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* page = new HomePage(m_nav, &window);
    layout->addWidget(page);
    window.resize(1000, 800);
    window.show();
    ASSERT_TRUE(quillon::testing::waitUntil([&] { return m_history->loaded(); }));
    HomeWelcome* banner = nullptr;
    // The single equals sign is meant: the wait stores the banner it finds and goes on while that
    // is null.
    ASSERT_TRUE(quillon::testing::waitUntil([&] { return (banner = shownBanner(*page)); }))
        << "two dictations: the banner stays";
    // The fade-in ends in real time before the virtual clock is created, so the fade-out starts
    // from 1.
    ASSERT_TRUE(quillon::testing::waitUntil([&] { return banner->reveal().amount() == 1; }));

    // Its id differs from the two in the log, so the reload adds a third entry instead of matching
    // an old one.
    HistoryItem third;
    third.id = QStringLiteral("c@1");
    third.dir = dataFolder() + QStringLiteral("/c@1");
    third.date = now();
    third.speech = QStringLiteral("a third dictation with words");
    third.words = 5;
    m_scanned.push_back(third);
    quillon::testing::VirtualAnimationClock clock;
    m_history->reload();
    ASSERT_TRUE(quillon::testing::waitUntil([&] { return m_history->usage().size() == 3; }));
    // Lets the page react to the new count before the banner is looked up again.
    QApplication::processEvents();
    // The pointers are compared because a banner made anew would not carry on the fade that has
    // begun.
    EXPECT_EQ(shownBanner(*page), banner) << "the same banner, through the page's rebuild";
    EXPECT_EQ(banner->reveal().state(), Reveal::State::hidden);
    // The setting is already off as the fade begins, so the banner does not depend on the fade
    // finishing to stay away.
    EXPECT_FALSE(settings().boolValue(HomeWelcome::kVisibleKey));
    clock.play({{0, 1}, {100, 0.125}, {200, 0}}, [&](const auto& frame) {
        SCOPED_TRACE(frame.atMs);
        EXPECT_NEAR(banner->reveal().amount(), frame.amount, 0.02);
    });
    // The page still stands, but its banner is hidden by now and the lookup passes over it.
    EXPECT_EQ(shownBanner(*page), nullptr);
}

} // namespace
