/*
 * Sets up and drives dictations into the real program. The loopback services must exist before the
 * program starts, because their addresses reach it through its environment, and settings must be
 * written before then too. Each dictation then presses the talk key, plays a spoken phrase and
 * releases the key. Callers learn the outcome by polling, for instance on the count of finished
 * sessions in the data folder.
 */
#include "bench/DesktopDictation.h"

#include "core/Json.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace quillon::bench {

bool waitFor(const std::function<bool()>& condition, int limitMs, int pollMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        // Checked only after the condition has failed, so the condition is tried at least once
        // even with a limit of 0. With a limit of 250 and a poll of 100, tries fall at about 0,
        // 100, 200 and 300 ms, and the last one gives up.
        if (waited.elapsed() > limitMs)
            return false;
        QThread::msleep(pollMs);
    }
    return true;
}

LoopbackServices::LoopbackServices()
{
    backend.script("/api/stt-token",
                   testing::MockBackend::Answer{.body = R"({"provider":"soniox","token":"t"})"});
}

void LoopbackServices::say(const QString& words)
{
    using testing::MockSpeechProvider;
    // The leading space starts a new word, while the full stop's token has none and so joins on:
    // "hello" gives " hello" and ".".
    const QString spoken = u' ' + words;
    soniox.setScript(MockSpeechProvider::speaking(
        MockSpeechProvider::Flavour::soniox,
        {JsonObject{{"text", spoken},
                    {"is_final", true},
                    {"start_ms", 200},
                    {"end_ms", 600},
                    {"language", "en"}},
         JsonObject{{"text", "."}, {"is_final", true}, {"start_ms", 600}, {"end_ms", 610}}}));
}

bool writeSettings(const QTemporaryDir& home, const QByteArray& json)
{
    QDir(home.path()).mkpath(QStringLiteral(".config/quillon"));
    QFile settings(home.filePath(QStringLiteral(".config/quillon/quillon.mac.json")));
    return settings.open(QIODevice::WriteOnly) && settings.write(json) == json.size();
}

std::optional<QString> speechFile(const QTemporaryDir& home, const QString& sentence)
{
    const QString phrase = home.filePath(QStringLiteral("phrase.wav"));
    // A program that cannot start or crashes gives a negative code, so it also counts as failure.
    // The file name is fixed: a second call with the same home overwrites the earlier phrase.
    if (QProcess::execute(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), phrase, sentence}) !=
        0)
        return std::nullopt;
    return phrase;
}

QProcessEnvironment userEnvironment(const QTemporaryDir& home, const LoopbackServices& services)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    // The desktop harness turns accessibility on for its fixtures; a user's program has it off.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "QUILLON_PLATFORM",
                             "QUILLON_DIRECT", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("QUILLON_API"), services.backend.baseAddress());
    environment.insert(QStringLiteral("QUILLON_SONIOX_REALTIME"),
                       services.soniox.address().toString());
    return environment;
}

bool startQuillon(QProcess& quillon, const QTemporaryDir& home, const LoopbackServices& services)
{
    quillon.setProcessEnvironment(userEnvironment(home, services));
    quillon.setStandardOutputFile(home.filePath(QStringLiteral("quillon.log")));
    // Append keeps the second opening of the shared log from truncating it.
    quillon.setStandardErrorFile(home.filePath(QStringLiteral("quillon.log")), QIODevice::Append);
    quillon.start(QStringLiteral(QUILLON_EXECUTABLE), {});
    return quillon.waitForStarted();
}

int finishedSessions(const QDir& data)
{
    int finished = 0;
    for (const QString& session : data.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        finished += QFileInfo::exists(data.filePath(session + QStringLiteral("/.diag.json")));
    return finished;
}

void setTalkKey(Display* x, bool down)
{
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, XK_Control_R), down ? True : False, CurrentTime);
    // Without the flush the event could wait in Xlib's buffer while the caller sleeps, and the key
    // would be held for the wrong time.
    XFlush(x);
}

QElapsedTimer dictate(Display* x, const QString& phrase)
{
    return dictate(x, phrase, kHeldMs);
}

QElapsedTimer dictate(Display* x, const QString& phrase, int heldMs)
{
    setTalkKey(x, true);
    QProcess speech;
    speech.start(QStringLiteral("paplay"),
                 {QStringLiteral("-d"), qEnvironmentVariable("QUILLON_TEST_SINK"), phrase});
    // The marker is -1, so it must be caught before it reaches msleep, which takes an unsigned
    // value.
    if (heldMs == kHeldWhileSpeaking) {
        speech.waitForFinished(kFinishLimitMs);
        QThread::msleep(kHeldAfterSpeechMs);
    } else {
        QThread::msleep(heldMs);
    }
    setTalkKey(x, false);
    QElapsedTimer sinceRelease;
    sinceRelease.start();
    // Playback outlasting the key counts in the returned timer: a 5 s phrase held for 3500 ms
    // comes back with about 1500 ms elapsed.
    speech.waitForFinished(kFinishLimitMs);
    return sinceRelease;
}

} // namespace quillon::bench
