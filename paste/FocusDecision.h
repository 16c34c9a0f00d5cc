#pragma once
// What to do with a finished dictation's text, decided from the keyboard focus of the front
// application: paste it, paste it blind (nothing can be read about the focus, but the
// application is not one that refuses a paste), or leave it for the result card. Also the facts
// of an application the decision weighs (its toolkit, its category, who holds secure input) and
// the reader that finds which application a notification came from.

#include "accessibility/InputFocus.h"
#include "core/Task.h"
#include "platform/Accessibility.h"
#include "platform/SecureInput.h"
#include "platform/Workspace.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillon {

class RecordingDiag;

struct FocusDecision
{
    enum class Action { paste, blindPaste, card };

    Action action = Action::card;
    // The focus state after the fallbacks, and that of the first probe.
    InputFocusState state = InputFocusState::unknown;
    InputFocusState first = InputFocusState::unknown;
    QString reason;
    std::optional<QString> role;
    // "none", "warm_wait" or "recheck", with "+switched" when taken again for a new front app.
    QString fallback = QStringLiteral("none");
    // Why a paste was allowed or refused where the state alone did not decide.
    std::optional<QString> blind;
    std::optional<qint64> waitMs;
    std::optional<QString> appKind;
    std::optional<QString> category;
    // The application that really receives the text when it is not the front one.
    std::optional<QString> otherApp;
    std::optional<qint64> frontPID;
    std::optional<qint64> focusPID;
    bool moved = false;
    std::optional<QString> secureInput;
    bool notificationReply = false;

    bool operator==(const FocusDecision&) const = default;

    // "paste", "blind", "card"; and back (none for any other name).
    static QString actionName(Action action);
    static std::optional<Action> actionNamed(const QString& name);

    // ---- the decision ----
    enum class Retry { allowed, notAllowed };
    // On the main executor; the probing runs on the pool. With a retry allowed, a front
    // application that changed meanwhile is decided once more ("+switched").
    static Task<FocusDecision> decideNow(Retry retry = Retry::allowed);
    // For one front application; sleeps between probes, so never on the main executor.
    static Task<FocusDecision> decide(platform::RunningApplication front);
    // The action a focus state earns: none in a system interface; an input is pasted, a
    // non-input is not, an unknown focus is pasted blind unless its application refuses.
    static Action chooseAction(InputFocusState state, const std::optional<QString>& refusing,
                               bool systemInterface);
    // A blind paste, or a paste into a focus that only offers text replacement.
    static bool isBlind(const FocusDecision& decision);
    // A text field in one of the desktop's notification popups, whose process holds no secure
    // input: the notification's reply field. Told by the popup's window, not by its process,
    // which may show other fields (a desktop shell's launcher search).
    static bool isNotificationReply(bool focusInNotification, InputFocusState state,
                                    const QString& reason, bool secureInputIsFront);
    // The "focus_*" keys of the recording's diagnostics.
    static void writeDiagnostics(RecordingDiag& diag, const FocusDecision& decision);

    // ---- the application's facts ----
    struct Kind
    {
        // "chromium", "qt", "flutter", "java", "gtk" or "native".
        QString kind;
        // The declared category, "public.app-category." form.
        std::optional<QString> category;
        bool operator==(const Kind&) const = default;
    };
    // The toolkit an application is built with, from the libraries its process has loaded (or
    // its bundle's files), and the category its desktop entry declares. None without a process
    // and without a location.
    static std::optional<Kind> applicationKind(const platform::RunningApplication& app);
    // The toolkit named by a process's libraries; the Chromium test comes first.
    static QString toolkitKind(bool chromiumOrElectron, const QStringList& libraries);
    // "files", "canvas", "remote" or "system" by the lists; then, with a declared category,
    // "category" for a refused one and "games" for a game; none otherwise.
    static std::optional<QString> appCategory(const std::optional<QString>& bundleId,
                                              const std::optional<QString>& declaredCategory);
    // The category without its "public.app-category." prefix.
    static std::optional<QString> categoryName(const std::optional<QString>& declaredCategory);
    // "front" when the holder is the given process, "other" for anyone else, "none" when nobody.
    static QString secureInputOwner(const platform::SecureInputHolder& holder, qint64 pid);
    // The live form: the desktop's holder, or a focused password field of some process.
    static QString secureInputOwner(qint64 pid);

    // ---- the notification source ----
    // The name of the application a focused notification reply belongs to, from the texts
    // around it, within the time limit.
    static std::optional<QString> inspectFocus(const platform::AXElement& focused,
                                               double timeLimit);
    // The same for the desktop's focused element now: none when the process is not trusted or
    // nothing readable has the focus. Blocks on accessibility reads: never on the main thread.
    static std::optional<QString> focusedNotificationSource();
    // The first piece of a text split at commas, ideographic commas and line feeds, trimmed.
    static QString firstSegment(const QString& text);
    // The candidate name that occurs earliest in the first text naming any (the longer at equal
    // offsets); names of one character never count.
    static std::optional<QString> findAppName(const QStringList& texts, const QStringList& names);
};

} // namespace quillon
