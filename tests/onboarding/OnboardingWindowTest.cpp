// The onboarding's controller and window on the simulated desktop, offscreen: the launch
// decision, the sign-in reopening and the end of a sign-in-only visit, the footer's rules and
// buttons, the sign-in step's states and the language chips, clicked as a user clicks them.
#include "core/ScopedInstance.h"
#include "input/Shortcuts.h"
#include "onboarding/DemoShot.h"
#include "onboarding/DictateVisual.h"
#include "onboarding/LanguageStep.h"
#include "onboarding/LearnPointVisual.h"
#include "onboarding/ListeningBars.h"
#include "onboarding/Onboarding.h"
#include "onboarding/OnboardingBlocks.h"
#include "onboarding/OnboardingFrame.h"
#include "onboarding/OnboardingPalette.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/PasteLineDemo.h"
#include "onboarding/PracticeField.h"
#include "onboarding/SignInStep.h"
#include "onboarding/StepIllustrations.h"
#include "onboarding/TalkKeyRow.h"
#include "onboarding/TaskChip.h"
#include "onboarding/TryHereTag.h"
#include "platform/sim/SimAudioOutputs.h"
#include "platform/sim/SimMicrophone.h"
#include "services/L.h"
#include "services/SentenceValues.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/recording/AudioSignals.h"
#include "tests/support/ScreenPixels.h"
#include "tests/support/VirtualAnimationClock.h"
#include "tests/ui/OwnChild.h"
#include "tests/ui/ReducedMotion.h"
#include "ui/components/ShortcutField.h"
#include "ui/components/Spinner.h"
#include "ui/looks/CheckCircle.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Icons.h"
#include "ui/looks/KeyTextLabel.h"
#include "ui/looks/Motion.h"
#include "ui/looks/Reveal.h"
#include "ui/looks/Symbols.h"
#include "ui/looks/TintPanel.h"
#include "ui/resultcard/ResultCard.h"
#include "ui/settings/PointerTryArea.h"
#include "ui/settings/Prefs.h"
#include "ui/settings/SignInButtons.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QAccessible>
#include <QLabel>
#include <QTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QStyle>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>

using namespace quillon;
using namespace quillon::onboarding;

namespace {

// The widgets of a kind in the window (the onboarding's widgets carry no meta-object of their
// own, so findChildren cannot tell them apart).
template<typename T> QList<T*> widgetsIn(QWidget* window)
{
    // The search covers the whole tree below the window, hidden widgets included, and also widgets
    // already scheduled for deletion but not yet deleted. Callers that need the page as it stands
    // therefore check visibility or deliver the deferred deletes first.
    QList<T*> found;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // A subclass of T matches too, since the cast follows the C++ type. The result is not
        // owned by the caller: the pointers last as long as the page that holds the widgets.
        if (auto* typed = dynamic_cast<T*>(widget))
            found.append(typed);
    }
    return found;
}

// The text a label of the page shows: a plain label's, or a sentence drawn with key caps.
QString textOf(const QWidget& widget)
{
    // This is the label's raw text, markup included, and not what is painted, so a comparison sees
    // the string exactly as it was set.
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        return label->text();
    if (const auto* keyText = dynamic_cast<const ui::KeyTextLabel*>(&widget))
        return keyText->text();
    // Any other widget gives an empty string, so callers may pass every child of a window and
    // compare against a non-empty text without sorting the kinds first.
    return {};
}

// The page's texts, plain labels and key-cap sentences alike.
QList<QWidget*> textsIn(QWidget& window)
{
    // Only descendants are searched, not the window itself. Hidden texts are in the list too;
    // tests that mean a text the user sees add isVisibleTo.
    QList<QWidget*> found;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (qobject_cast<QLabel*>(widget) || dynamic_cast<ui::KeyTextLabel*>(widget))
            found.append(widget);
    }
    return found;
}

// There is no visibility check here. A text found in this list was built into the window, though
// it may be hidden; a text missing from it is nowhere in the window at all, which is what the
// negative checks rely on.
QStringList shownTexts(QWidget& window)
{
    QStringList texts;
    for (const QWidget* widget : textsIn(window))
        texts << textOf(*widget);
    return texts;
}

// The fixture's constructor sets each of these boolean settings to true before a controller
// exists, so every controller a test builds starts with the same marks in place.
const QStringList kStepMarkers = {"onboardingStepV2", "onboardingStepV3", "onboardingStepV4",
                                  "onboardingStepV5", "onboardingStepV6"};

// One simulated account scene for each test, with the controller made on first use. A test writes
// its defaults and sign-in state, then calls onboarding(), then acts on the window. Resetting the
// controller and calling onboarding() again on the same defaults stands for a new start of the
// application.
class OnboardingScene : public ::testing::Test
{
protected:
    // No controller exists yet when this runs, so a test body can still change the settings that
    // the controller will start from.
    OnboardingScene()
    {
        for (const QString& marker : kStepMarkers)
            scene.defaults->setBool(marker, true);
    }
    ~OnboardingScene() override
    {
        // Destroying the controller explicitly leaves a moment in which the events it queued can
        // be processed while the scene is still alive. Left to the member destructors, the scene
        // would follow with no event processing in between.
        controller.reset();
        QApplication::processEvents();
    }

    // Builds the controller at the first call and returns the same one until controller.reset().
    // After a reset, references to the old model, view or window are dangling, and hooks a test
    // set on neighbours, such as talkKeyText, must be set again before show().
    Onboarding& onboarding()
    {
        if (!controller) {
            controller = std::make_unique<Onboarding>(scene.account());
            // The neighbours stand for the rest of the application: opening the main window is
            // counted and a URL is recorded, so a test can check both without a second window or a
            // browser.
            controller->neighbours.showMainWindow = [this] { ++mainWindowShown; };
            controller->neighbours.openURL = [this](const QUrl& url) { opened.append(url); };
        }
        return *controller;
    }

    // The footer's main button, as the user sees it.
    OnboardingButton* mainButton() { return onboarding().view()->footer()->mainButton(); }

    // Moves the scene's simulated time by a tenth of a second, then lets the resulting events run.
    // Tests that measure an animation step a VirtualAnimationClock in addition. Processing events
    // here does not deliver deferred deletes, so a replaced page can still be among the window's
    // children afterwards.
    void settle()
    {
        scene.time.advance(0.1);
        QApplication::processEvents();
    }

    // Motion reduced for the rest of the test. The window, which follows the desktop's
    // appearance, goes before the stand-in appearance that says so.
    void reduceMotion() { m_reducedMotion.emplace(); }

    // Members are destroyed in reverse order of declaration, so the controller goes before
    // m_reducedMotion and the scene, on whose account it was built. Keep the scene first when
    // adding members.
    test::AccountScene scene;
    std::optional<quillon::testing::ReducedMotion> m_reducedMotion;
    std::unique_ptr<Onboarding> controller;
    // This count and the list of opened URLs belong to the test and not to the controller, so they
    // keep growing when a test resets the controller.
    int mainWindowShown = 0;
    QList<QUrl> opened;
};

// Runs launch() against a table of stored states, with a new controller for each row. Four things
// are checked: whether a window shows, which step the model stands on, whether the visit is for
// the sign-in alone, and what the open flag says afterwards.
TEST_F(OnboardingScene, TheLaunchDecision)
{
    struct Case
    {
        const char* label;
        bool featureAccount;
        bool signedIn;
        bool done;
        bool open;
        // With no stored step the loop writes 0 to the onboardingStep setting, and both
        // first-launch rows expect welcome from that.
        std::optional<Step> stored;
        bool shows;
        // The step is checked even when no window shows: the row that is done, closed and signed
        // in expects the model to stand on its stored tryIt all the same.
        Step step;
        bool signInOnly;
    };
    // The last two rows differ by what was finished. Done and signed out gives a visit with
    // signInOnly true. Not done and stopped at dictate also opens at signIn, but with signInOnly
    // false, because the rest of the onboarding is still to follow.
    const Case cases[] = {
        {"first launch signed out: welcome, no sign-in-only visit", true, false, false, false,
         std::nullopt, true, Step::welcome, false},
        {"first launch with the account off", false, false, false, false, std::nullopt, true,
         Step::welcome, false},
        {"done, closed, signed in: nothing", true, true, true, false, Step::tryIt, false,
         Step::tryIt, false},
        {"done and open at quit: reopens there", true, true, true, true, Step::languages, true,
         Step::languages, false},
        {"quit mid-way: reopens at the stored step", false, false, false, true, Step::screen, true,
         Step::screen, false},
        {"done and signed out: a sign-in-only visit", true, false, true, false, Step::tryIt, true,
         Step::signIn, true},
        {"mid-way and signed out: sign-in, then back", true, false, false, true, Step::dictate,
         true, Step::signIn, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The old controller goes before the settings are rewritten, so it can neither react to
        // the next row's values nor write over them.
        controller.reset();
        scene.defaults->setBool("featureAccount", c.featureAccount);
        scene.defaults->setBool("onboardingDone", c.done);
        scene.defaults->setBool("onboardingOpen", c.open);
        // A launch while signed out can leave a resume point behind. Without this removal the last
        // row would begin with whatever the row before it stored.
        scene.defaults->remove("onboardingResume");
        scene.defaults->setInteger("onboardingStep", c.stored ? rawValue(*c.stored) : 0);
        scene.account().setSignedIn(c.signedIn);
        onboarding().launch();
        EXPECT_EQ(onboarding().windowVisible(), c.shows);
        EXPECT_EQ(onboarding().model().step(), c.step);
        EXPECT_EQ(onboarding().model().signInOnly(), c.signInOnly);
        // A launch that shows the window must leave the flag set; one that shows nothing must
        // leave it as it was. In this table the only row without a window has it false, so false
        // is expected there.
        EXPECT_EQ(scene.defaults->boolValue("onboardingOpen"), c.shows || c.open);
    }
}

// Follows a sign-in-only visit from the prompt to its end. The user had finished the onboarding
// before, so signing in and pressing Continue must close the window instead of leading into the
// steps again.
TEST_F(OnboardingScene, ASignInOnlyVisitEndsWithTheSignInAndClosesTheWindow)
{
    scene.defaults->setBool("onboardingDone", true);
    scene.defaults->setInteger("onboardingStep", rawValue(Step::tryIt));
    onboarding().promptSignIn();
    ASSERT_TRUE(onboarding().windowVisible());
    EXPECT_FALSE(mainButton()->isEnabled()) << "Continue waits for the sign-in";
    EXPECT_FALSE(onboarding().view()->footer()->backButton()->isVisible());

    // The button is checked right after this call, with no events processed in between, so the
    // footer has to follow the account's change synchronously.
    scene.account().setSignedIn(true);
    EXPECT_TRUE(mainButton()->isEnabled());
    mainButton()->click();
    settle();
    EXPECT_FALSE(onboarding().windowVisible());
    EXPECT_EQ(onboarding().model().step(), Step::tryIt) << "the stored step is the resume point";
    // The visit's own traces must be gone: a resume point or open flag left here would make the
    // next launch open the window again for a user who is done.
    EXPECT_FALSE(scene.defaults->contains("onboardingResume"));
    EXPECT_FALSE(scene.defaults->boolValue("onboardingOpen"));
    // Ending this visit is not the same as finishing the onboarding, which does open the main
    // window, as the tests of finishing check.
    EXPECT_EQ(mainWindowShown, 0);
}

// The other way out of a sign-in-only visit: the user closes the window without signing in. The
// model must drop the sign-in-only state as well, or a later visit from the same controller would
// still end after the sign-in.
TEST_F(OnboardingScene, ClosingASignInOnlyVisitForgetsItAndTheNextLaunchDoesNotResume)
{
    scene.defaults->setBool("onboardingDone", true);
    scene.defaults->setInteger("onboardingStep", rawValue(Step::learn));
    onboarding().promptSignIn();
    ASSERT_TRUE(onboarding().model().signInOnly());
    onboarding().window()->close();
    settle();
    EXPECT_FALSE(onboarding().model().signInOnly());
    EXPECT_FALSE(scene.defaults->contains("onboardingResume"));
    EXPECT_FALSE(scene.defaults->boolValue("onboardingOpen"));
}

// The user is signed out in the middle of an ordinary visit. The prompt must reuse the open window
// and remember the step: microphone, then signIn, then, after the sign-in and Continue, microphone
// again with the window still open.
TEST_F(OnboardingScene, APromptWhileTheWindowIsOpenOnlyMovesToSignIn)
{
    scene.defaults->setInteger("onboardingStep", rawValue(Step::microphone));
    scene.account().setSignedIn(true);
    onboarding().show();
    scene.account().setSignedIn(false);
    onboarding().promptSignIn();
    EXPECT_EQ(onboarding().model().step(), Step::signIn);
    EXPECT_FALSE(onboarding().model().signInOnly());
    scene.account().setSignedIn(true);
    mainButton()->click();
    EXPECT_EQ(onboarding().model().step(), Step::microphone) << "back where the prompt came";
    EXPECT_TRUE(onboarding().windowVisible());
}

// The permissions page's guide names the microphone, accessibility and the first dictation: it
// opens at the microphone's step wherever the last visit stopped, a sign-in still required first.
TEST_F(OnboardingScene, TheGuideOpensAtTheMicrophoneStepWhereverTheLastVisitStopped)
{
    struct Case
    {
        const char* label;
        bool signedIn;
        Step stored;
        // When true, the row first opens a sign-in-only visit and then asks for the guide over it,
        // which must turn the open visit into a whole one.
        bool signInOnlyVisitOpen;
        Step opensAt;
    };
    // In the last row learn is stored and a sign-in-only visit is open. The guide stays on signIn
    // while nobody is signed in, clears signInOnly, and after the sign-in continues at kGuideStep,
    // neither closing nor returning to learn.
    const Case cases[] = {
        {"after a sign-in-only visit", true, Step::signIn, false, Step::microphone},
        {"after the whole onboarding", true, Step::tryIt, false, Step::microphone},
        {"signed out: the sign-in first", false, Step::tryIt, false, Step::signIn},
        {"over an open sign-in-only visit", false, Step::learn, true, Step::signIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        controller.reset();
        scene.defaults->setBool("onboardingDone", true);
        scene.defaults->remove("onboardingResume");
        scene.defaults->setInteger("onboardingStep", rawValue(c.stored));
        scene.account().setSignedIn(c.signedIn);
        if (c.signInOnlyVisitOpen) {
            onboarding().promptSignIn();
            // Makes sure the row really starts from a sign-in-only visit; otherwise the later
            // check that the flag is false would pass without showing anything.
            ASSERT_TRUE(onboarding().model().signInOnly());
        }
        onboarding().showGuide();
        ASSERT_TRUE(onboarding().windowVisible());
        EXPECT_EQ(onboarding().model().step(), c.opensAt);
        EXPECT_FALSE(onboarding().model().signInOnly()) << "the guide is a whole visit";
        // The rows that were signed in already stand on the microphone's step and are finished
        // here. The rest of the loop signs in and checks where Continue leads.
        if (c.opensAt != Step::signIn)
            continue;
        scene.account().setSignedIn(true);
        mainButton()->click();
        settle();
        EXPECT_TRUE(onboarding().windowVisible()) << "the visit goes on after the sign-in";
        EXPECT_EQ(onboarding().model().step(), Onboarding::kGuideStep);
    }
}

// Leaves the last step through the footer and checks everything that finishing writes: the done
// flag, the armed home welcome with its time, one opening of the main window, and the closed
// onboarding window. The second half finishes again to show that the welcome belongs to the first
// time.
TEST_F(OnboardingScene, FinishingArmsTheHomeWelcomeOnceAndOpensTheMainWindow)
{
    scene.account().setSignedIn(true);
    scene.defaults->setInteger("onboardingStep", rawValue(Step::tryIt));
    onboarding().show();
    ASSERT_EQ(mainButton()->text(), L("onb.skip")) << "no try-it result yet";
    mainButton()->click();
    settle();
    EXPECT_TRUE(scene.defaults->boolValue("onboardingDone"));
    EXPECT_TRUE(scene.defaults->boolValue("homeWelcome"));
    EXPECT_GT(scene.defaults->doubleValue("homeWelcomeSince"), 0);
    EXPECT_EQ(mainWindowShown, 1);
    EXPECT_FALSE(onboarding().windowVisible());

    // A window opened after the onboarding was done arms no welcome, even when none was armed.
    scene.defaults->remove("homeWelcome");
    // Both welcome settings are cleared while the done flag stays set. If a welcome appeared now,
    // it could come only from the second finish and not from what the first one left.
    scene.defaults->remove("homeWelcomeShown");
    onboarding().show();
    // Finishing is called on the model directly, so the check does not depend on which button the
    // footer offers during this second visit.
    onboarding().model().finishSetup();
    EXPECT_FALSE(scene.defaults->contains("homeWelcome"));
    // The main window still opens on a later finish, so the count goes from 1 to 2 although no
    // welcome is armed.
    EXPECT_EQ(mainWindowShown, 2);
}

// The same report of a finished dictation is sent on two steps. On learn it must change nothing.
// On tryIt it sets the result and marks the onboarding done at once, before the user presses any
// button.
TEST_F(OnboardingScene, ATryItDictationRecordsItsResultAndMarksTheOnboardingDone)
{
    scene.account().setSignedIn(true);
    scene.defaults->setInteger("onboardingStep", rawValue(Step::learn));
    onboarding().show();
    onboarding().dictationFinished(true, "/nowhere");
    EXPECT_EQ(onboarding().model().tryResult(), TryResult::none) << "not on the try-it step";
    EXPECT_FALSE(scene.defaults->boolValue("onboardingDone"));
    // Whatever the name suggests, this call takes the model from learn to the next step, tryIt,
    // where the following report counts.
    onboarding().model().advanceAfterSignIn();
    // The first argument tells whether the words were pasted: false gives TryResult::copied, true
    // gives TryResult::pasted. The folder does not exist, which shows that the result is recorded
    // even when no session can be read from it.
    onboarding().dictationFinished(false, "/nowhere");
    EXPECT_EQ(onboarding().model().tryResult(), TryResult::copied);
    EXPECT_TRUE(scene.defaults->boolValue("onboardingDone"));
    // With a result recorded, the main button changes from Skip to Done.
    EXPECT_EQ(mainButton()->text(), L("onb.done"));
}

// The try page's sample is a page of plans with nothing to type into: its steps send the user to
// the page and its plans, not into a text field.
TEST_F(OnboardingScene, TheTryPagesStepsSpeakOfTheSamplePageAndNotOfATextField)
{
    scene.account().setSignedIn(true);
    scene.defaults->setInteger("onboardingStep", rawValue(Step::tryIt));
    onboarding().show();
    const QStringList texts = shownTexts(*onboarding().window());
    // All texts are joined into one string, so each sentence below is looked for as a part of it,
    // and a failed check can print the whole page.
    const QString steps = texts.join(u'\n');
    for (const char* key : {"onb.try.step2", "onb.try.pointAt", "onb.try.step3"}) {
        SCOPED_TRACE(key);
        // The scene's talk key has no name: the row shows the text around an empty one.
        const QString text = L(QString::fromLatin1(key), {QString()});
        EXPECT_TRUE(steps.contains(text)) << steps.toStdString();
        EXPECT_FALSE(text.contains("text field", Qt::CaseInsensitive)) << text.toStdString();
        EXPECT_FALSE(text.contains("typing", Qt::CaseInsensitive)) << text.toStdString();
    }
    // These two checks read the sentences themselves and so depend on the wording of the language
    // the tests run in.
    EXPECT_TRUE(L("onb.try.step2", {QString()}).contains("page"));
    EXPECT_TRUE(L("onb.try.pointAt").contains("plans")) << "the page's plan cards";
}

// The page fits the area above the footer exactly; in Hebrew the window's first layout passes
// left both scroll bars showing, each keeping the other needed. A page that fits shows none.
TEST_F(OnboardingScene, InHebrewThePageFitsAboveTheFooterWithoutScrollBars)
{
    // The Hebrew tables have to be in place before a window is built, since the pages ask for
    // their texts while they are made. The folder is given by a compile-time definition that
    // points to the resources in the source tree.
    LocalisationHooks tables;
    tables.folders = QStringList{QStringLiteral(QUILLON_SOURCE_RESOURCES "/i18n")};
    tables.preferredLanguages = QStringList{QStringLiteral("he")};
    scene.account().setSignedIn(true);
    for (const Step step : {Step::screen, Step::tryIt}) {
        SCOPED_TRACE(rawValue(step));
        // Each step is opened in a new window, because the scroll bars came from the first layout
        // passes of a window and not from a later change of step.
        controller.reset();
        scene.defaults->setInteger("onboardingStep", rawValue(step));
        onboarding().show();
        QApplication::processEvents();
        OnboardingView& view = *onboarding().view();
        const QList<QScrollArea*> areas =
            view.findChildren<QScrollArea*>(Qt::FindDirectChildrenOnly);
        // Only direct children are searched, so a scroll area nested inside a page would not be
        // counted. The view is expected to hold exactly one, the one the page stands in.
        ASSERT_EQ(areas.size(), 1);
        QScrollArea& page = *areas.first();
        // This is the precondition of the check below: page height plus footer height equals the
        // window's height exactly. Were the page taller, a vertical bar would be right; were it
        // shorter, the tight case would not be tested.
        ASSERT_EQ(page.widget()->height() + view.footer()->parentWidget()->height(),
                  OnboardingView::kSize.height()) << "the page fits";
        // (The test screen is a few points narrower than the window: across it may scroll.)
        EXPECT_FALSE(page.verticalScrollBar()->isVisible());
    }
}

// A step's text keeps 3 points between its lines.
TEST_F(OnboardingScene, AStepsTextKeepsRoomBetweenItsLines)
{
    scene.account().setSignedIn(true);
    scene.defaults->setInteger("onboardingStep", rawValue(Step::accessibility));
    onboarding().show();
    ui::KeyTextLabel* body = nullptr;
    for (ui::KeyTextLabel* label : widgetsIn<ui::KeyTextLabel>(onboarding().window()))
        if (label->text() == L("onb.ax.body"))
            body = label;
    // The lookup goes by type as well as by text: the same sentence in a plain label would leave
    // the pointer null and fail here.
    ASSERT_NE(body, nullptr) << "the text is drawn with its line spacing";
    const int width = body->width();
    const int lines = body->lineCount(width);
    // With a single line the test would say nothing about the room between lines, so the sentence
    // has to wrap at the page's width.
    ASSERT_GE(lines, 2);
    ui::KeyTextLabel unspaced(body->text(), 15, QFont::Normal, palette::kInkMuted);
    unspaced.setKeys({});
    // The sentence keeps the room under each of its lines, its last one included.
    EXPECT_NEAR(body->heightForWidth(width) - unspaced.heightForWidth(width), 3 * lines, 1);
}

// Checks the footer in two stages without a window: footerButtons derives from the model which
// buttons are shown and how, and Footer::show applies that to real buttons, whose state is then
// read back.
TEST_F(OnboardingScene, TheFooterFollowsTheStepsRules)
{
    struct Case
    {
        Step step;
        PermissionState permissions;
        // Stored in the scene's spokenLanguages setting before the model is built. It matters on
        // the languages step, where Continue needs at least one language.
        QStringList spoken;
        bool back;
        bool skip;
        QString main;
        bool enabled;
    };
    // Without their permission the microphone and accessibility steps offer Skip beside a disabled
    // Continue, and with it Skip goes and Continue is enabled. The screen step without its
    // permission has a disabled Continue and no Skip. Welcome is the one row without a Back
    // button.
    const Case cases[] = {
        {Step::welcome, {}, {}, false, false, L("onb.start"), true},
        {Step::signIn, {}, {}, true, false, L("onb.continue"), false},
        {Step::microphone, {}, {}, true, true, L("onb.continue"), false},
        {Step::microphone, {.mic = true}, {}, true, false, L("onb.continue"), true},
        {Step::accessibility, {}, {}, true, true, L("onb.continue"), false},
        {Step::accessibility, {.ax = true}, {}, true, false, L("onb.continue"), true},
        {Step::screen, {}, {}, true, false, L("onb.continue"), false},
        {Step::screen, {.screen = true}, {}, true, false, L("onb.continue"), true},
        {Step::languages, {}, {"de"}, true, false, L("onb.continue"), true},
        {Step::dictate, {}, {}, true, false, L("onb.continue"), true},
        {Step::tryIt, {}, {}, true, false, L("onb.skip"), true},
    };
    scene.account().setSignedIn(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.step));
        scene.defaults->setStringArray("spokenLanguages", c.spoken);
        // The model is built on its own, with empty hooks, so no controller polls the desktop and
        // overwrites the permissions the row sets.
        OnboardingModel model({});
        model.goTo(c.step);
        model.applyPermissions(c.permissions);
        const FooterButtons buttons =
            footerButtons(model, {.signedIn = false, .signInServiceDown = false});
        Footer footer({.back = [] {}, .next = [] {}, .finish = [] {}});
        footer.show(buttons);
        // Footer has its own show that takes the buttons, and this hides the one inherited from
        // QWidget, hence the qualified call. The footer must really be shown, because isVisible on
        // its buttons is false while their parent is hidden.
        footer.QWidget::show();
        EXPECT_EQ(footer.backButton()->isVisible(), c.back);
        EXPECT_EQ(footer.skipButton()->isVisible(), c.skip);
        EXPECT_EQ(footer.mainButton()->text(), c.main);
        EXPECT_EQ(footer.mainButton()->isEnabled(), c.enabled);
    }
}

