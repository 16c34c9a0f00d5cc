#pragma once
// What the transcript clean-up did to one dictation: filler words removed and other fixes. The
// counting belongs to the clean-up; the history only asks for it through a CleanupCounter.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace quillon::history {

struct CleanupCount
{
    std::int64_t fillers = 0;
    std::int64_t fixes = 0;
    bool operator==(const CleanupCount&) const = default;
};

// The count of the edit from a raw text to its cleaned text; none when it cannot be counted.
using CleanupCounter =
    std::function<std::optional<CleanupCount>(const QString& raw, const QString& cleaned)>;

// The transcript clean-up's own count (fillers removed, other fixes).
std::optional<CleanupCount> transcriptCleanupCount(const QString& raw, const QString& cleaned);

} // namespace quillon::history
