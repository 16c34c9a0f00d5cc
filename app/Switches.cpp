#include "app/SwitchRegistry.h"

#include "accessibility/Windows.h"
#include "app/RecordingCountsCheck.h"
#include "app/TrayStatusItem.h"
#include "diagnostics/AdminGateCheck.h"
#include "diagnostics/AuthTest.h"
#include "diagnostics/BackendCheck.h"
#include "diagnostics/CommandLine.h"
#include "diagnostics/FocusCommands.h"
#include "diagnostics/LearnCheck.h"
#include "diagnostics/ObfCheck.h"
#include "diagnostics/PasteCommands.h"
#include "diagnostics/PillNoticeCheck.h"
#include "diagnostics/PointerModeCheck.h"
#include "diagnostics/PointingFlings.h"
#include "diagnostics/PointingSim.h"
#include "diagnostics/PolishCheck.h"
#include "diagnostics/PolishInput.h"
#include "diagnostics/ToneCheck.h"
#include "diagnostics/TranscriptionChecks.h"
#include "input/FnPriorityCheck.h"
#include "input/ShortcutConflictsCheck.h"
#include "pill/PillPreview.h"
#include "recording/AudioDucker.h"
#include "recording/AudioStartCheck.h"
#include "recording/DuckChecks.h"
#include "vocabulary/import/VocabImportCommand.h"

#include <QEventLoop>
#include <QTimer>