// The tag that invites the user to try depends on three things: the step, the accessibility
// permission and the try-it result. The check asks the deciding function alone, with a model made
// for each row.
TEST_F(OnboardingScene, ThePictureInvitesATryOnThePracticeStepsWhileTheyCanWork)
{
    struct Case
    {
        Step step;
        bool ax;
        TryResult result;
        bool shown;
    };
    // On learn the tag shows with and without accessibility. On dictate and tryIt it needs
    // accessibility, and on tryIt it also goes once a result exists, pasted or copied alike.
    const Case cases[] = {
        {Step::dictate, true, TryResult::none, true},
        {Step::dictate, false, TryResult::none, false},
        {Step::learn, false, TryResult::none, true},
        {Step::learn, true, TryResult::pasted, true},
        {Step::tryIt, true, TryResult::none, true},
        {Step::tryIt, false, TryResult::none, false},
        {Step::tryIt, true, TryResult::pasted, false},
        {Step::tryIt, true, TryResult::copied, false},
        {Step::welcome, true, TryResult::none, false},
        {Step::languages, true, TryResult::none, false},
        {Step::accessibility, true, TryResult::none, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("step %1, ax %2, result %3")
                         .arg(rawValue(c.step))
                         .arg(c.ax)
                         .arg(int(c.result))
                         .toStdString());
        OnboardingModel model({});
        model.goTo(c.step);
        // The microphone is granted in all rows, so a difference between two rows comes from the
        // accessibility permission, the step or the result.
        model.applyPermissions({.mic = true, .ax = c.ax});
        model.setTryResult(c.result);
        EXPECT_EQ(showsTryHereTag(model), c.shown);
    }
}

// The try-it page's waiting row turns its small spinning indicator beside the waiting text; with
// reduced motion the indicator stands still.
TEST_F(OnboardingScene, TheTryPagesWaitingRowTurnsItsIndicator)
{
    // The body runs for both motion settings and opens the window anew each time, which is why it
    // closes the window at its end.
    quillon::testing::forEachMotion([&](bool reduced) {
        quillon::testing::VirtualAnimationClock clock;
        scene.account().setSignedIn(true);
        scene.defaults->setInteger("onboardingStep", rawValue(Step::tryIt));
        onboarding().show();
        settle();
        // A step of no time gives newly started animations their first frame, so the movement
        // measured afterwards is counted from there.
        clock.step(std::chrono::milliseconds(0));
        // The widget is found by its object name as a plain QWidget and then cast, because its own
        // type cannot be given to findChild.
        auto* spinner = dynamic_cast<ui::Spinner*>(
            onboarding().window()->findChild<QWidget*>(QStringLiteral("try.waiting")));
        ASSERT_TRUE(spinner);
        EXPECT_TRUE(spinner->isVisible());
        const double before = spinner->turn();
        clock.step(ui::spinner::kRound / 4);
        // The turn wraps round at 1, so one is added before the remainder is taken. From 0.9 to
        // 0.15 this gives 0.15 - 0.9 + 1 = 0.25, and from 0.3 to 0.55 it gives 1.25, whose
        // remainder is again 0.25.
        const double moved = std::fmod(spinner->turn() - before + 1, 1);
        EXPECT_NEAR(moved, reduced ? 0 : 0.25, 0.02);
        onboarding().window()->close();
        settle();
    });
}

// On the sign-in step one of two facts opens the way: somebody is signed in, or the sign-in
// service is down. Without the second, a user could not get past this step while the service
// cannot be reached.
TEST_F(OnboardingScene, TheSignInStepCanBeLeftWhenTheServiceIsDown)
{
    OnboardingModel model({});
    model.goTo(Step::signIn);
    EXPECT_FALSE(canContinue(model, {.signedIn = false, .signInServiceDown = false}));
    EXPECT_TRUE(canContinue(model, {.signedIn = false, .signInServiceDown = true}));
    EXPECT_TRUE(canContinue(model, {.signedIn = true, .signInServiceDown = false}));
}

