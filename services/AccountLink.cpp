/*
 * One atomic pointer holds the link in place; each link restores its predecessor, so links must be
 * destroyed in reverse order.
 */
#include "services/AccountLink.h"

#include <atomic>

namespace quillon {

namespace {
std::atomic<AccountLink*> g_installed{nullptr};
}

AccountLink::AccountLink()
    : m_previous(g_installed.exchange(this))
{
}

AccountLink::~AccountLink()
{
    g_installed.store(m_previous);
}

const AccountLink* AccountLink::installed()
{
    return g_installed.load();
}

} // namespace quillon
