#pragma once
// The keychain on Linux: the Secret Service, over the session bus. Adding never replaces an
// item: when two processes add at once, the item stored first wins and the other learns of a
// duplicate. Where no Secret Service exists at all, a find is refused (the secret may live in a
// service that is not running), and a secret whose caller allows it is kept in a file of mode
// 0600 in the settings folder, moved into the Secret Service once one appears. The file is the
// secret's newest copy: when the service holds another secret under the same name, the file
// stays and is what a find gives. A locked or refusing service is never bypassed with a file.
// Every call blocks its thread, with a prompt's time limit where one may show: callers that may
// prompt call from a queue of their own.

#include "platform/Keychain.h"

#include <memory>

namespace quillon::platform {

class SecretServicePrompts;

class SecretServiceKeychain : public Keychain
{
public:
    SecretServiceKeychain();
    ~SecretServiceKeychain() override;

    Result find(const QString& service, const QString& account, bool allowUI) override;
    Result add(const QString& service, const QString& account, const QByteArray& data,
               WithoutStore withoutStore) override;
    Result update(const QString& service, const QString& account, const QByteArray& data,
                  WithoutStore withoutStore) override;
    void remove(const QString& service, const QString& account) override;
    void endPrompts() override;

    // Where a secret lives while no Secret Service exists.
    static QString fallbackFile(const QString& service, const QString& account);

private:
    // Shared with the calls under way, which may outlive the keychain at the end of the process.
    const std::shared_ptr<SecretServicePrompts> m_prompts;
};

} // namespace quillon::platform
