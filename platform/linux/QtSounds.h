#pragma once
// The sounds through Qt Multimedia: one sound effect per file, loaded on its first play and kept
// for the life of the application, which owns it: the facility itself lives until the process
// ends, and Qt Multimedia may not be torn down after the application. Main thread only.

#include "platform/Sounds.h"

#include <QPointer>
#include <QSoundEffect>

#include <map>

namespace quillon::platform {

class QtSounds : public Sounds
{
public:
    void play(const QString& path, double volume) override;

private:
    std::map<QString, QPointer<QSoundEffect>> m_effects;
};

} // namespace quillon::platform
