#pragma once
// A contribution test's own settings store with an account signed in.

#include "contribution/Consent.h"
#include "contribution/ContributeEnvironment.h"
#include "contribution/UploadQueue.h"
#include "core/Json.h"
#include "core/Task.h"
#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "services/Backend.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace quillon::testing {

class ContributionTest : public ::testing::Test
{
protected:
    ContributionTest() { store->setString(QString::fromLatin1(Contribute::kAccountKey), "acct-1"); }

    void setAccountFeature(bool on) { store->setBool(QStringLiteral("featureAccount"), on); }

    std::shared_ptr<platform::MemoryDefaults> store = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings settingsInPlace{store};
};

// Virtual time, a queue file of the test's own, the token "tok", and in place of the backend a
// script that records every request; a test answers through reply().
class ScriptedBackendTest : public ContributionTest
{
protected:
    struct Request
    {
        QString path;
        JsonObject body;
        std::optional<QString> token;
        double at; // virtual seconds
    };

    ScriptedBackendTest()
    {
        environment.queueFile = folder.filePath("queue.json");
        environment.token = [] { return std::optional<QString>("tok"); };
        environment.post = [this](QString path, JsonObject body, std::optional<QString> token) {
            requests.push_back({path, body, token, time.now()});
            return reply(requests.back());
        };
    }

    // The answer to one request: an empty object unless the test says otherwise.
    virtual Task<Backend::Reply<JsonObject>> reply(Request) { co_return JsonObject{}; }

    double now() const { return Contribute::secondsSince1970(time.wallTime()); }
    std::vector<QString> paths() const
    {
        std::vector<QString> all;
        for (const Request& request : requests)
            all.push_back(request.path);
        return all;
    }

    VirtualTime time;
    QTemporaryDir folder;
    Contribute::ContributeEnvironment environment;
    std::vector<Request> requests;
};

} // namespace quillon::testing
