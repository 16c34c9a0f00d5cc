// The memory of the program's last paste, for fields it cannot read (an application without an
// accessibility tree): what that paste put before the caret stands for the field's text at the
// next automatic paste into the same process, so two dictations in a row are spaced as in a
// field that can be read. Any key or click of the user's may have moved the caret or changed
// the text, and ends the memory; the shortcuts that start a dictation never reach the field.
#include "paste/PasteController.h"

#include "core/Executor.h"
#include "input/Shortcuts.h"
#include "platform/InputEvents.h"

namespace quillon {

namespace {

bool startsADictation(const platform::KeyEvent& event)
{
    const input::Shortcuts& shortcuts = input::shortcuts();
    return input::isPressedBy(shortcuts.talk(), event.keyCode, event.flags) ||
           input::isPressedBy(shortcuts.toggle(), event.keyCode, event.flags);
}

} // namespace

void PasteController::rememberOwnPaste(qint64 pid)
{
    forgetOwnPaste();
    if (pid == 0)
        return;
    platform::InputEvents& events = platform::inputEvents();
    std::weak_ptr<PasteController> weak = weak_from_this();
    // Posted: a monitor is not removed from inside its own call.
    const auto forget = [weak] {
        mainExecutor().post([weak] {
            if (const auto self = weak.lock())
                self->forgetOwnPaste();
        });
    };
    const int keys = events.addKeyMonitor([forget](const platform::KeyEvent& event) {
        if (event.origin == platform::KeyEvent::Origin::outside &&
            event.type == platform::KeyEvent::Type::keyDown && !startsADictation(event))
            forget();
    });
    const int pointer = events.addPointerMonitor([forget](const platform::PointerEvent& event) {
        if (event.type == platform::PointerEvent::Type::buttonDown)
            forget();
    });
    m_ownPaste = OwnPaste{.pid = pid,
                          .text = servedPlainText().text,
                          .keyMonitor = keys,
                          .pointerMonitor = pointer};
}

void PasteController::forgetOwnPaste()
{
    if (!m_ownPaste)
        return;
    platform::InputEvents& events = platform::inputEvents();
    events.removeMonitor(m_ownPaste->keyMonitor);
    events.removeMonitor(m_ownPaste->pointerMonitor);
    m_ownPaste.reset();
}

std::optional<AX::InsertionContext> PasteController::ownPasteBeforeCaret() const
{
    if (!m_ownPaste || frontPID() != m_ownPaste->pid)
        return std::nullopt;
    // Nothing as read: no footer line of an earlier paste is deleted on memory alone.
    return AX::InsertionContext{.before = m_ownPaste->text};
}

} // namespace quillon
