#include "app/scene/SceneDesktop.h"

#include "accessibility/AX.h"
#include "core/Clock.h"
#include "core/Executor.h"
#include "input/Shortcut.h"

namespace quillon::app {

namespace {

using platform::KeyEvent;
using platform::sim::SceneKey;

const QRectF kWindowFrame(0, 0, 1280, 800);

} // namespace

SceneDesktop::SceneDesktop(const platform::sim::SimScene& scene)
{
    if (!scene.front)
        return;
    m_frontPid = scene.front->pid;
    m_workspace.launch({.bundleId = scene.front->bundleId,
                        .pid = scene.front->pid,
                        .localizedName = scene.front->name});
    m_workspace.setFront(scene.front->pid);
    const platform::sim::SimNode window = m_accessibility.addWindow(
        m_accessibility.addApplication(scene.front->pid), kWindowFrame, scene.front->name);
    if (!scene.field) {
        m_accessibility.setFocus(window);
        return;
    }
    const QString& text = scene.field->text;
    if (!scene.field->editable) {
        // Text to read, not to write: the focus is on no input.
        m_field =
            m_accessibility.addChild(window, QStringLiteral("AXStaticText"), {{"AXValue", text}});
        m_accessibility.setFocus(m_field);
        return;
    }
    m_field = m_accessibility.addChild(
        window, QStringLiteral("AXTextArea"),
        {{"AXValue", text}, {"AXSelectedTextRange", platform::AXRange{qint64(text.size()), 0}}});
    m_accessibility.setSettable(m_field, QStringLiteral("AXValue"));
    m_accessibility.setFocus(m_field);
    m_events.setOnKeystroke([this, alive = std::weak_ptr<int>(m_alive)](
                                const platform::sim::SimInputEvents::Keystroke& keystroke) {
        if (!isPasteChord(keystroke))
            return;
        if (onPasteKeystroke)
            onPasteKeystroke();
        // The application acts on the keystroke once it gets to it, as a real one does.
        mainExecutor().post([this, alive] {
            if (alive.lock())
                pasteAtCaret();
        });
    });
}

void SceneDesktop::post(const SceneKey& key)
{
    if (key.key == SceneKey::Key::talk)
        postTalkKey(key.down);
    else if (key.key == SceneKey::Key::toggle && key.down)
        postToggle();
}

void SceneDesktop::postTalkKey(bool down)
{
    const input::Shortcut talk = m_shortcuts.talk();
    const double now = currentClock().hostTime();
    if (!talk.keyCode) {
        // A modifier-only talk key sends flag changes: its device bit and flag while held.
        const std::optional<input::SideKey> side =
            talk.side ? input::sideKey(*talk.side) : std::nullopt;
        const std::uint64_t held = side ? side->flag | side->bit : talk.modifiers;
        m_events.postKey({.type = KeyEvent::Type::flagsChanged,
                          .keyCode = talk.side.value_or(0),
                          .flags = down ? held : 0,
                          .time = now});
        return;
    }
    m_events.postKey({.type = down ? KeyEvent::Type::keyDown : KeyEvent::Type::keyUp,
                      .keyCode = *talk.keyCode,
                      .flags = talk.modifiers,
                      .time = now});
}

void SceneDesktop::postToggle()
{
    const input::Shortcut toggle = m_shortcuts.toggle();
    if (!toggle.keyCode)
        return;
    const double now = currentClock().hostTime();
    for (const KeyEvent::Type type : {KeyEvent::Type::keyDown, KeyEvent::Type::keyUp})
        m_events.postKey(
            {.type = type, .keyCode = *toggle.keyCode, .flags = toggle.modifiers, .time = now});
}

bool SceneDesktop::isPasteChord(const platform::sim::SimInputEvents::Keystroke& keystroke) const
{
    const std::uint64_t chord = m_events.pasteModifier();
    return keystroke.keyCode == keycode::kV && (keystroke.flags & chord) == chord;
}

void SceneDesktop::pasteAtCaret()
{
    const platform::AXElement field = m_accessibility.handle(m_field);
    const QString value = AX::stringAttribute(field, "AXValue").value_or(QString());
    const qint64 caret = std::clamp(AX::rangeValue(AX::attribute(field, "AXSelectedTextRange"))
                                        .value_or(platform::AXRange{qint64(value.size()), 0})
                                        .location,
                                    qint64(0), qint64(value.size()));
    const QString pasted = pasteboardText();
    m_accessibility.setAttribute(m_field, QStringLiteral("AXValue"),
                                 QString(value).insert(caret, pasted));
    m_accessibility.setAttribute(m_field, QStringLiteral("AXSelectedTextRange"),
                                 platform::AXRange{caret + qint64(pasted.size()), 0});
}

QString SceneDesktop::fieldText() const
{
    if (!m_field)
        return {};
    return AX::stringAttribute(m_accessibility.handle(m_field), "AXValue").value_or(QString());
}

QString SceneDesktop::pasteboardText()
{
    return QString::fromUtf8(
        m_board.readAs(platform::PasteboardType::kString, m_frontPid).value_or(QByteArray()));
}

} // namespace quillon::app