// The card's status badge under the avatar: its dot is the accent while nobody is signed in and
// the granted green once someone is, never a red dot beside "Signed in".
// How many pixels of the widget's area in the window are near the colour.
int pixelsNear(const QImage& shot, const QRect& area, const QColor& wanted, int tolerance = 30)
{
    // The distance between two colours is the sum of the differences of their red, green and blue,
    // and it must be below the tolerance. With the default of 30, differences of 10, 10 and 9
    // count and 10, 10 and 10 do not.
    int count = 0;
    // Both loops are cut to the picture, so an area that reaches past an edge, such as a strip to
    // the left of a text near the border, counts only the pixels that exist.
    for (int y = std::max(0, area.top()); y <= std::min(shot.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(shot.width() - 1, area.right()); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            if (std::abs(pixel.red() - wanted.red()) + std::abs(pixel.green() - wanted.green()) +
                    std::abs(pixel.blue() - wanted.blue()) <
                tolerance)
                ++count;
        }
    return count;
}

// The pages' building blocks as they are drawn: a title that names the talk key shows it as an
// accent cap; "Granted" and a done task are written in ink beside a green check; the numbered
// steps' badge is the accent on a pale accent disc, and the quote stands behind an accent bar;
// the hint that the settings opened elsewhere is an accent line after its symbol.
TEST_F(OnboardingScene, TheBuildingBlocksDrawAsThePagesLookIsMeant)
{
    // Every piece at once in its end state.
    reduceMotion();
    // The name is taken from the real shortcut settings because the scene's own talk key has none.
    // With an empty name the title could not show a key cap, hence the check that follows.
    const QString talkKey = input::shortcuts().talk().displayText();
    ASSERT_FALSE(talkKey.isEmpty());
    scene.account().setSignedIn(true);
    // Opens a step in a new window and brings its model into the wanted state. The order matters:
    // the name of the talk key is set before show(), so the page is built with it, and prepare
    // runs after the first poll, which would otherwise replace the permissions it sets.
    const auto showStep = [&](Step step, const std::function<void(OnboardingModel&)>& prepare) {
        controller.reset();
        scene.defaults->setInteger("onboardingStep", rawValue(step));
        onboarding().neighbours.talkKeyText = [talkKey] { return talkKey; };
        onboarding().show();
        // After the first poll, which reads the desktop's permissions.
        settle();
        prepare(onboarding().model());
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // The largest shown text that is, or (a plain label with a symbol before its words) ends
    // with, the text; its area in the window.
    const auto areaOf = [&](const QString& text) -> QRect {
        // Gives the place of a text in window coordinates, the same ones the window's picture
        // uses. If nothing matches, the rectangle stays invalid, and the callers check for that
        // before they count pixels.
        QWidget& window = *onboarding().window();
        QRect found;
        for (QWidget* widget : textsIn(window)) {
            // A text matches in three forms: as it is, after a symbol and a space, or between
            // curly quotation marks. The last form finds the sentence to say on the try page,
            // which is shown as a quote.
            const QString shown = textOf(*widget);
            if (widget->isVisibleTo(&window) &&
                (shown == text || shown.endsWith(u' ' + text) || shown == u'“' + text + u'”') &&
                widget->height() > found.height())
                found = QRect(widget->mapTo(&window, QPoint()), widget->size());
        }
        return found;
    };
    // A new picture is taken at every call, so one taken before a change is not compared by
    // mistake with the page after it.
    const auto shot = [&] { return onboarding().window()->grab().toImage(); };
    const auto colour = [&](ui::DynamicColor entry) { return entry.in(*onboarding().window()); };
    const QColor capFace(0xFF4B2B); // an accent key cap's face
    // The text is written in ink, with a green check before it.
    const auto inkAfterACheck = [&](const QString& text) {
        // A failed ASSERT leaves only this lambda and not the test. The callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that the test stops there too.
        const QRect area = areaOf(text);
        ASSERT_TRUE(area.isValid());
        const QImage image = shot();
        EXPECT_EQ(pixelsNear(image, area, colour(palette::kGranted)), 0) << "its words are ink";
        EXPECT_GT(pixelsNear(image, area, colour(palette::kInk), 90), 10);
        // The check is looked for in a strip 30 points wide directly before the words, while the
        // words' own area must hold no green. Together this shows the symbol and the text in their
        // separate colours.
        const QRect before(area.left() - 30, area.top(), 30, area.height());
        EXPECT_GT(pixelsNear(image, before, colour(palette::kGranted)), 10) << "a green check";
    };

    {
        SCOPED_TRACE("the dictate page's title");
        showStep(Step::dictate, [](OnboardingModel& model) {
            model.applyPermissions({.mic = true, .ax = true});
        });
        // The title's text is built with the same key name that the hook gives the page; a
        // different name would give another sentence, and the area would not be found.
        const QRect title = areaOf(L("onb.dict.title2", {talkKey}));
        ASSERT_TRUE(title.isValid());
        EXPECT_GT(pixelsNear(shot(), title, capFace), 20) << "the talk key is drawn as a cap";
    }
    {
        SCOPED_TRACE("a done task");
        // The practice state is set directly, so the page shows its finished task without a
        // dictation having been carried out.
        showStep(Step::dictate, [](OnboardingModel& model) {
            model.applyPermissions({.mic = true, .ax = true});
            model.showPreviewPractice({.holdDone = true});
        });
        ASSERT_NO_FATAL_FAILURE(inkAfterACheck(L("onb.dict.holdDone")));
    }
    {
        SCOPED_TRACE("granted");
        showStep(Step::microphone, [](OnboardingModel& model) {
            model.applyPermissions({.mic = true});
        });
        ASSERT_NO_FATAL_FAILURE(inkAfterACheck(L("onb.granted")));
    }
    {
        SCOPED_TRACE("the numbered steps");
        showStep(Step::tryIt, [](OnboardingModel&) {});
        QWidget& window = *onboarding().window();
        QRect badge;
        // The badge is recognised by its accessible name or by its text, so the search does not
        // depend on whether the number is a label or is painted by the widget itself.
        for (QWidget* widget : window.findChildren<QWidget*>())
            if ((widget->accessibleName() == u"1" || textOf(*widget) == u"1") &&
                widget->isVisibleTo(&window))
                badge = QRect(widget->mapTo(&window, QPoint()), widget->size());
        ASSERT_TRUE(badge.isValid());
        const QImage image = shot();
        // The first count rules out a dark disc, the second requires the number in the accent
        // colour. Either check alone would also accept a badge with the wrong half.
        EXPECT_EQ(pixelsNear(image, badge, colour(palette::kInk), 60), 0) << "no ink disc";
        EXPECT_GT(pixelsNear(image, badge, colour(palette::kAccent), 60), 5) << "an accent number";
        const QRect quote = areaOf(L("onb.try.say"));
        ASSERT_TRUE(quote.isValid());
        // The bar stands before the words, 11 points from where they start.
        const QRect bar(quote.left() - 11, quote.top() + 2, 3, quote.height() - 4);
        // For a quote 20 points high the strip is 3 by 16, or 48 pixels, and more than 16 of them
        // must have the accent colour. That leaves room for soft edges but not for a few stray
        // pixels.
        EXPECT_GT(pixelsNear(image, bar, colour(palette::kAccent)), bar.height())
            << "the quote's accent bar";
    }
    {
        SCOPED_TRACE("the hint that the settings opened elsewhere");
        showStep(Step::microphone, [](OnboardingModel& model) {
            model.applyPermissions({});
            model.setPromptElsewhere(true);
        });
        const QRect hint = areaOf(L("onb.promptElsewhere"));
        ASSERT_TRUE(hint.isValid());
        const QImage image = shot();
        EXPECT_GT(pixelsNear(image, hint, colour(palette::kAccent), 90), 20) << "accent words";
        // The symbol stands outside the text's own label, so it is looked for in the 24 points
        // before the words.
        const QRect before(hint.left() - 24, hint.top(), 24, hint.height());
        EXPECT_GT(pixelsNear(image, before, colour(palette::kAccent), 60), 5) << "its symbol";
    }
    {
        SCOPED_TRACE("a refused microphone: its note, then the hint");
        showStep(Step::microphone, [](OnboardingModel& model) {
            model.applyPermissions({.micDenied = true});
            model.setPromptElsewhere(true);
        });
        const QRect denied = areaOf(L("onb.mic.denied"));
        const QRect hint = areaOf(L("onb.promptElsewhere"));
        ASSERT_TRUE(denied.isValid());
        ASSERT_TRUE(hint.isValid());
        // Both lines are on the page at once when the microphone is refused, and the reason for
        // the refusal has to stand above the hint about the settings.
        EXPECT_LT(denied.top(), hint.top());
    }
}

// The card is drawn without a window, once for each state, and the pixels of the two candidate
// colours are counted. Requiring one colour and ruling out the other catches a dot that keeps its
// old colour as well as one drawn in both.
TEST(SignInCardLooks, TheBadgesDotIsGreenOnceSignedIn)
{
    const auto dotPixels = [](const SignInFacts& facts, ui::DynamicColor colour) {
        SignInCard card(facts, facts.signedIn);
        const QImage shot = card.grab().toImage();
        // The dynamic colour is resolved in the card itself, so the comparison uses the appearance
        // the card was drawn in.
        const QColor wanted = colour.in(card);
        int count = 0;
        // The badge is the card's lowest part, below the avatar and the status line.
        for (int y = shot.height() * 7 / 10; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                // The sum of the three channel differences must be below 30. The scan starts at
                // seven tenths of the height: in a picture 200 pixels high it covers rows 140 to
                // 199.
                const QColor pixel = shot.pixelColor(x, y);
                if (std::abs(pixel.red() - wanted.red()) + std::abs(pixel.green() - wanted.green()) +
                        std::abs(pixel.blue() - wanted.blue()) <
                    30)
                    ++count;
            }
        return count;
    };
    const SignInFacts signedIn{.signedIn = true, .email = QStringLiteral("ada@example.com")};
    EXPECT_GT(dotPixels(signedIn, palette::kGranted), 10);
    EXPECT_EQ(dotPixels(signedIn, palette::kAccent), 0);
    const SignInFacts signedOut{};
    EXPECT_GT(dotPixels(signedOut, palette::kAccent), 10);
    EXPECT_EQ(dotPixels(signedOut, palette::kGranted), 0);
}

// Signed in, the avatar's badge is a green check circle whose check lets the card through, and
// the step's line begins with the same check circle.
TEST(SignInCardLooks, TheSignedInChecksAreCheckCircles)
{
    const SignInFacts signedIn{.signedIn = true, .email = QStringLiteral("ada@example.com")};
    SignInCard card(signedIn, true);
    const QImage shot = card.grab().toImage();
    const auto near = [](const QColor& seen, const QColor& wanted) {
        return std::abs(seen.red() - wanted.red()) + std::abs(seen.green() - wanted.green()) +
                   std::abs(seen.blue() - wanted.blue()) <
               30;
    };
    // The badge's circle: 18 across at the avatar's bottom trailing corner.
    const QPointF badge((card.width() - 64) / 2.0 + 64 - 16, 28 + 64 - 16);
    // In a card 300 wide the avatar takes 118 to 182 and the badge starts at x 118 + 64 - 16 = 166
    // and y 28 + 64 - 16 = 76. This first point, 9 across and 2.7 down, lies near the top of the
    // circle, above the check, where the green must show.
    EXPECT_TRUE(near(shot.pixelColor((badge + QPointF(9, 2.7)).toPoint()),
                     palette::kGranted.in(card)));
    // The second point is 10.44 across and 9.27 down in the circle of 18, on the stroke of the
    // check. The card's colour there means the check is a gap in the green and not painted white.
    EXPECT_TRUE(near(shot.pixelColor((badge + QPointF(0.58 * 18, 0.515 * 18)).toPoint()),
                     palette::kCard.in(card)))
        << "the check is cut out of the green";

    // The step is built into a bare widget with a layout, which is enough to look at its children
    // without an account or a window.
    QWidget step;
    auto* column = new QVBoxLayout(&step);
    addSignInStep(*column, signedIn, SignInActions{});
    int circles = 0;
    for (QWidget* widget : step.findChildren<QWidget*>())
        circles += dynamic_cast<ui::CheckCircle*>(widget) ? 1 : 0;
    EXPECT_EQ(circles, 1);
    for (QWidget* text : textsIn(step))
        EXPECT_FALSE(textOf(*text).startsWith(QStringLiteral("✓"))) << "no check drawn as text";
}

// Signing in cross-fades the sign-in card from its signed-out face to its signed-in one over a
// quarter of a second, ease in and out; with reduced motion it changes at once.
TEST_F(OnboardingScene, SigningInCrossFadesTheSignInCard)
{
    // Looks for a visible card, because a card from a replaced page can still be among the
    // window's children. The callers ask again at each frame instead of keeping a pointer, so a
    // page built anew by the sign-in does no harm.
    const auto cardIn = [](QWidget* window) -> SignInCard* {
        for (QWidget* each : window->findChildren<QWidget*>())
            if (auto* card = dynamic_cast<SignInCard*>(each); card && card->isVisible())
                return card;
        return nullptr;
    };
    quillon::testing::forEachMotion([&](bool reduced) {
        quillon::testing::VirtualAnimationClock clock;
        // The body runs twice on the same account, so the second run first has to undo the sign-in
        // of the first.
        scene.account().setSignedIn(false);
        scene.defaults->setInteger("onboardingStep", rawValue(Step::signIn));
        onboarding().show();
        settle();
        clock.step(std::chrono::milliseconds(0));
        ASSERT_TRUE(cardIn(onboarding().window()));
        EXPECT_DOUBLE_EQ(cardIn(onboarding().window())->signedInAmount(), 0);
        scene.account().setSignedIn(true);
        settle();
        if (reduced) {
            clock.step(std::chrono::milliseconds(0));
            ASSERT_TRUE(cardIn(onboarding().window()));
            EXPECT_DOUBLE_EQ(cardIn(onboarding().window())->signedInAmount(), 1);
        } else {
            // Ease in and out means 2 t² in the first half: at 62 of 250 ms t is 0.248, which
            // gives 0.123, and at 125 ms it is exactly one half.
            clock.play({{0, 0}, {62, 0.123}, {125, 0.5}, {250, 1}}, [&](const auto& frame) {
                SCOPED_TRACE(frame.atMs);
                SignInCard* card = cardIn(onboarding().window());
                ASSERT_TRUE(card);
                EXPECT_NEAR(card->signedInAmount(), frame.amount, 0.03);
            });
        }
        onboarding().window()->close();
        settle();
    });
}

// Checks the functions that decide what the sign-in step shows, without drawing it. One picks the
// state from the facts, two decide on the notice and the error line, and signedInLine picks the
// words for a signed-in user.
TEST(SignInStepStates, WhatTheStepShowsFollowsTheAccount)
{
    struct Case
    {
        const char* label;
        SignInFacts facts;
        SignInState state;
        bool notice;
        bool error;
    };
    // This is the very text of the service-down notice, used as an error in two rows to show when
    // it would appear twice.
    const QString down = L("account.serviceDown2");
    // Signed in wins over waiting and hides a leftover error. While the sign-in is being finished,
    // the notice is hidden although the service counts as down. An error equal to the notice's
    // text is dropped when the notice shows and kept when it does not.
    const Case cases[] = {
        {"ready", {}, SignInState::ready, false, false},
        {"waiting", {.waiting = true}, SignInState::waiting, false, false},
        {"finishing hides the notice",
         {.exchanging = true, .serviceDown = true},
         SignInState::finishing,
         false,
         false},
        {"signed in wins",
         {.signedIn = true, .waiting = true, .error = QString("x")},
         SignInState::signedIn,
         false,
         false},
        {"the service-down text is not shown twice",
         {.serviceDown = true, .error = down},
         SignInState::ready,
         true,
         false},
        {"another error is",
         {.serviceDown = true, .error = QString("Refused")},
         SignInState::ready,
         true,
         true},
        {"an error without the notice", {.error = down}, SignInState::ready, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(signInStateOf(c.facts), c.state);
        EXPECT_EQ(showsServiceDownNotice(c.facts), c.notice);
        EXPECT_EQ(showsSignInError(c.facts), c.error);
    }
    // The line prefers the email address, falls back to the name and then to a general sentence,
    // so it is not empty for an account that gives neither.
    EXPECT_EQ(signedInLine({.email = QString("a@b.c"), .name = QString("Ada")}), "a@b.c");
    EXPECT_EQ(signedInLine({.name = QString("Ada")}), "Ada");
    EXPECT_EQ(signedInLine({}), L("account.signedIn"));
}

// Takes the browser sign-in as far as the opened page and then cancels it. The click must open one
// URL, mark the account as waiting and store authPending; cancelling must undo the last two.
TEST_F(OnboardingScene, AProviderButtonStartsTheBrowserSignIn)
{
    scene.defaults->setInteger("onboardingStep", rawValue(Step::signIn));
    onboarding().show();
    auto buttons = widgetsIn<ui::ProviderButton>(onboarding().window());
    ASSERT_EQ(buttons.size(), 2);
    buttons.first()->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(scene.account().waiting());
    EXPECT_TRUE(scene.defaults->contains("authPending"));
    // The page changes to its waiting state only as events are processed. The cancel button is
    // looked for after that, since it is not among the provider buttons found before.
    settle();
    const auto links = widgetsIn<OnboardingButton>(onboarding().window());
    // The button is found by its text, so other buttons of the same type in the window, such as
    // the footer's, are passed over.
    const auto cancel = std::find_if(links.begin(), links.end(), [](OnboardingButton* button) {
        return button->text() == L("account.cancel");
    });
    ASSERT_NE(cancel, links.end()) << "the waiting state offers to cancel";
    (*cancel)->click();
    EXPECT_FALSE(scene.account().waiting());
    EXPECT_FALSE(scene.defaults->contains("authPending"));
}

// Clicking the only chosen language clears the setting and blocks Continue; choosing another opens
// the way again. The setting and the button are checked right after each click, so both must
// follow without waiting for the page to be rebuilt.
TEST_F(OnboardingScene, AChipClickTogglesTheSpokenLanguageAndContinueFollows)
{
    scene.account().setSignedIn(true);
    scene.defaults->setStringArray("spokenLanguages", {"fr"});
    scene.defaults->setInteger("onboardingStep", rawValue(Step::languages));
    onboarding().show();
    const auto chipFor = [this](const QString& code) -> LanguageChip* {
        for (LanguageChip* chip : widgetsIn<LanguageChip>(onboarding().window())) {
            // The property is a mark this test sets itself. It keeps the lookup from returning a
            // chip of the page that has just been replaced but is still among the window's
            // children.
            if (chip->code() == code && !chip->property("gone").toBool())
                return chip;
        }
        return nullptr;
    };
    settle();
    LanguageChip* french = chipFor("fr");
    ASSERT_NE(french, nullptr);
    EXPECT_TRUE(french->isChecked());
    EXPECT_TRUE(mainButton()->isEnabled());
    QTest::mouseClick(french, Qt::LeftButton);
    EXPECT_EQ(scene.defaults->stringArray("spokenLanguages"), QStringList{});
    EXPECT_FALSE(mainButton()->isEnabled()) << "no language: Continue waits, and no Skip";
    EXPECT_FALSE(onboarding().view()->footer()->skipButton()->isVisible());
    french->setProperty("gone", true); // the page was rebuilt; the old chips go
    // Lets the page be rebuilt with the cleared choice before the German chip is fetched, so the
    // click goes to a chip of the new page.
    settle();
    LanguageChip* german = chipFor("de");
    ASSERT_NE(german, nullptr);
    QTest::mouseClick(german, Qt::LeftButton);
    EXPECT_EQ(scene.defaults->stringArray("spokenLanguages"), QStringList{"de"});
    EXPECT_TRUE(mainButton()->isEnabled());
}

// A window given the other appearance than the application's draws its pages' texts in that
// appearance's ink, also after a step change builds a new page.
TEST_F(OnboardingScene, APagesTextsFollowTheWindowsAppearance)
{
    onboarding().show();
    QWidget* window = onboarding().window();
    // The appearance is set on the window alone and before the step change, so the microphone page
    // is built inside a window that already differs from the application.
    ui::applyAppearance(*window, ui::Appearance::dark);
    onboarding().model().goTo(Step::microphone);
    settle();
    const QString title = L("onb.mic.title");
    ui::KeyTextLabel* heading = nullptr;
    // The visibility check passes over a heading that is present but hidden. The cast afterwards
    // gives null if the title is drawn by some other kind of widget, and the next check then
    // fails.
    for (QWidget* widget : textsIn(*window)) {
        if (textOf(*widget) == title && widget->isVisibleTo(window))
            heading = dynamic_cast<ui::KeyTextLabel*>(widget);
    }
    ASSERT_NE(heading, nullptr);
    // The heading's own ink is resolved in the heading, as it is when it is painted, and compared
    // with the palette's dark value. An ink fixed at the time the page was built would show up
    // here.
    EXPECT_EQ(heading->ink().in(*heading).rgb(), palette::kInk.resolve(ui::Appearance::dark).rgb());
}

// The window has no owner to take its appearance from: it opens in the `appearance` setting and
// follows each change of it, its ground drawn in the paper of the appearance.
TEST_F(OnboardingScene, TheWindowOpensInTheAppearanceSettingAndFollowsItsChanges)
{
    // The override puts this object in the place of the shared preferences for the length of the
    // test, so notifyChanged below reaches the window through it.
    ui::Prefs prefs;
    ScopedOverride<ui::Prefs> usePrefs(prefs);
    const QString key = QStringLiteral("appearance");
    scene.defaults->setString(key, QStringLiteral("dark"));
    onboarding().show();
    QWidget* window = onboarding().window();
    // Four points in from the corner there is only the window's ground and no content, so this
    // pixel gives the paper's colour.
    const auto ground = [window] { return window->grab().toImage().pixelColor(4, 4).rgb(); };
    EXPECT_EQ(ui::appearanceOf(*window), ui::Appearance::dark);
    EXPECT_EQ(ground(), palette::kPaper.resolve(ui::Appearance::dark).rgb());

    scene.defaults->setString(key, QStringLiteral("light"));
    // Writing the setting is not enough by itself: the window follows the announcement, which the
    // test has to make.
    prefs.notifyChanged();
    settle();
    EXPECT_EQ(ui::appearanceOf(*window), ui::Appearance::light);
    EXPECT_EQ(ground(), palette::kPaper.resolve(ui::Appearance::light).rgb());
}

// The rows of `rect` in which some pixel stands out from the window's ground at the row's left
// edge, top to bottom.
std::vector<int> inkRows(const QImage& shot, const QRect& rect)
{
    // A pixel counts as ink when one of its channels differs from the ground by more than 40, so
    // weak smoothing at the edges of letters does not add rows.
    constexpr int kInkDifference = 40;
    const auto differs = [](QRgb one, QRgb other) {
        return std::abs(qRed(one) - qRed(other)) > kInkDifference ||
               std::abs(qGreen(one) - qGreen(other)) > kInkDifference ||
               std::abs(qBlue(one) - qBlue(other)) > kInkDifference;
    };
    std::vector<int> rows;
    // The area is cut to the picture first, so no pixel outside it is read. An area that lies
    // wholly outside gives an empty list, as does one without ink.
    const QRect inside = rect.intersected(shot.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        // The ground is taken anew for each row from the window's left edge. This assumes that
        // nothing is drawn in the first column.
        const QRgb ground = shot.pixel(0, y);
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (differs(shot.pixel(x, y), ground)) {
                rows.push_back(y);
                // One pixel is enough for a row, so each row is listed once and the list stays
                // sorted from top to bottom. Callers read its first and last entry as the edges of
                // the ink.
                break;
            }
        }
    }
    return rows;
}

// Accessibility granted while its step shows: the picture's switch slides on over 0.3 s, its
// knob part of the way across in the middle of the slide.
TEST_F(OnboardingScene, AGrantWhileTheAccessibilityStepShowsSlidesItsSwitchOn)
{
    quillon::testing::VirtualAnimationClock clock;
    scene.account().setSignedIn(true);
    scene.defaults->setInteger("onboardingStep", rawValue(Step::accessibility));
    onboarding().show();
    // The permission is taken away explicitly before the measurement, whatever the desktop's first
    // poll reported, so the switch starts from off.
    onboarding().model().applyPermissions({.mic = true, .ax = false});
    settle();
    clock.step(std::chrono::milliseconds(0));
    // The newest picture: the page it was on may still be fading out.
    const auto shownSwitch = [this] {
        const QList<SwitchVisual*> found = widgetsIn<SwitchVisual>(onboarding().window());
        return found.isEmpty() ? nullptr : found.last();
    };
    ASSERT_NE(shownSwitch(), nullptr);
    EXPECT_DOUBLE_EQ(shownSwitch()->knob(), 0) << "off";

    // The same permissions with accessibility added are what a later poll would report once the
    // user has granted it.
    onboarding().model().applyPermissions({.mic = true, .ax = true});
    QApplication::processEvents();
    clock.step(std::chrono::milliseconds(0));
    ASSERT_NE(shownSwitch(), nullptr);
    clock.step(SwitchVisual::kSlide / 2);
    // The middle is checked only as a range, above 0.2 and below 1. A switch that jumps fails at
    // the upper bound, one that does not move fails at the lower.
    const double midway = shownSwitch()->knob();
    EXPECT_GT(midway, 0.2);
    EXPECT_LT(midway, 1.0) << "still on its way";
    // With the half slide before it, this comes to one and a half times the duration, so the knob
    // has to stop at 1 and not run past it.
    clock.step(SwitchVisual::kSlide);
    EXPECT_DOUBLE_EQ(shownSwitch()->knob(), 1) << "on";
}

// Each page's title (its largest text) stands clear of the progress header at the window's
// size: a column taller than the window pushes its title up against the header.
// A change of step cross-fades the pages over a quarter of a second, ease in and out: half-way
// the window shows a blend of the last page and the new one, then the new one alone.
TEST_F(OnboardingScene, AStepChangeFadesTheLastPageOutAndTheNewOneIn)
{
    quillon::testing::VirtualAnimationClock clock;
    scene.account().setSignedIn(true);
    scene.defaults->setInteger("onboardingStep", rawValue(Step::welcome));
    onboarding().show();
    settle();
    clock.step(std::chrono::milliseconds(0));
    // There is no page to fade from when the window opens, so the view has no reveal yet; it gets
    // one with the first change of step.
    EXPECT_EQ(onboarding().view()->pageReveal(), nullptr) << "the first page shows at once";
    QWidget* window = onboarding().window();
    // This picture of the welcome page must be taken before the change, since it is one end of the
    // blend that the later loop compares with.
    const QImage before = window->grab().toImage();

    onboarding().model().goTo(Step::languages);
    QApplication::processEvents();
    clock.step(std::chrono::milliseconds(0));
    ASSERT_NE(onboarding().view()->pageReveal(), nullptr);
    clock.step(OnboardingView::kPageFade / 2);
    // An ease in and out is symmetrical, so after half the time the new page has half its
    // strength.
    EXPECT_NEAR(onboarding().view()->pageReveal()->amount(), 0.5, 0.05);
    const QImage midway = window->grab().toImage();
    clock.step(OnboardingView::kPageFade);
    EXPECT_DOUBLE_EQ(onboarding().view()->pageReveal()->amount(), 1);
    const QImage after = window->grab().toImage();

    // Where the two pages differ, half-way lies between them.
    const QWidget* footer = onboarding().view()->footer();
    // The comparison stops at the top of the footer, because the footer is not part of the page
    // that fades.
    const int pageBottom = footer->mapTo(window, QPoint()).y();
    int differing = 0;
    int between = 0;
    // Every second pixel in both directions is looked at, a quarter of them, which is enough for a
    // proportion and saves time.
    for (int y = 0; y < pageBottom; y += 2) {
        for (int x = 0; x < before.width(); x += 2) {
            const int from = qGray(before.pixel(x, y));
            const int to = qGray(after.pixel(x, y));
            // Points where the two pages have nearly the same grey say nothing about a blend, so
            // only those at least 80 apart are counted.
            if (std::abs(from - to) < 80)
                continue;
            ++differing;
            const int mid = qGray(midway.pixel(x, y));
            // The blended grey must keep 15 away from both ends. Between 240 and 40, for example,
            // it has to lie above 55 and below 225, so a page that is simply one or the other does
            // not pass.
            if (mid > std::min(from, to) + 15 && mid < std::max(from, to) - 15)
                ++between;
        }
    }
    // Guards the proportion below: with only a few differing points, three quarters of them would
    // mean little.
    ASSERT_GT(differing, 100);
    EXPECT_GT(between, differing * 3 / 4) << between << " of " << differing << " in between";
}

// Walks through the pages in one window and measures on the picture itself, not on widget
// geometry, how much empty room lies between the header's lowest ink and the title's highest.
TEST_F(OnboardingScene, EveryPagesTitleStandsClearOfTheProgressHeader)
{
    // Each page measured as it stands, not while it fades in.
    reduceMotion();
    // The least number of rows between the two inks. If the header ends in row 40, a title that
    // starts in row 56 passes and one that starts in row 55 does not.
    constexpr int kLeastClearance = 16;
    onboarding().show();
    QWidget* window = onboarding().window();
    for (Step step : {Step::welcome, Step::microphone, Step::accessibility, Step::screen,
                      Step::languages, Step::dictate, Step::learn, Step::tryIt}) {
        SCOPED_TRACE(rawValue(step));
        onboarding().model().goTo(step);
        settle();
        // The last page's widgets go as the event loop turns; no loop runs here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The title is not looked up by its text. It is taken to be the visible, non-empty text
        // with the largest font, so the loop works for each page without a list of titles.
        QWidget* title = nullptr;
        for (QWidget* label : textsIn(*window)) {
            if (label->isVisibleTo(window) && !textOf(*label).isEmpty() &&
                (!title || QFontInfo(label->font()).pixelSize() >
                               QFontInfo(title->font()).pixelSize()))
                title = label;
        }
        ASSERT_NE(title, nullptr);
        const QImage shot = window->grab().toImage();
        const QWidget* header = onboarding().view()->header();
        const std::vector<int> headerInk =
            inkRows(shot, QRect(header->mapTo(window, QPoint()), header->size()));
        const std::vector<int> titleInk =
            inkRows(shot, QRect(title->mapTo(window, QPoint()), title->size()));
        // Both lists must have entries before their ends are read, and an empty one would also
        // mean that the header or the title was not drawn.
        ASSERT_FALSE(headerInk.empty());
        ASSERT_FALSE(titleInk.empty()) << textOf(*title).toStdString();
        EXPECT_GE(titleInk.front() - headerInk.back(), kLeastClearance)
            << textOf(*title).toStdString();
    }
}

// A window shown in one appearance and then given the other paints its pages' fills in the
// new one's colours: the try page's number badge, the dictate page's notice box and the pointing
// page's current task chip, which stays while its step does.
TEST_F(OnboardingScene, APageMadeInOneAppearanceTakesTheColoursOfTheOther)
{
    // Each row names a step, how to bring up the part to look at, how to find it, which point of
    // it to read, and the colour wanted there in either appearance.
    struct Case
    {
        const char* label;
        Step step;
        std::function<void(OnboardingModel&)> prepare;
        // The label to look at, found anew after each change, and a point of the fill under or
        // around it, in its own coordinates.
        std::function<QWidget*(QWidget&)> find;
        std::function<QPoint(const QWidget&)> inside;
        // The fill in an appearance.
        std::function<QColor(ui::Appearance)> fill;
    };
    // Returns a finder instead of a widget, because the search has to be repeated after each
    // change of appearance, when the page may have new widgets.
    const auto labelWithText = [](const QString& text) {
        return [text](QWidget& window) -> QWidget* {
            for (QWidget* label : textsIn(window)) {
                if (textOf(*label) == text && label->isVisibleTo(&window))
                    return label;
            }
            return nullptr;
        };
    };
    const auto asItIs = [](OnboardingModel&) {};
    // The number sits in the middle of a disc 20 across; the notice box has 12 points around
    // its text; the chip's text is inset from its rounded end.
    const auto leftOfTheNumber = [](const QWidget&) { return QPoint(4, 10); };
    // The negative x leads out of the label to the left, into the box's padding, where only the
    // fill is drawn.
    const auto inTheBoxsMargin = [](const QWidget&) { return QPoint(-6, 4); };
    // Five points in and half-way down lies inside the rounded end but before the first letter, so
    // the pixel shows the chip's fill.
    const auto atTheRoundedEnd = [](const QWidget& chip) { return QPoint(5, chip.height() / 2); };
    const auto colourOf = [](ui::DynamicColor colour) {
        return [colour](ui::Appearance appearance) { return colour.resolve(appearance); };
    };
    // The accent at 12 % over the page's paper.
    const auto paleAccent = [](ui::Appearance appearance) {
        // The blend is worked out for each channel and rounded: an accent value of 255 over a
        // paper value of 245 gives 0.12 × 255 + 0.88 × 245 = 246.2, so 246.
        const QColor accent = palette::kAccent.resolve(appearance);
        const QColor paper = palette::kPaper.resolve(appearance);
        const auto mix = [](int over, int under) { return int(std::lround(0.12 * over + 0.88 * under)); };
        return QColor(mix(accent.red(), paper.red()), mix(accent.green(), paper.green()),
                      mix(accent.blue(), paper.blue()));
    };
    const auto badgeNumbered = [](const QString& number) {
        return [number](QWidget& window) -> QWidget* {
            for (QWidget* widget : window.findChildren<QWidget*>()) {
                // Widgets that are texts themselves are left out, so the finder returns the disc
                // with the number as its accessible name and not a label with the same one.
                if (widget->accessibleName() == number && !textsIn(window).contains(widget) &&
                    widget->isVisibleTo(&window))
                    return widget;
            }
            return nullptr;
        };
    };
    const Case cases[] = {
        {"the try page's number badge", Step::tryIt, asItIs, badgeNumbered("1"), leftOfTheNumber,
         paleAccent},
        {"the dictate page's notice box without accessibility", Step::dictate,
         [](OnboardingModel& model) { model.applyPermissions({.mic = true, .ax = false}); },
         labelWithText(L("onb.dict.needAX", {QString()})), inTheBoxsMargin,
         colourOf(palette::kPanel)},
        {"the pointing page's current task chip", Step::learn, asItIs,
         [](QWidget& window) -> QWidget* {
             for (QWidget* chip : widgetsIn<TaskChip>(&window)) {
                 if (chip->accessibleName() == L("onb.learn.chipPoint"))
                     return chip;
             }
             return nullptr;
         },
         atTheRoundedEnd, colourOf(palette::kInk)},
    };
    scene.account().setSignedIn(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        controller.reset();
        scene.defaults->setInteger("onboardingStep", rawValue(c.step));
        onboarding().show();
        QWidget& window = *onboarding().window();
        c.prepare(onboarding().model());
        // Reads the fill after the page has settled and the replaced widgets are gone, and finds
        // the widget anew. If it is missing, the colour returned is an invalid one, which the loop
        // reports as such instead of comparing it.
        const auto shownFill = [&]() -> QColor {
            settle();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QWidget* label = c.find(window);
            if (!label)
                return {};
            return window.grab().toImage().pixelColor(label->mapTo(&window, c.inside(*label)));
        };
        // The same window goes through both appearances in this order. Light sets the starting
        // point; dark then shows whether fills made in the first appearance are drawn in the
        // second.
        for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
            SCOPED_TRACE(appearance == ui::Appearance::dark ? "then dark" : "first light");
            ui::applyAppearance(window, appearance);
            const QColor shown = shownFill();
            ASSERT_TRUE(shown.isValid()) << "the widget is not on the page";
            const QColor expected = c.fill(appearance);
            // Within a unit or two of the blend a translucent fill makes.
            EXPECT_LE(std::abs(shown.red() - expected.red()) +
                          std::abs(shown.green() - expected.green()) +
                          std::abs(shown.blue() - expected.blue()),
                      3)
                << shown.name().toStdString() << " where " << expected.name().toStdString();
        }
    }
}

// A chosen chip draws a small bold tick, 9 points, 4 before its name at the leading edge; an
// unchosen one only its name.
TEST(LanguageChipLooks, AChosenChipDrawsItsTickBeforeItsName)
{
    const QString name = QStringLiteral("Deutsch");
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        // The last argument makes the chip a chosen one from the start, so no click or stored
        // setting is needed.
        LanguageChip chosen(QStringLiteral("de"), name, true);
        chosen.setLayoutDirection(direction);
        const int advance = QFontMetrics(chosen.font()).horizontalAdvance(name);
        // The sum is 9 before the tick, 9 for the tick, 4 to the name, the name and 9 after it. A
        // name 52 wide gives 83; one 40 wide would give 71 and is raised to the least width of 80.
        EXPECT_EQ(chosen.sizeHint().width(), std::max(80, 9 + 9 + 13 + advance))
            << "the tick and its room, not a tick character and a space";
        chosen.resize(chosen.sizeHint());
        const QImage image = chosen.grab().toImage();
        const QColor paper = palette::kPaper.in(chosen);
        // The tick's place is written for left to right and mirrored for the other direction: in a
        // chip 83 wide it starts at x 9 or at 83 - 9 - 9 = 65.
        const QRect tick = QStyle::visualRect(direction, chosen.rect(),
                                              QRect(9, (chosen.height() - 9) / 2, 9, 9));
        int marks = 0;
        // Comparing red alone is enough to tell the light tick from the chip's dark fill. More
        // than 6 of the 81 pixels must match, since a thin tick covers only a small part of its
        // square.
        for (int y = tick.top(); y <= tick.bottom(); ++y)
            for (int x = tick.left(); x <= tick.right(); ++x)
                marks += std::abs(image.pixelColor(x, y).red() - paper.red()) < 40;
        EXPECT_GT(marks, 6) << "the tick, in the paper colour, at the leading edge";
    }
}

