#pragma once
// Faults the looks suite has found and that are not mended yet, each with what is wrong: a
// finding they cover is reported, not failed, so that every other finding fails its case. An
// entry is removed with its mend.

#include <QString>

#include <optional>

namespace quillon::test {

// Why a finding on the surface in the language is known; none when it is not.
std::optional<QString> knownFault(const QString& surface, const QString& language,
                                  const QString& finding);

} // namespace quillon::test
