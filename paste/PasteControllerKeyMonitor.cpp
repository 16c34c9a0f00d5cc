// The global key and mouse monitors held while the content offers files: they notice the user
// typing, clicking and copying, and turn the user's own paste keystroke into the follow-up steps
// of a multi-step paste.
#include "paste/PasteController.h"

#include "accessibility/FocusProbe.h"
#include "paste/Clipboard.h"
#include "platform/Accessibility.h"
#include "platform/InputEvents.h"
#include "platform/KeyCodes.h"
#include "platform/Workspace.h"

namespace quillon {

namespace {

// The steps after a paste the user pressed count from this long before its key-down was seen.
constexpr double kHandPasteElapsed = 0.3;

} // namespace

void PasteController::installMonitors()
{
    std::weak_ptr<PasteController> weak = weak_from_this();
    platform::InputEvents& events = platform::inputEvents();
    if (platform::accessibility().isProcessTrusted() && !m_keyMonitor) {
        m_keyMonitor = events.addKeyMonitor([weak](const platform::KeyEvent& event) {
            const auto self = weak.lock();
            if (self && event.type == platform::KeyEvent::Type::keyDown)
                self->handleKeyDown(event);
        });
    }
    if (!m_mouseMonitor) {
        m_mouseMonitor = events.addPointerMonitor([weak](const platform::PointerEvent& event) {
            const auto self = weak.lock();
            if (self && event.type == platform::PointerEvent::Type::buttonDown &&
                event.button == mousebutton::kLeft)
                self->m_userInputAt = now();
        });
    }
}

void PasteController::removeMonitors()
{
    if (m_keyMonitor)
        platform::inputEvents().removeMonitor(*std::exchange(m_keyMonitor, std::nullopt));
    if (m_mouseMonitor)
        platform::inputEvents().removeMonitor(*std::exchange(m_mouseMonitor, std::nullopt));
}

bool PasteController::isPasteChord(const platform::KeyEvent& event)
{
    const platform::InputEvents& events = platform::inputEvents();
    return (event.flags & modifier::kShortcutMask) == events.pasteModifier() &&
           events.characterOfKey(event.keyCode, 0) == QStringLiteral("v");
}

void PasteController::handleKeyDown(const platform::KeyEvent& event)
{
    const bool pasteChord = isPasteChord(event);
    const bool own = event.origin == platform::KeyEvent::Origin::thisProcess;
    // A bare paste chord does not count as typing: it may be what starts the very steps whose
    // outcome the web check judges.
    if (!pasteChord && !own)
        m_userInputAt = now();
    // The program's own keys (its Delete presses and paste keystrokes) are neither the user's
    // typing nor the user's paste, whether or not an automatic paste is still under way.
    if (own || m_autoPasting)
        return;
    if (m_pasteboard.changeCount() != m_changeCount) {
        cancelPending();
        return;
    }
    if (!pasteChord)
        return;
    const auto front = platform::workspace().frontApplication();
    const std::optional<PasteTarget> pasted =
        front ? target(front->bundleId) : std::optional<PasteTarget>();
    if (!pasted)
        return;
    if (pasted->name == Clipboard::kWebText && m_mode.kind == Mode::Kind::combined) {
        if (!m_webTextHinted) {
            m_webTextHinted = true;
            noteImagesNotPasted();
        }
        return;
    }
    if (pasted->files.isEmpty())
        return;
    if (Clipboard::isWebOrTry(pasted->name))
        refreshWebFocus();
    if (m_mode.kind == Mode::Kind::combined)
        startSteps(*pasted, Blindness::normal, kHandPasteElapsed);
}

void PasteController::refreshWebFocus()
{
    m_webFocusAtPaste.reset();
    const int generation = m_contentGen;
    std::weak_ptr<PasteController> weak = weak_from_this();
    m_focusQueue->post([weak, generation] {
        const std::optional<AX::AXElement> focused = AX::focusedElement();
        mainExecutor().post([weak, generation, focused] {
            const auto self = weak.lock();
            if (self && self->m_contentGen == generation)
                self->m_webFocusAtPaste = focused;
        });
    });
}

} // namespace quillon
