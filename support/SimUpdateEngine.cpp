/*
 * Records calls as short strings in one shared log, to which the engine, its standard driver and
 * the actions from noting() all append, so their relative order can be checked.
 */
#include "support/SimUpdateEngine.h"

namespace quillon::support {

class SimUpdateEngine::Standard : public StandardUpdateDriver
{
public:
    explicit Standard(std::shared_ptr<Log> log)
        : m_log(std::move(log))
    {
    }
    void showUserInitiatedUpdateCheck() override { note("standard.checking"); }
    void showInformationOnlyUpdate(const UpdateItem&, EngineAction) override
    {
        note("standard.informationOnly");
    }
    void showUpdateNotFound(const QString&, EngineAction) override { note("standard.notFound"); }
    void showUpdaterError(const QString&, EngineAction) override { note("standard.error"); }
    void showUpdateInFocus() override { note("standard.inFocus"); }
    void dismissUpdateInstallation() override { note("standard.dismiss"); }

private:
    void note(const char* call) { m_log->calls.append(QString::fromLatin1(call)); }
    std::shared_ptr<Log> m_log;
};

// m_log is declared before m_standard in the class, so it already exists when it is handed over
// here.
SimUpdateEngine::SimUpdateEngine()
    : m_standard(std::make_unique<Standard>(m_log))
{
}

SimUpdateEngine::~SimUpdateEngine() = default;

std::optional<QString> SimUpdateEngine::start(UpdateDriver& driver)
{
    // A scripted failure leaves no trace: no driver is kept and "start" is not logged.
    if (startError)
        return startError;
    m_driver = &driver;
    m_log->calls.append(QStringLiteral("start"));
    driver.canCheckChanged(true);
    return std::nullopt;
}

EngineAction SimUpdateEngine::noting(const QString& call) const
{
    // The action holds the log itself, not the engine, so it can still run after the engine is
    // gone.
    return [log = m_log, call] { log->calls.append(call); };
}

} // namespace quillon::support
