#include "platform/linux/QtSounds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>

#include <map>
#include <utility>

namespace quillon::platform {

// The effects by file; every member belongs to the sounds' thread.
struct QtSounds::Player : QObject
{
    void play(const QString& path, double volume)
    {
        QSoundEffect*& effect = effects[path];
        if (!effect) {
            if (!QFileInfo::exists(path))
                return;
            effect = new QSoundEffect(this);
            effect->setSource(QUrl::fromLocalFile(path));
        }
        effect->setVolume(float(volume));
        effect->stop();
        effect->play();
    }

    std::map<QString, QSoundEffect*> effects;
};

QtSounds::QtSounds()
    : m_thread(new QThread)
    , m_player(new Player)
{
    m_thread->setObjectName(QStringLiteral("quillon.sounds"));
    m_player->moveToThread(m_thread);
    m_thread->start();
    // Qt Multimedia may not be torn down after the application: the effects go before it.
    if (QCoreApplication* application = QCoreApplication::instance())
        QObject::connect(application, &QCoreApplication::aboutToQuit, &m_quitWatch,
                         [this] { quit(); });
}

QtSounds::~QtSounds()
{
    quit();
}

void QtSounds::quit()
{
    if (std::exchange(m_quit, true))
        return;
    QMetaObject::invokeMethod(
        m_player,
        [player = m_player] {
            // Deleted as the thread ends, once this request is done with it.
            player->deleteLater();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    if (m_thread->wait(kQuitWaitMs))
        delete m_thread;
}

void QtSounds::play(const QString& path, double volume)
{
    if (m_quit)
        return;
    QElapsedTimer asked;
    asked.start();
    QMetaObject::invokeMethod(
        m_player,
        [player = m_player, path, volume, asked] {
            if (asked.elapsed() > qint64(kLateCueSeconds * 1000))
                return;
            player->play(path, volume);
        },
        Qt::QueuedConnection);
}

} // namespace quillon::platform

