#include "services/CloudGate.h"

#include <mutex>
#include <utility>

namespace quillon::CloudGate {

namespace {

std::mutex g_lock;
Hook* g_hook = nullptr;

} // namespace

Block current()
{
    std::lock_guard guard(g_lock);
    return g_hook ? g_hook->block : Block::none;
}

Hook::Hook(Block block)
    : block(block)
{
    std::lock_guard guard(g_lock);
    m_previous = std::exchange(g_hook, this);
}

Hook::~Hook()
{
    std::lock_guard guard(g_lock);
    g_hook = m_previous;
}

} // namespace quillon::CloudGate