// The step lists the device's languages first and then the others. A code must not appear in both
// groups, nor twice in the second, wherever it comes from.
TEST(LanguageStepGroups, DeviceLanguagesFirstThenTheRestOnce)
{
    struct Case
    {
        const char* label;
        QStringList device;
        QStringList stored;
        QStringList further;
    };
    const QStringList common = {"en", "zh", "ja", "de"};
    // In the second row the common list without en gives zh, ja and de. Of the stored codes, zh is
    // in that list already and is not added again, and sw, which is in neither list, goes to the
    // end.
    const Case cases[] = {
        {"a device language is not listed again", {"en", "de"}, {}, {"zh", "ja"}},
        {"a stored code outside both lists comes last",
         {"en"},
         {"sw", "zh"},
         {"zh", "ja", "de", "sw"}},
        {"only unsupported languages: en alone first", {"en"}, {}, {"zh", "ja", "de"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const LanguageGroups groups = languageGroups(c.device, common, c.stored);
        EXPECT_EQ(groups.device, c.device);
        EXPECT_EQ(groups.further, c.further);
    }
    const QHash<QString, QString> names = {{"de", "German (Deutsch)"}, {"en", "English"}};
    // The chip shows the name up to the part in brackets, so "German (Deutsch)" becomes "German".
    // A code without a known name is shown as the code itself.
    EXPECT_EQ(chipText("de", names), "German");
    EXPECT_EQ(chipText("en", names), "English");
    EXPECT_EQ(chipText("sw", names), "sw");
}

} // namespace

namespace {

// A signed-in scene whose window is already open on the dictate step when a test begins. A test
// that needs other hooks resets the controller, sets them and shows the window again.
class DictatePage : public OnboardingScene
{
protected:
    DictatePage()
    {
        scene.account().setSignedIn(true);
        scene.defaults->setInteger("onboardingStep", rawValue(Step::dictate));
        onboarding().show();
        // Dictated words go into the practice field only while the onboarding's window is the
        // active one, so the tests have to activate it explicitly.
        QApplication::setActiveWindow(onboarding().window());
        settleAndSweep();
    }

    // The model's changes shown, and the pages they replaced gone.
    void settleAndSweep()
    {
        // The order counts: settling lets the view replace its pages, which schedules the old ones
        // for deletion, and only then can the next call delete them.
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Gives null when the page has no practice field. Fetch it again after resetting the
    // controller, because the old field goes with its window.
    PracticeField* field()
    {
        const QList<PracticeField*> fields = widgetsIn<PracticeField>(onboarding().window());
        return fields.isEmpty() ? nullptr : fields.first();
    }

    // A session folder whose "session.md" says the words.
    QString session(const QString& words)
    {
        // The counter gives every call a folder of its own, named 1, 2 and so on, so a second
        // dictation is not mistaken for the first.
        const QString folder = sessions.filePath(QString::number(++count));
        QDir().mkpath(folder);
        QFile file(folder + "/session.md");
        // ASSERT cannot be used in a function that returns a value, so a file that does not open
        // is reported here and the test goes on.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(words.toUtf8());
        // The file is closed by its destructor on the way out, so the words are on the disk before
        // the caller passes the folder on.
        return folder;
    }

    // The folder and the sessions in it are removed when the fixture is destroyed.
    QTemporaryDir sessions;
    int count = 0;
};

// Return on its own sends the field's text and empties it; with Shift it adds a line break and
// sends nothing. The model and the field are both checked, because each holds its own copy of the
// text.
TEST_F(DictatePage, ReturnSendsThePracticeTextAndShiftReturnBreaksTheLine)
{
    struct Case
    {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        QStringList sent;
        QString left;
    };
    const std::vector<Case> cases = {
        {"Return", Qt::NoModifier, {"hello there"}, ""},
        {"Shift-Return", Qt::ShiftModifier, {}, "hello there\n"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        controller.reset();
        scene.defaults->setInteger("onboardingStep", rawValue(Step::dictate));
        onboarding().show();
        settleAndSweep();
        ASSERT_NE(field(), nullptr);
        QTest::keyClicks(field(), "hello there");
        // Typing reaches the model with each key, without waiting for the page to be redrawn.
        EXPECT_EQ(onboarding().model().dictText(), "hello there");
        QTest::keyClick(field(), Qt::Key_Return, each.modifiers);
        EXPECT_EQ(onboarding().model().dictSent(), each.sent);
        EXPECT_EQ(onboarding().model().dictText(), each.left);
        EXPECT_EQ(field()->toPlainText(), each.left);
    }
}

// Plays a whole practice as the application would report it: the recording starts, two seconds
// pass, the press ends, the key is released and the dictation arrives. The words are then expected
// after the typed ones, with one space between them.
TEST_F(DictatePage, APracticeDictationPutsItsWordsInTheFieldOnlyWhileTheWindowIsActive)
{
    PracticeField* practice = field();
    ASSERT_NE(practice, nullptr);
    QTest::keyClicks(practice, "Hello");
    OnboardingModel& model = onboarding().model();
    model.recordingStarted();
    scene.time.advance(2);
    model.talkKeyPressEnded(2);
    model.talkKeyReleased();
    ASSERT_TRUE(onboarding().isPracticing());
    onboarding().dictationFinished(true, session("world"));
    settleAndSweep();
    EXPECT_EQ(field()->toPlainText(), "Hello world");
    EXPECT_TRUE(model.holdDone());
    // The pointer is compared, not the text: a field built anew would show the same words but
    // would have lost the focus and the caret.
    EXPECT_EQ(field(), practice) << "the page's task changed, the field stayed";

    // Dictated into another application: the task counts, the field keeps its text.
    QWidget elsewhere;
    elsewhere.show();
    // Another window of the test takes the part of another application: what counts is that the
    // onboarding's window is no longer the active one.
    QApplication::setActiveWindow(&elsewhere);
    settleAndSweep();
    EXPECT_FALSE(onboarding().isPracticing());
    model.recordingStarted();
    onboarding().dictationFinished(true, session("other words"));
    settleAndSweep();
    // The second dictation was reported in the same way as the first, so the unchanged text shows
    // that the active window made the difference.
    EXPECT_EQ(field()->toPlainText(), "Hello world");
}

// The empty field's placeholder names the talk key on one line across the field, in the
// secondary ink: the text view's viewport gives its children the Text role, not WindowText.
TEST_F(DictatePage, ThePlaceholderIsOneMutedLineAcrossTheField)
{
    // The fixture's window was built without a name for the talk key, so it is replaced by one
    // whose hook is set before the page is made.
    controller.reset();
    onboarding().neighbours.talkKeyText = [] { return QStringLiteral("Right Ctrl"); };
    onboarding().show();
    settleAndSweep();
    onboarding().model().applyPermissions({.mic = true, .ax = true});
    settleAndSweep();
    ASSERT_NE(field(), nullptr);
    QWidget* window = onboarding().window();
    const QWidget* viewport = field()->viewport();
    // Brings the viewport into window coordinates, since the picture is taken of the whole window
    // and the placeholder is drawn over the viewport.
    const QRect area(viewport->mapTo(window, QPoint()), viewport->size());
    // Without the focus, so no caret stands over the text.
    field()->clearFocus();
    const QImage shot = window->grab().toImage();
    // Near the lower trailing corner of the field there is no text, so this pixel gives the colour
    // the text is measured against.
    const QColor ground = shot.pixelColor(area.right() - 2, area.bottom() - 2);
    // The rows the placeholder's text takes, and its darkest pixel in its first word.
    int top = -1;
    int bottom = -1;
    // Starts at the lightest value, so the first pixel of the word sets it and later ones can only
    // lower it.
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            // Pixels less than 40 away from the ground are skipped, so the faint edges of the
            // letters do not count as rows of text.
            if (std::abs(pixel.lightness() - ground.lightness()) < 40)
                continue;
            top = top < 0 ? y : top;
            bottom = y;
            // The first 28 points hold the first word. The key's name further along may be drawn
            // in another ink and must not enter this measurement.
            if (x < area.left() + 28)
                darkest = std::min(darkest, pixel.lightness());
        }
    }
    ASSERT_GE(top, 0) << "no placeholder drawn";
    // One line of the 13-point font plus 4 points is the limit, and a second line would go well
    // past it.
    const int line = QFontMetrics(ui::systemFont(13)).lineSpacing();
    EXPECT_LE(bottom - top + 1, line + 4) << "the placeholder is on one line";
    // Its first word ("Hold") in the secondary ink: nothing darker than it.
    EXPECT_GE(darkest, palette::kInkMuted.in(*window).lightness() - 12)
        << "drawn as dark as " << darkest;
}

// The field's text has no inset at its sides and 4 points above: typed text starts where the
// placeholder stood.
TEST_F(DictatePage, TypedTextStartsWhereThePlaceholderStood)
{
    DictateVisual* chat = onboarding().view()->dictate();
    ASSERT_NE(chat, nullptr);
    // The placeholder's corner and the caret are both brought into the coordinates of the chat
    // picture before they are compared.
    const QPoint placeholder = chat->placeholder()->mapTo(chat, QPoint());
    const QWidget* viewport = field()->viewport();
    // The caret at the start of the document marks where the first typed letter goes. Its
    // rectangle is given in viewport coordinates, so it has to be moved by the viewport's place.
    const QRect caret = field()->cursorRect(QTextCursor(field()->document()))
                            .translated(viewport->mapTo(chat, QPoint()));
    EXPECT_EQ(caret.left(), placeholder.x());
    EXPECT_EQ(caret.top(), placeholder.y());
    EXPECT_EQ(caret.top(), field()->mapTo(chat, QPoint()).y() + 4) << "4 points below the top";
}

// While another running application also takes fn, the talk key, the dictate page says which
// one; it says nothing when none does (the controller names none while the talk key is not fn).
TEST_F(DictatePage, TheNoteNamesTheApplicationThatAlsoTakesTheFnKey)
{
    // The hook refers to this variable, so a test step can change the answer while the same window
    // stays open.
    std::optional<QString> taker;
    controller.reset();
    onboarding().neighbours.fnTaker = [&taker] { return taker; };
    onboarding().show();
    settleAndSweep();
    // The expected sentence has to be built with the same treatment of inserted values as the
    // page's own, because the two are compared as whole strings.
    const QString note = L("onb.fn.conflict", {QStringLiteral("Karabiner")}, Values::isolated);
    EXPECT_FALSE(shownTexts(*onboarding().window()).contains(note));
    taker = QStringLiteral("Karabiner");
    // The model does not know that the hook's answer has changed. Announcing a change makes the
    // page ask again and show the note.
    onboarding().model().announceChange();
    settleAndSweep();
    EXPECT_TRUE(shownTexts(*onboarding().window()).contains(note))
        << shownTexts(*onboarding().window()).join(" | ").toStdString();
    taker.reset();
    onboarding().model().announceChange();
    settleAndSweep();
    EXPECT_FALSE(shownTexts(*onboarding().window()).contains(note));
}

// The bars appear with the recording and go with the release of the key, before a dictation result
// has come in.
TEST_F(DictatePage, WhileAPracticeRecordingListensTheBarsLeadTheListeningTextInTheEmptyField)
{
    reduceMotion();
    const QList<ListeningBars*> bars = widgetsIn<ListeningBars>(onboarding().window());
    // The one bars widget is there from the start, only hidden. The test keeps the pointer through
    // later page updates, so those must not build the bars anew.
    ASSERT_EQ(bars.size(), 1);
    EXPECT_FALSE(bars.first()->isVisible()) << "nothing is recorded yet";
    OnboardingModel& model = onboarding().model();
    model.recordingStarted();
    settleAndSweep();
    EXPECT_TRUE(bars.first()->isVisible());
    model.talkKeyReleased();
    settleAndSweep();
    EXPECT_FALSE(bars.first()->isVisible()) << "the key's release ends the listening";
}

// The composer's border turns from the line to the accent over 0.15 s as a practice recording
// starts listening, and back as it ends.
TEST_F(DictatePage, TheComposersBorderEasesIntoTheAccentWhileListening)
{
    quillon::testing::VirtualAnimationClock clock;
    // The composer is the widget that holds the practice field, and the border under test is its
    // own.
    QWidget* composer = field()->parentWidget();
    ASSERT_NE(composer, nullptr);
    const QColor line = palette::kLine.in(*composer);
    const QColor accent = palette::kAccent.in(*composer);
    const auto border = [&] {
        // The first column at half height lies on the left border, away from the rounded corners.
        return composer->grab().toImage().pixelColor(0, composer->height() / 2);
    };
    EXPECT_TRUE(quillon::testing::nearColour(border(), line, 4)) << border().name().toStdString();
    OnboardingModel& model = onboarding().model();
    model.recordingStarted();
    QApplication::processEvents();
    // Ease-out: three quarters of the way half-way through.
    clock.play({{0, 0}, {75, 0.75}, {150, 1}, {200, 1}}, [&](const auto& frame) {
        SCOPED_TRACE(frame.atMs);
        EXPECT_TRUE(
            quillon::testing::nearColour(border(), ui::blend(line, accent, frame.amount), 7))
            << border().name().toStdString();
    });
    // Releasing the key starts the way back from the full accent, with no dictation result needed.
    model.talkKeyReleased();
    QApplication::processEvents();
    clock.step(std::chrono::milliseconds(75));
    // Half the time covers three quarters of an ease-out, so a quarter of the accent is left over
    // the line colour.
    EXPECT_TRUE(quillon::testing::nearColour(border(), ui::blend(line, accent, 0.25), 7))
        << "on its way back";
    // Together with the step before this makes 175 ms, past the 150 the change takes, so the plain
    // line colour has to be back.
    clock.step(std::chrono::milliseconds(100));
    EXPECT_TRUE(quillon::testing::nearColour(border(), line, 4));
}

// As listening starts the placeholder fades out and the listening line in, over 0.15 s; and
// back as it ends.
TEST_F(DictatePage, ThePlaceholderAndTheListeningLineCrossFade)
{
    quillon::testing::VirtualAnimationClock clock;
    DictateVisual* chat = onboarding().view()->dictate();
    ASSERT_NE(chat, nullptr);
    // At rest the two texts are in opposite states: the placeholder fully there, the listening
    // line hidden and not merely transparent.
    EXPECT_DOUBLE_EQ(chat->placeholderReveal()->amount(), 1);
    EXPECT_FALSE(chat->listeningText()->isVisible());
    OnboardingModel& model = onboarding().model();
    model.recordingStarted();
    QApplication::processEvents();
    clock.play({{0, 0}, {75, 0.75}, {150, 1}, {200, 1}}, [&](const auto& frame) {
        SCOPED_TRACE(frame.atMs);
        EXPECT_NEAR(chat->listeningReveal()->amount(), frame.amount, 0.02);
        // Both texts use the same curve, so their strengths add up to 1 at each frame: 0.75 of one
        // goes with 0.25 of the other.
        EXPECT_NEAR(chat->placeholderReveal()->amount(), 1 - frame.amount, 0.02);
        EXPECT_TRUE(chat->listeningText()->isVisible());
    });
    // A placeholder that was only transparent would still count as shown, so hiding it at the end
    // is checked separately.
    EXPECT_FALSE(chat->placeholder()->isVisible()) << "gone once faded";
    model.talkKeyReleased();
    QApplication::processEvents();
    clock.step(std::chrono::milliseconds(75));
    EXPECT_NEAR(chat->placeholderReveal()->amount(), 0.75, 0.02);
    EXPECT_NEAR(chat->listeningReveal()->amount(), 0.25, 0.02);
}

// The bars lead the listening text: left of it in English, right of it in Hebrew.
TEST_F(DictatePage, TheListeningBarsLeadTheTextInEitherDirection)
{
    reduceMotion();
    DictateVisual* chat = onboarding().view()->dictate();
    ASSERT_NE(chat, nullptr);
    onboarding().model().recordingStarted();
    settleAndSweep();
    const QList<ListeningBars*> bars = widgetsIn<ListeningBars>(chat);
    ASSERT_EQ(bars.size(), 1);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction);
        // The direction is set on the window, and the widgets inside take it from there. The
        // layout then runs as events are processed.
        onboarding().window()->setLayoutDirection(direction);
        settleAndSweep();
        const QWidget* viewport = field()->viewport();
        const QRect box(viewport->mapTo(chat, QPoint()), viewport->size());
        const QRect bar(bars.first()->mapTo(chat, QPoint()), bars.first()->size());
        const QRect text(chat->listeningText()->mapTo(chat, QPoint()),
                         chat->listeningText()->size());
        if (direction == Qt::LeftToRight) {
            EXPECT_EQ(bar.left(), box.left());
            // QRect::right() is the last column inside the rectangle, hence the 1 before the gap
            // of 7. Bars from 20 to 33 put the text's left edge at 33 + 1 + 7 = 41.
            EXPECT_EQ(text.left(), bar.right() + 1 + 7);
        } else {
            EXPECT_EQ(bar.right(), box.right());
            // The same gap mirrored: bars that start at 180 put the text's last column at 180 - 1
            // - 7 = 172.
            EXPECT_EQ(text.right(), bar.left() - 1 - 7);
        }
    }
}

