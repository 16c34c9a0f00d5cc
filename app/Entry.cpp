#include "app/Entry.h"

#include "app/ApplicationWiring.h"
#include "app/DiagnosticIsolation.h"
#include "app/QuitSignals.h"
#include "core/Executor.h"
#include "diagnostics/CommandLine.h"
#include "vocabulary/VocabularyIsolation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>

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
    plan.arguments = argumentsWithoutVocabularyFlag(raw);
    const bool firstIsSwitch =
        plan.arguments.size() >= 2 && plan.arguments.at(1).startsWith(QStringLiteral("--"));
    plan.prepareDiagnosticRun = firstIsSwitch && isUnknownSwitch(plan.arguments.at(1));
    plan.lineBufferedOutput = firstIsSwitch;
    plan.command = registry.match(plan.arguments);
    if (!plan.command) {
        for (qsizetype i = 1; i < raw.size(); ++i) {
            if (isUnknownSwitch(raw.at(i))) {
                plan.refused = raw.at(i);
                break;
            }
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
    if (gui)
        return std::make_unique<QApplication>(argc, argv);
    return std::make_unique<QCoreApplication>(argc, argv);
}

// Ends the process from the main thread, so exit handlers never race the event loop.
void exitOnMain(int status)
{
    mainExecutor().post([status] { std::exit(status); });
}

} // namespace

void runCommand(const Switch& command, int& argc, char** argv)
{
    const auto application = makeApplication(command, argc, argv);
    switch (command.mode) {
    case RunMode::Sync:
        command.run();
        std::exit(0);
    case RunMode::Check:
    case RunMode::SelfExiting:
        std::exit(command.run());
    case RunMode::SyncThenEventLoop:
        command.run();
        std::exit(QCoreApplication::exec());
    case RunMode::Task:
        spawn(mainExecutor(), command.runAsync(), [](int status) { std::exit(status); });
        std::exit(QCoreApplication::exec());
    case RunMode::RunLoopTask:
        spawn(command.onPool ? pool() : mainExecutor(), command.runAsync(), exitOnMain);
        std::exit(QCoreApplication::exec());
    case RunMode::PoolSemaphore: {
        std::binary_semaphore finished(0);
        spawn(pool(), command.runAsync(), [&finished](int) { finished.release(); });
        finished.acquire();
        std::exit(0);
    }
    }
    std::exit(2);
}

namespace {

// The handlers' commands post to the main executor, which needs an application object; it is
// gone again before a normal start makes its own.
void runFallbackHandlers(const SwitchRegistry& registry, const QStringList& arguments, int& argc,
                         char** argv)
{
    QCoreApplication application(argc, argv);
    for (const auto& handler : registry.handlers())
        handler(arguments);
}

} // namespace

int runEntry(int argc, char** argv)
{
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw.append(QString::fromLocal8Bit(argv[i]));

    SwitchRegistry registry;
    registerAllSwitches(registry);
    const EntryPlan plan = planEntry(raw, registry);
    diagnostics::setArguments(plan.arguments);

    if (plan.prepareDiagnosticRun) {
        removeStaleSelfCheckFiles();
        if (!plan.useVocabulary)
            installSelfCheckIsolation();
    }
    if (plan.lineBufferedOutput)
        std::setvbuf(stdout, nullptr, _IOLBF, 0);

    if (plan.command)
        runCommand(*plan.command, argc, argv);
    // On every start, the normal one too: the handlers also start clean-ups of their own.
    runFallbackHandlers(registry, plan.arguments, argc, argv);
    if (plan.refused) {
        const QByteArray message = unknownSwitchMessage(*plan.refused).toUtf8() + '\n';
        std::fwrite(message.constData(), 1, size_t(message.size()), stderr);
        return 2;
    }
    return runApplication(argc, argv);
}

} // namespace quillon::app
