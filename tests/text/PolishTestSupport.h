/*
 * Lets a polish test run without a network, real settings or real waiting. A test builds its
 * sentences, runs the polisher over the scripted transport, then checks the resulting texts and
 * the body that was sent. The doubles are fixture members, so each test starts with new ones.
 * Their order matters, because the scoped members are constructed from the objects declared above
 * them.
 */
#pragma once
// What the polish suites share: a transcript made of sentences, the texts of a transcript, and a
// fixture with settings, interface texts, an account link and a scripted transport in virtual
// time, with direct mode switched off.

#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "services/AccountLink.h"
#include "services/L.h"
#include "speech/TranscriptOutput.h"
#include "tests/support/RunTask.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedTransport.h"

#include <gtest/gtest.h>

namespace quillon::testing {

// Sentence n covers the second from n to n + 1. unsure is left at its default.
inline TranscriptOutput transcriptOf(const QStringList& texts)
{
    TranscriptOutput transcript;
    transcript.model = QStringLiteral("cloud-c1");
    double at = 0;
    for (const QString& text : texts) {
        SpeechSegment segment;
        segment.start = at;
        segment.end = at + 1;
        segment.text = text;
        transcript.segments.push_back(segment);
        at += 1;
    }
    return transcript;
}

inline QStringList textsOf(const TranscriptOutput& transcript)
{
    QStringList texts;
    for (const SpeechSegment& segment : transcript.segments)
        texts.append(segment.text);
    return texts;
}

// A body that does not parse falls back to a default JsonValue, so the test fails in its
// comparison instead of dereferencing a failed parse.
inline JsonObject sentBody(const HttpRequest& request)
{
    return parseJson(request.body).valueOr(JsonValue()).toObject();
}

class ScriptedPolishTest : public ::testing::Test
{
protected:
    // The language is pinned so that interface texts do not depend on the machine, and refusals
    // are ignored.
    ScriptedPolishTest()
    {
        m_localisation.preferredLanguages = QStringList{QStringLiteral("en")};
        m_account.readToken = [] { return StoredToken::found(QStringLiteral("stored-token")); };
        m_account.handleRefusal = [](int, std::optional<QString>, std::optional<QString>) {};
    }

    VirtualTime m_time;
    ScriptedTransport m_transport;
    ScopedHttpTransport m_scopedTransport{m_transport};
    // Kept as a shared pointer beside the scope, so a test can write and read settings directly.
    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_store};
    // The .test domain is reserved and does not resolve, so a request that slipped past the
    // scripted transport would reach no real server.
    ScopedEnvironment m_api{"QUILLON_API", QByteArray("https://backend.test")};
    ScopedEnvironment m_direct{"QUILLON_DIRECT", std::nullopt};
    ScopedEnvironment m_key{"OPENROUTER_API_KEY", std::nullopt};
    LocalisationHooks m_localisation;
    AccountLink m_account;
};

} // namespace quillon::testing
