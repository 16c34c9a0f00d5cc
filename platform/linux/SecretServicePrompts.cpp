#include "platform/linux/SecretServicePrompts.h"

#include "core/EventLoopQueue.h"
#include "core/SharedResult.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

#include <algorithm>

namespace quillon::platform {

namespace {

const QString kServiceName = QStringLiteral("org.freedesktop.secrets");
const QString kPromptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
const QString kCompleted = QStringLiteral("Completed");

// The listening thread answers at once unless the process is failing.
constexpr Seconds kListenLimit{10};

} // namespace

struct SecretServicePrompts::Wait
{
    explicit Wait(QString path)
        : path(std::move(path))
    {
    }
    const QString path;
    SharedResult<void> listening;
    SharedResult<Answer> answer;
    QObject* listener = nullptr; // on the listening thread only
};

namespace {

// Lives on the listening thread, where the bus delivers the prompt's signal.
class PromptListener : public QObject
{
    Q_OBJECT
public:
    explicit PromptListener(std::shared_ptr<SecretServicePrompts::Wait> wait)
        : m_wait(std::move(wait))
    {
    }

public slots:
    void onCompleted(bool dismissed, const QDBusVariant&)
    {
        using Answer = SecretServicePrompts::Answer;
        m_wait->answer.succeed(dismissed ? Answer::dismissed : Answer::completed);
    }

private:
    const std::shared_ptr<SecretServicePrompts::Wait> m_wait;
};

void listen(const std::shared_ptr<SecretServicePrompts::Wait>& wait)
{
    auto* listener = new PromptListener(wait);
    wait->listener = listener;
    QDBusConnection::sessionBus().connect(kServiceName, wait->path, kPromptInterface, kCompleted,
                                          listener, SLOT(onCompleted(bool, QDBusVariant)));
    wait->listening.succeed();
}

void stopListening(const std::shared_ptr<SecretServicePrompts::Wait>& wait)
{
    QDBusConnection::sessionBus().disconnect(kServiceName, wait->path, kPromptInterface,
                                             kCompleted, wait->listener,
                                             SLOT(onCompleted(bool, QDBusVariant)));
    delete std::exchange(wait->listener, nullptr);
}

} // namespace

SecretServicePrompts::SecretServicePrompts() = default;

SecretServicePrompts::~SecretServicePrompts()
{
    end();
}

EventLoopQueue& SecretServicePrompts::listener()
{
    std::lock_guard guard(m_lock);
    if (!m_listener)
        m_listener = std::make_unique<EventLoopQueue>("quillon.keychain.prompts");
    return *m_listener;
}

SecretServicePrompts::Answer SecretServicePrompts::await(const QString& path,
                                                         const std::function<bool()>& show,
                                                         Seconds limit)
{
    auto wait = std::make_shared<Wait>(path);
    {
        std::lock_guard guard(m_lock);
        if (m_ended)
            return Answer::givenUp;
        m_waits.push_back(wait);
    }
    EventLoopQueue& queue = listener();
    queue.post([wait] { listen(wait); });
    Answer answer = Answer::notStarted;
    if (wait->listening.waitFor(kListenLimit)) {
        if (show())
            answer = wait->answer.waitFor(limit).value_or(Answer::givenUp);
    } else {
        answer = Answer::givenUp;
    }
    // Posted behind listen(), so the listener is gone before the queue is.
    queue.post([wait] { stopListening(wait); });
    std::lock_guard guard(m_lock);
    m_waits.erase(std::remove(m_waits.begin(), m_waits.end(), wait), m_waits.end());
    return answer;
}

void SecretServicePrompts::end()
{
    std::vector<std::shared_ptr<Wait>> waits;
    {
        std::lock_guard guard(m_lock);
        m_ended = true;
        waits = m_waits;
    }
    for (const auto& wait : waits)
        wait->answer.succeed(Answer::givenUp);
}

} // namespace quillon::platform

#include "SecretServicePrompts.moc"
