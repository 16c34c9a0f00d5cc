/*
 * Runs a re-transcription over a temporary session folder and checks which files it rewrites,
 * backs up or leaves alone. The fixture lays down the files of a finished session and replaces the
 * recognition, model release and polish steps with ones that take a set virtual time and give set
 * results. A test first adjusts those results or the files, then drives run(folder) on the virtual
 * clock and reads both the outcome and the folder. Failures come back as a kind inside the result.
 * The last test goes round the replaced steps and calls the program's own recognition.
 */
#include "ui/resultcard/Retranscribe.h"

#include "core/Files.h"
#include "core/ScopedOverride.h"
#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "platform/sim/SimMediaDuration.h"
#include "platform/sim/SimRecordedMedia.h"
#include "services/CloudGate.h"
#include "services/L.h"
#include "services/SessionFiles.h"
#include "services/SessionStore.h"
#include "tests/support/RunTask.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;
using namespace quillon::ui::retranscribe;
using quillon::testing::runInVirtualTime;
using Failure = RetranscribeFailure::Kind;

namespace {

// Builds one line of the events file with sorted keys and no line feed, which the caller has to
// add. The event is taken by value, so setting shown and shot here leaves the caller's event
// alone.
QString eventLine(InputEvent event, bool shown, std::optional<std::int64_t> shot)
{
    event.shown = shown;
    event.shot = shot;
    return QString::fromUtf8(writeJson(JsonValue(event.toJson()), {.sortedKeys = true}));
}

class RetranscribeTest : public ::testing::Test
{
public:
    RetranscribeTest()
    {
        // With this setting off the replaced polish step is still expected to be called; several
        // tests rely on polishedWith being filled.
        defaults->setBool(QStringLiteral("polishTranscript"), false);
        QDir().mkpath(folder);
        InputEvent click;
        click.kind = InputEvent::Kind::click;
        click.t = 1.5;
        InputEvent move;
        move.t = 2;
        JsonArray raw{JsonValue(click.toJson()), JsonValue(move.toJson())};
        write(SessionFiles::kVideo, "video");
        write(SessionFiles::kRawEvents, writeJson(JsonValue(raw)));
        write(SessionFiles::kMeta, "{}");
        // Only this line carries the screenshot number; the raw click above was stored without
        // one. A shot in the rewritten events must therefore have been taken over from this file.
        write(SessionFiles::kEvents, eventLine(click, true, 1).toUtf8() + "\n");
        write("1.jpg", "jpeg");
        write(SessionFiles::kSession, "Old words.\n");
        // The earlier transcript supplies the tone and note that a new run takes over. Its "Old
        // words." must end up in a backup only, which is why recognition returns a different text.
        TranscriptOutput previous;
        previous.tone = "casual";
        previous.toneNote = "keep it light";
        previous.segments.push_back(SpeechSegment{0, 1, "Old words."});
        write(SessionFiles::kTranscript, previous.encoded().value());
        // The video file holds only a few bytes of text, so its length has to come from here. Ten
        // seconds give recognition a limit of 195 s.
        durations.setSeconds(folder + "/rec.mp4", 10);

        // This lambda only forwards and is no coroutine itself. A coroutine lambda reaches its
        // captures through the closure object, which would then have to outlive the task;
        // recognise() keeps the fixture pointer in its own frame.
        steps.transcribe = [this](QString, std::vector<InputEvent>) -> Task<Recognition> {
            return recognise();
        };
        steps.releaseModel = [this] { ++releases; };
        steps.polish = [this](TranscriptOutput output, QString, std::optional<QString>,
                              std::optional<Tone::Value> tone,
                              std::optional<QString> note) -> Task<TranscriptPolisher::Polished> {
            polishedWith = {tone, note};
            return polishAfter(std::move(output), polishSeconds);
        };
    }

    Task<Recognition> recognise()
    {
        co_await after(Seconds(recognitionSeconds));
        Recognition recognition;
        recognition.failure = recognitionFailure;
        // Read after the wait, through the fixture. A recognition that a timeout left behind still
        // gets here once the clock moves on, so the fixture must outlive it.
        if (!recognitionFailure)
            recognition.output.segments.push_back(SpeechSegment{0, 1, "New words."});
        co_return recognition;
    }
    // Static and with parameters by value, so the waiting coroutine owns the transcript and needs
    // nothing from the fixture.
    static Task<TranscriptPolisher::Polished> polishAfter(TranscriptOutput output, double seconds)
    {
        co_await after(Seconds(seconds));
        co_return TranscriptPolisher::Polished{.transcript = std::move(output)};
    }

