/*
 * Leads one onboarding model through a chain of cases and collects whether each held. The state
 * under test sits in two places: the current step in the model, and the step to resume at in the
 * settings, so most cases look at both. The Walk passes the model and the renumbered list from
 * case to case, which is why cases cannot be reordered or run alone. The settings are saved before
 * the first case and put back at the end.
 */
#include "diagnostics/account/OnboardingStepScenarios.h"

#include "diagnostics/support/SavedSettings.h"
#include "onboarding/OnboardingModel.h"
#include "platform/Defaults.h"

#include <functional>

namespace quillon::diagnostics {

namespace {

using onboarding::OnboardingModel;
using onboarding::readResumeStep;
using onboarding::Step;
using SignInOnly = OnboardingModel::SignInOnly;

// Every key the cases may write, directly or through the model and the migrations, including the
// versioned ones that steer the renumbering. A case that touches a further key needs it added
// here, or the user's own value would not come back.
const QStringList kSavedKeys = {
    "onboardingDone",     "onboardingStep",     "onboardingStepV2",  "onboardingStepV3",
    "onboardingStepV4",   "onboardingStepV5",   "onboardingStepV6",  "onboardingResume",
    "onboardingResumeV5", "onboardingResumeV6", "contributeNewUser",
};
const QString kResumeKey = QStringLiteral("onboardingResume");

// What the cases share: the model, and the renumbered list that case 15 goes on from.
struct Walk
{
    OnboardingModel& model;
    std::vector<long long> renumbered;
};

struct StepCase
{
    QString label;
    // Acts and tells whether the case held; `detail` is appended to the label.
    std::function<bool(Walk& walk, QString& detail)> run;
};

QString bracketed(const std::vector<long long>& numbers)
{
    QStringList texts;
    for (long long number : numbers)
        texts << QString::number(number);
    return u'[' + texts.join(QStringLiteral(", ")) + u']';
}

// Applies the rule to each number on its own, keeping order and length. Numbers that fall together
// stay as duplicates, so each result can be matched to its input by position.
std::vector<long long> renumbered(const std::vector<long long>& steps, long long (*rule)(long long))
{
    std::vector<long long> result;
    for (long long step : steps)
        result.push_back(rule(step));
    return result;
}

// Compares the model's step, its sign-in-only flag and the resume step read back from the
// settings; std::nullopt for the last means that none may be stored.
bool stepsAre(const OnboardingModel& model, Step step, bool signInOnly, std::optional<Step> resume)
{
    return model.step() == step && model.signInOnly() == signInOnly && readResumeStep() == resume;
}

const std::vector<StepCase>& stepCases()
{
    static const std::vector<StepCase> cases = {
        {QStringLiteral("欢迎的下一步是登录"),
         [](Walk& walk, QString&) {
             // Sets the starting step explicitly, so the case does not depend on where a new model
             // begins. It leaves the model at the sign-in step, from which the next case starts.
             walk.model.goTo(Step::welcome);
             walk.model.advanceAfterSignIn();
             return walk.model.step() == Step::signIn;
         }},
        {QStringLiteral("新用户：停在登录"),
         [](Walk& walk, QString&) {
             walk.model.start(SignInOnly::reset, false);
             return stepsAre(walk.model, Step::signIn, false, std::nullopt);
         }},
        {QStringLiteral("还在欢迎页的新用户：先看欢迎"),
         [](Walk& walk, QString&) {
             walk.model.goTo(Step::welcome);
             walk.model.start(SignInOnly::reset, false);
             return walk.model.step() == Step::welcome;
         }},
        {QStringLiteral("向导走到一半被叫回登录：记下说话打字那一步"),
         [](Walk& walk, QString&) {
             // Moves the model into the middle of the wizard first. The start call must then go
             // back to sign-in and store the dictate step, which the next case uses up.
             walk.model.goTo(Step::dictate);
             walk.model.start(SignInOnly::reset, false);
             return stepsAre(walk.model, Step::signIn, false, Step::dictate);
         }},
        {QStringLiteral("登录好了回到说话打字那一步"),
         [](Walk& walk, QString&) {
             // Returning to the stored step also has to clear it; a leftover would send a later
             // sign-in back to the same place.
             walk.model.advanceAfterSignIn();
             return walk.model.step() == Step::dictate && !readResumeStep();
         }},
        {QStringLiteral("V5 换算（有登录这一步）："),
         [](Walk& walk, QString& detail) {
             // The old numbers are fed in by position, so the expected list reads as a table: 6
             // becomes 5, 7 becomes 6, and the others stay.
             walk.renumbered = renumbered({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, onboarding::renumberV5);
             detail = bracketed(walk.renumbered);
             return walk.renumbered == std::vector<long long>{0, 1, 2, 3, 4, 5, 5, 6, 8, 9};
         }},
        {QStringLiteral("V6 换算："),
         [](Walk& walk, QString& detail) {
             // Continues from the V5 result, as a stored number passes through both rules in turn.
             // Here 8 becomes 7 and 9 becomes 8, so an old 9 ends as 8, the tryIt step, while an
             // old 7 became 6 in the first rule and stays 6, the dictate step.
             walk.renumbered = renumbered(walk.renumbered, onboarding::renumberV6);
             detail = bracketed(walk.renumbered);
             using onboarding::stepFromRaw;
             return walk.renumbered == std::vector<long long>{0, 1, 2, 3, 4, 5, 5, 6, 7, 8} &&
                    stepFromRaw(5) == Step::languages && stepFromRaw(6) == Step::dictate &&
                    stepFromRaw(7) == Step::learn && stepFromRaw(8) == Step::tryIt;
         }},
        {QStringLiteral("记着的那一步（旧编号 7 帮助改进，这一步去掉了）换算成说话打字，读两次"
                        "也只换一次"),
         [](Walk&, QString&) {
             // With the versioned keys gone, the 7 counts as an old number: V5 makes it 6 and V6
             // leaves it, which is dictate. The second read guards against renumbering again,
             // since V5 would turn that 6 into 5, the languages step.
             auto settings = platform::settings();
             settings->remove(QStringLiteral("onboardingResumeV5"));
             settings->remove(QStringLiteral("onboardingResumeV6"));
             settings->setInteger(kResumeKey, 7);
             const std::optional<Step> first = readResumeStep();
             return first == Step::dictate && readResumeStep() == Step::dictate;
         }},
        {QStringLiteral("新写的编号不再换算"),
         [](Walk&, QString&) {
             onboarding::migrateResume(Step::languages);
             return readResumeStep() == Step::languages;
         }},
        {QStringLiteral("老用户：只弹登录这一步"),
         [](Walk& walk, QString&) {
             // Clears the step stored by the previous case, so that the tryIt found afterwards
             // comes from this start call. Passing true is what makes it a visit for signing in
             // only.
             onboarding::migrateResume(std::nullopt);
             walk.model.goTo(Step::tryIt);
             walk.model.start(SignInOnly::reset, true);
             return stepsAre(walk.model, Step::signIn, true, Step::tryIt);
         }},
        {QStringLiteral("已经开着时再叫一次：不变"),
         [](Walk& walk, QString&) {
             // The model now stands at sign-in. A second call must not store that as the step to
             // resume at, because the last case still needs tryIt there.
             walk.model.start(SignInOnly::keep, false);
             return walk.model.step() == Step::signIn && readResumeStep() == Step::tryIt;
         }},
        {QStringLiteral("老用户登录后点继续：关掉，向导停回原来那步"),
         [](Walk& walk, QString&) {
             walk.model.advanceAfterSignIn();
             return walk.model.step() == Step::tryIt && !readResumeStep();
         }},
    };
    return cases;
}

} // namespace

std::vector<ScenarioOutcome> onboardingStepCases()
{
    // Declared before the model and so destroyed after it: the settings are put back once the
    // model can no longer write to them.
    const SavedSettings saved(kSavedKeys);
    // No window: the model's hooks stay empty.
    OnboardingModel model({});
    Walk walk{.model = model, .renumbered = {}};
    std::vector<ScenarioOutcome> outcomes;
    // A case that fails does not end the walk, though the ones after it then start from a state
    // they do not expect. Read the first failure first.
    for (const StepCase& stepCase : stepCases()) {
        QString detail;
        const bool held = stepCase.run(walk, detail);
        outcomes.push_back({.held = held, .label = stepCase.label + detail});
    }
    // The sign-in-only visit of the last cases ends as with a closed window.
    model.windowClosed();
    return outcomes;
}

} // namespace quillon::diagnostics
