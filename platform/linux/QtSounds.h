#pragma once
// The sounds through Qt Multimedia. Starting a sound waits on the sound server, which may stall:
// the sound effects live on a thread of their own ("quillon.sounds"), one per file, loaded on its
// first play, and a play only hands the thread its request. A request the thread takes up late
// (the server stalled meanwhile) is dropped: a cue belongs to its moment. The thread ends when the
// application quits or this goes, waiting a bounded time; one still stuck in the server is left
// to the end of the process. play() is for the main thread.

#include "platform/Sounds.h"

#include <QObject>

class QThread;

namespace quillon::platform {

class QtSounds : public Sounds
{
public:
    // A request taken up later than this after the play is dropped.
    static constexpr double kLateCueSeconds = 0.5;
    static constexpr unsigned long kQuitWaitMs = 1'000;

    QtSounds();
    ~QtSounds() override;
    void play(const QString& path, double volume) override;

private:
    struct Player;
    void quit();

    // Both left undeleted when the thread could not be ended.
    QThread* m_thread;
    Player* m_player; // lives on m_thread
    bool m_quit = false;
    // On the main thread: ends the thread at the application's quit while this lives.
    QObject m_quitWatch;
};

} // namespace quillon::platform
