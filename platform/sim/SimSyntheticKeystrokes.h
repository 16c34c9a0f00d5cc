#pragma once
// Records the keystrokes posted; can refuse to post, as a desktop without an event source does.

#include "platform/SyntheticKeystrokes.h"

#include <functional>
#include <mutex>
#include <vector>

namespace quillon::platform::sim {

class SimSyntheticKeystrokes : public SyntheticKeystrokes
{
public:
    struct Posted
    {
        std::uint16_t keyCode = 0;
        std::uint64_t flags = 0;
        bool operator==(const Posted&) const = default;
    };

    void setRefuses(bool refuses);
    std::vector<Posted> posted() const;
    // Runs after each posted keystroke, as the focused application would react to it.
    void setOnPost(std::function<void(const Posted&)> onPost);

    PostedKeystroke post(std::uint16_t keyCode, std::uint64_t flags) override;
    std::uint64_t pasteModifier() const override;

private:
    mutable std::mutex m_lock; // guards the members below
    bool m_refuses = false;
    std::vector<Posted> m_posted;
    std::function<void(const Posted&)> m_onPost;
};

} // namespace quillon::platform::sim
