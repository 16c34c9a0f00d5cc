/*
 * Turns the keyboard focus of the front application into a verdict on the dictated text: paste,
 * blind paste or result card. decideNow picks the front application on the caller's executor,
 * moves to the pool for decide, then returns and checks whether another application came to the
 * front meanwhile. decide probes the focus, repeats the probe while web accessibility settles or
 * after a timeout, and fills in the decision. judge runs last, since it reads the state and reason
 * set there and weighs them against the lists for the judged application. The finished decision
 * then supplies the diagnostics.
 */
#include "paste/FocusDecision.h"

#include "accessibility/FocusProbe.h"
#include "accessibility/WebAXSession.h"
#include "core/Clock.h"
#include "paste/BlindPaste.h"
#include "paste/Clipboard.h"
#include "platform/Process.h"
#include "services/L.h"
#include "services/RecordingDiag.h"

#include <cmath>

namespace quillon {

namespace {

// While web accessibility settles, an unreadable focus is probed again every 0.2 s for up to
// 3.0 s; a probe that timed out is read once more after 0.15 s.
constexpr double kWarmWaitSeconds = 3.0;
constexpr Seconds kWarmWaitPoll{0.2};
constexpr Seconds kRecheckDelay{0.15};
// Appended to whatever fallback the second decision had. "none" becomes "none+switched", which no
// longer equals "none" and so reaches the diagnostics.
const QString kSwitched = QStringLiteral("+switched");

bool isTerminal(const QString& bundleId)
{
    return Clipboard::terminalApps().contains(bundleId);
}

// An empty bundle ID becomes none, so the later steps have one way to see that it is unknown.
std::optional<QString> bundleIdOf(const platform::RunningApplication& app)
{
    return app.bundleId.isEmpty() ? std::nullopt : std::optional(app.bundleId);
}

// Searches the running applications as they are now; a process that has exited or is not listed
// gives none.
std::optional<platform::RunningApplication> runningApplication(qint64 pid)
{
    for (const platform::RunningApplication& app : platform::workspace().runningApplications()) {
        if (app.pid == pid)
            return app;
    }
    return std::nullopt;
}

// Also false when no application is in front, which ends the waiting in decide.
bool stillFront(qint64 pid)
{
    const auto front = platform::workspace().frontApplication();
    return front && front->pid == pid;
}

AX::FocusProbe probe(const platform::RunningApplication& front)
{
    return AX::probeFocus(front.pid, bundleIdOf(front), isTerminal);
}

// For outcomes settled without a probe. The action keeps its default, the card, whatever the
// state; first equals state, so no change of state is reported.
FocusDecision immediate(InputFocusState state, const QString& reason)
{
    FocusDecision decision;
    decision.state = state;
    decision.first = state;
    decision.reason = reason;
    return decision;
}

// The application whose lists and facts are judged: the owner of the focused element when it
// is another process (a panel of a helper process), else the front application.
platform::RunningApplication judgedApplication(const platform::RunningApplication& front,
                                               const AX::FocusProbe& probe, FocusDecision& decision)
{
    if (!probe.pid || *probe.pid == front.pid)
        return front;
    // An owner that is not among the running applications cannot be judged, so the front one
    // stands in and otherApp stays unset.
    const std::optional<platform::RunningApplication> owner = runningApplication(*probe.pid);
    if (!owner)
        return front;
    // A web application's window is its browser's helper: the text still goes to the front.
    const bool webAppOfOwner =
        !owner->bundleId.isEmpty() && front.bundleId.startsWith(owner->bundleId + ".app.");
    // With "org.sample.web" as owner and "org.sample.web.app.mail" in front, the prefix matches
    // and no other application is named. The owner is still returned, so its lists and facts are
    // the ones that count.
    if (!owner->bundleId.isEmpty() && !webAppOfOwner)
        decision.otherApp =
            owner->localizedName.isEmpty() ? std::nullopt : std::optional(owner->localizedName);
    return *owner;
}

// Steps that weigh the judged application once the focus has been read.
void judge(const platform::RunningApplication& judged, FocusDecision& decision)
{
    const std::optional<QString> judgedId = bundleIdOf(judged);
    // Tested before the system list, because a popup's process may be on that list and would then
    // get the card. A reply has state input and reason "text", so it passes the branches below and
    // is pasted by the last line. Its label replaces an otherApp set by judgedApplication.
    if (FocusDecision::isNotificationReply(
            platform::workspace().focusInNotification(), decision.state, decision.reason,
            FocusDecision::secureInputOwner(judged.pid) == u"front")) {
        decision.otherApp = L(QStringLiteral("paste.notifReply"));
        decision.notificationReply = true;
    } else if (bundleIDMatches(judgedId, BlindPaste::system())) {
        decision.blind = QStringLiteral("system");
        decision.action = FocusDecision::chooseAction(decision.state, decision.blind, true);
        return;
    }
    // The toolkit, category and secure input holder are recorded for an unknown focus, where the
    // state alone explains nothing.
    if (decision.state == InputFocusState::unknown) {
        const std::optional<FocusDecision::Kind> kind = FocusDecision::applicationKind(judged);
        const std::optional<QString> declared = kind ? kind->category : std::nullopt;
        decision.appKind = kind ? std::optional(kind->kind) : std::nullopt;
        decision.category = FocusDecision::categoryName(declared);
        decision.secureInput = FocusDecision::secureInputOwner(judged.pid);
        // A timed-out probe goes to the card even if no list refuses the application; chooseAction
        // would have given a blind paste here.
        if (decision.reason == u"timeout") {
            decision.blind = QStringLiteral("timeout");
            decision.action = FocusDecision::Action::card;
            return;
        }
        const std::optional<QString> refusing = FocusDecision::appCategory(judgedId, declared);
        decision.blind = refusing.value_or(QStringLiteral("allowed"));
        decision.action = FocusDecision::chooseAction(decision.state, refusing, false);
        return;
    }
    // Such a focus is weighed by the same lists as an unknown one, but an accepted application
    // gets a paste instead of a blind paste. isBlind still reports it as blind because of the
    // reason.
    if (decision.reason == u"replace_text") {
        const std::optional<FocusDecision::Kind> kind = FocusDecision::applicationKind(judged);
        const std::optional<QString> refusing =
            FocusDecision::appCategory(judgedId, kind ? kind->category : std::nullopt);
        decision.blind = refusing.value_or(QStringLiteral("allowed"));
        decision.action = refusing ? FocusDecision::Action::card : FocusDecision::Action::paste;
        return;
    }
    // The state is input or notInput by now, so no refusal has to be passed.
    decision.action = FocusDecision::chooseAction(decision.state, std::nullopt, false);
}

} // namespace

QString FocusDecision::actionName(Action action)
{
    switch (action) {
    case Action::paste:
        return QStringLiteral("paste");
    case Action::blindPaste:
        return QStringLiteral("blind");
    case Action::card:
        break;
    }
    return QStringLiteral("card");
}

// Compares against actionName itself, so the two directions cannot drift apart. The match is
// case-sensitive.
std::optional<FocusDecision::Action> FocusDecision::actionNamed(const QString& name)
{
    for (const Action action : {Action::paste, Action::blindPaste, Action::card}) {
        if (actionName(action) == name)
            return action;
    }
    return std::nullopt;
}

Task<FocusDecision> FocusDecision::decideNow(Retry retry)
{
    // The state is unknown, yet the result is the card, not a blind paste, since immediate leaves
    // the action at its default.
    if (!AX::isProcessTrusted())
        co_return immediate(InputFocusState::unknown, QStringLiteral("untrusted"));
    const std::optional<platform::RunningApplication> front =
        platform::workspace().frontApplication();
    if (!front || front->pid == platform::process::currentPid())
        co_return immediate(InputFocusState::notInput, QStringLiteral("own"));

    // Taken before the hop to the pool; afterwards current() would no longer give the caller's
    // executor to return to.
    Executor& home = Executor::current();
    co_await on(pool());
    FocusDecision decided = co_await decide(*front);
    co_await on(home);

    // The second call passes notAllowed, so a user who keeps switching causes one more decision at
    // most. If nothing is in front now, the first decision stands.
    if (retry == Retry::allowed) {
        const auto now = platform::workspace().frontApplication();
        if (now && now->pid != front->pid) {
            FocusDecision again = co_await decideNow(Retry::notAllowed);
            again.fallback += kSwitched;
            co_return again;
        }
    }
    co_return decided;
}

Task<FocusDecision> FocusDecision::decide(platform::RunningApplication front)
{
    const double start = currentClock().uptime();
    QString fallback = QStringLiteral("none");
    WebAXSession& web = WebAXSession::shared();
    web.dictationFinished();

    AX::FocusProbe probed = probe(front);
    // Kept apart because later probes overwrite probed, and the diagnostics tell whether waiting
    // changed the state.
    const InputFocusState first = probed.state;
    if (probed.state != InputFocusState::input) {
        // Preparation concerns the front process, so it is skipped when the focus belongs to
        // another one. The settling test below does not depend on it: a notInput focus also waits
        // if the session is already settling.
        if (probed.state == InputFocusState::unknown && (!probed.pid || *probed.pid == front.pid)) {
            web.prepare(front.pid, true);
            web.scheduleRestore(true);
        }
        if (web.isSettling(front.pid)) {
            fallback = QStringLiteral("warm_wait");
            const double deadline = currentClock().uptime() + kWarmWaitSeconds;
            while (web.isSettling(front.pid) && currentClock().uptime() < deadline) {
                // Sleeping before the probe means that settling which ends during the sleep is
                // still followed by a fresh probe. The loop leaves early on an input or when
                // another application comes to the front; in the latter case the last probe is
                // kept.
                co_await after(kWarmWaitPoll);
                if (!stillFront(front.pid))
                    break;
                probed = probe(front);
                if (probed.state == InputFocusState::input)
                    break;
            }
        } else if (probed.reason == u"timeout") {
            fallback = QStringLiteral("recheck");
            co_await after(kRecheckDelay);
            if (stillFront(front.pid))
                probed = probe(front);
        }
    }

    FocusDecision decision;
    decision.state = probed.state;
    decision.first = first;
    decision.reason = probed.reason;
    decision.role = probed.role;
    decision.fallback = fallback;
    decision.frontPID = front.pid;
    decision.focusPID = probed.pid;
    // Counted from before the first probe, so it includes the probes as well as the sleeps: 0.45 s
    // gives 450.
    if (fallback != u"none")
        decision.waitMs = qint64((currentClock().uptime() - start) * 1000);
    judge(judgedApplication(front, probed, decision), decision);
    co_return decision;
}

FocusDecision::Action FocusDecision::chooseAction(InputFocusState state,
                                                  const std::optional<QString>& refusing,
                                                  bool systemInterface)
{
    // Comes before the state, so even a readable text field in a system interface gets the card.
    if (systemInterface)
        return Action::card;
    switch (state) {
    case InputFocusState::input:
        return Action::paste;
    case InputFocusState::notInput:
        return Action::card;
    case InputFocusState::unknown:
        break;
    }
    return refusing ? Action::card : Action::blindPaste;
}

bool FocusDecision::isBlind(const FocusDecision& decision)
{
    switch (decision.action) {
    case Action::blindPaste:
        return true;
    case Action::paste:
        return decision.reason == u"replace_text";
    case Action::card:
        break;
    }
    return false;
}

// The first match wins, so an application on a bundle list is reported under that list whatever
// category it declares.
std::optional<QString> FocusDecision::appCategory(const std::optional<QString>& bundleId,
                                                  const std::optional<QString>& declaredCategory)
{
    static const QString appCategoryPrefix = QStringLiteral("public.app-category.");
    if (bundleIDMatches(bundleId, BlindPaste::files()))
        return QStringLiteral("files");
    if (bundleIDMatches(bundleId, BlindPaste::canvas()))
        return QStringLiteral("canvas");
    if (bundleIDMatches(bundleId, BlindPaste::remote()))
        return QStringLiteral("remote");
    if (bundleIDMatches(bundleId, BlindPaste::system()))
        return QStringLiteral("system");
    if (!declaredCategory)
        return std::nullopt;
    if (BlindPaste::deniedCategories().contains(*declaredCategory))
        return QStringLiteral("category");
    // The prefix and ending together accept both "public.app-category.games" and
    // "public.app-category.puzzle-games".
    if (declaredCategory->startsWith(appCategoryPrefix) &&
        declaredCategory->endsWith(QStringLiteral("games")))
        return QStringLiteral("games");
    return std::nullopt;
}

bool FocusDecision::isNotificationReply(bool focusInNotification, InputFocusState state,
                                        const QString& reason, bool secureInputIsFront)
{
    return focusInNotification && state == InputFocusState::input && reason == u"text" &&
           !secureInputIsFront;
}

void FocusDecision::writeDiagnostics(RecordingDiag& diag, const FocusDecision& decision)
{
    // Absent values write no key, so a missing key in the diagnostics means the fact was not
    // established.
    const auto setText = [&diag](const char* key, const std::optional<QString>& value) {
        if (value)
            diag.set(QString::fromLatin1(key), *value);
    };
    diag.set(QStringLiteral("focus_state"), inputFocusStateName(decision.state));
    diag.set(QStringLiteral("focus_action"), actionName(decision.action));
    diag.set(QStringLiteral("focus_reason"), decision.reason);
    // A focus first unknown and then found to be an input gives focus_state "input" and
    // focus_first "unknown"; an unchanged state gives no focus_first.
    if (decision.first != decision.state)
        diag.set(QStringLiteral("focus_first"), inputFocusStateName(decision.first));
    setText("focus_role", decision.role);
    if (decision.fallback != u"none")
        diag.set(QStringLiteral("focus_fallback"), decision.fallback);
    setText("focus_blind", decision.blind);
    if (decision.waitMs)
        diag.set(QStringLiteral("focus_wait_ms"), std::int64_t(*decision.waitMs));
    setText("focus_app_kind", decision.appKind);
    setText("focus_app_category", decision.category);
    if (decision.moved)
        diag.set(QStringLiteral("focus_moved"), true);
    setText("focus_secure_input", decision.secureInput);
}

} // namespace quillon
