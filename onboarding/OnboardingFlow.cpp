/*
 * Pure functions of the model and the account: none changes anything, so they can be called in any
 * order. canContinue is the base rule, and footerButtons combines it with canSkip.
 */
#include "onboarding/OnboardingFlow.h"

namespace quillon::onboarding {

// Indexed by the step's raw value, so reordering Step means reordering this table. Raw value 4
// gives section 1 and 6 gives 3; from 7 on, it is the last section, 4.
int sectionOf(Step step)
{
    constexpr int kSections[] = {0, 0, 1, 1, 1, 2, 3};
    const int raw = rawValue(step);
    return raw < int(std::size(kSections)) ? kSections[raw] : kSectionCount - 1;
}

bool canContinue(const OnboardingModel& model, AccountFacts account)
{
    switch (model.step()) {
    case Step::signIn:
        // A sign-in service that is down lets the user pass without an account.
        return account.signedIn || account.signInServiceDown;
    case Step::microphone:
        return model.permissions().mic;
    case Step::accessibility:
        return model.permissions().ax;
    case Step::screen:
        return model.permissions().screen;
    case Step::languages:
        return !model.spokenLanguages().isEmpty();
    case Step::welcome:
    case Step::dictate:
    case Step::learn:
    case Step::tryIt:
        return true;
    }
    return true;
}

bool canSkip(Step step)
{
    return step == Step::microphone || step == Step::accessibility;
}

bool showsTryHereTag(const OnboardingModel& model)
{
    const bool ax = model.permissions().ax;
    switch (model.step()) {
    case Step::dictate:
        return ax;
    case Step::learn:
        return true;
    case Step::tryIt:
        return ax && model.tryResult() == TryResult::none;
    default:
        return false;
    }
}

FooterButtons footerButtons(const OnboardingModel& model, AccountFacts account)
{
    const Step step = model.step();
    const bool goOn = canContinue(model, account);
    FooterButtons buttons;
    buttons.back = step != Step::welcome && !(step == Step::signIn && model.signInOnly());
    // Skip gives way once the step is met: a microphone step without permission offers it beside a
    // disabled main button.
    buttons.skip = canSkip(step) && !goOn;
    if (step == Step::welcome) {
        // Here and on tryIt, mainEnabled keeps its default of true.
        buttons.main = FooterButtons::Main::start;
    } else if (step == Step::tryIt) {
        buttons.main = model.tryResult() == TryResult::none ? FooterButtons::Main::skipToEnd
                                                            : FooterButtons::Main::done;
    } else {
        buttons.main = FooterButtons::Main::continueOn;
        buttons.mainEnabled = goOn;
    }
    return buttons;
}

} // namespace quillon::onboarding
