// The contribution opt-in row of the onboarding over the real consent: what its switch shows,
// what turning it stores and announces, when seeing it records the notice, the link that opens
// the details and never the browser, and where the sign-in step shows it.
#include "onboarding/ImproveRow.h"
#include "onboarding/ImproveDetails.h"
#include "onboarding/Onboarding.h"
#include "onboarding/OnboardingPalette.h"
#include "onboarding/OnboardingView.h"

#include "contribution/Consent.h"
#include "contribution/ContributeEnvironment.h"
#include "contribution/LifeCycle.h"
#include "services/L.h"
#include "services/UILanguage.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/ui/looks/PixelMeasures.h"
#include "ui/components/Buttons.h"
#include "ui/components/Popover.h"
#include "ui/looks/Palette.h"
#include "ui/settings/NoticeRowSight.h"
#include "ui/settings/NoticeSightWatch.h"
#include "ui/settings/Prefs.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTest>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::onboarding;

namespace {

const QString kUser = QStringLiteral("user-1");

class ImproveRowScene : public ::testing::Test
{
protected:
    ImproveRowScene()
    {
        scene.defaults->setBool("featureContribute", true);
        scene.defaults->setBool("featureAccount", true);
        environment.region = QStringLiteral("US");
        Contribute::switchAccount(kUser);
        // Reads the flag at each call, so a test can hide or show the window under a row that
        // already exists.
        onScreen.shown = [this](const QWidget&) { return windowShown; };
        prefsObserver = QObject::connect(&prefs, &ui::Prefs::changed, [this] { ++prefsChanges; });
    }
    // The connection has no context object, so it would last as long as the preferences do.
    // Cutting it here, before any member is destroyed, keeps its lambda from counting into a
    // fixture that is going away.
    ~ImproveRowScene() override { QObject::disconnect(prefsObserver); }

    // A row in a window tall enough to show it whole, shown for two notice checks.
    std::unique_ptr<ImproveRow> shownRow()
    {
        auto row = std::make_unique<ImproveRow>(model, prefs);
        row->resize(360, 80);
        row->show();
        // Runs the event loop for two check intervals in real time, so the row's sight watch has
        // had its chance before the caller looks.
        QTest::qWait(2 * ui::NoticeSightWatch::kCheckMs);
        return row;
    }

