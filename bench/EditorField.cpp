/*
 * Runs Mousepad as a child process and finds its text through the accessibility tree by process
 * id. Opening polls until the focused element is a text area, and that element is kept for later
 * reads. Destroying the object ends the editor.
 */
#include "bench/EditorField.h"

#include "bench/DesktopDictation.h"

namespace quillon::bench {

namespace {

// Mousepad's window and its text view take a few seconds on a busy machine.
constexpr int kOpenLimitMs = 30000;
// Can be spent twice on closing: once after the request to quit, once more after the kill.
constexpr int kEndLimitMs = 5000;

} // namespace

std::unique_ptr<EditorField> EditorField::open(const QString& file,
                                               const QProcessEnvironment& environment)
{
    std::unique_ptr<EditorField> field(new EditorField);
    field->m_editor.setProcessEnvironment(environment);
    field->m_editor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    field->m_editor.setStandardOutputFile(QProcess::nullDevice());
    field->m_editor.start(QStringLiteral("mousepad"), {file});
    // On either failure the local pointer goes out of scope, and the destructor ends an editor
    // that had already started.
    if (!field->m_editor.waitForStarted(kOpenLimitMs) ||
        !waitFor([&] { return field->findTextView(); }, kOpenLimitMs))
        return nullptr;
    return field;
}

EditorField::~EditorField()
{
    if (m_editor.state() == QProcess::NotRunning)
        return;
    m_editor.terminate();
    if (!m_editor.waitForFinished(kEndLimitMs))
        m_editor.kill();
    // After a kill this waits for the process to be gone before QProcess is destroyed.
    m_editor.waitForFinished(kEndLimitMs);
}

bool EditorField::findTextView()
{
    const auto focused = m_atspi.copyAttribute(m_atspi.application(m_editor.processId()),
                                               QStringLiteral("AXFocusedUIElement"));
    const auto* element =
        focused.ok() ? platform::valueAs<platform::AXElement>(focused.value) : nullptr;
    if (!element)
        return false;
    // Focus may rest on another element while the window opens, so only a text area counts.
    const auto role = m_atspi.copyAttribute(*element, QStringLiteral("AXRole"));
    const auto* name = role.ok() ? platform::valueAs<QString>(role.value) : nullptr;
    if (!name || *name != u"AXTextArea")
        return false;
    m_view = *element;
    return true;
}

std::optional<QString> EditorField::text()
{
    // The view is set here, since open hands out an object only after findTextView has succeeded.
    const auto value = m_atspi.copyAttribute(*m_view, QStringLiteral("AXValue"));
    const auto* text = value.ok() ? platform::valueAs<QString>(value.value) : nullptr;
    if (!text)
        return std::nullopt;
    return *text;
}

} // namespace quillon::bench
