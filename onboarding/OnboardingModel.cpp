/*
 * Holds the current step and the state of the visit, moves between steps, and keeps in the
 * settings what has to outlast the run. Step moves go through goTo, which assigns and stores the
 * step, tells the observers and then starts or stops what the step needs. A detour to sign-in
 * hands the step to return to to migrateResume, and advanceAfterSignIn picks it up again with
 * readResumeStep.
 */
#include "onboarding/OnboardingModel.h"

#include "platform/Defaults.h"

namespace quillon::onboarding {

namespace {

const QString kOnboardingDone = QStringLiteral("onboardingDone");
const QString kScreenAsked = QStringLiteral("onboardingScreenAsked");
const QString kSpokenLanguages = QStringLiteral("spokenLanguages");

} // namespace

OnboardingModel::OnboardingModel(Hooks hooks)
    : m_hooks(std::move(hooks))
    , m_step(migrateStep())
    , m_screenAsked(platform::settings()->boolValue(kScreenAsked))
{
}

void OnboardingModel::goTo(Step step)
{
    // Assigned before anyone is told, so observers and stepChanged both see the new step.
    m_step = step;
    storeStep(step);
    changed();
    stepChanged();
}

void OnboardingModel::advanceAfterSignIn()
{
    if (m_step == Step::signIn) {
        // Read first, because both branches below clear it.
        const std::optional<Step> resume = readResumeStep();
        if (m_signInOnly) {
            // Puts the stored step back to where the user was before the window closes.
            // m_signInOnly stays set here; windowClosed clears it.
            if (resume)
                goTo(*resume);
            migrateResume(std::nullopt);
            platform::settings()->setBool(kOnboardingDone, true);
            if (m_hooks.closeWindow)
                m_hooks.closeWindow();
            return;
        }
        if (resume) {
            migrateResume(std::nullopt);
            goTo(*resume);
            return;
        }
    }
    // No valid step in that direction leaves the model where it is.
    if (const std::optional<Step> next = validatedStep(rawValue(m_step) + 1, Direction::forward))
        goTo(*next);
}

void OnboardingModel::back()
{
    if (const std::optional<Step> previous =
            validatedStep(rawValue(m_step) - 1, Direction::backward))
        goTo(*previous);
}

void OnboardingModel::start(SignInOnly reset, bool signInOnly)
{
    // With keep, the signInOnly argument is ignored and the running visit's kind stands.
    if (reset == SignInOnly::reset) {
        m_signInOnly = signInOnly;
        changed();
    }
    if (!m_signInOnly && (m_step == Step::welcome || m_step == Step::signIn))
        return;
    // Already on sign-in there is nothing new to remember; storing it would make the sign-in lead
    // back to itself.
    if (m_step != Step::signIn)
        migrateResume(m_step);
    goTo(Step::signIn);
}

void OnboardingModel::startAt(Step step, SignInFirst signInFirst)
{
    m_signInOnly = false;
    if (signInFirst == SignInFirst::yes) {
        migrateResume(step);
        goTo(Step::signIn);
        return;
    }
    // Drops a step remembered by an earlier visit, which a later sign-in would otherwise jump to.
    migrateResume(std::nullopt);
    goTo(step);
}

void OnboardingModel::finishSetup()
{
    if (m_hooks.finish)
        m_hooks.finish();
}

void OnboardingModel::stepChanged()
{
    // The meter runs only on the microphone step with access granted; any other case stops it.
    if (m_step == Step::microphone && m_permissions.mic) {
        if (m_hooks.startMeter)
            m_hooks.startMeter();
    } else if (m_hooks.stopMeter) {
        m_hooks.stopMeter();
    }
    if (m_step == Step::languages)
        ensureSpokenLanguages();
}

void OnboardingModel::windowClosed()
{
    if (m_hooks.stopMeter)
        m_hooks.stopMeter();
    if (m_signInOnly) {
        m_signInOnly = false;
        migrateResume(std::nullopt);
        changed();
    }
}

void OnboardingModel::applyPermissions(const PermissionState& state)
{
    const std::optional<QString> previousName = m_permissions.micName;
    const bool previousBluetooth = m_permissions.micIsBluetooth;
    m_permissions = state;
    // A poll without a name keeps the last name and its Bluetooth flag together, so the two still
    // describe the same device.
    if (!state.micName) {
        m_permissions.micName = previousName;
        m_permissions.micIsBluetooth = previousBluetooth;
    }
    if (m_step == Step::microphone && m_permissions.mic && m_hooks.startMeter)
        m_hooks.startMeter();
    if (m_step == Step::screen && m_permissions.screen && !m_probedCapture) {
        // Set before the hook is called, so the probe is asked for once in the model's life even
        // if another poll arrives meanwhile.
        m_probedCapture = true;
        if (m_hooks.probeCapture)
            m_hooks.probeCapture();
    }
    changed();
}

void OnboardingModel::setLevel(double level)
{
    m_level = level;
    changed();
}

void OnboardingModel::setTryResult(TryResult result)
{
    m_tryResult = result;
    changed();
}

void OnboardingModel::setPromptElsewhere(bool elsewhere)
{
    m_promptElsewhere = elsewhere;
    changed();
}

void OnboardingModel::setTryDraft(TryDraft draft)
{
    m_tryDraft = std::move(draft);
    changed();
}

void OnboardingModel::markScreenAsked()
{
    m_screenAsked = true;
    platform::settings()->setBool(kScreenAsked, true);
    changed();
}

QStringList OnboardingModel::defaultSpokenLanguages()
{
    if (!m_defaultLanguages) {
        m_defaultLanguages =
            m_hooks.defaultSpokenLanguages ? m_hooks.defaultSpokenLanguages() : QStringList();
        // Never empty: without a hook, or with an empty answer from it, the list is "en".
        if (m_defaultLanguages->isEmpty())
            m_defaultLanguages = QStringList{QStringLiteral("en")};
    }
    return *m_defaultLanguages;
}

QStringList OnboardingModel::spokenLanguages() const
{
    return platform::settings()->stringArray(kSpokenLanguages).value_or(QStringList());
}

void OnboardingModel::ensureSpokenLanguages()
{
    // A stored empty list counts as none, so removing the last language brings the defaults back
    // when the step is next entered.
    if (!spokenLanguages().isEmpty())
        return;
    platform::settings()->setStringArray(kSpokenLanguages, defaultSpokenLanguages());
    changed();
}

void OnboardingModel::toggleSpokenLanguage(const QString& code)
{
    QStringList languages = spokenLanguages();
    // From en, de, toggling en leaves de; toggling it again gives de, en, as additions go to the
    // end.
    if (!languages.removeOne(code))
        languages.append(code);
    platform::settings()->setStringArray(kSpokenLanguages, languages);
    changed();
}

int OnboardingModel::observe(Observer observer)
{
    const int token = m_nextObserver++;
    m_observers.emplace_back(token, std::move(observer));
    return token;
}

void OnboardingModel::removeObserver(int token)
{
    std::erase_if(m_observers, [token](const auto& entry) { return entry.first == token; });
}

void OnboardingModel::changed()
{
    // A copy: an observer may remove itself while it is told.
    const auto observers = m_observers;
    // An observer added during the round is first told at the next change.
    for (const auto& [token, observer] : observers)
        observer();
}

} // namespace quillon::onboarding
