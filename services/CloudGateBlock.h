#pragma once
// Why the cloud recogniser may not be used for the next recording. The account's cloud gate
// decides it; the backend client names the block a refused reply calls for.

namespace quillon::CloudGate {

enum class Block { none, signIn, update };

} // namespace quillon::CloudGate
