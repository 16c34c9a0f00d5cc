#pragma once
// The world a cloud suite runs in: a vocabulary store of the test's own (the Soniox
// configuration reads it), the mock backend and both mock providers, with the environment
// pointing the sessions and the commands at them.

#include "core/Files.h"
#include "core/Json.h"
#include "platform/MemoryDefaults.h"
#include "services/CurlTransport.h"
#include "tests/support/MockBackend.h"
#include "tests/support/MockSpeechProvider.h"
#include "tests/support/ScopedEnvironment.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::testing {

class MockCloudFixture : public ::testing::Test
{
protected:
    // `folderPattern` names the private temporary folder, "XXXXXX" standing for its unique part.
    explicit MockCloudFixture(const QString& folderPattern)
        : folder(privateTempRoot() + QLatin1Char('/') + folderPattern)
    {
    }

    // The backend hands out a Soniox credential and Soniox hears " Hello" and "." as final
    // tokens: the shortest exchange a run against the cloud completes with a transcript.
    void sonioxSaysHello()
    {
        backend.script("/api/stt-token",
                       MockBackend::Answer{.body = R"({"provider":"soniox","token":"t"})"});
        soniox.setScript(MockSpeechProvider::speaking(
            MockSpeechProvider::Flavour::soniox,
            {JsonObject{{"text", " Hello"},
                        {"is_final", true},
                        {"start_ms", 200},
                        {"end_ms", 600},
                        {"language", "en"}},
             JsonObject{{"text", "."}, {"is_final", true}, {"start_ms", 600}, {"end_ms", 610}}}));
    }

    QTemporaryDir folder;
    std::shared_ptr<platform::MemoryDefaults> store = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings settings{store};
    std::shared_ptr<VocabularyStore> vocabularyStore = std::make_shared<VocabularyStore>(
        folder.filePath("v.enc"), VocabularyKeySource::file(folder.filePath("v.key")), store);
    Vocabulary::ScopedReferences vocabulary{vocabularyStore, store};
    MockBackend backend;
    // A transport of the test's own: its end closes its kept connections, so the mock stops at
    // once.
    CurlTransport curl;
    ScopedHttpTransport transport{curl};
    MockSpeechProvider soniox{MockSpeechProvider::Flavour::soniox};
    MockSpeechProvider eleven{MockSpeechProvider::Flavour::elevenlabs};
    ScopedEnvironment api{"QUILLON_API", backend.baseAddress().toUtf8()};
    ScopedEnvironment direct{"QUILLON_DIRECT", std::nullopt};
    ScopedEnvironment sonioxHost{"QUILLON_SONIOX_REALTIME", soniox.address().toString().toUtf8()};
    ScopedEnvironment elevenHost{"QUILLON_ELEVENLABS_REALTIME",
                                 eleven.address().toString().toUtf8()};
};

} // namespace quillon::testing