    test::AccountScene scene;
    Contribute::ContributeEnvironment environment;
    ui::WindowShownSeam onScreen;
    bool windowShown = true;
    OnboardingModel model{OnboardingModel::Hooks{}};
    ui::Prefs prefs;
    int prefsChanges = 0;
    QMetaObject::Connection prefsObserver;
};

TEST_F(ImproveRowScene, TheSwitchIsOnOnlyAfterTheUsersYes)
{
    const struct
    {
        const char* name;
        // No value means that the server has sent no default.
        std::optional<QString> serverDefault;
        // No value means that the user has never answered, which is not the same as a stored no.
        std::optional<bool> choice;
        bool on;
    } cases[] = {
        {"nothing known", std::nullopt, std::nullopt, false},
        {"the server's default on", QStringLiteral("on"), std::nullopt, false},
        {"the server asks", QStringLiteral("ask"), std::nullopt, false},
        {"an explicit no over a default on", QStringLiteral("on"), false, false},
        {"an explicit yes", std::nullopt, true, true},
        {"an explicit yes over a default on", QStringLiteral("on"), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored choice is cleared for each row of the table, since a row without a choice
        // stores nothing that would replace an earlier one.
        scene.defaults->remove(Contribute::kConsentKey);
        Contribute::storeServerDefault(c.serverDefault);
        if (c.choice)
            Contribute::storeConsentChoice(*c.choice, QStringLiteral("settings"),
                                           currentClock().wallTime());
        // Built only after the state is stored, so the switch shows what the row reads at its
        // construction. With a default of "on" and no choice it must be off: the server's default
        // is not taken for the user's yes.
        const ImproveRow row(model, prefs);
        EXPECT_EQ(row.toggle()->isChecked(), c.on);
        EXPECT_EQ(row.toggle()->accessibleName(), L("onb.improve.title"));
    }
}

TEST_F(ImproveRowScene, TurningTheSwitchStoresTheChoiceWithTheRowsSourceAndTellsThePages)
{
    Contribute::storeServerDefault(QStringLiteral("on"));
    int modelChanges = 0;
    model.observe([&modelChanges] { ++modelChanges; });
    ImproveRow row(model, prefs);
    // The default is on, yet the switch starts off, so the first click is a yes.
    ASSERT_FALSE(row.toggle()->isChecked());
    row.toggle()->click();
    EXPECT_EQ(Contribute::consentChoice(), true);
    const std::optional<Contribute::ConsentDetails> yes = Contribute::consentDetails();
    ASSERT_TRUE(yes);
    EXPECT_EQ(yes->source, QStringLiteral("row"));
    EXPECT_EQ(yes->version, Contribute::kConsentVersion);
    EXPECT_TRUE(row.toggle()->isChecked());
    // One click tells the model's observers and the preferences' listeners once each.
    EXPECT_EQ(modelChanges, 1);
    EXPECT_EQ(prefsChanges, 1);
    row.toggle()->click();
    // Turning it off stores an explicit no. The comparison with false would fail for an empty
    // choice, so the choice may not simply be removed.
    EXPECT_EQ(Contribute::consentChoice(), false);
    EXPECT_FALSE(row.toggle()->isChecked());
}

TEST_F(ImproveRowScene, SeeingTheRowUnderTheServersDefaultRecordsTheNoticeOnce)
{
    Contribute::storeServerDefault(QStringLiteral("on"));
    // The widget itself is shown all the while; only the answer of the window check changes. That
    // proves the record depends on the window being in view and not on the row having been shown.
    windowShown = false;
    auto hidden = shownRow();
    EXPECT_FALSE(Contribute::noticeRecord()) << "a window behind others shows nothing";
    windowShown = true;
    // No new row is built: the watch of the existing one must go on checking after it found the
    // window hidden.
    QTest::qWait(2 * ui::NoticeSightWatch::kCheckMs);
    const std::optional<Contribute::NoticeRecord> seen = Contribute::noticeRecord();
    ASSERT_TRUE(seen) << "the same row is seen once its window shows";
    EXPECT_EQ(seen->kind, QStringLiteral("row"));
}

TEST_F(ImproveRowScene, AnExplicitYesRecordsNoNotice)
{
    Contribute::storeServerDefault(QStringLiteral("on"));
    // The default is the same as in the test before; the stored yes alone makes the difference,
    // and no notice is recorded although the row is in view.
    Contribute::storeConsentChoice(true, QStringLiteral("settings"), currentClock().wallTime());
    auto row = shownRow();
    EXPECT_TRUE(row->toggle()->isChecked());
    EXPECT_FALSE(Contribute::noticeRecord());
}

// The sentence's link never breaks across lines, at whatever width the row is laid out and in
// every interface language: its words and its arrow stay on one line, the sentence breaking
// before it instead.
TEST_F(ImproveRowScene, TheLinkStaysOnOneLineAtEveryWidth)
{
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("de"),
                                    QStringLiteral("fr"), QStringLiteral("ru")}) {
        SCOPED_TRACE(language.toStdString());
        // The interface language is global to the process, so the test sets English again at its
        // end.
        setUILanguage(language);
        ImproveRow row(model, prefs);
        // A document with the label's font and the same HTML stands in for the label, so that the
        // line of a single character can be asked for at any width.
        QTextDocument sentence;
        sentence.setDefaultFont(row.sentence()->font());
        // A document has a margin by default, which would take room from the width set below.
        sentence.setDocumentMargin(0);
        sentence.setHtml(improveSentence(L("onb.improve.row")));
        const QString plain = sentence.toPlainText();
        // The plain text is the sentence, one separating character and then the link, so the link
        // starts one past the sentence's length.
        const qsizetype linkStart = L("onb.improve.row").size() + 1;
        const qsizetype arrow = plain.lastIndexOf(QStringLiteral("→"));
        ASSERT_GT(arrow, linkStart);
        const QFontMetricsF metrics(row.sentence()->font());
        // The joiners take no room: nothing is drawn for them.
        EXPECT_NEAR(metrics.horizontalAdvance(unbreakableLinkText(L("onb.improve.more"))),
                    metrics.horizontalAdvance(L("onb.improve.more") + QStringLiteral(" →")), 1);
        // From as narrow as the link itself to wider than the whole sentence.
        for (int width = int(metrics.horizontalAdvance(plain.mid(linkStart))) + 2;
             width < int(metrics.horizontalAdvance(plain)) + 20; ++width) {
            sentence.setTextWidth(width);
            sentence.size(); // lays the text out
            // The whole sentence is the document's first block, which starts at 0, so positions in
            // the plain text serve as positions in this layout.
            QTextLayout* layout = sentence.begin().layout();
            const QTextLine first = layout->lineForTextPosition(int(linkStart));
            const QTextLine last = layout->lineForTextPosition(int(arrow));
            ASSERT_TRUE(first.isValid() && last.isValid());
            // Start and arrow on the same line number mean that nothing between them broke. The
            // assertion ends the test at the first failing width instead of reporting each pixel
            // after it.
            ASSERT_EQ(first.lineNumber(), last.lineNumber())
                << "the link breaks at a width of " << width;
        }
    }
    setUILanguage(QStringLiteral("en"));
}

