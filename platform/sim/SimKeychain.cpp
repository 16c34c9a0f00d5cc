/*
 * Keeps items in an in-memory hash and answers find, add and update as the script has arranged.
 * Those three ask refusesLocked first and look at the items only when it lets them through, while
 * setItem and item go straight to the hash, so a test can prepare and inspect it during refusals.
 * One mutex covers the items and the switches.
 */
#include "platform/sim/SimKeychain.h"

namespace quillon::platform::sim {

namespace {
const Keychain::Result kRefused{Keychain::Outcome::Refused, SimKeychain::kRefusedStatus, {}};
}

void SimKeychain::setLocked(bool locked)
{
    std::lock_guard lock(m_lock);
    m_locked = locked;
}

void SimKeychain::refuseNext(int count)
{
    std::lock_guard lock(m_lock);
    m_refusals = count;
}

void SimKeychain::setItem(const QString& service, const QString& account, const QByteArray& data)
{
    std::lock_guard lock(m_lock);
    m_items.insert(name(service, account), data);
}

std::optional<QByteArray> SimKeychain::item(const QString& service, const QString& account) const
{
    std::lock_guard lock(m_lock);
    const auto found = m_items.constFind(name(service, account));
    if (found == m_items.cend())
        return std::nullopt;
    return *found;
}

void SimKeychain::raceNextAdd(const QByteArray& data)
{
    std::lock_guard lock(m_lock);
    m_race = data;
}

std::vector<bool> SimKeychain::findPrompts() const
{
    std::lock_guard lock(m_lock);
    return m_findPrompts;
}

Keychain::Result SimKeychain::find(const QString& service, const QString& account, bool allowUI)
{
    std::lock_guard lock(m_lock);
    // Recorded before the refusal check, so refused finds appear in findPrompts too.
    m_findPrompts.push_back(allowUI);
    if (refusesLocked())
        return kRefused;
    const auto found = m_items.constFind(name(service, account));
    if (found == m_items.cend())
        return {Outcome::NoItem, kNoItemStatus, {}};
    return {Outcome::Success, 0, *found};
}

Keychain::Result SimKeychain::add(const QString& service, const QString& account,
                                  const QByteArray& data, WithoutStore)
{
    std::lock_guard lock(m_lock);
    if (refusesLocked())
        return kRefused;
    const QString key = name(service, account);
    // The first add that is not refused uses up a pending race. The competitor's data lands under
    // the same key, so this add reports a duplicate and its own data is not stored.
    if (m_race)
        m_items.insert(key, *std::exchange(m_race, std::nullopt));
    if (m_items.contains(key))
        return {Outcome::Duplicate, kDuplicateStatus, {}};
    m_items.insert(key, data);
    return {};
}

Keychain::Result SimKeychain::update(const QString& service, const QString& account,
                                     const QByteArray& data, WithoutStore)
{
    std::lock_guard lock(m_lock);
    if (refusesLocked())
        return kRefused;
    const QString key = name(service, account);
    if (!m_items.contains(key))
        return {Outcome::NoItem, kNoItemStatus, {}};
    m_items.insert(key, data);
    return {};
}

void SimKeychain::remove(const QString& service, const QString& account)
{
    std::lock_guard lock(m_lock);
    m_items.remove(name(service, account));
}

// The caller must already hold m_lock, which is not recursive. A locked keychain leaves the count
// alone: after refuseNext(2) and a find while locked, two refusals remain once unlocked.
bool SimKeychain::refusesLocked()
{
    if (m_locked)
        return true;
    if (m_refusals > 0) {
        --m_refusals;
        return true;
    }
    return false;
}

// The separator keeps apart pairs that would otherwise join alike, such as "ab" with "c" and "a"
// with "bc".
QString SimKeychain::name(const QString& service, const QString& account)
{
    return service + QChar(0x1F) + account;
}

} // namespace quillon::platform::sim
