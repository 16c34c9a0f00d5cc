#include "app/AccessibilityAdapter.h"

#include "accessibility/AX.h"
#include "accessibility/ScreenContextRead.h"
#include "accessibility/WebAXSession.h"
#include "accessibility/Windows.h"
#include "session/ScreenContextReader.h"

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

bool AccessibilityAdapter::trusted() const
{
    return AX::isProcessTrusted();
}

void AccessibilityAdapter::promptForTrust()
{
    // The accessibility bus has no per-program grant to ask for: it answers every client or
    // none, so there is nothing to prompt.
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
    const platform::RunningApplication running{front.bundleId, front.pid, front.name};
    auto read = quillon::ScreenContextRead::start(
        [running, keyDown] { return ScreenContext::read(running, keyDown); }, keyDown);
    return std::make_shared<KeyDownScreenContext>(std::move(read));
}

} // namespace quillon::app
