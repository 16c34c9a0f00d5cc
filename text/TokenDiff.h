#pragma once
// A shortest edit script between two token lists, as flags: which tokens of the first list were
// removed and which of the second were inserted.

#include <QStringList>

#include <vector>

namespace quillon {

struct TokenDiff
{
    std::vector<bool> removed;  // one flag per token of the first list
    std::vector<bool> inserted; // one flag per token of the second list
};

// Linear memory (Hirschberg's longest common subsequence); time grows with the product of the
// lengths, which callers bound.
TokenDiff diffTokens(const QStringList& a, const QStringList& b);

} // namespace quillon
