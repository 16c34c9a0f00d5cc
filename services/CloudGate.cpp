#include "services/CloudGate.h"

#include <mutex>

namespace quillon::CloudGate {

namespace {

// Guards the stored block and the reading of a hook's: held only while one value is copied.
std::mutex g_lock;
Block g_block = Block::none;

} // namespace

Block current()
{
    std::lock_guard guard(g_lock);
    const Hook* hook = ScopedOverride<Hook>::active();
    return hook ? hook->block : g_block;
}

void store(Block block)
{
    std::lock_guard guard(g_lock);
    g_block = block;
}

} // namespace quillon::CloudGate
