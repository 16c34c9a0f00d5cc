// The vocabulary store's key: reading it, making and storing it the first time, and retrying
// while the keychain refuses it for now.

#include "vocabulary/VocabularyStore.h"

#include "core/Executor.h"
#include "core/Files.h"
#include "platform/Keychain.h"
#include "platform/SessionEvents.h"
#include "services/L.h"
#include "services/Notifications.h"
#include "vocabulary/VocabularyCipher.h"
#include "vocabulary/VocabularyLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cstdio>

namespace quillon {

namespace {

// The item's name within the service, shared by find, add, update and remove. Under another name
// the stored key would no longer be found, and a new one could not open the file already sealed.
const QString kAccount = QStringLiteral("key");
constexpr double kRetryInterval = 60;

using Outcome = platform::Keychain::Outcome;

VocabularyKeyState keyState(VocabularyKeyState::Kind kind, QByteArray key = {})
{
    return {kind, std::move(key)};
}

// Without a keychain the key sits in a file: the user hears of it once per run, on standard
// error and where the application shows its notes.
void noticeWhenKeptInFile(const platform::Keychain::Result& result)
{
    static std::atomic<bool> told{false};
    // keptInFile is tested first, so a result from a real keychain does not use up the one notice.
    // The exchange sets the flag and reads its old value in one step, so of two threads arriving
    // together just one goes on.
    if (!result.keptInFile || told.exchange(true))
        return;
    std::fprintf(stderr, "%s\n", L(QStringLiteral("vocab.keyInFileNotice")).toUtf8().constData());
    mainExecutor().post([] { notifications().post(notification::kVocabularyKeyInFile); });
}

} // namespace

VocabularyStore::KeyState VocabularyStore::readKey(bool allowUI) const
{
    using Kind = KeyState::Kind;
    switch (m_keySource.kind) {
    case KeySource::Kind::Keychain: {
        const auto result = platform::keychain().find(m_keySource.service, kAccount, allowUI);
        noticeWhenKeptInFile(result);
        if (result.outcome == Outcome::Success && result.data) {
            // A key of the wrong length is kept apart from Missing: createKey then goes through
            // add, Duplicate and a second read, and replaces it with update.
            if (result.data->size() == VocabularyCipher::kKeyLength)
                return keyState(Kind::Found, *result.data);
            return keyState(Kind::BadLength);
        }
        if (result.outcome == Outcome::NoItem)
            return keyState(Kind::Missing);
        // noKeychain tells a system without a keychain from one that refuses for now; createKey
        // goes on in the first case and gives up in the second.
        if (result.noStore)
            return {.kind = Kind::Unavailable, .noKeychain = true};
        logVocabulary(QStringLiteral("Quillon vocabulary keychain read: ") +
                      QString::number(result.outcome == Outcome::Success ? 0 : result.status));
        return keyState(Kind::Unavailable);
    }
    case KeySource::Kind::File: {
        const Result<QByteArray> key =
            readRegularFile(m_keySource.path, VocabularyCipher::kKeyLength);
        if (!key || key->size() != VocabularyCipher::kKeyLength)
            return keyState(Kind::Missing);
        return keyState(Kind::Found, *key);
    }
    case KeySource::Kind::UnavailableForTesting:
        break;
    }
    return keyState(Kind::Unavailable);
}

std::optional<QByteArray> VocabularyStore::createKey()
{
    const KeyState existing = readKey(true);
    if (existing.kind == KeyState::Kind::Found)
        return existing.key;
    // A keychain that refuses may still hold the key. Storing another could leave a file sealed
    // under a key that is no longer used, so the caller gets none and can try again later.
    if (existing.kind == KeyState::Kind::Unavailable && !existing.noKeychain)
        return std::nullopt;
    const auto key = VocabularyCipher::randomBytes(VocabularyCipher::kKeyLength);
    if (!key)
        return std::nullopt;

    if (m_keySource.kind == KeySource::Kind::File) {
        const QString& path = m_keySource.path;
        const bool folder = QDir().mkpath(QFileInfo(path).absolutePath());
        const Status written =
            folder
                ? writeAtomically(path, *key, 0600)
                : Status(Error{ErrorKind::Unwritable, QStringLiteral("cannot create the folder")});
        if (!written) {
            logVocabulary(QStringLiteral("Quillon vocabulary key file: ") +
                          written.error().message);
            return std::nullopt;
        }
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return key;
    }

    auto& keychain = platform::keychain();
    constexpr auto kInFile = platform::Keychain::WithoutStore::keepInPrivateFile;
    // Adding rather than updating makes an existing item show up as Duplicate instead of being
    // overwritten.
    auto result = keychain.add(m_keySource.service, kAccount, *key, kInFile);
    noticeWhenKeptInFile(result);
    if (result.outcome == Outcome::Duplicate) {
        // Someone stored a key meanwhile: theirs wins, unless it is of no use.
        const KeyState stored = readKey(true);
        if (stored.kind == KeyState::Kind::Found)
            return stored.key;
        // After Missing or Unavailable it is not known what the item holds, so nothing is
        // overwritten; BadLength alone goes on to update.
        if (stored.kind != KeyState::Kind::BadLength)
            return std::nullopt;
        result = keychain.update(m_keySource.service, kAccount, *key, kInFile);
    }
    if (result.outcome == Outcome::Success)
        return key;
    logVocabulary(QStringLiteral("Quillon vocabulary keychain save: ") +
                  QString::number(result.status));
    return std::nullopt;
}

void VocabularyStore::deleteKeyForTesting()
{
    // The lock covers the removal and the reset together, so code holding it never finds m_key
    // still set after the item has gone. The mutex is not recursive: a caller must not hold it
    // already.
    std::lock_guard lock(m_lock);
    switch (m_keySource.kind) {
    case KeySource::Kind::Keychain:
        platform::keychain().remove(m_keySource.service, kAccount);
        break;
    case KeySource::Kind::File:
        QFile::remove(m_keySource.path);
        break;
    case KeySource::Kind::UnavailableForTesting:
        break;
    }
    m_key.reset();
}

void VocabularyStore::retryWhenUnlocked()
{
    // A second call keeps the first registration, so one event does not start several retries.
    if (m_sessionObserver)
        return;
    m_sessionObserver = platform::sessionEvents().addObserver(
        [weak = weak_from_this()](platform::SessionEvents::Event) {
            if (auto store = weak.lock())
                store->retryIfUnreadable();
        });
}

void VocabularyStore::startRetryTimer()
{
    // Replacing a running timer would start the 60 seconds over, and frequent calls could then put
    // the retry off again and again.
    if (m_retryTimer.isActive())
        return;
    m_retryTimer =
        Timer::repeating(mainExecutor(), Seconds(kRetryInterval), [weak = weak_from_this()] {
            if (auto store = weak.lock())
                store->loadInBackground(false);
        });
}

void VocabularyStore::stopRetryTimer()
{
    m_retryTimer.cancel();
}

void VocabularyStore::retryIfUnreadable()
{
    // Session events also arrive while the lists are loaded; then there is nothing to retry.
    if (isUnreadable())
        loadInBackground(false);
}

} // namespace quillon
