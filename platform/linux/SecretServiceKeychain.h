#pragma once
// The keychain on Linux: the Secret Service, over the session bus. Adding never replaces an
// item: when two processes add at once, the item stored first wins and the other learns of a
// duplicate. Where no Secret Service exists at all, secrets are kept in files of mode 0600 in
// the settings folder (so they outlive the run), and moved into the Secret Service once one
// appears; a locked or refusing service is never bypassed that way.

#include "platform/Keychain.h"

namespace quillon::platform {

class SecretServiceClient;

class SecretServiceKeychain : public Keychain
{
public:
    Result find(const QString& service, const QString& account, bool allowUI) override;
    Result add(const QString& service, const QString& account, const QByteArray& data) override;
    Result update(const QString& service, const QString& account, const QByteArray& data) override;
    void remove(const QString& service, const QString& account) override;

    // Where a secret lives while no Secret Service exists.
    static QString fallbackFile(const QString& service, const QString& account);
};

} // namespace quillon::platform
