#pragma once
// Telemetry in virtual time over a scripted transport, in a sandboxed home: what was queued on
// disk and what was sent, batch by batch.

#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "services/L.h"
#include "services/Telemetry.h"
#include "services/TestBuild.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedTransport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::testing {

class TelemetryFixture : public ::testing::Test
{
protected:
    TelemetryFixture()
    {
        m_localisation.preferredLanguages = QStringList{QStringLiteral("en")};
        m_hooks.region = QStringLiteral("US");
    }

    // Lets everything scheduled run out, so no flush is left waiting.
    void TearDown() override { m_time.advance(600); }

    QString queuePath() const
    {
        return m_home.path() + "/.local/share/Quillon/telemetry-queue.json";
    }

    QByteArray queueFileBytes() const
    {
        QFile file(queuePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The "words" property of each record in the queue file.
    std::vector<std::int64_t> queuedWords() const
    {
        std::vector<std::int64_t> words;
        const auto parsed = parseJson(queueFileBytes());
        if (parsed && parsed->isArray()) {
            for (const JsonValue& record : parsed->toArray())
                words.push_back(record["props"]["words"].toInteger(-1));
        }
        return words;
    }

    // The bodies sent to "api/events", in order.
    std::vector<JsonObject> sentBodies() const
    {
        std::vector<JsonObject> bodies;
        for (const HttpRequest& request : m_transport.sentTo("/api/events"))
            bodies.push_back(parseJson(request.body)->toObject());
        return bodies;
    }

    // The "words" property of each event of each batch sent.
    std::vector<std::vector<std::int64_t>> sentBatches() const
    {
        std::vector<std::vector<std::int64_t>> batches;
        for (const JsonObject& body : sentBodies()) {
            std::vector<std::int64_t> words;
            for (const JsonValue& event : body["events"].toArray())
                words.push_back(event["props"]["words"].toInteger(-1));
            batches.push_back(words);
        }
        return batches;
    }

    // A "recording" event told apart by its "words".
    static void trackRecording(std::int64_t words)
    {
        JsonObject props;
        props.insert(QStringLiteral("words"), words);
        trackEvent(QStringLiteral("recording"), props);
    }
    static void trackRecordings(std::int64_t from, std::int64_t to)
    {
        for (std::int64_t words = from; words < to; ++words)
            trackRecording(words);
    }

    static std::vector<std::int64_t> range(std::int64_t from, std::int64_t to)
    {
        std::vector<std::int64_t> values;
        for (std::int64_t value = from; value < to; ++value)
            values.push_back(value);
        return values;
    }

    QTemporaryDir m_home;
    platform::paths::ScopedSandbox m_sandbox{m_home.path()};
    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_store};
    ScopedEnvironment m_api{"QUILLON_API", "https://quillon.app"};
    LocalisationHooks m_localisation;
    TestBuildHooks m_build;
    VirtualTime m_time;
    ScriptedTransport m_transport;
    ScopedHttpTransport m_scopedTransport{m_transport};
    TelemetryHooks m_hooks;
};

} // namespace quillon::testing
