/*
 * Fills the registry with the diagnostic switches, in one function per group of commands. A row
 * joins a name and the entry's run settings to a small adapter that picks the command's parameters
 * out of Arguments; registering runs no command. registerAllSwitches calls every group, and
 * SwitchRegistry::add sorts the rows by stage and order, so the sequence of calls counts only
 * between rows equal in both. Table rows are matched first, and the AfterTable rows of the import,
 * talk-key and tone groups follow.
 */
#include "app/SwitchRegistry.h"

#include "app/AccessibilityAdapter.h"
#include "app/TrayStatusItem.h"
#include "core/Clock.h"
#include "diagnostics/account/AccountScenarios.h"
#include "diagnostics/account/AdminGateCheck.h"
#include "diagnostics/account/AuthTest.h"
#include "diagnostics/account/BackendCheck.h"
#include "diagnostics/account/ObfCheck.h"
#include "diagnostics/contribution/ContribAudioCheck.h"
#include "diagnostics/contribution/ContribCheck.h"
#include "diagnostics/contribution/ContribRemovedCheck.h"
#include "diagnostics/contribution/ContribRowCheck.h"
#include "diagnostics/contribution/ContribTest.h"
#include "diagnostics/interface/ActionLinePreview.h"
#include "diagnostics/interface/CaptureBench.h"
#include "diagnostics/interface/CaptureFeedbackCheck.h"
#include "diagnostics/interface/CapturePreview.h"
#include "diagnostics/interface/LearnTaskCheck.h"
#include "diagnostics/interface/MainPreview.h"
#include "diagnostics/interface/OnboardingPreview.h"
#include "diagnostics/interface/PillNoticeCheck.h"
#include "diagnostics/interface/PillPreview.h"
#include "diagnostics/interface/RecoveryPreview.h"
#include "diagnostics/learning/EditCheck.h"
#include "diagnostics/learning/LearnCheck.h"
#include "diagnostics/learning/LearnTest.h"
#include "diagnostics/learning/LearnTrackCheck.h"
#include "diagnostics/learning/LearnWordingCheck.h"
#include "diagnostics/paste/AXProbeCommands.h"
#include "diagnostics/paste/FocusCommands.h"
#include "diagnostics/paste/FocusDecisionCheck.h"
#include "diagnostics/paste/InputSurvey.h"
#include "diagnostics/paste/PasteCommands.h"
#include "diagnostics/paste/PasteContextCheck.h"
#include "diagnostics/paste/PastePreviews.h"
#include "diagnostics/paste/PasteVerifyCheck.h"
#include "diagnostics/paste/ReadWindowCommand.h"
#include "diagnostics/paste/WebPasteCheck.h"
#include "diagnostics/paste/WindowCheck.h"
#include "diagnostics/pointing/ActionLineCheck.h"
#include "diagnostics/pointing/CaptureTimeline.h"
#include "diagnostics/pointing/LiveTest.h"
#include "diagnostics/pointing/MultiScreenCheck.h"
#include "diagnostics/pointing/PointerDemo.h"
#include "diagnostics/pointing/PointerModeCheck.h"
#include "diagnostics/pointing/PointerPreviewCommand.h"
#include "diagnostics/pointing/PointingFlings.h"
#include "diagnostics/pointing/PointingReplay.h"
#include "diagnostics/pointing/PointingSim.h"
#include "diagnostics/pointing/ScrollCheck.h"
#include "diagnostics/recording/AudioStartCheck.h"
#include "diagnostics/recording/DuckChecks.h"
#include "diagnostics/recording/FnPriorityCheck.h"
#include "diagnostics/recording/RecordingCountsCheck.h"
#include "diagnostics/recording/ShortcutConflictsCheck.h"
#include "diagnostics/screen/ScreenContextCheck.h"
#include "diagnostics/screen/ScreenFilterCheck.h"
#include "diagnostics/screen/ScreenReadProbe.h"
#include "diagnostics/speech/CloudStreamCommands.h"
#include "diagnostics/speech/ParagraphCheck.h"
#include "diagnostics/speech/PolishBench.h"
#include "diagnostics/speech/PolishCheck.h"
#include "diagnostics/speech/PolishInput.h"
#include "diagnostics/speech/ProcessCommand.h"
#include "diagnostics/speech/RetranscribeCommand.h"
#include "diagnostics/speech/ToneCheck.h"
#include "diagnostics/speech/TranscriptionChecks.h"
#include "diagnostics/support/CaseLines.h"
#include "diagnostics/support/MainLoopRun.h"
#include "diagnostics/vocabulary/VocabImportCommand.h"
#include "diagnostics/vocabulary/VocabImportPreview.h"
#include "diagnostics/vocabulary/VocabIsolationCheck.h"
#include "diagnostics/vocabulary/VocabularyStoreSelfTest.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"
#include "recording/AudioDucker.h"

