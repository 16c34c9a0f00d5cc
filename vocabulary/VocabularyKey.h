#pragma once
// Where a vocabulary store's key lives, and what reading it gave.

#include <QByteArray>
#include <QString>

namespace quillon {

struct VocabularyKeySource
{
    enum class Kind {
        Keychain,              // one item: the service, account "key"
        File,                  // a key file of exactly 32 raw bytes
        UnavailableForTesting, // never available: behaves as a locked keychain
    };

    Kind kind = Kind::UnavailableForTesting;
    QString service; // Keychain
    QString path;    // File

    static VocabularyKeySource keychain(QString service)
    {
        return {Kind::Keychain, std::move(service), {}};
    }
    static VocabularyKeySource file(QString path) { return {Kind::File, {}, std::move(path)}; }
    static VocabularyKeySource unavailableForTesting() { return {}; }
};

struct VocabularyKeyState
{
    enum class Kind {
        Found,       // exactly 32 bytes were read
        Missing,     // no item; or the key file is missing, unreadable or not 32 bytes long
        BadLength,   // the Keychain item exists but does not hold 32 bytes
        Unavailable, // the Keychain refused for now, or the source is unavailableForTesting
    };

    Kind kind = Kind::Missing;
    QByteArray key; // Found
    // Unavailable because this desktop has no keychain at all: a key may still exist in one
    // that is not running, but where no vocabulary file exists a new key may go into a file.
    bool noKeychain = false;
};

} // namespace quillon