// The notice must come and go with the permission while the page stays open. The second half uses
// a list that includes hidden texts, so the notice has to be gone from the page and not just
// hidden.
TEST_F(DictatePage, WithoutAccessibilityTheTaskGivesWayToTheNotice)
{
    onboarding().model().applyPermissions({.mic = true, .ax = false});
    settleAndSweep();
    QStringList texts = shownTexts(*onboarding().window());
    EXPECT_TRUE(texts.contains(L("onb.dict.needAX", {QString()})))
        << texts.join(" | ").toStdString();
    onboarding().model().applyPermissions({.mic = true, .ax = true});
    settleAndSweep();
    texts = shownTexts(*onboarding().window());
    EXPECT_FALSE(texts.contains(L("onb.dict.needAX", {QString()})));
    // The picture is written only when the environment variable names a folder, so an ordinary run
    // leaves no file behind.
    if (const char* folder = std::getenv("QUILLON_RENDER_DIR"))
        onboarding().window()->grab().save(QString::fromUtf8(folder) + "/6-dictate.png");
}

} // namespace

namespace {

// A dictation whose session can be read turns the try page into a result page with the card on it.
// Closing the card with Escape must then do the same as finishing: mark the onboarding done, open
// the main window and close this one.
TEST_F(OnboardingScene, ATryItDictationShowsTheResultPageAndClosingItsCardFinishes)
{
    QTemporaryDir session;
    QFile markdown(session.filePath("session.md"));
    ASSERT_TRUE(markdown.open(QIODevice::WriteOnly));
    markdown.write("Move the meeting to Friday\n");
    // Closing writes the words out, so they are complete when the page reads the session.
    markdown.close();
    scene.account().setSignedIn(true);
    scene.defaults->setInteger("onboardingStep", rawValue(Step::tryIt));
    onboarding().show();
    EXPECT_EQ(onboarding().view()->tryCard(), nullptr) << "no result yet";

    onboarding().dictationFinished(true, session.path());
    settle();
    EXPECT_EQ(onboarding().model().tryResult(), TryResult::pasted);
    ui::HostedResultCard* card = onboarding().view()->tryCard();
    ASSERT_NE(card, nullptr) << "the result page shows the card";
    // The trailing line break of the file adds no second unit and is not part of the unit's text.
    ASSERT_EQ(card->draft().units().size(), 1u);
    EXPECT_EQ(card->draft().units().front().text, "Move the meeting to Friday");
    // The card beside it is headed "Copied to the clipboard": the page must not say otherwise.
    QStringList texts;
    for (QLabel* label : onboarding().window()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(L("onb.try.successPasted"))) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains(L("card.copied"))) << texts.join(" | ").toStdString();
    EXPECT_TRUE(L("onb.try.successPasted").contains("clipboard"))
        << "the pasted result's text agrees with the card: the words are on the clipboard too";
    EXPECT_TRUE(onboarding().showsResult(session.path())) << "so the pill opens no card of its own";
    // The path has to match exactly: a different session's folder that merely begins with the same
    // path is not the one shown here.
    EXPECT_FALSE(onboarding().showsResult(session.path() + "-another"));
    if (const char* folder = std::getenv("QUILLON_RENDER_DIR")) {
        // For the picture the replaced page has to be gone, or it could still show through behind
        // the result.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(600); // the card's fade-in
        onboarding().window()->grab().save(QString::fromUtf8(folder) + "/8-result.png");
    }

