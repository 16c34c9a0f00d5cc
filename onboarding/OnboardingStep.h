#pragma once
// The onboarding's steps in page order, the walk to the nearest step that applies, and the stored
// step and resume step with the one-time migrations that carry numbers written by earlier
// versions (whose lists of steps differed) into the present numbering.

#include <optional>

namespace quillon::onboarding {

enum class Step {
    welcome = 0,
    signIn = 1,
    microphone = 2,
    accessibility = 3,
    screen = 4,
    languages = 5,
    dictate = 6,
    learn = 7,
    tryIt = 8,
};

inline constexpr int kFirstStep = 0;
inline constexpr int kLastStep = 8;

enum class Direction { forward = 1, backward = -1 };

// The step of a raw value; none outside 0 to 8.
std::optional<Step> stepFromRaw(long long raw);

inline int rawValue(Step step)
{
    return static_cast<int>(step);
}

// The first step that applies from the raw value on, walking in the direction; the sign-in step
// applies only while the account feature is on. None once the walk leaves 0 to 8.
std::optional<Step> validatedStep(long long raw, Direction direction);

// The two latest renumberings: the fifth moved 6 and 7 one down (the sign-in step came in), the
// sixth every step above 6 (a removed step). Every other number stays.
long long renumberV5(long long step);
long long renumberV6(long long step);

// Runs the pending migrations of the stored step and returns the step to start on.
Step migrateStep();

// Stores the resume step in the present numbering, or removes it given none.
void migrateResume(std::optional<Step> step);

// Runs the pending migrations of the stored resume step and returns it.
std::optional<Step> readResumeStep();

// Stores the step as the current one.
void storeStep(Step step);

} // namespace quillon::onboarding
