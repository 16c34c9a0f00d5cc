#pragma once
// The cloud gate as its readers see it: the block for the next recording, read under the gate's
// lock. The account keeps it once sign-in is built; until then the gate is open, and tests and
// diagnostics close it through the hook.

#include "services/CloudGateBlock.h"

namespace quillon::CloudGate {

Block current();

// While one lives, `current()` gives its block; the previous state comes back when it ends.
struct Hook
{
    Block block = Block::none;

    explicit Hook(Block block);
    ~Hook();
    Hook(const Hook&) = delete;
    Hook& operator=(const Hook&) = delete;

private:
    Hook* m_previous;
};

} // namespace quillon::CloudGate
