// Key-up to the final transcript of a cloud session, against the loopback mock providers
// answering at once: from the finish call (the key-up's hand-over) until the transcript is in
// hand. With the provider's answer immediate, the figure is the program's own share: the last
// audio and the commit going out, the reply coming back through the socket and the queue, the
// assembly, and the hops back (plus the mock's own few microseconds of work). Prints the median,
// minimum and maximum of 30 sessions per provider in milliseconds, as JSON.

#include "bench/ServeUntil.h"
#include "core/Files.h"
#include "core/GeneralPool.h"
#include "platform/MemoryDefaults.h"
#include "services/CurlTransport.h"
#include "speech/CloudTranscriber.h"
#include "tests/support/MockBackend.h"
#include "tests/support/MockSpeechProvider.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace quillon;
using quillon::bench::serveUntil;
using quillon::testing::MockBackend;
using quillon::testing::MockSpeechProvider;

namespace {

constexpr int kSessions = 30;

// One second of a loud 1 kHz tone: speech for the gate.
QByteArray tone()
{
    QByteArray pcm(32000, Qt::Uninitialized);
    for (int i = 0; i < 16000; ++i)
        qToLittleEndian<qint16>(qint16(10000 * std::sin(2 * M_PI * 1000 * i / 16000)),
                                reinterpret_cast<uchar*>(pcm.data()) + 2 * i);
    return pcm;
}

qint64 audioBytes(const std::vector<MockSpeechProvider::Frame>& frames)
{
    qint64 bytes = 0;
    for (const auto& frame : frames) {
        if (frame.kind == MockSpeechProvider::Frame::Kind::binary)
            bytes += frame.data.size();
        else if (frame.kind == MockSpeechProvider::Frame::Kind::text)
            bytes +=
                QByteArray::fromBase64(frame.object().value("audio_base_64").toString().toLatin1())
                    .size();
    }
    return bytes;
}

// Milliseconds from the finish call to the transcript, one per session; empty on a failure.
std::vector<double> measure(MockSpeechProvider::Flavour flavour, MockBackend& backend,
                            MockSpeechProvider& provider)
{
    const bool soniox = flavour == MockSpeechProvider::Flavour::soniox;
    backend.script("/api/stt-token",
                   MockBackend::Answer{.body = soniox
                                                   ? R"({"provider":"soniox","token":"t"})"
                                                   : R"({"provider":"elevenlabs","token":"t"})"});
    JsonObject word{{"text", " Hello"}, {"is_final", true}, {"start_ms", 0}, {"end_ms", 500}};
    if (!soniox)
        word = JsonObject{{"text", "Hello"}, {"type", "word"}, {"start", 0.0}, {"end", 0.5}};
    const JsonArray words{word};
    const std::optional<QString> language = QStringLiteral("en");
    provider.setScript(MockSpeechProvider::speaking(flavour, words, language));
    const QByteArray audio = tone();
    std::vector<double> milliseconds;
    for (int i = 0; i < kSessions; ++i) {
        const qint64 before = audioBytes(provider.frames());
        const auto session = CloudTranscriber::create();
        session->start();
        session->push(audio, 0);
        // The key goes up once the provider has had all the audio: what is left is the commit.
        if (!serveUntil([&] { return audioBytes(provider.frames()) - before >= audio.size(); }))
            return {};
        auto done = std::make_shared<bool>(false);
        auto transcript = std::make_shared<std::optional<TranscriptOutput>>();
        QElapsedTimer clock;
        clock.start();
        spawn(mainExecutor(), session->finish(3),
              [done, transcript](std::optional<TranscriptOutput> result) {
                  *transcript = std::move(result);
                  *done = true;
              });
        if (!serveUntil([&] { return *done; }) || !*transcript || (*transcript)->segments.empty())
            return {};
        milliseconds.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return milliseconds;
}

std::string figures(const char* name, std::vector<double> values)
{
    if (values.empty())
        return std::string("\"") + name + "\": null";
    std::sort(values.begin(), values.end());
    return QString::asprintf("\"%s\": {\"medianMs\": %.2f, \"minMs\": %.2f, \"maxMs\": %.2f}", name,
                             values[values.size() / 2], values.front(), values.back())
        .toStdString();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    ScopedGeneralPool pool;
    QTemporaryDir folder(privateTempRoot() + QStringLiteral("/cloud-bench-XXXXXX"));
    auto settings = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings scopedSettings{settings};
    Vocabulary::ScopedReferences vocabulary{
        std::make_shared<VocabularyStore>(folder.filePath("v.enc"),
                                          VocabularyKeySource::file(folder.filePath("v.key")),
                                          settings),
        settings};
    MockBackend backend;
    CurlTransport curl;
    ScopedHttpTransport transport{curl};
    MockSpeechProvider soniox(MockSpeechProvider::Flavour::soniox);
    MockSpeechProvider eleven(MockSpeechProvider::Flavour::elevenlabs);
    qputenv("QUILLON_API", backend.baseAddress().toUtf8());
    qunsetenv("QUILLON_DIRECT");
    qputenv("QUILLON_SONIOX_REALTIME", soniox.address().toString().toUtf8());
    qputenv("QUILLON_ELEVENLABS_REALTIME", eleven.address().toString().toUtf8());

    const auto sonioxFigures = measure(MockSpeechProvider::Flavour::soniox, backend, soniox);
    const auto elevenFigures = measure(MockSpeechProvider::Flavour::elevenlabs, backend, eleven);
    const std::string json = "{\"sessions\": " + std::to_string(kSessions) + ", " +
                             figures("soniox", sonioxFigures) + ", " +
                             figures("elevenlabs", elevenFigures) + "}\n";
    std::fputs(json.c_str(), stdout);
    return sonioxFigures.empty() || elevenFigures.empty() ? 1 : 0;
}
