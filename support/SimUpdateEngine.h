#pragma once
// A scriptable update engine: it reports only what its script tells it to, through the driver it
// was started with, and counts what the updater asked of it. Tests and the update previews play
// an update cycle with it.

#include "support/UpdateEngine.h"

#include <QStringList>

namespace quillon::support {

class SimUpdateEngine : public UpdateEngine
{
public:
    // What the engine and its standard driver were asked, in order ("check", "install", ...).
    struct Log
    {
        QStringList calls;
        int count(const QString& call) const { return int(calls.count(call)); }
    };

    SimUpdateEngine();
    ~SimUpdateEngine() override;

    std::optional<QString> start(UpdateDriver& driver) override;
    void checkForUpdates() override { m_log->calls.append(QStringLiteral("check")); }
    void checkForUpdatesInBackground() override
    {
        m_log->calls.append(QStringLiteral("backgroundCheck"));
    }
    StandardUpdateDriver& standardDriver() override { return *m_standard; }

    // The script: a start that fails with this error.
    std::optional<QString> startError;
    // The driver once started, to play the engine's reports.
    UpdateDriver* driver() const { return m_driver; }
    // Shared so that a test keeps reading it after the updater took the engine.
    std::shared_ptr<Log> log() const { return m_log; }
    // An action that notes `call` when the updater runs it.
    EngineAction noting(const QString& call) const;

private:
    class Standard;
    std::shared_ptr<Log> m_log = std::make_shared<Log>();
    std::unique_ptr<StandardUpdateDriver> m_standard;
    UpdateDriver* m_driver = nullptr;
};

} // namespace quillon::support
