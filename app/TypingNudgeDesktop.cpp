#include "app/TypingNudgeDesktop.h"

#include "accessibility/FocusProbe.h"
#include "history/History.h"
#include "input/Shortcuts.h"
#include "onboarding/Onboarding.h"
#include "paste/BlindPaste.h"
#include "paste/Clipboard.h"
#include "paste/FocusDecision.h"
#include "platform/InputEvents.h"
#include "platform/Process.h"
#include "platform/Workspace.h"
#include "services/TestBuild.h"

#include <algorithm>

namespace quillon::app {

namespace {

std::optional<QString> nonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

std::optional<platform::RunningApplication> runningApplication(qint64 pid)
{
    for (const platform::RunningApplication& app : platform::workspace().runningApplications())
        if (app.pid == pid)
            return app;
    return std::nullopt;
}

std::optional<WallTime> lastDictation()
{
    const std::vector<history::UsageEntry>& usage = history::History::shared().usage();
    const auto latest = std::max_element(
        usage.begin(), usage.end(),
        [](const history::UsageEntry& a, const history::UsageEntry& b) { return a.date < b.date; });
    return latest == usage.end() ? std::nullopt : std::optional(latest->date);
}

} // namespace

bool frontFocusIsTypingField()
{
    const std::optional<platform::RunningApplication> front =
        platform::workspace().frontApplication();
    if (!front)
        return false;
    // The probe answers "not an input" without trust and for this program's own focus.
    const AX::FocusProbe probe =
        AX::probeFocus(front->pid, nonEmpty(front->bundleId),
                       [](const QString& id) { return Clipboard::terminalApps().contains(id); });
    if (probe.state != InputFocusState::input)
        return false;
    const platform::RunningApplication app =
        (probe.pid ? runningApplication(*probe.pid) : std::nullopt).value_or(*front);
    if (bundleIDMatches(nonEmpty(app.bundleId), BlindPaste::system()))
        return false;
    if (probe.reason != u"replace_text")
        return true;
    // A field that only takes text replacement counts in an application of no category.
    const std::optional<FocusDecision::Kind> kind = FocusDecision::applicationKind(app);
    return !FocusDecision::appCategory(nonEmpty(app.bundleId),
                                       kind ? kind->category : std::nullopt);
}

pill::TypingNudgeDesktop typingNudgeDesktop()
{
    pill::TypingNudgeDesktop desktop;
    desktop.frontApplication = []() -> std::optional<pill::FrontApplication> {
        const std::optional<platform::RunningApplication> front =
            platform::workspace().frontApplication();
        if (!front)
            return std::nullopt;
        return pill::FrontApplication{front->pid, front->bundleId};
    };
    desktop.ownPid = platform::process::currentPid();
    desktop.secureFieldFocused = [] { return AX::secureFieldFocused(); };
    desktop.focusIsAnotherApplicationsTextInput = frontFocusIsTypingField;
    desktop.lastDictation = lastDictation;
    desktop.onboardingWindowVisible = [] {
        const onboarding::Onboarding* onboarding = onboarding::Onboarding::existing();
        return onboarding && onboarding->windowVisible();
    };
    desktop.yieldedToProductionBuild = [] { return TestBuild::keysYielded(); };
    desktop.talkShortcutText = [] { return input::shortcuts().talk().displayText(); };
    desktop.installKeyMonitor =
        [](std::function<void(const pill::TypingKey&)> handler) -> std::optional<int> {
        return platform::inputEvents().addKeyMonitor(
            [handler = std::move(handler)](const platform::KeyEvent& event) {
                // This program's own paste and Delete keystrokes are not the user's typing.
                if (event.type != platform::KeyEvent::Type::keyDown ||
                    event.origin == platform::KeyEvent::Origin::thisProcess)
                    return;
                // The characters only tell typing keys from the others; they are not kept.
                handler({.keyCode = event.keyCode,
                         .modifiers = event.flags,
                         .characters =
                             platform::inputEvents().characterOfKey(event.keyCode, event.flags)});
            });
    };
    desktop.removeKeyMonitor = [](int token) { platform::inputEvents().removeMonitor(token); };
    return desktop;
}

} // namespace quillon::app
