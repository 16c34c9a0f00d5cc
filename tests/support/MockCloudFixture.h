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
        : m_folder(privateTempRoot() + QLatin1Char('/') + folderPattern)
    {
    }

    // The backend hands out a Soniox credential and Soniox hears " Hello" and "." as final
    // tokens: the shortest exchange a run against the cloud completes with a transcript.
    void sonioxSaysHello()
    {
        m_backend.script("/api/stt-token",
                         MockBackend::Answer{.body = R"({"provider":"soniox","token":"t"})"});
        m_soniox.setScript(MockSpeechProvider::speaking(
            MockSpeechProvider::Flavour::soniox,
            {JsonObject{{"text", " Hello"},
                        {"is_final", true},
                        {"start_ms", 200},
                        {"end_ms", 600},
                        {"language", "en"}},
             JsonObject{{"text", "."}, {"is_final", true}, {"start_ms", 600}, {"end_ms", 610}}}));
    }

    QTemporaryDir m_folder;
    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_store};
    std::shared_ptr<VocabularyStore> m_vocabularyStore = std::make_shared<VocabularyStore>(
        m_folder.filePath("v.enc"), VocabularyKeySource::file(m_folder.filePath("v.key")), m_store);
    Vocabulary::ScopedReferences m_vocabulary{m_vocabularyStore, m_store};
    MockBackend m_backend;
    // A transport of the test's own: its end closes its kept connections, so the mock stops at
    // once.
    CurlTransport m_curl;
    ScopedHttpTransport m_transport{m_curl};
    MockSpeechProvider m_soniox{MockSpeechProvider::Flavour::soniox};
    MockSpeechProvider m_eleven{MockSpeechProvider::Flavour::elevenlabs};
    ScopedEnvironment m_api{"QUILLON_API", m_backend.baseAddress().toUtf8()};
    ScopedEnvironment m_direct{"QUILLON_DIRECT", std::nullopt};
    ScopedEnvironment m_sonioxHost{"QUILLON_SONIOX_REALTIME",
                                   m_soniox.address().toString().toUtf8()};
    ScopedEnvironment m_elevenHost{"QUILLON_ELEVENLABS_REALTIME",
                                   m_eleven.address().toString().toUtf8()};
};

} // namespace quillon::testing