    QTest::keyClick(card->widget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(mainWindowShown, 1);
    EXPECT_TRUE(scene.defaults->boolValue("onboardingDone"));
    EXPECT_FALSE(onboarding().windowVisible());
}

// With no session to read there is nothing to fill a card with. The outcome is still known from
// the report, so the page keeps its usual form and says that the text was copied.
TEST_F(OnboardingScene, AnUnreadableTryItResultKeepsTheTwoColumnPageWithTheOutcome)
{
    scene.account().setSignedIn(true);
    scene.defaults->setInteger("onboardingStep", rawValue(Step::tryIt));
    onboarding().show();
    onboarding().dictationFinished(false, "/nowhere");
    settle();
    EXPECT_EQ(onboarding().view()->tryCard(), nullptr);
    QStringList texts;
    for (QLabel* label : onboarding().window()->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(L("onb.try.successCopied"))) << texts.join(" | ").toStdString();
}

// The line with the outcome fades in only when the result arrives while the page is open. If the
// page is built later with the result already there, it has to stand at full strength in the first
// frame.
TEST_F(OnboardingScene, TheTryResultsLineFadesInWhenItArrivesAndShowsAtOnceOnALaterVisit)
{
    quillon::testing::VirtualAnimationClock clock;
    scene.account().setSignedIn(true);
    scene.defaults->setInteger("onboardingStep", rawValue(Step::tryIt));
    onboarding().show();
    settle();
    EXPECT_EQ(onboarding().view()->deliveredReveal(), nullptr) << "no result yet";
    onboarding().dictationFinished(false, "/nowhere");
    QApplication::processEvents();
    ASSERT_EQ(onboarding().model().tryResult(), TryResult::copied);
    // Ease-out over a quarter of a second.
    clock.play({{0, 0}, {125, 0.75}, {250, 1}, {300, 1}}, [&](const auto& frame) {
        SCOPED_TRACE(frame.atMs);
        // The reveal is asked for again in each frame, since the page may be rebuilt on the way;
        // the offset stays 0 because the line fades without moving.
        ASSERT_NE(onboarding().view()->deliveredReveal(), nullptr);
        EXPECT_NEAR(onboarding().view()->deliveredReveal()->amount(), frame.amount, 0.02);
        EXPECT_DOUBLE_EQ(onboarding().view()->deliveredReveal()->offset(), 0);
    });

    // Back and forth: the page is built with its result, which shows from the first frame.
    onboarding().model().back();
    settle();
    // The model kept its result while the step changed, so the page built now has the line from
    // the beginning.
    onboarding().model().goTo(Step::tryIt);
    QApplication::processEvents();
    clock.step(std::chrono::milliseconds(0));
    ASSERT_NE(onboarding().view()->deliveredReveal(), nullptr);
    EXPECT_DOUBLE_EQ(onboarding().view()->deliveredReveal()->amount(), 1);
}

// Goes through granted, taken away and granted again, to show that the tag both leaves and returns
// on an open page.
TEST_F(DictatePage, TheTryHereTagStandsOverThePicturesTopEdgeWhileAccessibilityIsGranted)
{
    for (const bool ax : {true, false, true}) {
        SCOPED_TRACE(ax ? "with accessibility" : "without accessibility");
        onboarding().model().applyPermissions({.mic = true, .ax = ax});
        settleAndSweep();
        const QList<TryHereTag*> tags = widgetsIn<TryHereTag>(onboarding().window());
        // The tag is not hidden but absent without accessibility, so the count is checked and not
        // the visibility.
        ASSERT_EQ(tags.size(), ax ? 1 : 0);
        if (!ax)
            continue;
        const TryHereTag* tag = tags.first();
        EXPECT_TRUE(tag->isVisible());
        EXPECT_EQ(tag->accessibleName(), L("onb.tryHere"));
        const QList<Stage*> stages = widgetsIn<Stage>(onboarding().window());
        ASSERT_EQ(stages.size(), 1);
        // The tag and the picture below it are compared in window coordinates, whatever parents
        // they have.
        const QRect stage(stages.first()->mapTo(onboarding().window(), QPoint(0, 0)),
                          stages.first()->size());
        const QRect shown(tag->mapTo(onboarding().window(), QPoint(0, 0)), tag->size());
        EXPECT_EQ(shown.top(), stage.top() - TryHereTag::kAboveEdge) << "over the top edge";
        // One point of difference is allowed, because widths of which one is odd and the other
        // even cannot share an exact centre.
        EXPECT_LE(std::abs(shown.center().x() - stage.center().x()), 1) << "centred";
        EXPECT_EQ(shown.width(), tag->sizeHint().width()) << "at its whole width";
    }
}

// A spring of response 0.4 s and damping fraction 0.75, settled after 0.62 s (after passing
// its place from 0.23 s on: its opacity stays full).
constexpr std::initializer_list<quillon::testing::VirtualAnimationClock::Frame> kPracticeFrames = {
    {0, 0}, {50, 0.206}, {100, 0.543}, {200, 0.9521}, {700, 1}};

// The speed line leads with a drawn bolt in the granted green, not a bolt character in the ink.
TEST_F(DictatePage, TheSpeedLineLeadsWithAGreenBolt)
{
    // A practice is played through with its two seconds of speaking, since the speed line appears
    // only once a practice has been timed.
    OnboardingModel& model = onboarding().model();
    model.applyPermissions({.mic = true, .ax = true});
    settleAndSweep();
    model.recordingStarted();
    scene.time.advance(2);
    // The time that passes lets the desktop's polls replace the permissions, so they are set again
    // before the key's release is reported.
    model.applyPermissions({.mic = true, .ax = true});
    model.talkKeyPressEnded(2);
    model.talkKeyReleased();
    onboarding().dictationFinished(true, session("one two three four five six"));
    settle();
    ASSERT_NE(onboarding().view()->rateReveal(), nullptr);
    // The reveal is a child of the widget it fades, so its parent is the speed line itself.
    auto* line = qobject_cast<QWidget*>(onboarding().view()->rateReveal()->parent());
    ASSERT_NE(line, nullptr);
    QString texts;
    // The texts of the line are gathered to rule out a bolt written as a character, while the
    // check after them asks for exactly one drawn symbol.
    for (const QLabel* label : line->findChildren<QLabel*>())
        texts += label->text();
    EXPECT_FALSE(texts.contains(u'⚡')) << texts.toStdString();
    const QList<ui::SymbolView*> bolts = widgetsIn<ui::SymbolView>(line);
    ASSERT_EQ(bolts.size(), 1) << "a drawn bolt";
    const QImage bolt = bolts.first()->grab().toImage();
    // Only nearly opaque pixels are counted, and red and green are compared, so the soft edge of
    // the symbol is left out.
    int green = 0;
    const QColor granted = palette::kGranted.in(*bolts.first());
    for (int y = 0; y < bolt.height(); ++y)
        for (int x = 0; x < bolt.width(); ++x)
            green += bolt.pixelColor(x, y).alpha() > 200 &&
                     std::abs(bolt.pixelColor(x, y).green() - granted.green()) < 20 &&
                     std::abs(bolt.pixelColor(x, y).red() - granted.red()) < 20;
    EXPECT_GT(green, 10) << "in the granted green";
}

// The first finished practice brings two changes at once: the next task fades in place, and the
// speed line slides down while it fades. A second practice changes only what the line says, so
// neither may move again.
TEST_F(DictatePage, APracticesNewTaskAndSpeedLineFadeInTheLineComingDownFromAbove)
{
    quillon::testing::VirtualAnimationClock clock;
    onboarding().model().applyPermissions({.mic = true, .ax = true});
    settleAndSweep();
    ASSERT_NE(onboarding().view()->taskReveal(), nullptr);
    EXPECT_DOUBLE_EQ(onboarding().view()->taskReveal()->amount(), 1) << "the page's first task";
    EXPECT_EQ(onboarding().view()->rateReveal(), nullptr) << "no practice timed yet";
    OnboardingModel& model = onboarding().model();
    // One whole practice of two seconds, from the start of the recording to the delivered words.
    // It ends with settle(), after which the new page parts exist and the animation clock can
    // measure them.
    const auto practise = [&](const QString& words) {
        model.recordingStarted();
        scene.time.advance(2);
        // The desktop's polls meanwhile found no access on this machine: the page keeps its own.
        model.applyPermissions({.mic = true, .ax = true});
        model.talkKeyPressEnded(2);
        model.talkKeyReleased();
        onboarding().dictationFinished(true, session(words));
        settle();
    };
    practise("one two three four five six");
    // The line depends on a measured speed, so without one the missing reveal further down would
    // be hard to explain.
    ASSERT_TRUE(model.dictRate().has_value());
    ui::Reveal* rate = onboarding().view()->rateReveal();
    ASSERT_NE(rate, nullptr);
    // A reveal belongs to the widget it moves.
    const auto* line = qobject_cast<QWidget*>(rate->parent());
    ASSERT_NE(line, nullptr);
    // The height is needed for the expected offset: the line starts exactly its own height above
    // its place.
    const double height = line->sizeHint().height();
    ASSERT_GT(height, 0);
    clock.play(kPracticeFrames, [&](const auto& frame) {
        SCOPED_TRACE(frame.atMs);
        ASSERT_NE(onboarding().view()->taskReveal(), nullptr);
        EXPECT_NEAR(onboarding().view()->taskReveal()->amount(), frame.amount, 0.02);
        EXPECT_DOUBLE_EQ(onboarding().view()->taskReveal()->offset(), 0)
            << "the task fades in place";
        EXPECT_NEAR(rate->amount(), frame.amount, 0.02);
        EXPECT_NEAR(rate->offset(), -height * (1 - frame.amount), 0.5)
            << "the line stands its own height above its place at the start";
    });

    // Another practice changes neither the done task nor the line's presence: nothing fades.
    practise("seven eight nine");
    // No time passes on the animation clock before the check, so a fade that had wrongly begun
    // again would be caught at its start.
    clock.step(std::chrono::milliseconds(0));
    ASSERT_NE(onboarding().view()->taskReveal(), nullptr);
    ASSERT_NE(onboarding().view()->rateReveal(), nullptr);
    EXPECT_DOUBLE_EQ(onboarding().view()->taskReveal()->amount(), 1);
    EXPECT_DOUBLE_EQ(onboarding().view()->rateReveal()->amount(), 1);
}

// The sticker appears with the first practice and grows in by a spring. It stands over the corner
// of the field, so the second half checks that the dictated words in the first line are not hidden
// by it.
TEST_F(DictatePage, TheStickerGrowsInWithThePracticesWordsAndLeavesThemReadable)
{
    quillon::testing::VirtualAnimationClock clock;
    DictateVisual* chat = onboarding().view()->dictate();
    ASSERT_NE(chat, nullptr);
    EXPECT_FALSE(chat->sticker()->isVisible()) << "nothing practised yet";
    OnboardingModel& model = onboarding().model();
    model.recordingStarted();
    model.talkKeyReleased();
    // Words enough to run under the sticker's corner of the field.
    onboarding().dictationFinished(
        true, session("Please move the weekly planning meeting to Friday afternoon"));
    QApplication::processEvents();
    // The practice counts although no press length was reported, and it is this that brings the
    // sticker.
    ASSERT_TRUE(model.holdDone());
    clock.play(kPracticeFrames, [&](const auto& frame) {
        SCOPED_TRACE(frame.atMs);
        EXPECT_TRUE(chat->sticker()->isVisible()) << "shown from the first frame";
        EXPECT_NEAR(chat->stickerReveal()->amount(), frame.amount, 0.02);
        // At 50 ms the amount is 0.206, so the size is 0.6 + 0.4 × 0.206 = 0.68 of the full one.
        EXPECT_NEAR(chat->stickerReveal()->scale(), 0.6 + 0.4 * frame.amount, 0.01)
            << "it grows from six tenths of its size";
    });

    // It stands over the composer's top edge, and the field's first line is drawn as without it.
    const QRect sticker = chat->sticker()->geometry();
    const QWidget* viewport = chat->field()->viewport();
    // The strip starts 4 points below the field's top, where the text begins, and is one line of
    // the field's font high.
    const QRect firstLine(viewport->mapTo(chat, QPoint(0, 4)),
                          QSize(viewport->width(), chat->field()->fontMetrics().height()));
    EXPECT_LT(sticker.top(), viewport->mapTo(chat, QPoint(0, 0)).y());
    // Makes sure that the sticker does reach over the trailing half of the field; if it stood
    // elsewhere, the comparison that follows would be empty.
    EXPECT_GT(sticker.right(), firstLine.center().x()) << "at the trailing end";
    // Without the caret, which blinks.
    chat->field()->clearFocus();
    const QImage with = chat->grab(firstLine).toImage();
    chat->sticker()->hide();
    // The same strip is drawn with the sticker hidden. Any pixel that differs from the first
    // picture was touched by the sticker.
    const QImage without = chat->grab(firstLine).toImage();
    // Shown again for the picture that may be saved at the end.
    chat->sticker()->show();
    ASSERT_EQ(with.size(), without.size());
    int covered = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            covered += with.pixel(x, y) != without.pixel(x, y);
    EXPECT_EQ(covered, 0) << "pixels of the dictated words' line the sticker covers";
    if (const char* folder = std::getenv("QUILLON_RENDER_DIR"))
        chat->grab().save(QString::fromUtf8(folder) + "/6-dictate-sticker.png");
}

// The sticker's check is drawn as the check symbol before its text, not as a character of it.
TEST_F(DictatePage, TheStickersCheckIsASymbolLeadingItsText)
{
    reduceMotion();
    DictateVisual* chat = onboarding().view()->dictate();
    ASSERT_NE(chat, nullptr);
    // The label's text has to equal the plain sentence, so a check put in front of it as a
    // character would fail here.
    EXPECT_EQ(chat->sticker()->text(), L("onb.dict.sticker"));
    OnboardingModel& model = onboarding().model();
    model.recordingStarted();
    model.talkKeyReleased();
    onboarding().dictationFinished(true, session("Move the meeting to Friday"));
    QApplication::processEvents();
    ASSERT_TRUE(chat->sticker()->isVisible());
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction);
        chat->sticker()->setLayoutDirection(direction);
        // The fixed format keeps the transparency around the tilted capsule, so the empty corners
        // are not filled with some other colour.
        const QImage drawn = chat->sticker()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The tilted capsule's middle band: 10 points of padding, then the 10-point check.
        const int middle = drawn.height() / 2;
        // The check's 10 columns are 12 to 21 from the left; in a picture 100 wide the mirrored
        // ones are 78 to 87.
        const int checkFrom = direction == Qt::LeftToRight ? 12 : drawn.width() - 22;
        int white = 0;
        for (int y = middle - 5; y <= middle + 5; ++y)
            for (int x = checkFrom; x < checkFrom + 10; ++x)
                white +=
                    quillon::testing::nearColour(drawn.pixelColor(x, y), Qt::white, 41) ? 1 : 0;
        // The band examined is 11 rows by 10 columns. More than 8 white pixels are enough for a
        // thin stroke, and an empty place has none.
        EXPECT_GT(white, 8) << "the check at the leading end";
    }
}

// Sending the first message moves two things with one spring: the bubble grows out of its corner
// and the hint of what to say fades by the same amount.
TEST_F(DictatePage, ASentMessageGrowsFromItsTrailingCornerAndTheHintFadesAway)
{
    quillon::testing::VirtualAnimationClock clock;
    DictateVisual* chat = onboarding().view()->dictate();
    ASSERT_NE(chat, nullptr);
    EXPECT_DOUBLE_EQ(chat->hintReveal()->amount(), 1);
    EXPECT_DOUBLE_EQ(chat->sentReveal()->amount(), 0) << "nothing sent yet";
    QTest::keyClicks(chat->field(), "hello there");
    QTest::keyClick(chat->field(), Qt::Key_Return);
    // Return must have reached the model before the animation is measured, or the frames would
    // compare a bubble that was not sent.
    ASSERT_EQ(onboarding().model().dictSent(), QStringList{"hello there"});
    // A spring of response 0.35 s and damping fraction 0.8, settled after 0.52 s.
    const std::initializer_list<quillon::testing::VirtualAnimationClock::Frame> frames = {
        {0, 0}, {50, 0.2478}, {100, 0.608}, {200, 0.9682}, {600, 1}};
    clock.play(frames, [&](const auto& frame) {
        SCOPED_TRACE(frame.atMs);
        EXPECT_NEAR(chat->sentReveal()->amount(), frame.amount, 0.02);
        // The bubble starts at nine tenths: at 50 ms the amount is 0.2478, so its size is 0.9 +
        // 0.1 × 0.2478 = 0.925.
        EXPECT_NEAR(chat->sentReveal()->scale(), 0.9 + 0.1 * frame.amount, 0.005);
        EXPECT_NEAR(chat->hintReveal()->amount(), 1 - frame.amount, 0.02);
    });
    const QWidget* hint = qobject_cast<QWidget*>(chat->hintReveal()->parent());
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->isVisible()) << "gone once faded";
}

// The hint of what to say carries a 3-point capsule of the accent down its leading edge: round at
// its ends, at the right in Hebrew.
TEST_F(DictatePage, TheHintsLeadingBarIsACapsule)
{
    reduceMotion();
    DictateVisual* chat = onboarding().view()->dictate();
    ASSERT_NE(chat, nullptr);
    // The reveal belongs to the hint, so the hint widget is reached through it.
    auto* hint = qobject_cast<QWidget*>(chat->hintReveal()->parent());
    ASSERT_NE(hint, nullptr);
    const QColor accent = palette::kAccent.in(*hint);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction);
        hint->setLayoutDirection(direction);
        const QImage drawn = hint->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // The bar's outer column: full in the middle, its corners cut by the round ends.
        const int x = direction == Qt::LeftToRight ? 0 : drawn.width() - 1;
        EXPECT_TRUE(
            quillon::testing::nearColour(drawn.pixelColor(x, drawn.height() / 2), accent, 4))
            << "the bar";
        // In the outermost column the top and bottom pixels lie outside a round end. If they had
        // the accent colour, the bar would be a plain rectangle.
        EXPECT_FALSE(quillon::testing::nearColour(drawn.pixelColor(x, 0), accent, 21))
            << "its rounded top end";
        EXPECT_FALSE(
            quillon::testing::nearColour(drawn.pixelColor(x, drawn.height() - 1), accent, 21))
            << "its rounded bottom end";
    }
}

// The message sent shows as it was typed, markup and all; a long one shows in three lines, the
// last ending with an ellipsis, and is kept whole.
TEST_F(DictatePage, TheSentBubbleShowsTheTextAsTypedInAtMostThreeLines)
{
    reduceMotion();
    DictateVisual* chat = onboarding().view()->dictate();
    ASSERT_NE(chat, nullptr);
    OnboardingModel& model = onboarding().model();
    const QString markup = QStringLiteral("<b>bold</b>");
    // Text is set and sent on the model, without keys, so that it can contain markup and, later,
    // sixty words without typing them.
    model.setDictText(markup);
    model.sendPractice();
    settleAndSweep();
    // The chat keeps one bubble and changes its text, so this pointer serves for the second
    // message too.
    QLabel* bubble = chat->sentBubble();
    EXPECT_EQ(bubble->text(), markup);
    // The words' ink spans the whole typed text, tags included, on its one line.
    const QImage drawn = bubble->grab().toImage();
    const QColor ink = palette::kPaper.in(*bubble);
    // The two ends start crossed over. If no ink were found, last would stay -1 and the width
    // check would fail.
    int first = drawn.width();
    int last = -1;
    // The scan keeps to the middle half of the height and leaves 12 columns free at each side, so
    // the bubble's rounded corners and padding are not taken for ink.
    for (int y = drawn.height() / 4; y < drawn.height() * 3 / 4; ++y)
        for (int x = 12; x < drawn.width() - 12; ++x)
            if (quillon::testing::nearColour(drawn.pixelColor(x, y), ink, 61)) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    // Drawn as a style, only the 4 letters of "bold" out of 11 characters would show, far less
    // than nine tenths of the typed width.
    const int typed = bubble->fontMetrics().horizontalAdvance(markup);
    EXPECT_GE(last - first + 1, typed * 9 / 10) << "the tags show as typed, not as styles";

    QStringList words;
    for (int i = 0; i < 60; ++i)
        words << QStringLiteral("word%1").arg(i);
    // Sixty words do not fit into three lines, so this message has to be shortened on the screen.
    const QString story = words.join(u' ');
    model.setDictText(story);
    model.sendPractice();
    settleAndSweep();
    // The shortening belongs to the display: the model, and the name that assistive technology
    // reads, keep the full text.
    ASSERT_EQ(model.dictSent().last(), story) << "kept whole";
    EXPECT_EQ(bubble->accessibleName(), story) << "and read whole";
    EXPECT_TRUE(bubble->text().endsWith(u'…')) << bubble->text().toStdString();
    const QMargins padding = bubble->contentsMargins();
    // The text's height without the padding, divided by the height of a line, gives the number of
    // lines: 70 high with 8 above and below and lines of 18 gives 54 / 18 = 3.
    const int lines = (bubble->heightForWidth(bubble->width()) - padding.top() - padding.bottom()) /
                      bubble->fontMetrics().lineSpacing();
    EXPECT_EQ(lines, 3);
    // The bubble must also be at least as high as its text needs, otherwise the third line would
    // be there but cut off.
    EXPECT_LE(bubble->heightForWidth(bubble->width()), bubble->height()) << "no line cut";
}

// The row in which the talk key can be changed stays on the page with and without accessibility,
// although the text above it changes from the task to the notice.
TEST_F(DictatePage, TheTalkKeyRowFollowsTheTaskAndTheAccessibilityNotice)
{
    for (const bool ax : {true, false}) {
        SCOPED_TRACE(ax ? "with accessibility" : "without accessibility");
        onboarding().model().applyPermissions({.mic = true, .ax = ax});
        settleAndSweep();
        const QList<TalkKeyRow*> rows = widgetsIn<TalkKeyRow>(onboarding().window());
        ASSERT_EQ(rows.size(), 1);
        EXPECT_TRUE(rows.first()->isVisible());
        EXPECT_EQ(rows.first()->field()->kind(), input::ShortcutKind::talk);
    }
}

} // namespace

namespace {

// A signed-in scene whose window is open on the learn step. The helpers move through its tasks
// either by real pointer events on the area or by telling the model.
class LearnPage : public OnboardingScene
{
protected:
    LearnPage()
    {
        scene.account().setSignedIn(true);
        scene.defaults->setInteger("onboardingStep", rawValue(Step::learn));
        onboarding().show();
        settle();
    }

    ui::PointerTryArea* area() { return onboarding().view()->learn()->area(); }

    // Waits out the task's done time.
    void nextTask()
    {
        // A finished task stays on the page for kTaskDoneSeconds before the next one begins; the
        // extra tenth of a second carries the scene's time safely past that point.
        scene.time.advance(OnboardingModel::kTaskDoneSeconds + 0.1);
        QApplication::processEvents();
    }

