/*
 * Connects the controller's accessibility port to the layer below it, mostly by passing calls on.
 * Web accessibility calls go to the one shared WebAXSession, so its state lives there and not in
 * the adapter, which holds just the consent dialogs. A screen read is started at key-down and
 * handed back in a wrapper, whose writeTo later waits for the result and stores it in the
 * session's folder.
 */
#include "app/AccessibilityAdapter.h"

#include "accessibility/ScreenContextRead.h"
#include "accessibility/WebAXSession.h"
#include "accessibility/Windows.h"
#include "onboarding/DesktopPermissions.h"
#include "services/L.h"
#include "session/ScreenContextReader.h"

#include <QMessageBox>

namespace quillon::app {

namespace {

// The key-down read, running on the pool from the moment it is started.
class KeyDownScreenContext : public ScreenContextRead
{
public:
    explicit KeyDownScreenContext(std::shared_ptr<quillon::ScreenContextRead> read)
        : m_read(std::move(read))
    {
    }
    // The read itself ends by key-down + its limit, so the wait never outlasts it; a read that
    // found nothing leaves no file.
    void writeTo(const QString& sessionFolder) override
    {
        // The deadline counts from key-down, not from this call, so a late writeTo waits for only
        // what is left of the limit. No value by then means nothing is written.
        const std::optional<ScreenContext::Read> value =
            m_read->waitValue(m_read->keyDown() + ScreenContext::kReadSeconds);
        if (value && value->source != QStringLiteral("none"))
            value->write(sessionFolder);
    }
    std::shared_ptr<quillon::ScreenContextRead> read() const override { return m_read; }

private:
    std::shared_ptr<quillon::ScreenContextRead> m_read;
};

} // namespace

AccessibilityAdapter::ConsentDialogs AccessibilityAdapter::ConsentDialogs::messageBoxes()
{
    return {.confirm =
                [](const QString& title, const QString& text) {
                    // Blocks until the user answers. Anything but Yes, closing the box included,
                    // counts as a refusal.
                    return QMessageBox::question(nullptr, title, text) == QMessageBox::Yes;
                },
            .inform =
                [](const QString& text) {
                    QMessageBox::information(nullptr, L("onb.ax.title"), text);
                }};
}

AccessibilityAdapter::AccessibilityAdapter(ConsentDialogs dialogs)
    : m_dialogs(std::move(dialogs))
{
}

// X11 has no grant per application: the session's switch is the grant.
bool AccessibilityAdapter::trusted() const
{
    return onboarding::desktopAccessibilityOn();
}

void AccessibilityAdapter::promptForTrust()
{
    // The follow-up takes its own copy of inform, so it does not depend on this adapter still
    // being there when it is called.
    onboarding::askAccessibilityConsent(
        m_dialogs.confirm, [inform = m_dialogs.inform](const QStringList& needRestart) {
            // An empty inform would throw when called, so it is tested along with the list.
            if (!needRestart.isEmpty() && inform)
                inform(L("onb.ax.restart", {needRestart.join(QStringLiteral(", "))}));
        });
}

void AccessibilityAdapter::noteFrontApp(std::optional<qint64> pid)
{
    WebAXSession::shared().noteFrontApp(pid);
}

void AccessibilityAdapter::prepare(qint64 pid, bool front)
{
    // Only the front application may get the fallback switch.
    WebAXSession::shared().prepare(pid, front);
}

std::vector<qint64> AccessibilityAdapter::windowPids() const
{
    // One entry per window in list order, so an application with two windows has its pid in here
    // twice.
    std::vector<qint64> pids;
    for (const Windows::Info& window : Windows::list())
        pids.push_back(window.pid);
    return pids;
}

void AccessibilityAdapter::setRecording(bool recording)
{
    WebAXSession::shared().setRecording(recording);
}

void AccessibilityAdapter::dictationFinished()
{
    WebAXSession::shared().dictationFinished();
}

void AccessibilityAdapter::restoreLeftovers()
{
    WebAXSession::shared().restoreLeftovers();
}

void AccessibilityAdapter::restoreAll(double limit)
{
    WebAXSession::shared().restoreAll(limit);
}

std::shared_ptr<ScreenContextRead>
AccessibilityAdapter::startScreenContext(const FrontApplication& front, double keyDown)
{
    // Copied out of the caller's reference because the read runs on the pool and may outlast this
    // call.
    const platform::RunningApplication running{front.bundleId, front.pid, front.name};
    // The qualified name picks the accessibility layer's read; unqualified, it would mean the
    // port's interface of the same name in this namespace.
    auto read = quillon::ScreenContextRead::start(
        [running, keyDown] { return ScreenContext::read(running, keyDown); }, keyDown);
    return std::make_shared<KeyDownScreenContext>(std::move(read));
}

} // namespace quillon::app
