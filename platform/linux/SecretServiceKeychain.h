#pragma once
// The keychain on Linux: the Secret Service (through QtKeychain). Without a Secret Service the
// secrets stay in memory for this session and are never written in the clear.

#include "platform/Keychain.h"

#include <QHash>

#include <mutex>

namespace quillon::platform {

class SecretServiceKeychain : public Keychain
{
public:
    Result find(const QString& service, const QString& account, bool allowUI) override;
    Result add(const QString& service, const QString& account, const QByteArray& data) override;
    Result update(const QString& service, const QString& account, const QByteArray& data) override;
    void remove(const QString& service, const QString& account) override;

private:
    bool usesMemory() const;
    void switchToMemory();
    Result write(const QString& service, const QString& account, const QByteArray& data);

    mutable std::mutex m_lock;
    bool m_memoryOnly = false;
    QHash<QString, QByteArray> m_memory;
};

} // namespace quillon::platform
