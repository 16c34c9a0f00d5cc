#pragma once
// What the cloud session suites share: espeak-ng speech made at test time, a session fed at a
// chosen pace, and waits that serve Qt's events (the sockets) with a real-time bound.

#include "core/Task.h"
#include "core/VirtualTime.h"
#include "speech/CloudTranscriber.h"
#include "tests/support/MockSpeechProvider.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <functional>

namespace quillon::testing {

// A WAV file of the phrase spoken by espeak-ng, in the folder.
QString spokenFile(const QTemporaryDir& folder, const QString& phrase);
// Its audio as 16 kHz 16-bit little-endian PCM.
QByteArray spokenPcm(const QString& wavFile);

// Starts the session, pushes the PCM in 100 ms pieces with a real pause between them (none for
// 0), and finishes it with the limit.
Task<std::optional<TranscriptOutput>> streamAndFinish(std::shared_ptr<CloudTranscriber> session,
                                                      QByteArray pcm, double pauseSeconds,
                                                      double finishLimit);

// Serves Qt events and the virtual time's due work, without moving the clock, until `done`
// holds or `realSeconds` passed; false then.
bool serveUntil(VirtualTime* time, const std::function<bool()>& done, double realSeconds = 5);

using Frames = std::vector<MockSpeechProvider::Frame>;
bool endsWithClose(const Frames& frames);

} // namespace quillon::testing
