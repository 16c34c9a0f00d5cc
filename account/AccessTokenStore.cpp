#include "account/AccessTokenStore.h"

#include "core/Deadline.h"
#include "core/ProcessExit.h"
#include "core/ScopedOverride.h"
#include "core/WorkerExecutor.h"
#include "platform/DebugLog.h"
#include "platform/Keychain.h"
#include "services/TestBuild.h"

#include <QStringDecoder>

namespace quillon::account {

namespace {

const QString kSessionSuffix = QStringLiteral(".session");

// Keychain failures go to the debug log, and only their status.
void logKeychainFailure(const char* what, int status)
{
    platform::debugLog(QStringLiteral("keychain %1: %2").arg(QLatin1String(what)).arg(status));
}

std::optional<QString> decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

AccessTokenStore::AccessTokenStore()
    : m_writes(std::make_unique<WorkerExecutor>("quillon.keychain", 1))
{
}

AccessTokenStore::~AccessTokenStore()
{
    // The program is ending: a prompt left open would hold the writes behind it, and each write
    // could open another.
    platform::keychain().endPrompts();
    // The queue's thread, idle once the writes are done, still has to wake to end: a stop
    // without time for that would leave it running and the queue leaked.
    if (!finishWrites(kTeardownBound) || !m_writes->stop(kTeardownBound))
        keepToProcessEnd(std::shared_ptr<WorkerExecutor>(std::move(m_writes)));
}

AccessTokenStore& AccessTokenStore::shared()
{
    return ScopedOverride<AccessTokenStore>::required("access token's store");
}

QString AccessTokenStore::keychainService()
{
    return TestBuild::bundleId() + kSessionSuffix;
}

QString AccessTokenStore::keychainAccount()
{
    return QStringLiteral("token");
}

TokenRead AccessTokenStore::read()
{
    std::uint64_t readAt = 0;
    {
        std::lock_guard guard(m_lock);
        if (const std::optional<TokenRead> cached = cachedLocked())
            return *cached;
        readAt = m_changes;
    }
    const auto result = platform::keychain().find(keychainService(), keychainAccount(), false);
    using Outcome = platform::Keychain::Outcome;
    if (result.outcome == Outcome::NoItem || result.noStore)
        return takeAnswer(readAt, TokenRead::notFound());
    if (result.outcome != Outcome::Success) {
        logKeychainFailure("read", result.status);
        return takeAnswer(readAt, TokenRead::failed(result.status));
    }
    const std::optional<QString> token = result.data ? decodeUtf8(*result.data) : std::nullopt;
    return takeAnswer(readAt, token ? TokenRead::found(*token) : TokenRead::notFound());
}

std::optional<QString> AccessTokenStore::currentToken()
{
    const TokenRead answer = read();
    if (answer.state == TokenRead::State::found)
        return answer.token;
    return std::nullopt;
}

AccessTokenStore::Written AccessTokenStore::save(const QString& token)
{
    changeCache(CacheState::token, token);
    return writeInTurn(token.toUtf8());
}

AccessTokenStore::Written AccessTokenStore::remove()
{
    changeCache(CacheState::knownAbsent);
    return writeInTurn(std::nullopt);
}

void AccessTokenStore::resetCache()
{
    changeCache(CacheState::notLoaded);
}

Task<int> AccessTokenStore::statusOf(Written written)
{
    const std::optional<int> status = co_await withDeadline(kWriteLimit, written->wait());
    co_return status.value_or(kNoAnswerStatus);
}

bool AccessTokenStore::finishWrites(Seconds bound)
{
    // On the real clock: the writes run on a thread of their own, which virtual time does not run.
    const auto deadline = std::chrono::steady_clock::now() + steadyDelay(bound);
    for (;;) {
        std::uint64_t asked = 0;
        {
            std::lock_guard guard(m_lock);
            asked = m_writesAsked;
        }
        // The queue runs in order: once this marker runs, every write before it has ended, its
        // completion handed to whoever awaits it.
        auto reached = std::make_shared<SharedResult<void>>();
        m_writes->post([reached] { reached->succeed(); });
        if (!reached->waitFor(deadline - std::chrono::steady_clock::now()))
            return false;
        // A write asked for meanwhile (from inside a keychain call) is waited for too.
        std::lock_guard guard(m_lock);
        if (m_writesAsked == asked)
            return true;
    }
}

AccessTokenStore::Written AccessTokenStore::writeInTurn(Write write)
{
    auto written = std::make_shared<SharedResult<int>>();
    {
        // Under the lock, so the count never runs behind the queue.
        std::lock_guard guard(m_lock);
        ++m_writesAsked;
        m_writes->post([write = std::move(write), written] { written->succeed(perform(write)); });
    }
    return written;
}

int AccessTokenStore::perform(const Write& write)
{
    auto& keychain = platform::keychain();
    keychain.remove(keychainService(), keychainAccount());
    if (!write)
        return 0;
    const auto result = keychain.add(keychainService(), keychainAccount(), *write,
                                     platform::Keychain::WithoutStore::refuse);
    if (result.status != 0)
        logKeychainFailure("save", result.status);
    return result.status;
}

std::optional<TokenRead> AccessTokenStore::cachedLocked() const
{
    switch (m_state) {
    case CacheState::token:
        return TokenRead::found(m_token);
    case CacheState::knownAbsent:
        return TokenRead::notFound();
    case CacheState::notLoaded:
        break;
    }
    return std::nullopt;
}

void AccessTokenStore::changeCache(CacheState state, const QString& token)
{
    std::lock_guard guard(m_lock);
    m_state = state;
    m_token = token;
    ++m_changes;
}

TokenRead AccessTokenStore::takeAnswer(std::uint64_t readAt, const TokenRead& answer)
{
    std::lock_guard guard(m_lock);
    if (m_changes != readAt)
        return cachedLocked().value_or(answer);
    switch (answer.state) {
    case TokenRead::State::found:
        m_state = CacheState::token;
        m_token = answer.token;
        break;
    case TokenRead::State::notFound:
        m_state = CacheState::knownAbsent;
        m_token.clear();
        break;
    case TokenRead::State::failed:
        break;
    }
    return answer;
}

} // namespace quillon::account