    void write(const QString& name, const QByteArray& bytes) const
    {
        ASSERT_TRUE(writeAtomically(folder + '/' + name, bytes));
    }
    QString read(const QString& name) const
    {
        QFile file(folder + '/' + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Every file of the folder with its bytes, to show a run changed nothing.
    std::map<QString, QByteArray> snapshot() const
    {
        std::map<QString, QByteArray> files;
        // Lists files directly in the folder and skips directories. Where a test turns session.md
        // into a directory, the snapshot covers only the files beside it.
        for (QDirIterator it(folder, QDir::Files | QDir::Hidden); it.hasNext();) {
            QFile file(it.next());
            file.open(QIODevice::ReadOnly);
            files[it.fileName()] = file.readAll();
        }
        return files;
    }
    using RunOutcome = quillon::testing::TaskOutcome<Retranscribed<QString>>;
    // Starts a run without driving the clock, so a test can stop halfway and start another. The
    // outcome is shared because the running task fills it in after this function has returned.
    std::shared_ptr<RunOutcome> start(const QString& which)
    {
        auto outcome = std::make_shared<RunOutcome>();
        spawn(mainExecutor(), quillon::testing::captureOutcome(run(which), outcome));
        return outcome;
    }
    // An empty result means success, so EXPECT_FALSE on it asserts that the run succeeded.
    static std::optional<Failure> failureOf(RunOutcome& outcome)
    {
        const Retranscribed<QString> markdown = outcome.get();
        if (markdown)
            return std::nullopt;
        return markdown.error().kind();
    }

    // Declaration order matters: the directory precedes the sandbox and folder that use its path,
    // and durations and steps precede the scoped objects built from them.
    QTemporaryDir root;
    platform::paths::ScopedSandbox sandbox{root.path()};
    std::shared_ptr<platform::MemoryDefaults> defaults =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings settings{defaults};
    VirtualTime time;
    platform::sim::SimMediaDuration durations;
    platform::ScopedMediaDuration useDurations{durations};
    // Starts as the program's own set; the constructor then replaces the three steps that the
    // tests control.
    Steps steps = Steps::programs();
    ScopedOverride<Steps> useSteps{steps};
    const QString folder = root.path() + QStringLiteral("/.quillon/abcd");

    // With these defaults an ordinary run takes 5 s of recognition and 1 s of polish on the
    // virtual clock. Tests change them before they start a run.
    double recognitionSeconds = 5;
    std::optional<QString> recognitionFailure;
    double polishSeconds = 1;
    int releases = 0;
    // The outer optional tells whether polish was called at all, the inner ones hold the tone and
    // note it got. A call without a tone thus differs from no call.
    std::optional<std::pair<std::optional<Tone::Value>, std::optional<QString>>> polishedWith;
};

TEST(RetranscribeLimit, GrowsWithTheRecording)
{
    // The limit is 180 s plus one and a half times the length: 10 s give 180 + 15 = 195, and 0.5 s
    // give 180.75. An unknown length counts like 60 s, 180 + 90 = 270.
    const struct
    {
        std::optional<double> seconds;
        double limit;
    } cases[] = {{10, 195}, {60, 270}, {std::nullopt, 270}, {0.5, 180.75}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(timeLimit(c.seconds), c.limit);
}

TEST_F(RetranscribeTest, AWholeRunRewritesTheSessionAndKeepsBackups)
{
    // Gives the session a kept original, so the run has one to move aside.
    write(SessionFiles::kSessionBeforeFirstEdit, "Unedited.\n");
    auto outcome = runInVirtualTime(time, run(folder));
    ASSERT_TRUE(outcome->done);
    const Retranscribed<QString> written = outcome->get();
    ASSERT_TRUE(written) << written.error().description().toStdString();
    const QString& markdown = *written;
    EXPECT_EQ(read(SessionFiles::kSession), markdown);
    // The session writer's event form: the click's line with its screenshot, the new speech, and
    // the short footer of a session with screenshots.
    EXPECT_TRUE(markdown.startsWith("> Clicked (00:02, screenshot: `" + folder + "/1.jpg`)\n"))
        << markdown.toStdString();
    EXPECT_TRUE(markdown.contains("\nNew words.\n")) << markdown.toStdString();
    EXPECT_TRUE(markdown.endsWith(footerText() + "\n")) << markdown.toStdString();
    EXPECT_EQ(releases, 1);

    const QStringList names = QDir(folder).entryList(QDir::Files);
    const QStringList sessionBackups =
        names.filter(QRegularExpression("^session\\.before-\\d{8}-\\d{6}\\.md$"));
    ASSERT_EQ(sessionBackups.size(), 1) << names.join(' ').toStdString();
    // "session.before-" has 15 characters, and so has the stamp: 8 digits, a dash and 6 digits.
    // The other backups must carry the same stamp, so that the files of one run can be matched.
    const QString stamp = sessionBackups.first().mid(15, 15);
    EXPECT_EQ(read(sessionBackups.first()), "Old words.\n");
    EXPECT_EQ(read("session.orig-" + stamp + ".md"), "Unedited.\n");
    // The old original must be gone under this name. ResultDraft leaves an existing
    // session.orig.md alone, so it would otherwise pass for the original of the new text.
    EXPECT_FALSE(QFile::exists(folder + "/session.orig.md"));
    EXPECT_TRUE(read("transcript.before-" + stamp + ".json").contains("Old words."));

    // The tone the session was made with goes to the polish and into the new transcript.
    ASSERT_TRUE(polishedWith);
    EXPECT_EQ(polishedWith->first, Tone::Value::casual);
    EXPECT_EQ(polishedWith->second, "keep it light");
    const std::optional<TranscriptOutput> transcript =
        TranscriptOutput::readFile(folder + "/transcript.json");
    ASSERT_TRUE(transcript);
    EXPECT_EQ(transcript->segments.front().text, "New words.");
    EXPECT_EQ(transcript->tone, "casual");
    EXPECT_EQ(transcript->toneNote, "keep it light");
    EXPECT_EQ(transcript->polishError, std::nullopt);
    // The click keeps its screenshot, in the rewritten line too.
    EXPECT_TRUE(read(SessionFiles::kEvents).contains("\"shot\":1"));
}

TEST_F(RetranscribeTest, AFolderMissingAnyFileIsRefusedUntouched)
{
    for (const QString& name : {SessionFiles::kVideo, SessionFiles::kRawEvents, SessionFiles::kMeta,
                                SessionFiles::kEvents, SessionFiles::kSession}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder + '/' + name;
        ASSERT_TRUE(QFile::rename(path, path + ".away"));
        EXPECT_FALSE(canRetranscribe(folder));
        // Taken after the rename, so it includes the ".away" file and lacks the missing one; the
        // refused run must not create it again.
        const auto before = snapshot();
        auto outcome = runInVirtualTime(time, run(folder));
        EXPECT_EQ(failureOf(*outcome), Failure::missing);
        EXPECT_EQ(snapshot(), before);
        ASSERT_TRUE(QFile::rename(path + ".away", path));
    }
    EXPECT_TRUE(canRetranscribe(folder));
}

TEST_F(RetranscribeTest, FailuresBeforeTheWritesLeaveTheFolderAsItWas)
{
    const struct
    {
        const char* name;
        std::function<void(RetranscribeTest&)> arrange;
        Failure failure;
    } cases[] = {
        {"unreadable raw events",
         [](RetranscribeTest& t) { t.write(SessionFiles::kRawEvents, "[{"); }, Failure::missing},
        {"a line more than there are events",
         [](RetranscribeTest& t) {
             // The fixture's two raw events and single line are accepted together; this second
             // line is what makes the counts disagree.
             t.write(SessionFiles::kEvents, t.read(SessionFiles::kEvents).toUtf8() + "{}\n");
         },
         Failure::mismatch},
        {"recognition fails", [](RetranscribeTest& t) { t.recognitionFailure = "no model"; },
         Failure::transcribe},
        {"recognition outlasts the limit of a 10 s recording",
         [](RetranscribeTest& t) { t.recognitionSeconds = 196; }, Failure::timeout},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two snapshots are needed: this one restores the folder after the case, while the one
        // taken after arrange() is what the failed run must leave unchanged.
        const auto original = snapshot();
        c.arrange(*this);
        const auto before = snapshot();
        // In the last case the run gives up at 195 s, one second before its recognition would
        // finish. The later advance of 10 s carries the clock past that point.
        auto outcome = runInVirtualTime(time, run(folder), 400, 1);
        ASSERT_TRUE(outcome->done);
        EXPECT_EQ(failureOf(*outcome), c.failure);
        // A superseded recognition that ends later writes nothing either.
        time.advance(10);
        EXPECT_EQ(snapshot(), before);
        // Writing the old bytes back is enough to undo a case: the check above has shown that the
        // run added no file which would need removing.
        for (const auto& [name, bytes] : original)
            write(name, bytes);
        recognitionFailure.reset();
        recognitionSeconds = 5;
    }
}

TEST_F(RetranscribeTest, TheFailureOfRecognitionCarriesItsText)
{
    recognitionFailure = "the model is missing";
    auto outcome = runInVirtualTime(time, run(folder));
    const Retranscribed<QString> markdown = outcome->get();
    ASSERT_FALSE(markdown) << "the run succeeded";
    EXPECT_TRUE(markdown.error().description().contains("the model is missing"));
}

TEST_F(RetranscribeTest, OneRunPerFolderWhateverItsSpelling)
{
    auto first = start(folder);
    // Leaves the first run inside its 5 s recognition when the second one starts. The second path
    // leads out of the folder and back in, and must still count as the same folder.
    time.advance(1);
    auto second = start(folder + "/../abcd/");
    time.advance(0);
    ASSERT_TRUE(second->done);
    EXPECT_EQ(failureOf(*second), Failure::busy);
    // The first run needs 6 s in all and has had 1, so this is ample for it to end.
    time.advance(10);
    ASSERT_TRUE(first->done);
    EXPECT_FALSE(failureOf(*first));
    // Once it ended, the folder can run again.
    auto third = runInVirtualTime(time, run(folder));
    EXPECT_FALSE(failureOf(*third));
}

TEST_F(RetranscribeTest, APolishSlowerThanItsLimitLeavesTheTextUnpolished)
{
    // A late polish is not fatal, unlike a late recognition: the run succeeds, keeps the
    // recognised text and notes the reason in the transcript.
    polishSeconds = 46;
    auto outcome = runInVirtualTime(time, run(folder));
    ASSERT_TRUE(outcome->done);
    EXPECT_FALSE(failureOf(*outcome));
    const std::optional<TranscriptOutput> transcript =
        TranscriptOutput::readFile(folder + "/transcript.json");
    ASSERT_TRUE(transcript);
    EXPECT_EQ(transcript->polishError, "timeout");
    EXPECT_EQ(transcript->segments.front().text, "New words.");
}

TEST_F(RetranscribeTest, AToneThatIsNoneOfTheFiveIsNotCarriedOver)
{
    // "shouting" can be stored as text but matches no Tone::Value. Both the polish and the new
    // transcript must then go without a tone, so that the unknown word is not passed on.
    TranscriptOutput previous;
    previous.tone = "shouting";
    write(SessionFiles::kTranscript, previous.encoded().value());
    auto outcome = runInVirtualTime(time, run(folder));
    EXPECT_FALSE(failureOf(*outcome));
    ASSERT_TRUE(polishedWith);
    EXPECT_EQ(polishedWith->first, std::nullopt);
    EXPECT_EQ(TranscriptOutput::readFile(folder + "/transcript.json")->tone, std::nullopt);
}

TEST_F(RetranscribeTest, ASecondRunInTheSameSecondNumbersItsBackups)
{
    // Recognition and polish take no time, so both runs fall into one second.
    recognitionSeconds = 0;
    polishSeconds = 0;
    EXPECT_FALSE(failureOf(*runInVirtualTime(time, run(folder))));
    // Works on what the first run wrote, so it also shows that the rewritten events file still
    // fits the raw events.
    EXPECT_FALSE(failureOf(*runInVirtualTime(time, run(folder))));
    // Returns the next free stamp. The first run took the plain one and the second "-2", so "-3"
    // comes next; chopped(2) takes that ending off to get back to the plain stamp.
    const QString stamp = backupStamp(folder);
    EXPECT_TRUE(stamp.endsWith("-3")) << stamp.toStdString();
    EXPECT_TRUE(QFile::exists(folder + "/session.before-" + stamp.chopped(2) + "-2.md"));
    EXPECT_TRUE(QFile::exists(folder + "/transcript.before-" + stamp.chopped(2) + "-2.json"));
}

TEST_F(RetranscribeTest, ALinkedSessionFileIsNotCopiedThroughTheLink)
{
    QTemporaryDir elsewhere;
    const QString notes = elsewhere.filePath("notes.md");
    ASSERT_TRUE(writeAtomically(notes, "private notes\n"));
    ASSERT_TRUE(QFile::remove(folder + "/session.md"));
    // The link leads to an existing file, so the session does not count as missing and the run
    // gets as far as the backup. That has to fail, or the contents of a file outside the folder
    // would be copied into it.
    ASSERT_TRUE(QFile::link(notes, folder + "/session.md"));
    auto outcome = runInVirtualTime(time, run(folder));
    ASSERT_TRUE(outcome->done);
    EXPECT_EQ(failureOf(*outcome), Failure::file);
    EXPECT_TRUE(QDir(folder).entryList({"session.before-*"}).isEmpty());
    EXPECT_EQ(QFileInfo(folder + "/session.md").symLinkTarget(), notes);
}

TEST_F(RetranscribeTest, AFailedFirstBackupIsReportedAndChangesNothing)
{
    // A "session.md" that cannot be copied: the backup fails before any write.
    ASSERT_TRUE(QFile::remove(folder + "/session.md"));
    // A directory of that name passes the check for missing files, so the failure comes from the
    // copy and has the kind file.
    ASSERT_TRUE(QDir(folder).mkdir("session.md"));
    const auto before = snapshot();
    auto outcome = runInVirtualTime(time, run(folder));
    ASSERT_TRUE(outcome->done);
    const Retranscribed<QString> markdown = outcome->get();
    ASSERT_FALSE(markdown);
    EXPECT_EQ(markdown.error().kind(), Failure::file);
    // The card shows the failed copy as it is.
    const QString shown = markdown.error().description();
    EXPECT_TRUE(shown.startsWith("could not copy " + folder + "/session.md"))
        << shown.toStdString();
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(QDir(folder).entryList({"session.before-*"}).isEmpty());
}

} // namespace

// The program's own recognition step has no live recogniser to take over from, so the settings
// and the cloud gate choose: with the cloud chosen but closed and no on-device model, the run
// fails with what the user must do, before any recogniser is tried.
TEST_F(RetranscribeTest, TheProgramsRecognitionFollowsTheCloudGate)
{
    platform::sim::SimRecordedMedia media;
    platform::ScopedRecordedMedia useMedia{media};
    defaults->setString(QStringLiteral("transcriptionMode"), QStringLiteral("cloud"));
    const struct
    {
        CloudGate::Block block;
        const char* expected;
    } cases[] = {{CloudGate::Block::signIn, "plan.err.signIn"},
                 {CloudGate::Block::update, "plan.err.update"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Holds the gate closed for one pass of the loop only, so each case sees its own block.
        CloudGate::Hook gate(c.block);
        // Takes the step from a fresh Steps::programs(), not from the fixture's replaced set. That
        // temporary lives until the end of the whole expression, and so for as long as
        // runInVirtualTime drives the task.
        auto outcome = runInVirtualTime(
            time, Steps::programs().transcribe(folder + "/rec.mp4", std::vector<InputEvent>{}));
        ASSERT_TRUE(outcome->done);
        const Recognition recognition = outcome->get();
        EXPECT_TRUE(recognition.output.segments.empty());
        // The reason arrives as finished text in the recognition, so it is compared with the
        // translation of the key and not with the key itself.
        EXPECT_EQ(recognition.failure, L(QString::fromLatin1(c.expected)));
    }
}
