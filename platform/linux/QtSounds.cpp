#include "platform/linux/QtSounds.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

namespace quillon::platform {

void QtSounds::play(const QString& path, double volume)
{
    auto& effect = m_effects[path];
    if (!effect) {
        if (!QFileInfo::exists(path))
            return;
        effect = new QSoundEffect(QCoreApplication::instance());
        effect->setSource(QUrl::fromLocalFile(path));
    }
    effect->setVolume(float(volume));
    effect->stop();
    effect->play();
}

} // namespace quillon::platform
