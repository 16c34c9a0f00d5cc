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

AccessTokenStore::Held::Held(AccessTokenStore& store)
    : m_store(store)
    , m_guard(store.m_keychainLock)
{
}

TokenRead AccessTokenStore::Held::read()
{
    if (const auto cached = m_store.cachedRead())
        return *cached;
    const auto result = platform::keychain().find(keychainService(), keychainAccount(), false);
    using Outcome = platform::Keychain::Outcome;
    if (result.outcome == Outcome::NoItem || result.noStore) {
        m_store.setCache(CacheState::knownAbsent);
        return TokenRead::notFound();
    }
    if (result.outcome != Outcome::Success) {
        logKeychainFailure("read", result.status);
        return TokenRead::failed(result.status);
    }
    const std::optional<QString> token = result.data ? decodeUtf8(*result.data) : std::nullopt;
    if (!token) {
        m_store.setCache(CacheState::knownAbsent);
        return TokenRead::notFound();
    }
    m_store.setCache(CacheState::token, *token);
    return TokenRead::found(*token);
}

int AccessTokenStore::Held::save(const QString& token)
{
    m_store.setCache(CacheState::token, token);
    auto& keychain = platform::keychain();
    keychain.remove(keychainService(), keychainAccount());
    const auto result = keychain.add(keychainService(), keychainAccount(), token.toUtf8(),
                                     platform::Keychain::WithoutStore::refuse);
    if (result.status != 0)
        logKeychainFailure("save", result.status);
    return result.status;
}

void AccessTokenStore::Held::remove()
{
    m_store.setCache(CacheState::knownAbsent);
    platform::keychain().remove(keychainService(), keychainAccount());
}

TokenRead AccessTokenStore::lockedRead()
{
    if (const auto cached = cachedRead())
        return *cached;
    return hold().read();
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
    setCache(CacheState::notLoaded);
}

std::optional<TokenRead> AccessTokenStore::cachedRead() const
{
    std::lock_guard guard(m_cacheLock);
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

void AccessTokenStore::setCache(CacheState state, const QString& token)
{
    std::lock_guard guard(m_cacheLock);
    m_state = state;
    m_token = token;
}

} // namespace quillon::account