TEST_F(ImproveRowScene, AnyLinkOfTheSentenceOpensTheDetailsAndNotTheBrowser)
{
    ImproveRow row(model, prefs);
    row.show();
    EXPECT_TRUE(row.sentence()->text().contains(kImproveDetailsAddress));
    // With this off, a label reports a clicked link through its signal and opens nothing itself.
    EXPECT_FALSE(row.sentence()->openExternalLinks());
    for (const QString& link :
         {QString::fromLatin1(kImproveDetailsAddress), QStringLiteral("https://example.com/")}) {
        SCOPED_TRACE(link.toStdString());
        // Sends the signal a click would send. The second address is not the row's own and must
        // open the details too, so no address in a translated sentence can lead elsewhere.
        emit row.sentence()->linkActivated(link);
        ASSERT_TRUE(row.details());
        EXPECT_EQ(row.details()->content()->size(), ImproveRow::kDetailsSize);
        // Closed again, so the next link has to open the details itself.
        row.details()->hide();
    }
}

// Counts the pixels whose red, green and blue differences from the colour add up to less than 60,
// leaving alpha aside. Against pure blue (0, 0, 255), a pixel of (20, 20, 240) is 55 away and
// counts; one of (20, 20, 235) is 60 away and does not.
int near(const QImage& image, const QColor& colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor seen = image.pixelColor(x, y);
            count += std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green()) +
                         std::abs(seen.blue() - colour.blue()) <
                     60;
        }
    return count;
}

// The details link is drawn in the accent of its window's appearance, never in the plain blue
// of a link that no colour was given to.
TEST_F(ImproveRowScene, TheLinkIsDrawnInTheAccentOfItsWindowsAppearance)
{
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        SCOPED_TRACE(appearance == ui::Appearance::dark ? "dark" : "light");
        QWidget window;
        ui::applyAppearance(window, appearance);
        // The window owns the row and deletes it when it goes out of scope at the end of the
        // round.
        auto* row = new ImproveRow(model, prefs, &window);
        row->setFixedWidth(360);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QImage image = row->sentence()->grab().toImage();
        // Text edges blend into the background, so only some of the link's pixels come near the
        // accent; more than 20 are asked for, not an exact number.
        EXPECT_GT(near(image, palette::kAccent.in(*row)), 20) << "the link in the accent";
        EXPECT_EQ(near(image, QColor(0, 0, 255)), 0) << "no plain blue";
    }
}

// The sentence keeps 3 points between its lines, on its pixels in light and dark and in Hebrew.
TEST_F(ImproveRowScene, TheSentenceKeepsRoomBetweenItsLines)
{
    constexpr double kLineSpacing = 3;
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("he")}) {
        setUILanguage(language);
        for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
            SCOPED_TRACE(language.toStdString() +
                         (appearance == ui::Appearance::dark ? ", dark" : ", light"));
            QWidget window;
            // Hebrew is laid out from right to left, set on the window so that the row inherits
            // it.
            window.setLayoutDirection(language == u"he" ? Qt::RightToLeft : Qt::LeftToRight);
            ui::applyAppearance(window, appearance);
            auto* row = new ImproveRow(model, prefs, &window);
            // Narrow enough for the sentence to wrap into the three lines or more that the
            // measurement asks for.
            row->setFixedWidth(240);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            const QImage image = row->sentence()->grab().toImage();
            // Finds the lines by their ink against the image's own background, so the same
            // measurement serves light and dark.
            const QList<double> lines = test::textLineCentres(
                image, image.rect(), test::inkOnBackground(image, image.rect()).background);
            ASSERT_GE(lines.size(), 3) << "the sentence wraps";
            // Measured on whole rows, the mean distance is within half a point. A
            // rich text's line is the font's height, without its leading.
            EXPECT_NEAR(test::linePitch(lines),
                        QFontMetricsF(row->sentence()->font()).height() + kLineSpacing, 0.6);
        }
    }
    setUILanguage(QStringLiteral("en"));
}

