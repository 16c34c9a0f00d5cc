#include "account/AccessTokenStore.h"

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
    static AccessTokenStore store;
    return store;
}

QString AccessTokenStore::keychainService()
{
    return TestBuild::bundleId() + kSessionSuffix;
}

QString AccessTokenStore::keychainAccount()
{
    return QStringLiteral("token");
}

AccessTokenStore::Held::Held(AccessTokenStore& store)
    : m_store(store)
    , m_guard(store.m_lock)
{
}

TokenRead AccessTokenStore::Held::read()
{
    switch (m_store.m_state) {
    case CacheState::token:
        return TokenRead::found(m_store.m_token);
    case CacheState::knownAbsent:
        return TokenRead::notFound();
    case CacheState::notLoaded:
        break;
    }
    const auto result = platform::keychain().find(keychainService(), keychainAccount(), false);
    using Outcome = platform::Keychain::Outcome;
    if (result.outcome == Outcome::NoItem || result.noStore) {
        m_store.m_state = CacheState::knownAbsent;
        return TokenRead::notFound();
    }
    if (result.outcome != Outcome::Success) {
        logKeychainFailure("read", result.status);
        return TokenRead::failed(result.status);
    }
    const std::optional<QString> token = result.data ? decodeUtf8(*result.data) : std::nullopt;
    if (!token) {
        m_store.m_state = CacheState::knownAbsent;
        return TokenRead::notFound();
    }
    m_store.m_state = CacheState::token;
    m_store.m_token = *token;
    return TokenRead::found(*token);
}

int AccessTokenStore::Held::save(const QString& token)
{
    auto& keychain = platform::keychain();
    keychain.remove(keychainService(), keychainAccount());
    const auto result = keychain.add(keychainService(), keychainAccount(), token.toUtf8(),
                                     platform::Keychain::WithoutStore::refuse);
    if (result.status != 0)
        logKeychainFailure("save", result.status);
    m_store.m_state = CacheState::token;
    m_store.m_token = token;
    return result.status;
}

void AccessTokenStore::Held::remove()
{
    platform::keychain().remove(keychainService(), keychainAccount());
    m_store.m_state = CacheState::knownAbsent;
    m_store.m_token.clear();
}

std::optional<QString> AccessTokenStore::currentToken()
{
    const TokenRead read = lockedRead();
    if (read.state == TokenRead::State::found)
        return read.token;
    return std::nullopt;
}

void AccessTokenStore::resetCache()
{
    std::lock_guard guard(m_lock);
    m_state = CacheState::notLoaded;
    m_token.clear();
}

} // namespace quillon::account