namespace quillon::app {

namespace {

using namespace diagnostics;

// Rows here are written with designated initialisers, which C++ accepts only in the order the
// fields are declared in Switch: name, minimumCount, mode, order, stage, onPool, needsGui, run. A
// field left out takes its default from Switch, so a short row means a minimum count of 2,
// SelfExiting, the Table stage, the main thread and no GUI.
void registerListSwitches(SwitchRegistry& registry)
{
    // The command gets the whole argument list, program path and switch included, so its own
    // values start at index 2.
    registry.add({.name = QStringLiteral("--obf-check"),
                  .minimumCount = 2,
                  .mode = RunMode::SelfExiting,
                  .order = 23,
                  .run = [](const Arguments& arguments) { return runObfCheck(arguments.list()); }});
}

// The minimum count includes the program path and the switch, so 3 means one value is required.
// With "--polish-input" alone the list has length 2, match passes the row over, and value(2) is
// never read for a missing file. Both bench names take the whole Arguments, since their shared
// runner has to look at the switch itself.
void registerPolishSwitches(SwitchRegistry& registry)
{
    registry.add(
        {.name = QStringLiteral("--polish-input"),
         .minimumCount = 3,
         .mode = RunMode::SelfExiting,
         .order = 37,
         .run = [](const Arguments& arguments) { return runPolishInput(arguments.value(2)); }});
    registry.add(
        {.name = QStringLiteral("--polish-check"),
         .minimumCount = 3,
         .mode = RunMode::SelfExiting,
         .order = 41,
         .run = [](const Arguments& arguments) { return runPolishCheck(arguments.value(2)); }});
    // One command under two names: the runner tells them apart by the switch.
    for (const auto& [name, order] : {std::pair{"--polish", 42}, std::pair{"--polish-bench", 43}})
        registry.add({.name = QString::fromLatin1(name),
                      .minimumCount = 3,
                      .mode = RunMode::RunLoopTask,
                      .order = order,
                      .onPool = true,
                      .run = runPolishCommand});
}

// PoolSemaphore blocks the main thread until the command is done, so a command in that mode must
// not wait for anything that runs on the main thread: both would wait for ever. It also ends with
// status 0. A command whose own status has to reach the caller needs another mode, as the cloud
// stream below shows with RunLoopTask.
void registerTranscriptionSwitches(SwitchRegistry& registry)
{
    registry.add({.name = QStringLiteral("--transcribe"),
                  .minimumCount = 3,
                  .mode = RunMode::PoolSemaphore,
                  .order = 13,
                  .run = runTranscribe});
    registry.add({.name = QStringLiteral("--replay"),
                  .minimumCount = 3,
                  .mode = RunMode::PoolSemaphore,
                  .order = 14,
                  .run = runReplay});
    // Its bad options end it with status 1, so the entry waits for its own status.
    registry.add({.name = QStringLiteral("--cloud-stream"),
                  .minimumCount = 3,
                  .mode = RunMode::RunLoopTask,
                  .order = 14,
                  .onPool = true,
                  .run = runCloudStream});
    // A failed stream does not show in the exit status in this mode; it has to be read from what
    // the command reports.
    registry.add({.name = QStringLiteral("--local-stream"),
                  .minimumCount = 3,
                  .mode = RunMode::PoolSemaphore,
                  .order = 16,
                  .run = runLocalStream});
}

// The rows need not stand in the sequence of their order values, as add sorts them. Since match
// compares names and all names differ, order does not change which command runs; it settles the
// sequence of comparison and of the list that switches() gives.
void registerPointingSwitches(SwitchRegistry& registry)
{
    // The runner gives true when its cases held, while a Check command must give 0 for that.
    // Returned as it is, true would become 1 and a good run would count as failed, hence the
    // conditional. Checks that return an int already give a status and are passed on unchanged.
    registry.add(
        {.name = QStringLiteral("--pointer-mode-check"),
         .mode = RunMode::Check,
         .order = 28,
         .run = [](const Arguments&) { return runPointerModeCheck(standardOutput()) ? 0 : 1; }});
    // No mode is set, so the row is SelfExiting and the number the command returns is the exit
    // status.
    registry.add(
        {.name = QStringLiteral("--pointing-fling-grid"), .order = 31, .run = [](const Arguments&) {
             return runPointingFlingGrid(true, true, standardOutput());
         }});
    registry.add({.name = QStringLiteral("--learn-task-check"),
                  .mode = RunMode::Check,
                  .order = 34,
                  .run = [](const Arguments&) { return runLearnTaskCheckInRealTime(); }});
    registry.add({.name = QStringLiteral("--pointing-sim"),
                  .order = 32,
                  .run = [](const Arguments&) { return runPointingSim(standardOutput()); }});
    registry.add(
        {.name = QStringLiteral("--multi-screen-check"),
         .mode = RunMode::Check,
         .order = 29,
         .run = [](const Arguments&) { return runMultiScreenCheck(standardOutput()) ? 0 : 1; }});
    registry.add({.name = QStringLiteral("--pointing-corpus"),
                  .order = 30,
                  .run = [](const Arguments& arguments) {
                      // The folder stands behind the number, so it can be given only together with
                      // one. "--pointing-corpus 0.8 /tmp/runs" takes both values;
                      // "--pointing-corpus 0.8" reads the program's data folder, and the bare
                      // switch reads that folder with 0.5. The size test is needed because the
                      // minimum count guarantees only the switch itself.
                      const QString folder =
                          arguments.size() > 3 ? arguments.value(3) : platform::paths::dataFolder();
                      return runPointingCorpus(folder, arguments.numericArgument(1).value_or(0.5),
                                               standardOutput());
                  }});
    registry.add({.name = QStringLiteral("--pointer-preview"),
                  .minimumCount = 3,
                  .mode = RunMode::SelfExiting,
                  .order = 56,
                  .run = [](const Arguments& arguments) {
                      // The background is optional: with only the required value the list has
                      // length 3 and the command is given none, which differs from an empty path.
                      const std::optional<QString> background =
                          arguments.size() > 3 ? std::optional(arguments.value(3)) : std::nullopt;
                      return runPointerPreview(arguments.value(2), background);
                  }});
    registry.add({.name = QStringLiteral("--pointer-demo"),
                  .minimumCount = 3,
                  .mode = RunMode::Task,
                  .order = 57,
                  .run = [](const Arguments& arguments) -> Task<int> {
                      // The numbers after the folder, when there are two, are the start point.
                      std::vector<double> numbers;
                      // Arguments that give no number are skipped, so other words may stand
                      // between the two. Only the first two numbers are used, as x and y: "out 120
                      // 80" starts at (120, 80), while "out 120" leaves the start empty and the
                      // choice to the demo.
                      for (qsizetype i = 2; i + 1 < arguments.size(); ++i) {
                          if (const auto number = arguments.numericArgument(i))
                              numbers.push_back(*number);
                      }
                      std::optional<QPointF> start;
                      // Both numbers must be there before either is read; indexing the vector with
                      // fewer would be undefined behaviour.
                      if (numbers.size() >= 2)
                          start = QPointF(numbers[0], numbers[1]);
                      Task<int> demo = runPointerDemo(arguments.value(2), start, standardOutput());
                      co_return co_await std::move(demo);
                  }});
    registry.add({.name = QStringLiteral("--pointing-replay"),
                  .minimumCount = 3,
                  .mode = RunMode::SelfExiting,
                  .order = 33,
                  .run = [](const Arguments& arguments) {
                      // The number is handed over as an optional, so the command can tell a
                      // missing value from a zero and choose its own default.
                      return runPointingReplay(arguments.value(2), arguments.numericArgument(2),
                                               standardOutput());
                  }});
}

void registerInputSwitches(SwitchRegistry& registry)
{
    // Sync means status 0 at the end, so conflicts are to be read in the output and not in the
    // exit status.
    registry.add({.name = QStringLiteral("--shortcut-conflicts"),
                  .mode = RunMode::Sync,
                  .order = 10,
                  .run = [](const Arguments&) { return input::runShortcutConflicts(); }});
    // The talk keys' own handler, second after the table.
    registry.add({.name = QStringLiteral("--fn-priority-check"),
                  .mode = RunMode::Check,
                  .order = 2,
                  .stage = Stage::AfterTable,
                  .run = [](const Arguments&) {
                      // The check is given the platform's workspace and input events from here and
                      // so runs against the real ones.
                      return input::runFnPriorityCheck(platform::workspace(),
                                                       platform::inputEvents());
                  }});
}

// The three checks run synchronously, while the test is a task under the event loop. Two of the
// checks are named directly as the row's command, which works because they already take Arguments
// and return an int; the others need a lambda to adapt their parameters.
void registerLearningSwitches(SwitchRegistry& registry)
{
    registry.add({.name = QStringLiteral("--learn-check"),
                  .mode = RunMode::SelfExiting,
                  .order = 49,
                  .run = runLearnCheckCommand});
    registry.add({.name = QStringLiteral("--learn-track-check"),
                  .mode = RunMode::SelfExiting,
                  .order = 51,
                  .run = runLearnTrackCheckCommand});
    registry.add({.name = QStringLiteral("--learn-test"),
                  .minimumCount = 3,
                  .mode = RunMode::Task,
                  .order = 52,
                  .run = [](const Arguments& arguments) -> Task<int> {
                      // This lambda is a plain function and no coroutine: it has no co_await or
                      // co_return and passes on the task that runLearnTest made. The result type
                      // Task<int> makes the row hold an AsyncCommand, which the Task mode needs.
                      return runLearnTest(arguments.value(2));
                  }});
    registry.add({.name = QStringLiteral("--learn-wording-check"),
                  .mode = RunMode::Check,
                  .order = 50,
                  .run = [](const Arguments&) { return runLearnWordingCheck(); }});
}

// The four account commands are tasks on the main thread under the GUI event loop; the gate check
// needs no loop and runs synchronously. Orders 60 to 63 are also used by the pill group. That
// group is registered earlier, so at 60 "--pill-notice-check" stands before "--auth-test".
void registerAccountSwitches(SwitchRegistry& registry)
{
    registry.add({.name = QStringLiteral("--auth-test"),
                  .mode = RunMode::Task,
                  .order = 60,
                  .run = [](const Arguments&) { return runAuthTest(); }});
    registry.add({.name = QStringLiteral("--backend-check"),
                  .mode = RunMode::Task,
                  .order = 61,
                  .run = [](const Arguments&) { return runBackendCheck(); }});
    registry.add({.name = QStringLiteral("--account-check"),
                  .mode = RunMode::Task,
                  .order = 62,
                  .run = [](const Arguments&) { return runAccountCheck(); }});
    registry.add({.name = QStringLiteral("--account-scenarios"),
                  .mode = RunMode::Task,
                  .order = 63,
                  .run = [](const Arguments&) { return runAccountScenarios(); }});
    registry.add({.name = QStringLiteral("--admin-gate-check"),
                  .mode = RunMode::Check,
                  .order = 24,
                  .run = [](const Arguments&) { return runAdminGateCheck(); }});
}

void registerHistorySwitches(SwitchRegistry& registry)
{
    registry.add({.name = QStringLiteral("--recording-counts-check"),
                  .mode = RunMode::Check,
                  .order = 53,
                  .run = [](const Arguments&) { return runRecordingCountsCheck(); }});
    // The command runs on the pool, so the main thread's run loop stays free to serve work sent to
    // it. In contrast to PoolSemaphore, its own status becomes the exit status.
    registry.add({.name = QStringLiteral("--process"),
                  .minimumCount = 3,
                  .mode = RunMode::RunLoopTask,
                  .order = 65,
                  .onPool = true,
                  .run = runProcess});
}

// The checks of the session's text and screen rules.
void registerSessionCheckSwitches(SwitchRegistry& registry)
{
    // The required file is checked by the minimum count alone; the lambda does not test for it
    // again. Lowering the count would let the command start with no file name.
    registry.add(
        {.name = QStringLiteral("--edit-check"),
         .minimumCount = 3,
         .mode = RunMode::SelfExiting,
         .order = 52,
         .run = [](const Arguments& arguments) { return runEditCheck(arguments.value(2)); }});
    registry.add({.name = QStringLiteral("--paragraph-report"),
                  .mode = RunMode::SelfExiting,
                  .order = 54,
                  .run = [](const Arguments&) { return runParagraphReport(); }});
    registry.add({.name = QStringLiteral("--paragraph-check"),
                  .mode = RunMode::Check,
                  .order = 55,
                  .run = [](const Arguments&) { return runParagraphCheck(); }});
    registry.add({.name = QStringLiteral("--scroll-check"),
                  .mode = RunMode::Check,
                  .order = 27,
                  .run = [](const Arguments&) { return runScrollCheck(); }});
    // Takes Arguments as they are, and with the default minimum count it also runs without a
    // value, so handling a missing one is up to the command.
    registry.add({.name = QStringLiteral("--screen-read"),
                  .mode = RunMode::SelfExiting,
                  .order = 38,
                  .run = runScreenRead});
    registry.add({.name = QStringLiteral("--screen-context-check"),
                  .mode = RunMode::Check,
                  .order = 39,
                  .run = [](const Arguments&) { return runScreenContextCheck(); }});
    registry.add({.name = QStringLiteral("--screen-filter-check"),
                  .mode = RunMode::Check,
                  .order = 40,
                  .run = [](const Arguments& arguments) {
                      // The file is optional. A list of length 2 passes none, a longer one passes
                      // argument 2; arguments after that are ignored here.
                      return runScreenFilterCheck(
                          arguments.size() > 2 ? std::optional(arguments.value(2)) : std::nullopt);
                  }});
}

void registerPasteSwitches(SwitchRegistry& registry)
{
    // The press value is a named option and not a position, so it is looked up by its name, and
    // the command is told when it is absent.
    registry.add({.name = QStringLiteral("--copy"),
                  .minimumCount = 3,
                  .mode = RunMode::Task,
                  .order = 2,
                  .run = [](const Arguments& arguments) {
                      // A reference into the entry's arguments, which outlive the task.
                      return runCopy(arguments.list().at(2), arguments.numericOption("--press"),
                                     standardOutput());
                  }});
    // Only the text at argument 2 is used, so a text with blanks must be quoted in the shell to
    // arrive whole.
    registry.add({.name = QStringLiteral("--preview"),
                  .minimumCount = 3,
                  .mode = RunMode::SelfExiting,
                  .order = 6,
                  .run = [](const Arguments& arguments) {
                      return runPreview(arguments.value(2), standardOutput());
                  }});
    registry.add({.name = QStringLiteral("--paste-preview"),
                  .minimumCount = 3,
                  .mode = RunMode::Task,
                  .order = 16,
                  .run = [](const Arguments& arguments) {
                      return runPastePreview(arguments, standardOutput());
                  }});
    // Running the cases and printing them are two steps: the first gives the results, the second
    // reports them and turns them into the status the entry returns.
    registry.add(
        {.name = QStringLiteral("--paste-context-check"),
         .mode = RunMode::Check,
         .order = 20,
         .run = [](const Arguments&) { return printPasteContextCheck(runPasteContextCases()); }});
    registry.add({.name = QStringLiteral("--paste-test"),
                  .minimumCount = 3,
                  .mode = RunMode::Task,
                  .order = 3,
                  .run = [](const Arguments& arguments) {
                      // at() must not be called past the end of the list. The minimum count of 3
                      // guarantees that index 2 exists, so the two have to be changed together.
                      return runPasteTest(arguments.list().at(2), arguments.numericArgument(2),
                                          standardOutput());
                  }});
}

// These previews draw, so needsGui asks the entry for a GUI application object before the command
// runs. The menu preview is finished when its function returns; the main window and onboarding
// previews are tasks that go on under the event loop. Without the flag they would create GUI
// objects with no GUI application behind them, which Qt does not allow.
void registerControllerSwitches(SwitchRegistry& registry)
{
    registry.add(
        {.name = QStringLiteral("--menu-preview"),
         .minimumCount = 3,
         .mode = RunMode::SelfExiting,
         .order = 11,
         .needsGui = true,
         .run = [](const Arguments& arguments) { return runMenuPreview(arguments.value(2)); }});
    // Needs two values after the switch: program path, switch and both values make the length of
    // 4. With only one value the row does not match.
    registry.add(
        {.name = QStringLiteral("--main-preview"),
         .minimumCount = 4,
         .mode = RunMode::Task,
         .order = 28,
         .needsGui = true,
         .run = [](const Arguments& arguments) -> Task<int> { return runMainPreview(arguments); }});
    registry.add({.name = QStringLiteral("--onboarding-preview"),
                  .minimumCount = 3,
                  .mode = RunMode::Task,
                  .order = 28,
                  .needsGui = true,
                  .run = [](const Arguments& arguments) -> Task<int> {
                      return runOnboardingPreview(arguments);
                  }});
}

// Checks, reports and previews share this group, and the mode tells them apart: a Check gives 1
// when a case fails, a Sync command ends with 0, and a SelfExiting preview returns its own status.
// Only rows that draw ask for a GUI application object, so the others can run without one.
void registerPillSwitches(SwitchRegistry& registry)
{
    registry.add({.name = QStringLiteral("--pill-notice-check"),
                  .mode = RunMode::Check,
                  .order = 60,
                  .run = [](const Arguments&) { return runPillNoticeCheckInRealTime(); }});
    registry.add({.name = QStringLiteral("--capture-bench"),
                  .mode = RunMode::Check,
                  .order = 63,
                  .run = [](const Arguments&) { return runCaptureBench(); }});
    registry.add({.name = QStringLiteral("--capture-preview"),
                  .minimumCount = 3,
                  .mode = RunMode::SelfExiting,
                  .order = 63,
                  .needsGui = true,
                  .run = [](const Arguments& arguments) {
                      return pill::runCapturePreview(arguments.value(2));
                  }});
    // Gets the full list, program path and switch included, so options beyond the switch are the
    // command's own to read.
    registry.add({.name = QStringLiteral("--capture-feedback-check"),
                  .mode = RunMode::Check,
                  .order = 62,
                  .run = [](const Arguments& arguments) {
                      return runCaptureFeedbackCheckInRealTime(arguments.list());
                  }});
    // The one Check in this group that needs a GUI application object; it is synchronous all the
    // same and has no event loop running around it.
    registry.add({.name = QStringLiteral("--action-line-check"),
                  .mode = RunMode::Check,
                  .order = 64,
                  .needsGui = true,
                  .run = [](const Arguments&) { return runActionLineCheck(); }});
    registry.add({.name = QStringLiteral("--capture-timeline"),
                  .mode = RunMode::Sync,
                  .order = 65,
                  .run = [](const Arguments&) { return runCaptureTimeline(); }});
    // Being Sync, this preview ends with status 0, unlike the capture and pill previews, whose
    // result is the exit status.
    registry.add({.name = QStringLiteral("--action-line-preview"),
                  .minimumCount = 3,
                  .mode = RunMode::Sync,
                  .order = 65,
                  .needsGui = true,
                  .run = [](const Arguments& arguments) {
                      return pill::runActionLinePreview(arguments.value(2));
                  }});
    registry.add({.name = QStringLiteral("--pill-preview"),
                  .minimumCount = 3,
                  .mode = RunMode::SelfExiting,
                  .order = 61,
                  .needsGui = true,
                  .run = [](const Arguments& arguments) {
                      // The second value is optional and is passed as none when the list has only
                      // the three required entries.
                      return pill::runPillPreview(
                          arguments.value(2),
                          arguments.size() > 3 ? std::optional(arguments.value(3)) : std::nullopt);
                  }});
}

// The key-down read of the front application, as a dictation starts it; it is kept until the
// trial is over.
std::function<void()> startKeyDownRead()
{
    // Asked anew at every call, so each trial reads the application that is in front at that
    // moment.
    std::optional<platform::RunningApplication> running = platform::workspace().frontApplication();
    // With no front application there is nothing to read, but a callable is still returned, so the
    // caller may call or drop it without testing for an empty function.
    if (!running)
        return [] {};
    const FrontApplication front{running->pid, running->bundleId, running->localizedName};
    // The adapter is a temporary and gone after this statement; the shared pointer is what
    // remains. The read is stamped with the uptime at its start.
    std::shared_ptr<ScreenContextRead> read =
        AccessibilityAdapter().startScreenContext(front, currentClock().uptime());
    // Calling this closure does nothing. Its purpose is the captured pointer: the read keeps an
    // owner for as long as the caller holds the closure, and this reference is given up when the
    // closure is destroyed.
    return [read] {};
}

void registerRecordingSwitches(SwitchRegistry& registry)
{
    // This lambda is a coroutine and takes Arguments by value, so its frame has its own copy. It
    // can be suspended and resumed without depending on how long the caller's object lives. No
    // onPool is set, so the task runs on the main thread.
    registry.add({.name = QStringLiteral("--audio-start-check"),
                  .minimumCount = 2,
                  .mode = RunMode::RunLoopTask,
                  .order = 4,
                  .run = [](Arguments arguments) -> Task<int> {
                      const auto print = diagnostics::standardOutput();
                      // A machine without the needed permissions is no failure: the command prints
                      // one line that it does not measure and ends with 0, before any trial is
                      // started.
                      if (!canMeasureAudioStart()) {
                          print(QStringLiteral("没有麦克风或录屏权限：不量"));
                          co_return 0;
                      }
                      const int trials = audioStartTrials(
                          arguments.size() > 2 ? std::optional(arguments.value(2)) : std::nullopt);
                      // startKeyDownRead is passed as a function and not called here, so the check
                      // decides when in a trial the read begins.
                      co_return co_await runAudioStartCheck(trials, startKeyDownRead, print);
                  }});
    registry.add({.name = QStringLiteral("--live-test"),
                  .minimumCount = 3,
                  .mode = RunMode::RunLoopTask,
                  .order = 5,
                  .run = [](Arguments arguments) -> Task<int> {
                      // Path and length are taken from the arguments before the first suspension
                      // and live in the coroutine's frame until the test is over.
                      const QString report = arguments.value(2);
                      const double length = liveTestLength(arguments);
                      co_return co_await runLiveTest(report, length);
                  }});
    registry.add({.name = QStringLiteral("--duck-test"),
                  .mode = RunMode::Sync,
                  .order = 25,
                  .run = [](const Arguments&) {
                      const auto print = diagnostics::standardOutput();
                      // A ducker of the command's own, on the main executor it waits on.
                      AudioDucker ducker;
                      // The ducker needs the main loop to make progress, and this synchronous
                      // command has none running around it, so the report is given runMainLoop to
                      // turn the loop itself.
                      for (const QString& line : duckReport(ducker, diagnostics::runMainLoop))
                          print(line);
                      // The report only prints; whatever its lines say, the status is 0. The route
                      // check below is the one that judges.
                      return 0;
                  }});
    registry.add({.name = QStringLiteral("--duck-route-check"),
                  .mode = RunMode::Check,
                  .order = 26,
                  .run = [](const Arguments&) {
                      // Also uses a ducker of its own, which is destroyed when the lambda returns,
                      // before the entry gets the status.
                      AudioDucker ducker;
                      return runDuckRouteCheck(ducker, diagnostics::standardOutput()) ? 0 : 1;
                  }});
}

// Most commands here already have the shape int(const Arguments&), so they are stored without a
// lambda. The result type selects the alternative in CommandBody: an int makes a SyncCommand, a
// Task<int> an AsyncCommand. It has to fit the row's mode, as nothing in the row itself compares
// the two.
void registerAccessibilitySwitches(SwitchRegistry& registry)
{
    registry.add({.name = QStringLiteral("--ax-scan"),
                  .minimumCount = 3,
                  .mode = RunMode::SelfExiting,
                  .order = 8,
                  .run = runAxScan});
    registry.add({.name = QStringLiteral("--ax-probe"),
                  .mode = RunMode::SelfExiting,
                  .order = 9,
                  .run = runAxProbe});
    registry.add({.name = QStringLiteral("--chatgpt-mode"),
                  .mode = RunMode::SelfExiting,
                  .order = 13,
                  .run = runChatGPTMode});
    registry.add({.name = QStringLiteral("--webax-check"),
                  .minimumCount = 3,
                  .mode = RunMode::SelfExiting,
                  .order = 14,
                  .run = runWebAXCheck});
    registry.add({.name = QStringLiteral("--input-survey"),
                  .mode = RunMode::SelfExiting,
                  .order = 24,
                  .run = runInputSurvey});
    registry.add({.name = QStringLiteral("--focus-probe"),
                  .minimumCount = 3,
                  .mode = RunMode::SelfExiting,
                  .order = 12,
                  .run = runFocusProbe});
    registry.add({.name = QStringLiteral("--focus-check"),
                  .mode = RunMode::SelfExiting,
                  .order = 15,
                  .run = runFocusCheck});
    registry.add({.name = QStringLiteral("--secure-input-watch"),
                  .mode = RunMode::SelfExiting,
                  .order = 17,
                  .run = runSecureInputWatch});
    registry.add({.name = QStringLiteral("--focus-decision-check"),
                  .mode = RunMode::Check,
                  .order = 18,
                  .run = [](const Arguments&) { return runFocusDecisionCheck() ? 0 : 1; }});
    registry.add({.name = QStringLiteral("--paste-verify-check"),
                  .mode = RunMode::Check,
                  .order = 20,
                  .run = [](const Arguments&) { return runPasteVerifyCheck() ? 0 : 1; }});
    registry.add({.name = QStringLiteral("--web-paste-check"),
                  .mode = RunMode::Check,
                  .order = 22,
                  .run = [](const Arguments& arguments) {
                      // The optional path goes through expandHome before the check sees it.
                      // Without a path the check is told so by none and not by an empty string.
                      return runWebPasteCheck(arguments.size() > 2
                                                  ? std::optional(expandHome(arguments.value(2)))
                                                  : std::nullopt);
                  }});
    registry.add({.name = QStringLiteral("--window-check"),
                  .mode = RunMode::Check,
                  .order = 19,
                  .run = [](const Arguments&) { return runWindowCheck() ? 0 : 1; }});
}

// The switches of the vocabulary import's handler, compared first after the table. The handler
// starts the clean-up of stale database copies whenever it is reached, whatever the switch.
void registerVocabularyImportSwitches(SwitchRegistry& registry)
{
    // Only the function is stored here. It is called when runAfterTableSteps runs, so registering
    // the switches starts no clean-up, and neither does a run that matches a table switch.
    registry.addAfterTableStep(VocabImport::startStaleCopiesRemoval);
    // The name comes from the self-test's own constant, so both stay equal if it changes. With no
    // mode set, the command's result is the exit status.
    registry.add({.name = VocabularyStoreSelfTest::kSwitch,
                  .order = 1,
                  .stage = Stage::AfterTable,
                  .run = runVocabStoreTest});
    const auto import = [](const Arguments& arguments) {
        // dispatch gets the whole list and can therefore tell from argument 1 which of the three
        // import switches was given. If it gives no status, the result is 2.
        return VocabImport::dispatch(arguments.list(), printLine).value_or(2);
    };
    // Without its session folder it ends with status 2, as the handler's other switches do.
    registry.add({.name = QStringLiteral("--retranscribe"),
                  .mode = RunMode::Task,
                  .order = 1,
                  .stage = Stage::AfterTable,
                  .run = [](const Arguments& arguments) -> Task<int> {
                      // The row keeps the default minimum count of 2, so it matches without a
                      // folder and this test is reached. With a count of 3 the switch would find
                      // no row and be refused as unknown. The test also has to come before at(2),
                      // which needs that element.
                      if (arguments.size() < 3)
                          co_return 2;
                      co_return co_await runRetranscribe(arguments.list().at(2));
                  }});
    // No row in this group raises the minimum count, so match does not catch a missing value; each
    // command has to deal with it. This one and the dump below run on the pool, the two previews
    // further down on the main thread with a GUI application object.
    registry.add(
        {.name = QStringLiteral("--read-window"),
         .mode = RunMode::RunLoopTask,
         .order = 1,
         .stage = Stage::AfterTable,
         .onPool = true,
         .run = [](const Arguments& arguments) -> Task<int> { return runReadWindow(arguments); }});
    registry.add(
        {.name = QStringLiteral("--ax-dump"),
         .mode = RunMode::RunLoopTask,
         .order = 1,
         .stage = Stage::AfterTable,
         .onPool = true,
         .run = [](const Arguments& arguments) -> Task<int> { return runAxDump(arguments); }});
    registry.add({.name = QStringLiteral("--vocab-import-preview"),
                  .mode = RunMode::Task,
                  .order = 1,
                  .stage = Stage::AfterTable,
                  .needsGui = true,
                  .run = [](const Arguments& arguments) -> Task<int> {
                      return runVocabImportPreview(arguments);
                  }});
    registry.add({.name = QStringLiteral("--recover-preview"),
                  .mode = RunMode::Task,
                  .order = 1,
                  .stage = Stage::AfterTable,
                  .needsGui = true,
                  .run = [](const Arguments& arguments) -> Task<int> {
                      return runRecoveryPreview(arguments);
                  }});
    // One body serves all three names. They are plain char pointers in this loop, so fromLatin1 is
    // used: QStringLiteral accepts only a literal written in place. The captureless lambda is
    // copied into each row.
    for (const char* name : {"--vocab-import-scan", "--vocab-import-merge", "--vocab-import-file"})
        registry.add({.name = QString::fromLatin1(name),
                      .order = 1,
                      .stage = Stage::AfterTable,
                      .run = import});
}

void registerToneSwitches(SwitchRegistry& registry)
{
    // Order 3 puts this row behind the import switches at 1 and the talk-key check at 2. Being in
    // the later stage, it is reached only after the table has given no match and the after-table
    // steps have run.
    registry.add({.name = QStringLiteral("--tone-check"),
                  .mode = RunMode::Check,
                  .order = 3,
                  .stage = Stage::AfterTable,
                  .run = [](const Arguments&) { return printToneCheck(runToneCheckCases()); }});
}

void registerContributionSwitches(SwitchRegistry& registry)
{
    // "--vocab-isolation-check" starts the program again with this switch, so its name and status
    // are used by another command: a rename or a change of mode here affects that check too.
    registry.add({.name = QStringLiteral("--contrib-check"),
                  .mode = RunMode::RunLoopTask,
                  .order = 65,
                  .onPool = true,
                  .run = [](const Arguments&) -> Task<int> { return runContribCheck(); }});
    registry.add({.name = QStringLiteral("--contrib-removed-check"),
                  .mode = RunMode::Check,
                  .order = 66,
                  .run = [](const Arguments&) { return runContribRemovedCheck(); }});
    // Shares order 66 with the check above and comes after it, because it is registered later. It
    // returns its own status and needs a GUI application object.
    registry.add({.name = QStringLiteral("--contrib-row-check"),
                  .mode = RunMode::SelfExiting,
                  .order = 66,
                  .needsGui = true,
                  .run = [](const Arguments&) { return runContribRowCheck(); }});
    registry.add({.name = QStringLiteral("--contrib-audio-check"),
                  .minimumCount = 3,
                  .mode = RunMode::SelfExiting,
                  .order = 67,
                  .run = [](const Arguments& arguments) {
                      return runContribAudioCheck(arguments.value(2));
                  }});
    // Runs on the main thread under the plain run loop, since onPool is not set; "--contrib-check"
    // has the same mode but works on the pool.
    registry.add({.name = QStringLiteral("--contrib-test"),
                  .minimumCount = 3,
                  .mode = RunMode::RunLoopTask,
                  .order = 68,
                  .run = [](const Arguments& arguments) -> Task<int> {
                      return runContribTest(arguments.value(2));
                  }});
    // It runs "--contrib-check" (among others) as a child process.
    registry.add({.name = QStringLiteral("--vocab-isolation-check"),
                  .mode = RunMode::SelfExiting,
                  .order = 69,
                  .run = [](const Arguments&) { return runVocabIsolationCheck(); }});
}

} // namespace

// Each subsystem adds one call here when its diagnostic commands land.
void registerAllSwitches(SwitchRegistry& registry)
{
    // To be called once per registry: add does not look for duplicates, so a second call would
    // enter every row again and run the import's clean-up step twice. The calls may be rearranged
    // without changing which command a switch runs; only rows with equal stage and order would
    // change places, such as "--process" and "--contrib-check", both at 65.
    registerListSwitches(registry);
    registerAccessibilitySwitches(registry);
    registerInputSwitches(registry);
    registerPointingSwitches(registry);
    registerLearningSwitches(registry);
    registerPolishSwitches(registry);
    registerHistorySwitches(registry);
    registerSessionCheckSwitches(registry);
    registerControllerSwitches(registry);
    registerPasteSwitches(registry);
    registerPillSwitches(registry);
    registerRecordingSwitches(registry);
    registerTranscriptionSwitches(registry);
    registerAccountSwitches(registry);
    registerVocabularyImportSwitches(registry);
    registerToneSwitches(registry);
    registerContributionSwitches(registry);
}

} // namespace quillon::app
