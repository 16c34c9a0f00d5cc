#include "app/Entry.h"

#include "app/AppServices.h"
#include "app/ApplicationWiring.h"
#include "app/DiagnosticIsolation.h"
#include "app/scene/SceneDriver.h"
#include "core/Executor.h"
#include "core/ProcessExit.h"
#include "platform/DebugLog.h"
#include "platform/Facility.h"
#include "services/L.h"
#include "services/TestBuild.h"
#include "ui/looks/InterfaceDirection.h"
#include "ui/looks/InterfaceFont.h"
#include "vocabulary/VocabularyIsolation.h"

#include <QApplication>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <semaphore>

namespace quillon::app {

QStringList argumentsWithoutVocabularyFlag(const QStringList& raw)
{
    QStringList result;
    for (const QString& argument : raw) {
        if (argument != kUseVocabularyFlag)
            result.append(argument);
    }
    return result;
}

bool isUnknownSwitch(const QString& argument)
{
    return argument.startsWith(QStringLiteral("--")) && argument != QStringLiteral("--relaunch") &&
           argument != QStringLiteral("--eject");
}

QString unknownSwitchMessage(const QString& argument)
{
    return QStringLiteral("Quillon: 不认识的参数 ") + argument +
           QStringLiteral("，不启动 App（调试命令要在这之前处理完并退出）");
}

EntryPlan planEntry(const QStringList& raw, const SwitchRegistry& registry)
{
    EntryPlan plan;
    plan.useVocabulary = raw.contains(kUseVocabularyFlag);
    plan.arguments = Arguments(argumentsWithoutVocabularyFlag(raw), plan.useVocabulary);
    const QStringList& arguments = plan.arguments.list();
    const bool firstIsSwitch = arguments.size() >= 2 && arguments.at(1).startsWith(u"--");
    plan.prepareDiagnosticRun = firstIsSwitch && isUnknownSwitch(arguments.at(1));
    plan.lineBufferedOutput = firstIsSwitch;
    plan.command = registry.match(plan.arguments, Stage::Table);
    if (plan.command)
        return plan;
    // On every start, the normal one too: the handlers' steps start clean-ups of their own.
    plan.runsAfterTableSteps = true;
    plan.command = registry.match(plan.arguments, Stage::AfterTable);
    if (plan.command)
        return plan;
    for (qsizetype i = 1; i < raw.size(); ++i) {
        if (isUnknownSwitch(raw.at(i))) {
            plan.refused = raw.at(i);
            break;
        }
    }
    return plan;
}

namespace {

// The application object a command needs; an existing one (a test's) is used as it is.
std::unique_ptr<QCoreApplication> makeApplication(const Switch& command, int& argc, char** argv)
{
    if (QCoreApplication::instance())
        return nullptr;
    const bool gui = command.needsGui || command.mode == RunMode::Task ||
                     command.mode == RunMode::SyncThenEventLoop;
    if (gui) {
        auto application = std::make_unique<QApplication>(argc, argv);
        // A command ends with its own status: a preview's window going away must not end the
        // run first, with status 0, before the command has reported what it could not write.
        QApplication::setQuitOnLastWindowClosed(false);
        // Previews draw in the interface language's fonts and direction, as the program's
        // windows do.
        const QString language = currentUILanguage();
        ui::applyInterfaceFont(language);
        ui::applyInterfaceDirection(language);
        return application;
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

// Ends the event loop from the main thread with the task's status.
void quitOnMain(int status)
{
    mainExecutor().post([status] { QCoreApplication::exit(status); });
}

int runSync(const Switch& command, const Arguments& arguments)
{
    return std::get<SyncCommand>(command.run)(arguments);
}

Task<int> runAsync(const Switch& command, const Arguments& arguments)
{
    return std::get<AsyncCommand>(command.run)(arguments);
}

} // namespace

int runCommand(const Switch& command, const Arguments& arguments, int& argc, char** argv)
{
    const auto application = makeApplication(command, argc, argv);
    switch (command.mode) {
    case RunMode::Sync:
        runSync(command, arguments);
        return 0;
    case RunMode::Check:
    case RunMode::SelfExiting:
        return runSync(command, arguments);
    case RunMode::SyncThenEventLoop:
        runSync(command, arguments);
        return QCoreApplication::exec();
    case RunMode::Task:
    case RunMode::RunLoopTask: {
        Executor& executor =
            command.mode == RunMode::RunLoopTask && command.onPool ? pool() : mainExecutor();
        spawn(executor, runAsync(command, arguments), quitOnMain);
        return QCoreApplication::exec();
    }
    case RunMode::PoolSemaphore: {
        std::binary_semaphore finished(0);
        spawn(pool(), runAsync(command, arguments), [&finished](int) { finished.release(); });
        finished.acquire();
        return 0;
    }
    }
    return 2;
}

namespace {

int refuse(const QString& argument)
{
    const QByteArray message = unknownSwitchMessage(argument).toUtf8() + '\n';
    std::fwrite(message.constData(), 1, size_t(message.size()), stderr);
    return 2;
}

// Everything the entry does once the plan and the preparation stand; the services are built
// first and torn down when it returns.
int dispatch(const EntryPlan& plan, const SwitchRegistry& registry, int& argc, char** argv,
             AppServices& services)
{
    if (plan.runsAfterTableSteps)
        registry.runAfterTableSteps();
    if (plan.command)
        return runCommand(*plan.command, plan.arguments, argc, argv);
    if (plan.refused)
        return refuse(*plan.refused);
    // A scene of the simulated desktop plays its timeline instead of the tray program.
    if (platform::simulatedDesktop() && qEnvironmentVariableIsSet("QUILLON_SIM_SCENE"))
        return runScene(qEnvironmentVariable("QUILLON_SIM_SCENE"), argc, argv);
    return runApplication(argc, argv, services);
}

} // namespace

int runEntry(int argc, char** argv, const SwitchRegistry& registry)
{
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw.append(QString::fromLocal8Bit(argv[i]));

    const EntryPlan plan = planEntry(raw, registry);
    platform::setDebugLogging(TestBuild::debugLog() ? platform::DebugLogging::On
                                                    : platform::DebugLogging::Off);
    std::shared_ptr<SelfCheckIsolation> isolation;
    if (plan.prepareDiagnosticRun) {
        removeStaleSelfCheckFiles();
        if (!plan.useVocabulary)
            isolation = std::make_shared<SelfCheckIsolation>();
    }
    if (plan.lineBufferedOutput)
        std::setvbuf(stdout, nullptr, _IOLBF, 0);

    AppServices services;
    const int status = dispatch(plan, registry, argc, argv, services);
    std::fflush(stdout);
    // Work still running past the bound keeps reading the isolated settings and vocabulary, never
    // the user's.
    if (!services.stop() && isolation)
        keepToProcessEnd(std::move(isolation));
    return status;
}

int runEntry(int argc, char** argv)
{
    SwitchRegistry registry;
    registerAllSwitches(registry);
    return runEntry(argc, argv, registry);
}

} // namespace quillon::app
