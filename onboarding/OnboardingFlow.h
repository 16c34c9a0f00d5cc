#pragma once
// The rules of the onboarding's frame: the progress section of a step, whether the user may go on
// from a step or skip it, whether the picture invites a try, and which buttons the footer shows. Read afresh from the model, the
// account and the settings on every change; nothing is cached.

#include "onboarding/OnboardingModel.h"

namespace quillon::onboarding {

inline constexpr int kSectionCount = 5;

// The five sections of the header: start, permissions, set-up, dictate, point.
int sectionOf(Step step);

// What the footer reads of the account.
struct AccountFacts
{
    bool signedIn = false;
    bool signInServiceDown = false;
};

bool canContinue(const OnboardingModel& model, AccountFacts account);
// Skip is offered on the microphone and accessibility steps.
bool canSkip(Step step);
// The tag that invites the user to try on the step's picture: on the dictate page once
// accessibility is granted, always on the pointing page, and on the try-it page with
// accessibility until the try has a result.
bool showsTryHereTag(const OnboardingModel& model);

struct FooterButtons
{
    enum class Main { start, continueOn, done, skipToEnd };
    bool back = false;
    bool skip = false;
    Main main = Main::start;
    bool mainEnabled = true;
};

FooterButtons footerButtons(const OnboardingModel& model, AccountFacts account);

} // namespace quillon::onboarding
