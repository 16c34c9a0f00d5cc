#pragma once
// The cloud gate as its readers see it: the block for the next recording, read under the gate's
// lock from any thread. The account stores it after every change that matters; before the account
// exists it is open. Tests and diagnostics can override it through the hook.

#include "core/ScopedOverride.h"
#include "services/CloudGateBlock.h"

namespace quillon::CloudGate {

Block current();
// The account's new block; stored even when it has not changed.
void store(Block block);

// While one lives, `current()` gives its block; the previous state comes back when it ends.
struct Hook
{
    Block block = Block::none;

    explicit Hook(Block block)
        : block(block)
    {
    }
    Hook(const Hook&) = delete;
    Hook& operator=(const Hook&) = delete;

private:
    ScopedOverride<Hook> m_inPlace{*this};
};

} // namespace quillon::CloudGate
