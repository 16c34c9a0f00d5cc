#pragma once
// A scriptable keychain: items in memory, and switches for the states a real one can be in:
// locked (every call refused until unlocked), refusals of the next few calls, an item of any
// length, and a competitor that stores its item just before our next add.

#include "platform/Keychain.h"

#include <QHash>

#include <mutex>
#include <vector>

namespace quillon::platform::sim {

class SimKeychain : public Keychain
{
public:
    void setLocked(bool locked);
    // The next `count` calls are refused, as a keychain that is briefly busy.
    void refuseNext(int count);
    // Puts an item in place directly (of any length, for the bad-length state).
    void setItem(const QString& service, const QString& account, const QByteArray& data);
    std::optional<QByteArray> item(const QString& service, const QString& account) const;
    // Just before the next add, another process stores `data` under the same name.
    void raceNextAdd(const QByteArray& data);
    // Whether each find so far allowed a prompt, in order.
    std::vector<bool> findPrompts() const;

    Result find(const QString& service, const QString& account, bool allowUI) override;
    Result add(const QString& service, const QString& account, const QByteArray& data,
               WithoutStore withoutStore) override;
    Result update(const QString& service, const QString& account, const QByteArray& data,
                  WithoutStore withoutStore) override;
    void remove(const QString& service, const QString& account) override;

    // The status codes of a refusal, a missing item and a duplicate.
    static constexpr int kRefusedStatus = -25308;
    static constexpr int kNoItemStatus = -25300;
    static constexpr int kDuplicateStatus = -25299;

private:
    bool refusesLocked();
    static QString name(const QString& service, const QString& account);

    mutable std::mutex m_lock;
    QHash<QString, QByteArray> m_items;
    bool m_locked = false;
    int m_refusals = 0;
    std::optional<QByteArray> m_race;
    std::vector<bool> m_findPrompts;
};

} // namespace quillon::platform::sim
