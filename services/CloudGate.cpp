#include "services/CloudGate.h"

#include <mutex>
#include <utility>

namespace quillon::CloudGate {

namespace {

// Guards both: held only while one value is copied in or out.
std::mutex g_lock;
Block g_block = Block::none;
Hook* g_hook = nullptr;

} // namespace

Block current()
{
    std::lock_guard guard(g_lock);
    return g_hook ? g_hook->block : g_block;
}

void store(Block block)
{
    std::lock_guard guard(g_lock);
    g_block = block;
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