    void completeTasksUntil(LearnTask task)
    {
        // Finishes the tasks in their order until the wanted one is current. That task must be the
        // current one or come later, since the loop ends only on reaching it.
        OnboardingModel& model = onboarding().model();
        while (model.learnTask() != task) {
            model.completeLearnTask(model.learnTask());
            nextTask();
        }
        // The contents the tasks replaced gone, and the area laid out without them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    void pressAndWiggle()
    {
        // Reports to the model a drag with the button held that also wiggled and selected nothing,
        // which raises the hint about the pressed button.
        onboarding().model().learnPressedDrag(OnboardingModel::Wiggled::yes,
                                              OnboardingModel::SelectedSincePress::no);
        QApplication::processEvents();
    }

    // The area as it shows, and a child's place in it.
    QImage areaImage() { return area()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The result is in the coordinates of the area, the same as those of areaImage(), so pixels
    // can be looked up directly.
    QRect placeInArea(const QWidget& child) { return {child.mapTo(area(), QPoint()), child.size()}; }
};


// Goes through all three tasks with real mouse events. Each gesture must be recognised as what it
// is, and the next task may begin only after the done time has passed.
TEST_F(LearnPage, AWiggleCompletesPointAClickCompletesClickAndADoubleClickSelectsAWord)
{
    OnboardingModel& model = onboarding().model();
    ASSERT_NE(onboarding().view()->learn(), nullptr);
    const QPoint centre = area()->rect().center();
    // The pointer goes round in circles, 20 moves to a turn and 60 moves a second, for 2 seconds
    // at most. The loop stops as soon as the movement is recognised, so the limit matters only
    // when it is not.
    for (int i = 0; i < 120 && model.learnTask() == LearnTask::point && !model.learnJustDone();
         ++i) {
        const double angle = i * 2 * M_PI / 20;
        QTest::mouseMove(area(),
                         centre + QPoint(int(30 * std::cos(angle)), int(30 * std::sin(angle))));
        scene.time.advance(1.0 / 60);
        QApplication::processEvents();
    }
    EXPECT_TRUE(model.learnJustDone()) << "the wiggle was recognised as pointing";
    EXPECT_EQ(model.learnSeen(), LearnSeen::point());
    nextTask();
    ASSERT_EQ(model.learnTask(), LearnTask::click);

    // The lower left corner is away from the texts in the middle of the area, so the click lands
    // on the area and not on a word.
    const QPoint corner(20, area()->height() - 20);
    QTest::mouseClick(area(), Qt::LeftButton, {}, corner);
    scene.time.advance(0.05);
    QApplication::processEvents();
    EXPECT_TRUE(model.learnJustDone());
    EXPECT_EQ(model.learnSeen(), LearnSeen::click(false));
    nextTask();
    ASSERT_EQ(model.learnTask(), LearnTask::select);

    // The contents of the earlier tasks are deleted first, so that the sample text fetched next
    // belongs to the select task.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTextEdit* sample = onboarding().view()->learn()->sampleText();
    ASSERT_NE(sample, nullptr);
    // The caret's place at the start of the text, moved 12 points to the right, lies inside the
    // first word, where a double click selects it.
    const QPoint word =
        sample->cursorRect(QTextCursor(sample->document())).center() + QPoint(12, 0);
    QTest::mouseDClick(sample->viewport(), Qt::LeftButton, {}, word);
    scene.time.advance(0.05);
    QApplication::processEvents();
    // The kind is asserted before its count and text are read, as both say something only for a
    // selection made by clicks.
    ASSERT_EQ(model.learnSeen().kind, LearnSeen::Kind::clickSelect)
        << model.learnSeen().description().toStdString();
    EXPECT_EQ(model.learnSeen().count, 2);
    EXPECT_FALSE(model.learnSeen().text.contains(u' ')) << "a double click selects one word";
    EXPECT_TRUE(model.learnJustDone());
    nextTask();
    EXPECT_EQ(model.learnTask(), LearnTask::done);
    if (const char* folder = std::getenv("QUILLON_RENDER_DIR")) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        onboarding().window()->grab().save(QString::fromUtf8(folder) + "/7-learn.png");
    }
}

// Every shown element assistive technology finds under the interface, the interface first.
void collectAccessible(QAccessibleInterface& element, QList<QAccessibleInterface*>& found)
{
    // An invisible element is left out together with all that is below it, as assistive technology
    // would not come across its children either.
    if (element.state().invisible)
        return;
    found << &element;
    for (int i = 0; i < element.childCount(); ++i)
        if (QAccessibleInterface* child = element.child(i))
            collectAccessible(*child, found);
}

// The tip of each task is one element that reads its texts together, none of them on its own.
TEST_F(LearnPage, EachTasksTipIsReadAsOneElement)
{
    reduceMotion();
    // The tasks stand in the order in which the page takes them, because completeTasksUntil can
    // only go forwards.
    const struct
    {
        LearnTask task;
        QStringList parts;
    } cases[] = {
        {LearnTask::point, {L("onb.noHold.title"), L("onb.noHold.sub")}},
        {LearnTask::click, {L("onb.learn.tipClick")}},
        {LearnTask::select, {L("onb.learn.tipSelect")}},
        {LearnTask::done, {L("onb.noHold.title"), L("onb.noHold.sub")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.task));
        completeTasksUntil(c.task);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(onboarding().window());
        ASSERT_NE(window, nullptr);
        QList<QAccessibleInterface*> elements;
        collectAccessible(*window, elements);
        QList<QAccessibleInterface*> reading;
        for (QAccessibleInterface* element : elements) {
            const QString name = element->text(QAccessible::Name);
            // An element is taken to read the tip if its name contains at least one of the parts.
            // If the parts were also readable separately, more than one element would be found.
            if (std::any_of(c.parts.begin(), c.parts.end(),
                            [&](const QString& part) { return name.contains(part); }))
                reading << element;
        }
        ASSERT_EQ(reading.size(), 1) << "one element reads the tip";
        const QString name = reading.first()->text(QAccessible::Name);
        for (const QString& part : c.parts)
            EXPECT_TRUE(name.contains(part)) << name.toStdString();
        // A check on the children is needed too: the joined name alone would not show that the
        // pieces are left out below it.
        EXPECT_EQ(reading.first()->childCount(), 0) << "its pieces are not read on their own";
    }
}

// The header: the title announced as a heading, then 6 below it a line in 19-pt medium, the ink
// at 70 % over the paper.
TEST_F(LearnPage, TheHeaderIsAHeadingOverALargerSofterLine)
{
    const QString title = L("onb.point.title");
    // Only labels that draw key caps are collected, so both texts must be of that kind to be found
    // at all.
    const QList<ui::KeyTextLabel*> labels =
        quillon::testing::ownChildren<ui::KeyTextLabel>(*onboarding().window());
    const auto heading = std::find_if(labels.begin(), labels.end(), [&](const ui::KeyTextLabel* l) {
        // The same text may also belong to a hidden label, so the visible one is chosen.
        return l->text() == title && l->isVisible();
    });
    ASSERT_NE(heading, labels.end());
    QAccessibleInterface* announced = QAccessible::queryAccessibleInterface(*heading);
    ASSERT_NE(announced, nullptr);
    EXPECT_EQ(announced->role(), QAccessible::Heading);
    EXPECT_EQ(announced->text(QAccessible::Name), title);

    const auto ways = std::find_if(labels.begin(), labels.end(), [&](const ui::KeyTextLabel* l) {
        return l->text() == L("onb.point.ways") && l->isVisible();
    });
    ASSERT_NE(ways, labels.end());
    EXPECT_EQ((*ways)->font(), ui::systemFont(19, QFont::Medium));
    // The heading's lower edge is found by mapping the point at its full height, and the second
    // line must begin 6 points below it.
    EXPECT_EQ((*ways)->mapTo(onboarding().window(), QPoint()).y(),
              (*heading)->mapTo(onboarding().window(), QPoint(0, (*heading)->height())).y() + 6);
    EXPECT_EQ((*ways)->ink().light(), palette::kInkSoft.light());
    EXPECT_EQ((*ways)->ink().dark(), palette::kInkSoft.dark());
    for (const ui::Appearance appearance : {ui::Appearance::light, ui::Appearance::dark}) {
        const QColor ink = palette::kInk.resolve(appearance);
        const QColor paper = palette::kPaper.resolve(appearance);
        const QColor soft = palette::kInkSoft.resolve(appearance);
        // For an ink of 20 on a paper of 250 the mix is 0.7 × 20 + 0.3 × 250 = 89. Rounding may
        // move it by 1.
        EXPECT_NEAR(soft.red(), 0.7 * ink.red() + 0.3 * paper.red(), 1);
        EXPECT_NEAR(soft.green(), 0.7 * ink.green() + 0.3 * paper.green(), 1);
        EXPECT_NEAR(soft.blue(), 0.7 * ink.blue() + 0.3 * paper.blue(), 1);
    }
}

// The task's content over the practice area: the page's first one shows at once, so does the
// same task's content with the pressed hint; each new task's content fades in place, ease-out
// over a quarter of a second: 1 - (1 - t / 0.25 s)^2 of the way.
TEST_F(LearnPage, ANewTasksContentFadesInOverAQuarterOfASecond)
{
    quillon::testing::VirtualAnimationClock clock;
    OnboardingModel& model = onboarding().model();
    LearnPointVisual* learn = onboarding().view()->learn();
    ASSERT_NE(learn, nullptr);
    // The step of no time comes first, so a fade that has just been started would show its
    // beginning and fail the check.
    const auto atRest = [&](const char* why) {
        clock.step(std::chrono::milliseconds(0));
        ASSERT_NE(learn->contentReveal(), nullptr);
        EXPECT_DOUBLE_EQ(learn->contentReveal()->amount(), 1) << why;
    };
    atRest("the page's first task");
    // A drag that did not wiggle raises the hint but does not finish the task, so the content
    // stays that of the same task.
    model.learnPressedDrag(OnboardingModel::Wiggled::no, OnboardingModel::SelectedSincePress::no);
    QApplication::processEvents();
    ASSERT_TRUE(model.learnPressedHint());
    atRest("the pressed hint, on the same task");

    for (const LearnTask next : {LearnTask::click, LearnTask::select}) {
        SCOPED_TRACE(int(next));
        model.completeLearnTask(model.learnTask());
        nextTask();
        ASSERT_EQ(model.learnTask(), next);
        // At 50 of 250 ms t is 0.2, and 1 - 0.8² is 0.36; at half the time it is 0.75. The last
        // frame lies past the end, where the amount has to stay at 1.
        clock.play({{0, 0}, {50, 0.36}, {125, 0.75}, {250, 1}, {300, 1}},
                   [&](const auto& frame) {
                       SCOPED_TRACE(frame.atMs);
                       ASSERT_NE(learn->contentReveal(), nullptr);
                       EXPECT_NEAR(learn->contentReveal()->amount(), frame.amount, 0.02);
                       EXPECT_DOUBLE_EQ(learn->contentReveal()->offset(), 0)
                           << "the content fades in place";
                   });
    }
}

// The demo has its place in the layout from the beginning and is only made visible. Its drawing
// moves up by 6 points while it fades, and the widget's position must not change.
TEST_F(LearnPage, TheDemoFadesInRisingIntoPlaceOverThreeTenthsOfASecond)
{
    quillon::testing::VirtualAnimationClock clock;
    OnboardingModel& model = onboarding().model();
    PasteLineDemo* demo = onboarding().view()->demo();
    ASSERT_NE(demo, nullptr);
    // The movement is drawn by a graphics effect on the widget, so without one the offsets below
    // could not appear on the screen.
    const auto* effect = demo->graphicsEffect();
    ASSERT_NE(effect, nullptr);
    const QPoint place = demo->pos();
    model.learnPointed();
    // Ease-out frames: 1 - (1 - t / 0.3 s)^2 of the way, 6 points below its place at the start.
    const struct
    {
        int atMs;
        double amount;
    } frames[] = {{0, 0}, {100, 5.0 / 9}, {200, 8.0 / 9}, {300, 1}, {400, 1}};
    int now = 0;
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.atMs);
        // The table gives times from the start, but the clock takes differences: after the frame
        // at 100 ms, the one at 200 ms is reached by a step of 100.
        clock.step(std::chrono::milliseconds(frame.atMs - now));
        now = frame.atMs;
        EXPECT_TRUE(demo->isVisible()) << "shown from the first frame";
        EXPECT_NEAR(onboarding().view()->demoReveal()->amount(), frame.amount, 0.02);
        // At 100 ms five ninths of the way are done, so the drawing is still 6 × 4/9 = 2.67 points
        // below its place.
        EXPECT_NEAR(onboarding().view()->demoReveal()->offset(), 6 * (1 - frame.amount), 0.15);
        EXPECT_EQ(demo->pos(), place) << "the layout keeps its place; only the drawing moves";
    }
}

// The first tip belongs to the page and is there at once. The tip of the next task fades in
// without moving, along the same ease-out as the task's content.
TEST_F(LearnPage, ANewTasksTipFadesInOverAQuarterOfASecondAndTheFirstOneDoesNot)
{
    quillon::testing::VirtualAnimationClock clock;
    ASSERT_NE(onboarding().view()->tipReveal(), nullptr);
    EXPECT_DOUBLE_EQ(onboarding().view()->tipReveal()->amount(), 1) << "the page's first tip";
    OnboardingModel& model = onboarding().model();
    model.learnPointed();
    nextTask();
    ASSERT_EQ(model.learnTask(), LearnTask::click);
    const struct
    {
        int atMs;
        double amount;
    } frames[] = {{0, 0}, {125, 0.75}, {250, 1}, {300, 1}};
    int now = 0;
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.atMs);
        clock.step(std::chrono::milliseconds(frame.atMs - now));
        now = frame.atMs;
        ASSERT_NE(onboarding().view()->tipReveal(), nullptr);
        EXPECT_NEAR(onboarding().view()->tipReveal()->amount(), frame.amount, 0.02);
        EXPECT_DOUBLE_EQ(onboarding().view()->tipReveal()->offset(), 0) << "it fades in place";
    }
}

// The demo stays hidden during the first task and appears as soon as that is done, before the next
// task begins. It then shows what the user selected, and its size is the same on each tab, so the
// page does not jump.
TEST_F(LearnPage, TheDemoShowsOncePointIsDoneFollowsWhatWasSeenAndKeepsItsSize)
{
    OnboardingModel& model = onboarding().model();
    PasteLineDemo* demo = onboarding().view()->demo();
    ASSERT_NE(demo, nullptr);
    EXPECT_FALSE(demo->isVisible()) << "hidden while the point task runs";
    model.learnPointed();
    QApplication::processEvents();
    demo = onboarding().view()->demo();
    ASSERT_NE(demo, nullptr);
    EXPECT_TRUE(demo->isVisible()) << "shown as soon as point is just done";
    const QSize size = demo->size();
    // The demo is taken by reference, so the function reads the one fetched last after each
    // change.
    const auto agentText = [&demo] {
        QStringList texts;
        for (QLabel* label : demo->content(DemoTab::ai)->findChildren<QLabel*>())
            texts << label->text();
        return texts.join(u'\n');
    };
    model.learnSelected(QStringLiteral("few words"), 1);
    QApplication::processEvents();
    demo = onboarding().view()->demo();
    EXPECT_TRUE(agentText().contains(QStringLiteral("few words"))) << agentText().toStdString();
    for (DemoTab tab : kDemoTabs) {
        // Tabs with more content than others must not make the demo grow; the events processed
        // next give a changed layout the chance to show.
        demo->setTab(tab);
        QApplication::processEvents();
        EXPECT_EQ(demo->size(), size) << "tab " << int(tab);
    }
    // The chat and the document show the selection's screenshot as one picture.
    EXPECT_EQ(widgetsIn<DemoShot>(demo->content(DemoTab::chat)).size(), 1);
    EXPECT_EQ(widgetsIn<DemoShot>(demo->content(DemoTab::doc)).size(), 1);
    EXPECT_EQ(widgetsIn<DemoShot>(demo->content(DemoTab::doc)).first()->kind(),
              LearnSeen::select(QStringLiteral("few words")));
}

// A chip's look cross-fades: the point chip turns done over a fifth of a second as the task is
// just done, the click chip turns current over a quarter of a second as its task begins.
TEST_F(LearnPage, AChipsLookCrossFadesAtThePaceOfWhatChangedIt)
{
    quillon::testing::VirtualAnimationClock clock;
    LearnPointVisual* learn = onboarding().view()->learn();
    ASSERT_NE(learn, nullptr);
    const auto fillOf = [&](std::size_t chip) {
        // The point near the chip's trailing end, 12 points down, lies inside the capsule and
        // beside its text, so it shows the fill alone.
        TaskChip* shown = learn->chips()[chip];
        const QPoint spot = shown->mapTo(learn, QPoint(shown->width() - 8, 12));
        return learn->grab().toImage().pixelColor(spot);
    };
    const QColor ink = palette::kInk.in(*learn);
    const QColor card = palette::kCard.in(*learn);
    // The two looks over what lies behind: the last one fading out under the next fading in.
    const auto crossFade = [](const QColor& behind, const QColor& from, double fromOpacity,
                              const QColor& to, double toOpacity, double amount) {
        // Both looks are drawn over each other: the old one at 1 - amount of its opacity, then the
        // new one at amount of its own. At 0.75 a quarter of the old look lies under three
        // quarters of the new.
        return ui::blend(ui::blend(behind, from, fromOpacity * (1 - amount)), to,
                         toOpacity * amount);
    };
    ASSERT_TRUE(quillon::testing::nearColour(fillOf(0), ink, 4)) << "the point chip is current";
    onboarding().model().learnPointed();
    QApplication::processEvents();
    clock.play({{0, 0}, {100, 0.75}, {200, 1}}, [&](const auto& frame) {
        SCOPED_TRACE(frame.atMs);
        // What lies behind the chip shows at its corner, outside the capsule.
        const QColor behind = learn->grab().toImage().pixelColor(
            learn->chips()[0]->mapTo(learn, QPoint(0, 0)));
        const QColor seen = fillOf(0);
        // The point chip goes from the ink of a current task to the card colour of a finished one,
        // both at full opacity.
        const QColor wanted = crossFade(behind, ink, 1, card, 1, frame.amount);
        EXPECT_TRUE(quillon::testing::nearColour(seen, wanted, 9))
            << seen.name().toStdString() << " " << wanted.name().toStdString();
    });
    nextTask();
    ASSERT_EQ(onboarding().model().learnTask(), LearnTask::click);
    clock.play({{0, 0}, {125, 0.75}, {250, 1}}, [&](const auto& frame) {
        SCOPED_TRACE(frame.atMs);
        const QColor behind = learn->grab().toImage().pixelColor(
            learn->chips()[1]->mapTo(learn, QPoint(0, 0)));
        const QColor seen = fillOf(1);
        // The click chip starts from the paler look of a task still to come, so the old layer
        // begins at kUpcomingOpacity and not at 1.
        const QColor wanted = crossFade(behind, card, TaskChip::kUpcomingOpacity, ink, 1,
                                        frame.amount);
        EXPECT_TRUE(quillon::testing::nearColour(seen, wanted, 9))
            << seen.name().toStdString() << " " << wanted.name().toStdString();
    });
}

