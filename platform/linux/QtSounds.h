#pragma once
// The sounds through Qt Multimedia: one sound effect per file, loaded on its first play and kept
// for the life of the process. Main thread only.

#include "platform/Sounds.h"

#include <QSoundEffect>

#include <map>
#include <memory>

namespace quillon::platform {

class QtSounds : public Sounds
{
public:
    void play(const QString& path, double volume) override;

private:
    std::map<QString, std::unique_ptr<QSoundEffect>> m_effects;
};

} // namespace quillon::platform
