#pragma once
// Sounds that are only listed: each play of a file that exists, with its volume, in order.

#include "platform/Sounds.h"

#include <vector>

namespace quillon::platform::sim {

class SimSounds : public Sounds
{
public:
    struct Played
    {
        QString path;
        double volume = 0;
        bool operator==(const Played&) const = default;
    };

    void play(const QString& path, double volume) override;
    const std::vector<Played>& played() const { return m_played; }

private:
    std::vector<Played> m_played;
};

} // namespace quillon::platform::sim