// The point task shows its pointer over the instruction, in the tertiary ink, and in the accent
// once a press-and-drag raised the pressed hint.
TEST_F(LearnPage, ThePointTasksPointerTakesTheAccentWhileThePressedHintShows)
{
    reduceMotion();
    const QList<ui::IconView*> icons = widgetsIn<ui::IconView>(area());
    ASSERT_EQ(icons.size(), 1) << "the pointer of the point task";
    ui::IconView* pointer = icons.first();
    EXPECT_EQ(pointer->size(), QSize(22, 22));
    const QColor tertiary = ui::palette::kInkTertiary.in(*pointer);
    const QColor accent = palette::kAccent.in(*pointer);
    EXPECT_GT(pixelsNear(areaImage(), placeInArea(*pointer), tertiary, 48), 6);
    // A much wider tolerance is used to rule a colour out than to find it, so not even a pale
    // mixture of the accent may be present.
    EXPECT_EQ(pixelsNear(areaImage(), placeInArea(*pointer), accent, 120), 0);
    onboarding().model().learnPressedDrag(OnboardingModel::Wiggled::no,
                                          OnboardingModel::SelectedSincePress::no);
    QApplication::processEvents();
    ASSERT_TRUE(onboarding().model().learnPressedHint());
    // The two counts change places: what was required before is now ruled out, so the whole symbol
    // must have changed colour and not only a part.
    EXPECT_GT(pixelsNear(areaImage(), placeInArea(*pointer), accent, 48), 6);
    EXPECT_EQ(pixelsNear(areaImage(), placeInArea(*pointer), tertiary, 120), 0);
}

// The pressed hint is a box of the accent at 0.08 with a line of it at 0.3 inside its edge; on
// the point and click tasks it stands in for the instruction, and on the done task for the badge.
TEST_F(LearnPage, ThePressedHintIsATintedBoxThatStandsInForTheInstructionOrTheBadge)
{
    reduceMotion();
    // The select task is left out, since the replacing described above applies to the other three.
    for (const LearnTask task : {LearnTask::point, LearnTask::click, LearnTask::done}) {
        SCOPED_TRACE(int(task));
        completeTasksUntil(task);
        const auto insteadOfHint = [&]() -> QWidget* {
            for (QWidget* child : area()->findChildren<QWidget*>()) {
                if (task == LearnTask::point && textOf(*child) == L("onb.learn.doPoint"))
                    return child;
                if (task == LearnTask::click && textOf(*child) == L("onb.learn.doClick"))
                    return child;
                // The badge has no text to look for, so it is recognised by its size of 24 by 24.
                if (task == LearnTask::done && child->size() == QSize(24, 24))
                    return child;
            }
            return nullptr;
        };
        // The pointer is taken before the hint is raised and used again after it. The replaced
        // widget must therefore be hidden and not deleted.
        QWidget* instead = insteadOfHint();
        ASSERT_NE(instead, nullptr);
        EXPECT_TRUE(instead->isVisible());
        pressAndWiggle();
        ASSERT_TRUE(onboarding().model().learnPressedHint());
        EXPECT_FALSE(instead->isVisible()) << "the hint stands in for it";
        const QList<ui::TintPanel*> boxes = widgetsIn<ui::TintPanel>(area());
        ASSERT_EQ(boxes.size(), 1);
        const QRect box = placeInArea(*boxes.first());
        EXPECT_TRUE(textOf(*boxes.first()->findChildren<QLabel*>().value(0)) ==
                    L("main.ptr.tryPressed"));
        const QImage shown = areaImage();
        const QColor accent = palette::kAccent.in(*area());
        // Off the area's dots, beside the box and inside it, left of the text.
        const QColor outside = shown.pixelColor(box.left() - 4, box.center().y() + 1);
        // Five points inside the left edge only the tint is drawn, and the edge's own pixel shows
        // the line. Both are compared with blends over the colour measured beside the box, because
        // the tints are translucent.
        const QColor fill = shown.pixelColor(box.left() + 5, box.center().y() + 1);
        const QColor edge = shown.pixelColor(box.left(), box.center().y() + 1);
        EXPECT_TRUE(quillon::testing::nearColour(fill, ui::blend(outside, accent, 0.08), 4))
            << fill.name().toStdString();
        EXPECT_TRUE(quillon::testing::nearColour(edge, ui::blend(outside, accent, 0.3), 11))
            << edge.name().toStdString();
        onboarding().model().learnPointed();
        QApplication::processEvents();
        // The done task has no task after it, so there is nothing to wait for.
        if (task != LearnTask::done)
            nextTask();
    }
}

// The hint belongs to the content that is already there, so it comes and goes by its own fade. A
// new content at its end would cut the fade short, which the comparison of the pointers rules out.
TEST_F(LearnPage, ThePressedHintFadesInOverAFifthOfASecondAndOutAgain)
{
    quillon::testing::VirtualAnimationClock clock;
    // Finds the reveal among the direct children of the hint's box. Null means that there is not
    // exactly one box or that the box has no reveal.
    const auto hintReveal = [this]() -> ui::Reveal* {
        const QList<ui::TintPanel*> boxes = widgetsIn<ui::TintPanel>(area());
        if (boxes.size() != 1)
            return nullptr;
        for (QObject* child : boxes.first()->children())
            if (auto* reveal = dynamic_cast<ui::Reveal*>(child))
                return reveal;
        return nullptr;
    };
    pressAndWiggle();
    ui::Reveal* hint = hintReveal();
    ASSERT_NE(hint, nullptr);
    clock.play({{0, 0}, {100, 0.75}, {200, 1}, {250, 1}}, [&](const auto& frame) {
        SCOPED_TRACE(frame.atMs);
        EXPECT_NEAR(hint->amount(), frame.amount, 0.02);
    });
    onboarding().model().learnPointed();
    QApplication::processEvents();
    ASSERT_EQ(hintReveal(), hint) << "the hint leaves in place, not with a new content";
    clock.step(std::chrono::milliseconds(100));
    // Half-way out only a wide range is checked, enough to tell a fade from an immediate change.
    EXPECT_GT(hint->amount(), 0.05) << "going, not gone";
    EXPECT_LT(hint->amount(), 0.95);
    // With the step before it this makes 250 ms, beyond the fifth of a second, so the hint must be
    // fully gone.
    clock.step(std::chrono::milliseconds(150));
    EXPECT_DOUBLE_EQ(hint->amount(), 0);
}

// The panel of the page that holds a text.
ui::TintPanel* panelWith(QWidget& page, const QString& text)
{
    // Looks through the tinted panels for one that contains the text, and returns null if there is
    // none. The text may sit at some depth inside the panel, not only directly in it.
    for (ui::TintPanel* panel : widgetsIn<ui::TintPanel>(&page))
        for (QWidget* child : panel->findChildren<QWidget*>())
            if (textOf(*child) == text)
                return panel;
    return nullptr;
}

// The click and select tips lead with their own symbol in the ink at 0.7, on the panel colour
// with a line inside the card's edge.
TEST_F(LearnPage, TheClickAndSelectTipsLeadWithTheirSymbolOnALinedCard)
{
    reduceMotion();
    OnboardingView& view = *onboarding().view();
    std::vector<QImage> symbols;
    for (const auto& [task, key] :
         {std::pair{LearnTask::click, "onb.learn.tipClick"}, {LearnTask::select, "onb.learn.tipSelect"}}) {
        SCOPED_TRACE(key);
        completeTasksUntil(task);
        ui::TintPanel* card = panelWith(view, L(key));
        ASSERT_NE(card, nullptr);
        const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect place(card->mapTo(&view, QPoint()), card->size());
        const QColor panel = palette::kPanel.in(*card);
        // Three points below the upper edge, in the middle, the card shows its fill without the
        // line at its edge and above its content.
        EXPECT_TRUE(quillon::testing::nearColour(
            shown.pixelColor(place.left() + place.width() / 2, place.top() + 3), panel, 3));
        const QColor edge = shown.pixelColor(place.left(), place.center().y());
        EXPECT_TRUE(quillon::testing::nearColour(edge, palette::kLine.in(*card), 5))
            << edge.name().toStdString();
        QWidget* frame = nullptr;
        for (QWidget* child : card->findChildren<QWidget*>())
            if (child->size() == QSize(56, 40))
                frame = child;
        ASSERT_NE(frame, nullptr) << "the symbol's frame";
        EXPECT_EQ(frame->mapTo(card, QPoint()).x(), 10) << "leading, inside the padding";
        const QRect framed(frame->mapTo(&view, QPoint()), frame->size());
        // The ink at 0.7 is translucent, so the colour to look for is its blend with the panel
        // behind it. The strict count of full ink afterwards makes sure that the opacity was
        // applied.
        const QColor symbolInk = ui::blend(panel, palette::kInk.in(*card), 0.7);
        EXPECT_GT(pixelsNear(shown, framed, symbolInk, 72), 12) << "drawn in the ink at 0.7";
        EXPECT_EQ(pixelsNear(shown, framed, palette::kInk.in(*card), 36), 0) << "not at full ink";
        // The piece of the picture with the symbol is kept, so the two tasks can be compared after
        // the loop.
        symbols.push_back(shown.copy(framed));
    }
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_NE(symbols[0], symbols[1]) << "each task its own symbol";
}

// The no-hold callout: a line of the accent at 0.28 inside its edge, its second line in the ink
// at 0.75.
TEST_F(LearnPage, TheNoHoldCalloutHasItsAccentLineAndItsTextAtThreeQuarters)
{
    reduceMotion();
    OnboardingView& view = *onboarding().view();
    ui::TintPanel* callout = panelWith(view, L("onb.noHold.title"));
    ASSERT_NE(callout, nullptr);
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect place(callout->mapTo(&view, QPoint()), callout->size());
    const QColor accent = palette::kAccent.in(*callout);
    // Taken 3 points outside the callout, this is the ground on which its translucent fill and
    // line are blended.
    const QColor outside = shown.pixelColor(place.left() - 3, place.center().y());
    const QColor fill = ui::blend(outside, accent, 0.07);
    EXPECT_TRUE(quillon::testing::nearColour(shown.pixelColor(place.center().x(), place.top() + 4),
                                             fill, 4));
    const QColor edge = shown.pixelColor(place.left(), place.center().y());
    EXPECT_TRUE(quillon::testing::nearColour(edge, ui::blend(outside, accent, 0.28), 9))
        << edge.name().toStdString();
    QWidget* sub = nullptr;
    for (QWidget* child : callout->findChildren<QWidget*>())
        if (textOf(*child) == L("onb.noHold.sub"))
            sub = child;
    ASSERT_NE(sub, nullptr);
    const QRect text(sub->mapTo(&view, QPoint()), sub->size());
    const QColor ink = palette::kInk.in(*callout);
    // The second line stands on the callout's tinted fill and not on the page, so its ink is
    // blended with that fill.
    const QColor threeQuarters = ui::blend(fill, ink, 0.75);
    EXPECT_GT(pixelsNear(shown, text, threeQuarters, 42), 10);
    EXPECT_EQ(pixelsNear(shown, text, ink, 30), 0) << "not at full ink";
}

// All three done: a 24-point green disc with a white check over the sample text.
TEST_F(LearnPage, TheDoneTaskShowsItsBadge)
{
    reduceMotion();
    completeTasksUntil(LearnTask::done);
    QWidget* badge = nullptr;
    for (QWidget* child : area()->findChildren<QWidget*>())
        if (child->size() == QSize(24, 24) && child->isVisible())
            badge = child;
    ASSERT_NE(badge, nullptr);

    const QRect place = placeInArea(*badge);
    const QImage shown = areaImage();
    const QColor green = palette::kGranted.in(*badge);
    // Three points in from the left at half height lies inside the disc and beside the check.
    EXPECT_TRUE(quillon::testing::nearColour(shown.pixelColor(place.left() + 3, place.center().y()),
                                             green, 5));
    // Taking 6 off each side leaves the middle 12 by 12 points, where the check is drawn, and
    // keeps the disc's edge out of the count.
    EXPECT_GT(pixelsNear(shown, place.adjusted(6, 6, -6, -6), Qt::white, 90), 4) << "its check";
    EXPECT_LT(place.bottom(), placeInArea(*onboarding().view()->learn()->sampleText()).top());
}

// The sample texts of the select and done tasks centre their lines.
TEST_F(LearnPage, TheSampleTextsLinesAreCentred)
{
    reduceMotion();
    for (const LearnTask task : {LearnTask::select, LearnTask::done}) {
        SCOPED_TRACE(int(task));
        completeTasksUntil(task);
        QTextEdit* sample = onboarding().view()->learn()->sampleText();
        ASSERT_NE(sample, nullptr);
        // The text is read from its layout and not from the picture: the first line's natural
        // rectangle covers the words and not the full width of the line.
        const QTextLayout* layout = sample->document()->firstBlock().layout();
        ASSERT_GT(layout->lineCount(), 0);
        const QRectF line = layout->lineAt(0).naturalTextRect().translated(layout->position());
        const double width = sample->viewport()->width();
        EXPECT_GT(line.left(), 8) << "not from the leading edge";
        // The room to the left of the line must equal the room to its right within 2 points: in a
        // viewport 300 wide, a line from 60 to 240 leaves 60 on both sides.
        EXPECT_NEAR(line.left(), width - line.right(), 2);
    }
}

// Ten characters are the limit. The selection of eleven keeps its first ten and gets an ellipsis.
// A line break within the selection becomes a space, so the note stays on one line, and three
// clicks are named as a triple click.
TEST(LearnNote, ASelectionOfTenCharactersShowsWholeAndOneOfElevenIsShortened)
{
    LocalisationHooks localisation;
    EXPECT_EQ(LearnPointVisual::selectionNote(LearnSeen::select("0123456789")),
              L("main.ptr.trySelected", {"0123456789"}, Values::isolated));
    EXPECT_EQ(LearnPointVisual::selectionNote(LearnSeen::select("0123456789A")),
              L("main.ptr.trySelected", {"0123456789…"}, Values::isolated));
    EXPECT_EQ(
        LearnPointVisual::selectionNote(LearnSeen::clickSelect(3, "two\nlines")),
        L("main.ptr.tryClickSelected", {L("act.tripleClick"), "two lines"}, Values::isolated));
}


// The microphone step on a simulated sound server with one microphone, the default source.
class MicrophonePage : public OnboardingScene
{
protected:
    MicrophonePage()
    {
        // The one device is an input, and it is made the default before the controller exists, so
        // the microphone step finds it at the first look.
        outputs.setDevices(
            {{.info = {.uid = "desk-mic", .name = "Desk Microphone", .hasInput = true}}});
        outputs.setDefaultInput("desk-mic");
        scene.account().setSignedIn(true);
        scene.defaults->setInteger("onboardingStep", rawValue(Step::microphone));
    }
    // Before the desktop it listens to goes.
    ~MicrophonePage() override { controller.reset(); }

    // Refers to the model's current permissions, so a loop that calls it sees what the latest poll
    // changed.
    const PermissionState& state() { return onboarding().model().permissions(); }

    // The simulated outputs and microphone are declared before the scoped objects that put them in
    // use. They are therefore taken out of use before they are destroyed.
    platform::sim::SimAudioOutputs outputs;
    const platform::ScopedAudioOutputs m_useOutputs{outputs};
    platform::sim::SimMicrophone microphone;
    const platform::ScopedMicrophone m_useMicrophone{microphone};
};

// A microphone that could not be opened is tried again at the next poll: the page keeps showing
// the refusal meanwhile, and shows the microphone granted once a start hears it.
TEST_F(MicrophonePage, AMicrophoneThatCouldNotStartIsTriedAgainAtTheNextPoll)
{
    // Held by another program until the page shows the refusal.
    microphone.setRefusingStarts(true);
    onboarding().show();
    // Waits for the state instead of a fixed number of polls, up to 50 ticks of a tenth of a
    // second, or 5 seconds of simulated time.
    for (int tick = 0; tick < 50 && !state().micDenied; ++tick)
        settle();
    ASSERT_TRUE(state().micDenied) << "the page shows the refusal";
    microphone.setRefusingStarts(false);
    // Remembers how often the microphone had been opened, so the check at the end can tell a real
    // new attempt from a permission that merely changed.
    const int opensWhenRefused = microphone.openCount();
    for (int tick = 0; tick < 50 && !state().mic; ++tick) {
        settle();
        // Checked at each tick, because a retry that first cleared the refusal would make the page
        // flicker between its two states.
        EXPECT_TRUE(state().micDenied || state().mic) << "the refusal left the page at " << tick;
    }
    EXPECT_TRUE(state().mic) << "a later poll's start opened the microphone";
    EXPECT_GT(microphone.openCount(), opensWhenRefused);
}

// Another default source restarts the meter: it reads 0 until the new capture is heard, not the
// last level of the old one.
TEST_F(MicrophonePage, ANewDefaultSourceStartsTheMeterAgainFrom0)
{
    constexpr int kRate = 48000;
    std::vector<float> sound = quillon::testing::tone(0.5, 440, 0.001f, kRate); // a quiet room
    // The recording is half a second of near silence and then five seconds of a loud tone, so the
    // level starts low and has to rise during the test.
    quillon::testing::append(sound, quillon::testing::tone(5, 440, 0.5f, kRate)); // a voice
    QTemporaryDir folder;
    const QString wav = folder.filePath("voice.wav");
    ASSERT_TRUE(quillon::testing::writeWav(wav, sound, kRate));
    microphone.setWav("sim-mic", wav);
    onboarding().show();
    const OnboardingModel& model = onboarding().model();
    for (int tick = 0; tick < 50 && model.level() < 0.3; ++tick)
        settle();
    // The meter must have been up before the change; otherwise a level of 0 afterwards would not
    // show that it was reset.
    ASSERT_GE(model.level(), 0.3) << "the voice moves the meter";
    // The level is read directly after this call, with no time passing, so the meter has to be
    // reset as part of handling the notification and not at the next poll.
    outputs.notifyDevicesChanged();
    EXPECT_EQ(model.level(), 0);
}
} // namespace
