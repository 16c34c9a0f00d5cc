#pragma once
// Dictations into the real program on the headless desktop, for the benchmarks that run it as a
// user starts it: a fresh home folder, the loopback mock backend and Soniox service, the talk key
// (Right Ctrl) held with XTest while espeak-ng speech plays into the microphone's sink.

#include "tests/support/MockBackend.h"
#include "tests/support/MockSpeechProvider.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <optional>

// Xlib's display; its header stays out of Qt's way (it defines macros Qt's headers use as names).
typedef struct _XDisplay Display;

namespace quillon::bench {

inline constexpr int kHeldMs = 3500;
inline constexpr int kStartLimitMs = 30000;
inline constexpr int kFinishLimitMs = 60000;
inline constexpr int kPollMs = 100;

// Polls the condition until it holds or the limit has passed, and says whether it held.
bool waitFor(const std::function<bool()>& condition, int limitMs, int pollMs = kPollMs);

// The loopback services of a cloud dictation: the backend hands out a Soniox token, and the
// Soniox service answers each finalize with what it was told to say.
struct LoopbackServices
{
    LoopbackServices();
    // The provider hears these words, then a full stop, in every later dictation.
    void say(const QString& words);

    testing::MockBackend backend;
    testing::MockSpeechProvider soniox{testing::MockSpeechProvider::Flavour::soniox};
};

// The program's settings file in the home folder, as a user's earlier runs left it.
bool writeSettings(const QTemporaryDir& home, const QByteArray& json);

// The sentence spoken by espeak-ng into a WAV file in the home folder; none when it failed.
std::optional<QString> speechFile(const QTemporaryDir& home, const QString& sentence);

QProcessEnvironment userEnvironment(const QTemporaryDir& home, const LoopbackServices& services);

// Starts the program as a user would, its output in "quillon.log" of the home folder.
bool startQuillon(QProcess& quillon, const QTemporaryDir& home, const LoopbackServices& services);

// The sessions in the data folder whose diagnostics are written: the last file of a dictation,
// once its result was delivered.
int finishedSessions(const QDir& data);

void setTalkKey(Display* x, bool down);

// Holds the talk key while the phrase plays into the microphone's sink; the timer given back
// started as the key went up.
QElapsedTimer dictate(Display* x, const QString& phrase);
// The same, the key held `heldMs`, or with kHeldWhileSpeaking until the phrase has played and a
// moment after, as a user lets go once done speaking.
inline constexpr int kHeldWhileSpeaking = -1;
inline constexpr int kHeldAfterSpeechMs = 300;
QElapsedTimer dictate(Display* x, const QString& phrase, int heldMs);

} // namespace quillon::bench
