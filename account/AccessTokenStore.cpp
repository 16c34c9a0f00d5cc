#include "account/AccessTokenStore.h"

#include "core/ScopedOverride.h"
#include "platform/Keychain.h"
#include "services/TestBuild.h"

#include <QStringDecoder>

#include <cstdio>

namespace quillon::account {

namespace {

const QString kSessionSuffix = QStringLiteral(".session");

// The test build alone writes keychain failures to the log, and only their status.
void logKeychainFailure(const char* what, int status)
{
    if (TestBuild::debugLog())
        std::fprintf(stderr, "Quillon keychain %s: %d\n", what, status);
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

AccessTokenStore& AccessTokenStore::shared()
{
    if (AccessTokenStore* inPlace = ScopedOverride<AccessTokenStore>::active())
        return *inPlace;
    static AccessTokenStore outsideTheApplication;
    return outsideTheApplication;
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

int AccessTokenStore::save(const QString& token)
{
    changeCache(CacheState::token, token);
    return writeInTurn(token);
}

void AccessTokenStore::remove()
{
    changeCache(CacheState::knownAbsent);
    (void)writeInTurn(std::nullopt);
}

void AccessTokenStore::resetCache()
{
    changeCache(CacheState::notLoaded);
}

int AccessTokenStore::writeInTurn(const Write& write)
{
    {
        std::lock_guard guard(m_lock);
        if (m_writing) {
            m_nextWrite.emplace(write);
            return 0;
        }
        m_writing = true;
    }
    const int status = perform(write);
    for (;;) {
        std::optional<Write> next;
        {
            std::lock_guard guard(m_lock);
            next = std::exchange(m_nextWrite, std::nullopt);
            if (!next) {
                m_writing = false;
                return status;
            }
        }
        (void)perform(*next);
    }
}

int AccessTokenStore::perform(const Write& write)
{
    auto& keychain = platform::keychain();
    keychain.remove(keychainService(), keychainAccount());
    if (!write)
        return 0;
    const auto result = keychain.add(keychainService(), keychainAccount(), write->toUtf8(),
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
