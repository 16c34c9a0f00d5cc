#pragma once
// The simulated desktop a scene plays on, in place of the process-wide facilities while it
// lives: the scene's front application with its focused field, a pasteboard, and the keyboard.
// The scene's keys are posted as the keyboard sends them, so the talk-key rules see them; the
// field behaves as a real one: the paste chord makes it read the pasteboard as its application
// and insert the text at its caret.

#include "accessibility/WebAXSession.h"
#include "input/Shortcuts.h"
#include "platform/Process.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimInputEvents.h"
#include "platform/sim/SimPasteboard.h"
#include "platform/sim/SimScene.h"
#include "platform/sim/SimWindowList.h"
#include "platform/sim/SimWorkspace.h"

#include <functional>
#include <memory>
#include <optional>

namespace quillon::app {

class SceneDesktop
{
public:
    explicit SceneDesktop(const platform::sim::SimScene& scene);
    SceneDesktop(const SceneDesktop&) = delete;
    SceneDesktop& operator=(const SceneDesktop&) = delete;

    // Presses or releases the talk key, or presses the toggle shortcut, as the keyboard does;
    // both are the current shortcuts of the settings.
    void post(const platform::sim::SceneKey& key);

    // The talk keys of this desktop's keyboard.
    input::Shortcuts& shortcuts() { return m_shortcuts; }
    platform::sim::SimPasteboard& pasteboard() { return m_board; }
    platform::sim::SimAccessibility& accessibility() { return m_accessibility; }
    // What the focused field holds now; empty without one.
    QString fieldText() const;
    // The pasteboard's text as the front application would read it.
    QString pasteboardText();

    // Called as the program posts the paste chord, before the field acts on it.
    std::function<void()> onPasteKeystroke;

private:
    void postTalkKey(bool down);
    void postToggle();
    bool isPasteChord(const platform::sim::SimInputEvents::Keystroke& keystroke) const;
    void pasteAtCaret();

    std::optional<qint64> m_frontPid;
    platform::sim::SimWorkspace m_workspace;
    platform::ScopedWorkspace m_useWorkspace{m_workspace};
    platform::sim::SimAccessibility m_accessibility;
    platform::ScopedAccessibility m_useAccessibility{m_accessibility};
    platform::sim::SimWindowList m_windows;
    platform::ScopedWindowList m_useWindows{m_windows};
    platform::sim::SimPasteboard m_board;
    platform::sim::SimInputEvents m_events;
    platform::ScopedInputEvents m_useEvents{m_events};
    input::Shortcuts m_shortcuts{notifications(), m_events};
    // The web-accessibility switches the paste turns on belong to this desktop's applications.
    std::shared_ptr<WebAXSession> m_webAX = WebAXSession::make(platform::process::currentPid());
    ScopedOverride<WebAXSession> m_useWebAX{*m_webAX};
    platform::sim::SimNode m_field; // the focused field; none without one
    // Paste work posted to the main executor does nothing once the desktop is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace quillon::app
