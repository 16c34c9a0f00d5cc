// The onboarding model on the settings store: forward and back with and without the account
// feature, sign-in visits with their resume point, the meter's start and stop by step and grant,
// the spoken-language default and its chips, and the meter's reading of buffers.
#include "onboarding/OnboardingModel.h"
#include "onboarding/MeterLevel.h"
#include "onboarding/SpokenLanguageDefaults.h"
#include "platform/KeyboardLayouts.h"
#include "platform/MemoryDefaults.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <vector>

using namespace quillon;
using namespace quillon::onboarding;

namespace {

// Fixture whose hooks do nothing but write their name into calls, so a test can check which side
// effects the model asked for and in what order. Each test gets a fresh store and an empty log,
// but rows of a table inside one test share both.
class Model : public ::testing::Test
{
protected:
    std::shared_ptr<platform::MemoryDefaults> settings =
        std::make_shared<platform::MemoryDefaults>();
    // Initialised from settings, so it has to stay declared below it: members are built in
    // declaration order. Functions such as readResumeStep() take no store argument and find this
    // one.
    platform::ScopedSettings scoped{settings};
    QStringList calls;
    // Read through the hook when the model asks, not when the model is built.
    QStringList desktopLanguages = {"en", "de"};

    std::unique_ptr<OnboardingModel> makeModel(std::optional<Step> stored = std::nullopt)
    {
        // Without a step the stored number is left alone, so a model can also start from what an
        // earlier one wrote.
        if (stored)
            settings->setInteger("onboardingStep", rawValue(*stored));
        // With all markers present the stored number is read as written. Were onboardingStepV6
        // absent, for instance, an 8 would be migrated to 7 and the model would open on learn
        // instead of tryIt.
        for (const char* marker : {"onboardingStepV2", "onboardingStepV3", "onboardingStepV4",
                                   "onboardingStepV5", "onboardingStepV6"})
            settings->setBool(marker, true);
        // The hooks capture the fixture by this, so a model must not outlive the test that made
        // it.
        return std::make_unique<OnboardingModel>(OnboardingModel::Hooks{
            .finish = [this] { calls << "finish"; },
            .closeWindow = [this] { calls << "closeWindow"; },
            .startMeter = [this] { calls << "startMeter"; },
            .stopMeter = [this] { calls << "stopMeter"; },
            .probeCapture = [this] { calls << "probeCapture"; },
            .defaultSpokenLanguages =
                [this] {
                    // Logged like the other hooks, so a test can count how often the default is
                    // computed.
                    calls << "languages";
                    return desktopLanguages;
                },
        });
    }
};

TEST_F(Model, ForwardAndBackFollowTheAccountFeature)
{
    struct Case
    {
        Step from;
        bool accountOn;
        Step forward;
        Step back;
    };
    // With the account off signIn is skipped both ways: welcome goes forward to microphone and
    // microphone goes back to welcome. The ends hold still: back on welcome stays there, and
    // forward on tryIt stays on tryIt.
    const Case cases[] = {
        {Step::welcome, true, Step::signIn, Step::welcome},
        {Step::welcome, false, Step::microphone, Step::welcome},
        {Step::signIn, true, Step::microphone, Step::welcome},
        {Step::microphone, true, Step::accessibility, Step::signIn},
        {Step::microphone, false, Step::accessibility, Step::welcome},
        {Step::languages, true, Step::dictate, Step::screen},
        {Step::tryIt, true, Step::tryIt, Step::learn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << rawValue(c.from) << " accountOn " << c.accountOn);
        settings->setBool("featureAccount", c.accountOn);
        auto model = makeModel(c.from);
        model->advanceAfterSignIn();
        EXPECT_EQ(model->step(), c.forward);
        EXPECT_EQ(settings->integer("onboardingStep"), rawValue(c.forward));
        // The first model has already stored the step it moved to, so makeModel writes c.from
        // again and back() starts from the same place as the forward move.
        auto other = makeModel(c.from);
        other->back();
        EXPECT_EQ(other->step(), c.back);
        EXPECT_EQ(settings->integer("onboardingStep"), rawValue(c.back));
    }
}

TEST_F(Model, SignInVisitsComeBackWhereTheyInterrupted)
{
    struct Case
    {
        const char* label;
        Step at;
        bool done;         // the onboarding was finished before
        Step shown;        // after the prompt
        Step afterForward; // after signing in and Continue
        bool windowCloses;
    };
    // Signing in from dictate is an interruption: signIn is shown, then dictate again. In a first
    // onboarding on welcome, signIn still lies ahead, so the prompt moves nothing and forward
    // reaches it in the ordinary way. After a finished onboarding even welcome is interrupted, and
    // going forward returns to it and closes the window.
    const Case cases[] = {
        {"first onboarding on dictate", Step::dictate, false, Step::signIn, Step::dictate, false},
        {"first onboarding on welcome", Step::welcome, false, Step::welcome, Step::signIn, false},
        {"first onboarding on sign-in", Step::signIn, false, Step::signIn, Step::microphone, false},
        {"after a finished onboarding", Step::tryIt, true, Step::signIn, Step::tryIt, true},
        {"finished on welcome", Step::welcome, true, Step::signIn, Step::welcome, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The rows share one store and one log. A finished row leaves onboardingDone set and
        // closeWindow logged, which would spoil the checks of a row after it.
        settings->remove("onboardingDone");
        calls.clear();
        auto model = makeModel(c.at);
        // With reset the second argument becomes the visit's sign-in-only flag, which is why
        // signInOnly() is compared with c.done.
        model->start(OnboardingModel::SignInOnly::reset, c.done);
        EXPECT_EQ(model->step(), c.shown);
        EXPECT_EQ(model->signInOnly(), c.done);
        model->advanceAfterSignIn();
        EXPECT_EQ(model->step(), c.afterForward);
        EXPECT_EQ(calls.contains("closeWindow"), c.windowCloses);
        // An absent key reads as false, so the first three rows also show that passing signIn does
        // not mark the onboarding as done.
        EXPECT_EQ(settings->boolValue("onboardingDone"), c.windowCloses);
        // The resume point is used up by the return. Left behind, it could send a later pass
        // through signIn to an old step.
        EXPECT_FALSE(settings->contains("onboardingResume"));
    }
}

TEST_F(Model, AWindowClosedDuringASignInOnlyVisitForgetsItsResumePoint)
{
    auto model = makeModel(Step::languages);
    model->start(OnboardingModel::SignInOnly::reset, true);
    // Asserted first, since the check after windowClosed() would prove nothing if no resume point
    // had been stored.
    ASSERT_TRUE(settings->contains("onboardingResume"));
    model->windowClosed();
    EXPECT_FALSE(model->signInOnly());
    EXPECT_FALSE(settings->contains("onboardingResume"));
    // Closing does not jump back to languages: the flag and the resume point go, the step stays
    // where the visit put it.
    EXPECT_EQ(model->step(), Step::signIn);
}

TEST_F(Model, APromptWhileOpenKeepsTheVisitsFlagAndAnEarlierResumePoint)
{
    auto model = makeModel(Step::screen);
    model->start(OnboardingModel::SignInOnly::reset, true);
    // The model already shows signIn at this second prompt. Storing the current step again would
    // replace screen with signIn and lose the way back, and taking over the false would turn the
    // visit into an ordinary onboarding.
    model->start(OnboardingModel::SignInOnly::keep, false);
    EXPECT_TRUE(model->signInOnly());
    EXPECT_EQ(readResumeStep(), Step::screen);
}

TEST_F(Model, TheMeterRunsOnTheMicrophoneStepOnceAccessIsGranted)
{
    auto model = makeModel(Step::welcome);
    model->goTo(Step::microphone);
    // Entering the step without access asks for a stop instead of doing nothing, so the stop hook
    // is called even when no meter was started.
    EXPECT_EQ(calls, QStringList{"stopMeter"}) << "no access yet";
    calls.clear();
    model->applyPermissions({.mic = true, .micName = QString("Studio Mic")});
    EXPECT_EQ(calls, QStringList{"startMeter"});
    EXPECT_EQ(model->permissions().micName, QString("Studio Mic"));
    calls.clear();
    // This call also logs startMeter, as the check after the next move shows. The start hook is
    // thus called again while access is unchanged, not only on the first grant.
    model->applyPermissions({.mic = true}); // no default device: the name stays
    EXPECT_EQ(model->permissions().micName, QString("Studio Mic"));
    model->advanceAfterSignIn();
    // The log was cleared before the second grant, so it holds that grant's start followed by the
    // stop from leaving for accessibility.
    EXPECT_EQ(calls, (QStringList{"startMeter", "stopMeter"}));
}

TEST_F(Model, TheScreenCaptureIsProbedOnceOnTheScreenStep)
{
    auto model = makeModel(Step::screen);
    model->applyPermissions({.screen = false});
    model->applyPermissions({.screen = true});
    model->applyPermissions({.screen = true});
    // The count covers all three calls, so a grant reported again does not probe again.
    EXPECT_EQ(calls.count("probeCapture"), 1);
}

TEST_F(Model, EnteringLanguagesStoresTheDefaultOnlyWhenTheListIsEmpty)
{
    auto model = makeModel(Step::screen);
    // Moves from screen to languages; arriving there fills the empty list from the hook.
    model->advanceAfterSignIn();
    EXPECT_EQ(settings->stringArray("spokenLanguages"), (QStringList{"en", "de"}));
    model->toggleSpokenLanguage("en");
    // Leaves and enters again with one language still chosen. The list is not empty, so the
    // removed en must not come back.
    model->back();
    model->advanceAfterSignIn();
    EXPECT_EQ(settings->stringArray("spokenLanguages"), QStringList{"de"});
    model->toggleSpokenLanguage("de");
    EXPECT_EQ(settings->stringArray("spokenLanguages"), QStringList{});
    model->back();
    model->advanceAfterSignIn();
    EXPECT_EQ(settings->stringArray("spokenLanguages"), (QStringList{"en", "de"}))
        << "an emptied list counts as none";
    // The list was filled twice but the hook ran once, so the model keeps the computed default. A
    // change of desktop languages is not seen by the same model.
    EXPECT_EQ(calls.count("languages"), 1) << "the default is computed once per run";
}

TEST_F(Model, AChipTwiceRestoresTheListWithTheCodeAtTheEnd)
{
    settings->setStringArray("spokenLanguages", {"fr", "en", "ja"});
    auto model = makeModel(Step::languages);
    int told = 0;
    model->observe([&told] { ++told; });
    // The first toggle takes en out of the middle, the second appends it: fr, en, ja becomes fr,
    // ja and then fr, ja, en. The old position is not remembered.
    model->toggleSpokenLanguage("en");
    EXPECT_EQ(model->spokenLanguages(), (QStringList{"fr", "ja"}));
    model->toggleSpokenLanguage("en");
    EXPECT_EQ(model->spokenLanguages(), (QStringList{"fr", "ja", "en"}));
    // One notice for each toggle, whether it removes or adds.
    EXPECT_EQ(told, 2);
}

TEST(SpokenLanguageDefaults, PreferredLanguagesThenKeyboards)
{
    struct Case
    {
        const char* label;
        QStringList preferred;
        QStringList keyboards;
        QStringList expected;
    };
    // Each tag is cut to its language and mapped to a code of the recogniser, preferred languages
    // before keyboards. nb and nno both end as no and are listed once, as are en-US, en-GB and
    // eng. A language without a code, such as ga, is dropped, and en steps in only when nothing at
    // all is left.
    const Case cases[] = {
        {"en-GB and de-DE with a Russian keyboard",
         {"en-GB", "de-DE"},
         {"rus"},
         {"en", "de", "ru"}},
        {"script and region dropped", {"zh-Hans-CN", "pt_BR.UTF-8"}, {}, {"zh", "pt"}},
        {"Bokmål is no", {"nb-NO"}, {"nno"}, {"no"}},
        {"Irish adds nothing", {"ga-IE", "fr"}, {}, {"fr"}},
        {"nothing known gives en", {"ga"}, {"gle"}, {"en"}},
        {"never twice", {"en-US", "en-GB"}, {"eng", "eng"}, {"en"}},
        {"three-letter codes of the recogniser", {}, {"haw"}, {"haw"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(defaultSpokenLanguages(c.preferred, c.keyboards), c.expected);
    }
}

TEST(SpokenLanguageDefaults, KeyboardLanguagesComeFromTheRulesFile)
{
    // A cut-down registry with the cases that matter: a layout with its own language, a variant
    // that overrides it (haw), a variant without a language list (intl), and a model whose name
    // stands outside the layout list.
    const QByteArray evdev = R"(<xkbConfigRegistry><modelList><model><configItem><name>pc105</name>
        </configItem></model></modelList><layoutList>
        <layout><configItem><name>us</name><languageList><iso639Id>eng</iso639Id></languageList>
        </configItem><variantList><variant><configItem><name>haw</name><languageList>
        <iso639Id>haw</iso639Id></languageList></configItem></variant><variant><configItem>
        <name>intl</name></configItem></variant></variantList></layout>
        <layout><configItem><name>ru</name><languageList><iso639Id>rus</iso639Id></languageList>
        </configItem></layout></layoutList></xkbConfigRegistry>)";
    EXPECT_EQ(keyboardLanguages({"us", "ru"}, evdev), (QStringList{"eng", "rus"}));
    // The variant haw gives its own language, intl has none and falls back to eng of its layout
    // us, and the unknown xx adds nothing.
    EXPECT_EQ(keyboardLanguages({"us(haw)", "us(intl)", "xx"}, evdev), (QStringList{"haw", "eng"}));
}

// A sine of about 49 periods in 1024 samples, so its RMS is close to the amplitude divided by the
// square root of two: 0.01 gives 0.0071, or -43 dB. Ten times the amplitude is 20 dB more.
std::vector<float> tone(double amplitude, int frames = 1024)
{
    std::vector<float> samples(frames);
    for (int i = 0; i < frames; ++i)
        samples[i] = float(amplitude * std::sin(i * 0.3));
    return samples;
}

TEST(MeterLevelReading, SteadyNoiseReadsZeroAndAVoiceAboveItMovesTheMeter)
{
    MeterLevel meter;
    const std::vector<float> noise = tone(0.01); // about -43 dB
    // The first buffer has nothing before it to be measured against: it sets the floor itself and
    // reads zero.
    EXPECT_EQ(meter.read(noise), 0);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(meter.read(noise), 0);
    const std::vector<float> voice = tone(0.1); // 20 dB louder
    // The first 8 dB above the floor do not show and the rest is divided by 26 dB, so a voice 20
    // dB up reads 12 / 26, about 0.46. The tolerance of 0.02 is about half a decibel.
    EXPECT_NEAR(meter.read(voice), (20 - 8) / 26.0, 0.02);
}

TEST(MeterLevelReading, SilenceReadsZeroWhateverTheFloor)
{
    MeterLevel meter;
    // A buffer of zeros has no finite level in decibels, and the empty one further down has no
    // samples to average. Both have to come out as plain zero.
    EXPECT_EQ(meter.read(tone(0)), 0);
    EXPECT_EQ(meter.read(tone(0.0005)), 0); // about -69 dB: under the silence line
    EXPECT_EQ(meter.read({}), 0);
}

TEST(MeterLevelReading, TheFloorFollowsQuieterBuffersAtOnce)
{
    MeterLevel meter;
    // The loud tone comes first and sets the floor near -23 dB. Had the floor stayed there, the
    // same tone at the end would read zero instead of 12 / 26.
    meter.read(tone(0.1));
    meter.read(tone(0.01)); // the floor drops to -43 dB at once
    EXPECT_NEAR(meter.read(tone(0.1)), 12 / 26.0, 0.02);
    // With these numbers the shown value goes half the way from 0.2 to the new 0.6.
    EXPECT_DOUBLE_EQ(MeterLevel::smooth(0.2, 0.6), 0.4);
}

} // namespace

namespace {

TEST(SpokenLanguageDefaults, TheDesktopsLayoutsThroughXkbData)
{
    struct Case
    {
        const char* label;
        QByteArray rulesNames;
        QStringList layouts;
    };
    // The property holds rules, model, layouts, variants and options, each ended by a zero byte.
    // The lengths are given because a QByteArray made from the bare literal would stop at the
    // first zero and hold only evdev. Variants pair with layouts by position: the lone comma means
    // two empty ones, so us and ru stay plain.
    const Case cases[] = {
        {"two layouts",
         QByteArray("evdev\0pc105\0us,ru\0,\0grp:alt_shift_toggle\0", 41),
         {"us", "ru"}},
        {"with variants",
         QByteArray("evdev\0pc105\0us,de\0intl,nodeadkeys\0\0", 35),
         {"us(intl)", "de(nodeadkeys)"}},
        {"no layouts", QByteArray("evdev\0pc105", 11), {}},
        {"empty", QByteArray(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(platform::layoutsOfRulesNames(c.rulesNames), c.layouts);
    }
    QFile rules("/usr/share/X11/xkb/rules/evdev.xml");
    // Needs xkb-data installed on the machine running the test. The assertion ends the test here,
    // since an unopened file would only give a confusing mismatch below.
    ASSERT_TRUE(rules.open(QIODevice::ReadOnly)) << "xkb-data's rules";
    // The installed rules have to give the same codes as the cut-down registry above. The list is
    // then passed on, where eng adds nothing beside en-GB and rus adds ru.
    const QStringList keyboards = keyboardLanguages({"us", "ru"}, rules.readAll());
    EXPECT_EQ(keyboards, (QStringList{"eng", "rus"}));
    // LANGUAGE=en_GB:de as the interface languages read it.
    EXPECT_EQ(defaultSpokenLanguages({"en-GB", "de"}, keyboards), (QStringList{"en", "de", "ru"}));
}

} // namespace
