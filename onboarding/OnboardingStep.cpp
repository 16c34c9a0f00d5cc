/*
 * Keeps the current step and the resume step in the settings as plain numbers and turns them back
 * into steps. Numbers stored under older step lists are first shifted into the present order, with
 * a marker per shift so that none runs twice. The two values have separate markers, because either
 * may be read or written without the other. A number then has to pass a range check before it
 * becomes a Step.
 */
#include "onboarding/OnboardingStep.h"

#include "platform/Defaults.h"
#include "services/FeatureSwitches.h"

#include <QString>

namespace quillon::onboarding {

namespace {

const QString kStepKey = QStringLiteral("onboardingStep");
const QString kResumeKey = QStringLiteral("onboardingResume");
const QString kResumeV5 = QStringLiteral("onboardingResumeV5");
const QString kResumeV6 = QStringLiteral("onboardingResumeV6");

// One shift of the stored step, run once: its marker is set before the shift, and the number is
// written even when the shift leaves it unchanged.
struct StepMigration
{
    const char* marker;
    long long (*shift)(long long);
};

// The order matters, as each shift works on the number the one before left. With no marker set, a
// stored 6 goes through 6, 7, 8 and 8 to 7, the learn step.
constexpr StepMigration kStepMigrations[] = {
    {"onboardingStepV2", [](long long n) { return n == 2   ? 3LL
                                                  : n == 3 ? 2LL
                                                           : n; }},
    {"onboardingStepV3", [](long long n) { return n > 5 ? n + 1 : n; }},
    {"onboardingStepV4", [](long long n) { return n > 0 ? n + 1 : n; }},
    {"onboardingStepV5", renumberV5},
    {"onboardingStepV6", renumberV6},
};

// Keeps an absent or non-numeric value apart from a stored 0, which is the welcome step;
// toLongLong() alone would give 0 for both.
bool isInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// A resume migration: once its marker is set, an integer resume step is stored back shifted.
void migrateStoredResume(const QString& marker, long long (*shift)(long long))
{
    auto settings = platform::settings();
    if (settings->boolValue(marker))
        return;
    settings->setBool(marker, true);
    const QVariant stored = settings->object(kResumeKey);
    if (isInteger(stored))
        settings->setInteger(kResumeKey, shift(stored.toLongLong()));
}

} // namespace

long long renumberV5(long long step)
{
    return step == 6 || step == 7 ? step - 1 : step;
}

long long renumberV6(long long step)
{
    return step > 6 ? step - 1 : step;
}

std::optional<Step> stepFromRaw(long long raw)
{
    if (raw < kFirstStep || raw > kLastStep)
        return std::nullopt;
    return static_cast<Step>(raw);
}

std::optional<Step> validatedStep(long long raw, Direction direction)
{
    // With the account feature off, 1 leads to 2 going forward and to 0 going backward.
    for (;; raw += static_cast<int>(direction)) {
        if (raw < kFirstStep || raw > kLastStep)
            return std::nullopt;
        if (raw != rawValue(Step::signIn) || featureAccountEnabled())
            return static_cast<Step>(raw);
    }
}

Step migrateStep()
{
    auto settings = platform::settings();
    long long n = settings->integer(kStepKey);
    for (const StepMigration& migration : kStepMigrations) {
        const QString marker = QString::fromLatin1(migration.marker);
        if (settings->boolValue(marker))
            continue;
        settings->setBool(marker, true);
        n = migration.shift(n);
        settings->setInteger(kStepKey, n);
    }
    if (const std::optional<Step> step = validatedStep(n, Direction::forward))
        return *step;
    // No step was found, so the number lies outside the range: above 8 it becomes the last step,
    // below 0 the first.
    return n > kLastStep ? Step::tryIt : Step::welcome;
}

void migrateResume(std::optional<Step> step)
{
    auto settings = platform::settings();
    // The number written below is already in the present numbering, so both shifts are marked as
    // done; otherwise readResumeStep would turn a stored 7 into 6.
    settings->setBool(kResumeV5, true);
    settings->setBool(kResumeV6, true);
    if (step)
        settings->setInteger(kResumeKey, rawValue(*step));
    else
        settings->remove(kResumeKey);
}

std::optional<Step> readResumeStep()
{
    // The fifth shift must run before the sixth: 7 becomes 6 and stays 6, while the reverse order
    // would end at 5.
    migrateStoredResume(kResumeV5, renumberV5);
    migrateStoredResume(kResumeV6, renumberV6);
    const QVariant stored = platform::settings()->object(kResumeKey);
    if (!isInteger(stored))
        return std::nullopt;
    return stepFromRaw(stored.toLongLong());
}

void storeStep(Step step)
{
    platform::settings()->setInteger(kStepKey, rawValue(step));
}

} // namespace quillon::onboarding