namespace quillon::app {

namespace {

void registerListSwitches(SwitchRegistry& registry)
{
    registry.add({.name = QStringLiteral("--obf-check"),
                  .minimumCount = 2,
                  .mode = RunMode::SelfExiting,
                  .order = 23,
                  .run = [] { return diagnostics::runObfCheck(diagnostics::arguments()); }});
}

void registerPolishSwitches(SwitchRegistry& registry)
{
    registry.add(
        {.name = QStringLiteral("--polish-input"),
         .minimumCount = 3,
         .mode = RunMode::SelfExiting,
         .order = 37,
         .run = [] { return diagnostics::runPolishInput(diagnostics::arguments().at(2)); }});
    registry.add(
        {.name = QStringLiteral("--polish-check"),
         .minimumCount = 3,
         .mode = RunMode::SelfExiting,
         .order = 41,
         .run = [] { return diagnostics::runPolishCheck(diagnostics::arguments().at(2)); }});
}

void registerTranscriptionSwitches(SwitchRegistry& registry)
{
    registry.add({.name = QStringLiteral("--transcribe"),
                  .minimumCount = 3,
                  .mode = RunMode::PoolSemaphore,
                  .order = 13,
                  .runAsync = diagnostics::runTranscribe});
    registry.add({.name = QStringLiteral("--local-stream"),
                  .minimumCount = 3,
                  .mode = RunMode::PoolSemaphore,
                  .order = 16,
                  .runAsync = diagnostics::runLocalStream});
}

void registerPointingSwitches(SwitchRegistry& registry)
{
    using namespace diagnostics;
    registry.add({.name = QStringLiteral("--pointer-mode-check"),
                  .mode = RunMode::Check,
                  .order = 28,
                  .run = [] { return runPointerModeCheck(standardOutput()) ? 0 : 1; }});
    registry.add({.name = QStringLiteral("--pointing-fling-grid"), .order = 31, .run = [] {
                      return runPointingFlingGrid(true, true, standardOutput());
                  }});
    registry.add({.name = QStringLiteral("--pointing-sim"), .order = 32, .run = [] {
                      return runPointingSim(standardOutput());
                  }});
}

void registerInputSwitches(SwitchRegistry& registry)
{
    registry.add({.name = QStringLiteral("--shortcut-conflicts"),
                  .mode = RunMode::Sync,
                  .order = 10,
                  .run = input::runShortcutConflicts});
    registry.addHandler(2, input::fnPriorityCheck);
}

void registerLearningSwitches(SwitchRegistry& registry)
{
    // Only the single-edit mode for now: the full check needs the correction learner.
    registry.add({.name = QStringLiteral("--learn-check"),
                  .minimumCount = 4,
                  .mode = RunMode::SelfExiting,
                  .order = 49,
                  .run = [] { return diagnostics::runLearnCheckSingleEdit(); }});
}

void registerAccountSwitches(SwitchRegistry& registry)
{
    using namespace diagnostics;
    registry.add({.name = QStringLiteral("--auth-test"),
                  .mode = RunMode::Task,
                  .order = 60,
                  .runAsync = runAuthTest});
    registry.add({.name = QStringLiteral("--backend-check"),
                  .mode = RunMode::Task,
                  .order = 61,
                  .runAsync = runBackendCheck});
    registry.add({.name = QStringLiteral("--account-check"),
                  .mode = RunMode::Task,
                  .order = 62,
                  .runAsync = runAccountCheck});
    registry.add({.name = QStringLiteral("--admin-gate-check"),
                  .mode = RunMode::Check,
                  .order = 24,
                  .run = runAdminGateCheck});
}

void registerHistorySwitches(SwitchRegistry& registry)
{
    registry.add({.name = QStringLiteral("--recording-counts-check"),
                  .mode = RunMode::Check,
                  .order = 53,
                  .run = runRecordingCountsCheck});
}

void registerPasteSwitches(SwitchRegistry& registry)
{
    registry.add({.name = QStringLiteral("--copy"),
                  .minimumCount = 3,
                  .mode = RunMode::Task,
                  .order = 2,
                  .runAsync = [] {
                      return diagnostics::runCopy(diagnostics::arguments().at(2),
                                                  diagnostics::numericOption("--press"),
                                                  diagnostics::standardOutput());
                  }});
    registry.add({.name = QStringLiteral("--paste-test"),
                  .minimumCount = 3,
                  .mode = RunMode::Task,
                  .order = 3,
                  .runAsync = [] {
                      return diagnostics::runPasteTest(diagnostics::arguments().at(2),
                                                       diagnostics::numericArgument(2),
                                                       diagnostics::standardOutput());
                  }});
}

void registerControllerSwitches(SwitchRegistry& registry)
{
    registry.add({.name = QStringLiteral("--menu-preview"),
                  .minimumCount = 3,
                  .mode = RunMode::SelfExiting,
                  .order = 11,
                  .needsGui = true,
                  .run = [] { return runMenuPreview(diagnostics::arguments().at(2)); }});
}

void registerPillSwitches(SwitchRegistry& registry)
{
    registry.add({.name = QStringLiteral("--pill-notice-check"),
                  .mode = RunMode::Check,
                  .order = 60,
                  .run = diagnostics::runPillNoticeCheckInRealTime});
    registry.add({.name = QStringLiteral("--pill-preview"),
                  .minimumCount = 3,
                  .mode = RunMode::SelfExiting,
                  .order = 61,
                  .needsGui = true,
                  .run = [] {
                      const QStringList& arguments = diagnostics::arguments();
                      return pill::runPillPreview(
                          arguments.at(2),
                          arguments.size() > 3 ? std::optional(arguments.at(3)) : std::nullopt);
                  }});
}

// Serves the main loop for the given time, so the ducker's timers run.
void serveMainLoop(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

void registerRecordingSwitches(SwitchRegistry& registry)
{
    registry.add({.name = QStringLiteral("--audio-start-check"),
                  .minimumCount = 2,
                  .mode = RunMode::RunLoopTask,
                  .order = 4,
                  .runAsync = []() -> Task<int> {
                      const auto print = diagnostics::standardOutput();
                      if (!canMeasureAudioStart()) {
                          print(QStringLiteral("没有麦克风或录屏权限：不量"));
                          co_return 0;
                      }
                      const QStringList& arguments = diagnostics::arguments();
                      const int trials = audioStartTrials(
                          arguments.size() > 2 ? std::optional(arguments.at(2)) : std::nullopt);
                      // StandInScreenContextRead: the key-down read of accessibility is not built
                      // yet, so the series "with the read" run without one.
                      co_return co_await runAudioStartCheck(trials, {}, print);
                  }});
    registry.add(
        {.name = QStringLiteral("--duck-test"), .mode = RunMode::Sync, .order = 25, .run = [] {
             const auto print = diagnostics::standardOutput();
             for (const QString& line : duckReport(AudioDucker::shared(), serveMainLoop))
                 print(line);
             return 0;
         }});
    registry.add({.name = QStringLiteral("--duck-route-check"),
                  .mode = RunMode::Check,
                  .order = 26,
                  .run = [] {
                      return runDuckRouteCheck(AudioDucker::shared(), diagnostics::standardOutput())
                                 ? 0
                                 : 1;
                  }});
}

void registerAccessibilitySwitches(SwitchRegistry& registry)
{
    registry.add({.name = QStringLiteral("--focus-probe"),
                  .minimumCount = 3,
                  .mode = RunMode::SelfExiting,
                  .order = 12,
                  .run = diagnostics::runFocusProbe});
    registry.add({.name = QStringLiteral("--focus-check"),
                  .mode = RunMode::SelfExiting,
                  .order = 15,
                  .run = diagnostics::runFocusCheck});
    registry.add({.name = QStringLiteral("--secure-input-watch"),
                  .mode = RunMode::SelfExiting,
                  .order = 17,
                  .run = diagnostics::runSecureInputWatch});
    registry.add(
        {.name = QStringLiteral("--window-check"), .mode = RunMode::Check, .order = 19, .run = [] {
             return Windows::check() ? 0 : 1;
         }});
}

} // namespace

// Each subsystem adds one call here when its diagnostic commands land.
void registerAllSwitches(SwitchRegistry& registry)
{
    registerListSwitches(registry);
    registerAccessibilitySwitches(registry);
    registerInputSwitches(registry);
    registerPointingSwitches(registry);
    registerLearningSwitches(registry);
    registerPolishSwitches(registry);
    registerHistorySwitches(registry);
    registerControllerSwitches(registry);
    registerPasteSwitches(registry);
    registerPillSwitches(registry);
    registerRecordingSwitches(registry);
    registerTranscriptionSwitches(registry);
    registerAccountSwitches(registry);
    registry.addHandler(1, VocabImport::runCommand);
    registry.addHandler(3, diagnostics::toneCheck);
}

} // namespace quillon::app