// The popover hangs below the sentence and its arrow, on its top edge, points at the sentence's
// middle; the card and the arrow are drawn in the appearance of the sentence's window.
TEST_F(ImproveRowScene, TheDetailsPointUpAtTheSentenceInItsWindowsAppearance)
{
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        SCOPED_TRACE(appearance == ui::Appearance::dark ? "dark" : "light");
        QWidget window;
        ui::applyAppearance(window, appearance);
        auto* row = new ImproveRow(model, prefs, &window);
        row->setFixedWidth(360);
        window.move(300, 200);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        row->openDetails();
        ui::Popover* popover = row->details();
        ASSERT_NE(popover, nullptr);
        // Taken in global coordinates, as the popover is a window of its own and its arrow tip is
        // compared with them.
        const QRect sentence(row->sentence()->mapToGlobal(QPoint(0, 0)), row->sentence()->size());
        const QPoint tip = popover->arrowTip();
        EXPECT_NEAR(tip.x(), sentence.center().x(), 1) << "at the sentence's middle";
        // The bottom of a QRect is its last row of pixels, so a greater value lies wholly below
        // the sentence.
        EXPECT_GT(tip.y(), sentence.bottom());
        EXPECT_EQ(popover->geometry().top(), tip.y()) << "the arrow is the panel's top";
        EXPECT_EQ(popover->content()->mapToGlobal(QPoint(0, 0)).y(),
                  tip.y() + ui::Popover::kArrowHeight)
            << "the content starts below the arrow";

        const QImage image = popover->grab().toImage();
        // The tip in the popover's own coordinates, used below as a pixel column of the image; the
        // two agree at a device pixel ratio of 1.
        const QPoint local = popover->mapFromGlobal(tip);
        const QColor card = palette::kCard.in(*row);
        // Two thirds of the way down from the tip, where the arrow has widened enough for its
        // middle column to be solid fill, clear of the blended edges.
        const int arrowMiddle = ui::Popover::kArrowHeight * 2 / 3;
        EXPECT_EQ(image.pixelColor(local.x(), arrowMiddle).rgb(), card.rgb())
            << "the arrow is filled with the card";
        // Three half-widths from the middle lies two half-widths past the arrow's edge. At this
        // height only the arrow is drawn, so the pixel must be fully transparent.
        EXPECT_EQ(image.pixelColor(local.x() + 3 * ui::Popover::kArrowHalfWidth, arrowMiddle).alpha(), 0)
            << "beside the arrow, above the card, nothing is drawn";
        // Close to the left edge and halfway down, where the card shows beside the content.
        EXPECT_EQ(image.pixelColor(4, image.height() / 2).rgb(), card.rgb())
            << "the card behind the content";
        popover->hide();
    }
}

TEST_F(ImproveRowScene, TheDetailsLayOutAtTheirNaturalHeightWithoutScrolling)
{
    ImproveDetails details(ImproveDetails::Scroll::no);
    details.setFixedWidth(ImproveRow::kDetailsSize.width());
    const int natural = details.heightForWidth(ImproveRow::kDetailsSize.width());
    // More than the upper and lower inset together, so there is real content between them and the
    // height is not that of an empty panel.
    EXPECT_GT(natural, 2 * ImproveDetails::kInset);
    ASSERT_TRUE(details.policyLink());
    EXPECT_EQ(details.policyLink()->text(), L("onb.improve.policyLink") + QStringLiteral(" →"));
}

// The sign-in step shows the row once signed in, with the feature on and an account for it.
TEST_F(ImproveRowScene, TheSignInStepShowsTheRowOnlyWhenSignedInWithAContributorAccount)
{
    const struct
    {
        const char* name;
        // The row needs all three; each case after the first turns off exactly one of them, so
        // each condition is shown to matter by itself.
        bool signedIn, feature, account;
        bool shown;
    } cases[] = {
        {"signed in", true, true, true, true},
        {"not signed in", false, true, true, false},
        {"the feature off", true, false, true, false},
        {"no contributor account", true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene.defaults->setBool("featureContribute", c.feature);
        // No account is passed as an empty optional, which also clears the one that the fixture
        // set.
        Contribute::switchAccount(c.account ? std::optional(kUser) : std::nullopt);
        // The stored step makes the onboarding open at signing in, so it has to be written before
        // the onboarding is built, as do the feature and the account.
        scene.defaults->setInteger("onboardingStep", rawValue(Step::signIn));
        scene.account().setSignedIn(c.signedIn);
        Onboarding onboarding(scene.account());
        onboarding.show();
        QApplication::processEvents();
        int rows = 0;
        // Hidden children are found too, so a count of 0 means that the row is absent from the
        // window and not merely invisible. A row built twice would fail as well.
        for (QWidget* widget : onboarding.window()->findChildren<QWidget*>())
            rows += dynamic_cast<ImproveRow*>(widget) ? 1 : 0;
        EXPECT_EQ(rows, c.shown ? 1 : 0);
    }
}

} // namespace
