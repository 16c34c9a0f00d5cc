// The whole pipeline over a session folder in virtual time: the screenshot sets from the
// simulated recording and text recognition, a scripted on-device stream, the real polish over a
// scripted backend, and the files it leaves; then the stages that run out of time.
#include "session/PostProcessorRun.h"

#include "accessibility/ScreenContextRead.h"
#include "core/Files.h"
#include "platform/Paths.h"
#include "platform/sim/SimMediaDuration.h"
#include "platform/sim/SimRecordedMedia.h"
#include "platform/sim/SimTextRecognizer.h"
#include "services/RecordingDiag.h"
#include "services/SessionFiles.h"
#include "tests/text/PolishTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>

using namespace quillon;
using namespace quillon::testing;

namespace {

// The on-device stream of a recording as post-processing sees it: its transcript after a delay.
class ScriptedStream : public PostProcessor::LocalStream
{
public:
    // The delay is in virtual seconds: 0.5 is an ordinary finish, while 1000 outlasts the time a
    // 10 s recording is given for transcription.
    ScriptedStream(std::optional<TranscriptOutput> result, double delay)
        : m_result(std::move(result))
        , m_delay(delay)
    {
    }
    Task<std::optional<TranscriptOutput>> finish(TranscriptionProgress) override
    {
        // Suspends on virtual time, so the wait passes as the test's clock is moved on and costs
        // no real time.
        co_await after(Seconds(m_delay));
        co_return m_result;
    }
    // Only notes the call and does not end a pending finish(), so a test can see that the run
    // itself asked the stream to stop.
    void cancel() override { cancelled = true; }
    bool cancelled = false;

private:
    std::optional<TranscriptOutput> m_result;
    double m_delay;
};

// The position is a fraction of the frame: (0.5, 0.5) ends up as (960, 540) in the events file.
InputEvent click(double t, double x, double y)
{
    InputEvent event;
    event.kind = InputEvent::Kind::click;
    event.t = t;
    event.x = x;
    event.y = y;
    event.app = "Safari";
    event.element = "button「Subscribe」";
    return event;
}

// Runs level from (0.1, 0.2) to (0.4, 0.2), which is (192, 216) to (768, 216) in a 1920 × 1080
// frame.
InputEvent drag(double t, double endT, const QString& selected)
{
    InputEvent event;
    event.kind = InputEvent::Kind::drag;
    event.t = t;
    event.endT = endT;
    event.x = 0.1;
    event.y = 0.2;
    event.endX = 0.4;
    event.endY = 0.2;
    event.selectedText = selected;
    return event;
}

InputEvent of(InputEvent::Kind kind, double t)
{
    InputEvent event;
    event.kind = kind;
    event.t = t;
    event.x = 0.3;
    event.y = 0.3;
    return event;
}

// The click at 2.0 falls inside the first sentence and the drag at 6.0 at the start of the second,
// so in the session text each action line stands before the sentence it belongs to.
TranscriptOutput spoken()
{
    TranscriptOutput transcript;
    transcript.model = "local";
    transcript.segments = {{.start = 1.0, .end = 2.5, .text = "Look at this button."},
                           {.start = 6.0, .end = 7.0, .text = "And this text."}};
    return transcript;
}

QByteArray contents(const QString& path)
{
    // A file that cannot be read gives an empty array, just as an empty file does, so a check that
    // a file exists needs QFileInfo instead.
    return readRegularFile(path, 1 << 24).valueOr(QByteArray());
}

// Sets up a session folder in a temporary home and puts simulations in place of the media
// duration, the recorded frames and the text recognition. A test adjusts these scripts or
// m_events, builds a RunInput with input(), and drives it with run() when it expects success or
// runToEnd() when it checks the failure. The clock, the transport and the settings store come from
// the base class.
class PipelineRun : public ScriptedPolishTest
{
protected:
    PipelineRun()
    {
        m_folder = QDir(m_home.path()).filePath("session");
        QDir().mkpath(m_folder);
        m_video = QDir(m_folder).filePath(SessionFiles::kVideo);
        // The content is never a real video; the duration and the frame are scripted for this
        // path.
        writeAtomically(m_video, "placeholder");
        m_duration.setSeconds(m_video, 10);
        QImage frame(1920, 1080, QImage::Format_RGB32);
        frame.fill(Qt::white);
        m_media.script(m_video, {.audio = true, .frame = frame});
        m_recognizer.setLines({{"Pricing plans", QRectF(150, 200, 500, 30), 0.9},
                               {"Subscribe now", QRectF(900, 520, 200, 30), 0.9}});
        // Just the click and the drag become action lines. The scroll reaches the events file
        // marked as not shown, and the move is left out of that file.
        m_events = {click(2.0, 0.5, 0.5), of(InputEvent::Kind::scroll, 3.0),
                    of(InputEvent::Kind::move, 3.5), drag(6.0, 6.5, "Pricing plans")};
        m_store->setString("transcriptionMode", "local");
        RecordingDiag::setCurrent(m_diag);
    }
    // The current diagnostics are shared beyond this fixture, so they are cleared here and the
    // next test does not start with this one's record.
    ~PipelineRun() override { RecordingDiag::setCurrent(nullptr); }

    // A null stream is for runs that get their transcript from elsewhere, by reuse or from a cloud
    // session.
    PostProcessor::RunInput input(std::shared_ptr<ScriptedStream> stream)
    {
        PostProcessor::RunInput run;
        run.sessionFolder = m_folder;
        run.events = m_events;
        // The frame size here is what turns the events' fractions into the pixels of the events
        // file.
        run.meta = {VirtualTime::defaultWallStart(), 1920, 1080, std::nullopt};
        run.localStream = std::move(stream);
        run.progress = [this](const QString& text) { m_progress.append(text); };
        run.services.localReady = [] { return false; };
        run.services.unload = {};
        return run;
    }

    // The path of "session.md", or the run's failure.
    Result<QString> runToEnd(PostProcessor::RunInput run, double limit = 300)
    {
        // Time is taken from the virtual clock, so m_took can be held against limits of minutes.
        // The limit given to runInVirtualTime has to lie above the run's own time limits, as 300
        // does above the 165 s of transcription.
        const double startedAt = m_time.now();
        auto outcome = runInVirtualTime(m_time, PostProcessor::run(std::move(run)), limit);
        m_took = m_time.now() - startedAt;
        EXPECT_TRUE(outcome->done);
        return outcome->get();
    }

    QString run(PostProcessor::RunInput run, double limit = 300)
    {
        const Result<QString> session = runToEnd(std::move(run), limit);
        // The message is only evaluated when the check fails, so error() is not asked of a
        // successful result.
        EXPECT_TRUE(session) << session.error().message.toStdString();
        return session.valueOr(QString());
    }

    QString file(const QString& name) const { return QDir(m_folder).filePath(name); }

    QTemporaryDir m_home;
    // The order of these members matters: each scoped override is built from the member before it
    // and, as destruction runs in reverse, ends before that member goes. All of them are in force
    // when the constructor's body runs.
    platform::paths::ScopedSandbox m_sandbox{m_home.path()};
    platform::sim::SimMediaDuration m_duration;
    platform::ScopedMediaDuration m_useDuration{m_duration};
    platform::sim::SimRecordedMedia m_media;
    platform::ScopedRecordedMedia m_useMedia{m_media};
    platform::sim::SimTextRecognizer m_recognizer;
    platform::ScopedTextRecognizer m_useRecognizer{m_recognizer};
    std::shared_ptr<RecordingDiag> m_diag = std::make_shared<RecordingDiag>();
    QString m_folder;
    QString m_video;
    std::vector<InputEvent> m_events;
    QStringList m_progress;
    double m_took = 0;
};

const QString kFooterShort =
    "For AI agents: how to read this folder is explained at https://quillon.app/agent.md";

} // namespace

TEST_F(PipelineRun, WritesTheSessionFolder)
{
    // One text for each segment, in order. The first differs from the spoken one by its
    // exclamation mark, which tells polished text from recognised text in the checks below.
    m_transport.reply(
        "/api/polish", 200,
        R"({"texts": ["Look at this button!", "And this text."], "model": "polish-1"})");
    const QString session = run(input(std::make_shared<ScriptedStream>(spoken(), 0.5)));

    EXPECT_EQ(session, file("session.md"));
    // The stream's 0.5 s is the only scripted wait, so nothing else in the run may take noticeable
    // time.
    EXPECT_LT(m_took, 1.0);
    const QString shot1 = file("1.jpg");
    const QString shot2 = file("2.jpg");
    // The drag ends at 6.5, which is written as 00:07. The text is compared whole, so blank lines,
    // the order of actions and speech, and the footer all count.
    EXPECT_EQ(QString::fromUtf8(contents(session)),
              "> Clicked button「Subscribe」 (00:02, Safari, screenshot: `" + shot1 +
                  "`)\n\nLook at this button!\n\n"
                  "> Selected \"Pricing plans\" (00:06-00:07, screenshot: `" +
                  shot2 + "`)\n\nAnd this text.\n\n" + kFooterShort + "\n");

    // The listed click and drag have their sets; nothing is left under a temporary name.
    for (const char* name : {"1.jpg", "1-full.jpg", "1.txt", "2.jpg", "2-full.jpg", "2.txt"})
        EXPECT_TRUE(QFileInfo(file(name)).isFile()) << name;
    // Names that begin with a dot are hidden on Unix, and without the Hidden flag the list would
    // be empty whatever was left behind.
    EXPECT_TRUE(QDir(m_folder).entryList({".tmp-*"}, QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(contents(file("1.txt")), "Pricing plans\nSubscribe now");
    EXPECT_TRUE(QFileInfo(file(SessionFiles::kScreenFilter)).isFile());

    // One JSON object per line with its keys in order. Shots are numbered over the listed events
    // alone, so the drag, fourth in m_events, has shot 2, and the scroll has no shot at all.
    EXPECT_EQ(
        QString::fromUtf8(contents(file(SessionFiles::kEvents))),
        R"({"app":"Safari","element":"button「Subscribe」","kind":"click","shot":1,"shown":true,"t":2,"x":960,"y":540}
{"kind":"scroll","shown":false,"t":3,"x":576,"y":324}
{"endT":6.5,"endX":768,"endY":216,"kind":"drag","selectedText":"Pricing plans","shot":2,"shown":true,"t":6,"x":192,"y":216}
)");

    const std::optional<TranscriptOutput> written =
        TranscriptOutput::readFile(file(SessionFiles::kTranscript));
    // Has to be an assertion, as the lines after it dereference the value.
    ASSERT_TRUE(written);
    EXPECT_EQ(written->polishModel, "polish-1");
    EXPECT_EQ(written->segments.at(0).text, "Look at this button!");
    EXPECT_FALSE(written->transcribeError);
    EXPECT_EQ(m_progress, QStringList({"Transcribing…", "Putting the screenshots in order…",
                                       "Polishing the text…"}));
    const JsonObject values = m_diag->lockedSnapshot();
    EXPECT_EQ(values.value("transcriber").toString(), "local");
    EXPECT_EQ(values.value("polish").toString(), "polish-1");
    EXPECT_EQ(values.value("duration").toDouble(), 10.0);
}

TEST_F(PipelineRun, AShotThatCannotBeReadIsSkippedAndRecordedInTheDiagnostics)
{
    // Scripts the same path again, now without a frame: the recording still has its audio, so the
    // speech is unaffected and only the screenshots fail.
    m_media.script(m_video, {.audio = true, .frame = std::nullopt});
    const QString session = run(input(std::make_shared<ScriptedStream>(spoken(), 0.5)));

    EXPECT_FALSE(QFileInfo(file("1.jpg")).exists());
    EXPECT_FALSE(QString::fromUtf8(contents(session)).contains("screenshot:"));
    const JsonObject values = m_diag->lockedSnapshot();
    const JsonArray unreadable = values.value("shots_unreadable").toArray();
    ASSERT_EQ(unreadable.size(), 2u) << "the click and the drag";
    // The entries are the times of the events whose shot failed, 2.0 for the click and 6.0 for the
    // drag.
    EXPECT_EQ(unreadable.at(0).toDouble(), 2.0);
    EXPECT_EQ(unreadable.at(1).toDouble(), 6.0);
}

TEST_F(PipelineRun, ShotsThatWereReadLeaveNoRecordOfUnreadableOnes)
{
    run(input(std::make_shared<ScriptedStream>(spoken(), 0.5)));
    // The key is absent altogether, rather than holding an empty list.
    EXPECT_FALSE(m_diag->lockedSnapshot().contains("shots_unreadable"));
}

// A flood of clicks no person makes: the run keeps what a recording of its length holds and
// makes sets for the first of them only, and the recording's diagnostics count what it dropped.
TEST_F(PipelineRun, AFloodOfClicksKeepsWhatARecordingHolds)
{
    // 3000 clicks in 5 s are 600 a second, far denser than the limit for that length allows.
    constexpr double kSeconds = 5;
    constexpr int kClicks = 3000;
    m_duration.setSeconds(m_video, kSeconds);
    m_media.script(m_video, {.audio = true, .frame = QImage(64, 36, QImage::Format_RGB32)});
    m_events.clear();
    for (int i = 0; i < kClicks; ++i) {
        // 97 and 89 share no factor, so a position comes back only after 97 × 89 = 8633 clicks.
        // With the numbered labels, no two of the 3000 clicks are alike in place or element.
        InputEvent each = click(i * kSeconds / kClicks, (i % 97) / 97.0, (i % 89) / 89.0);
        each.element = QStringLiteral("button「Item %1」").arg(i);
        m_events.push_back(each);
    }
    run(input(std::make_shared<ScriptedStream>(spoken(), 0)));

    const std::size_t kept = InputEvent::mostFor(kSeconds);
    // If the limit were not below the number of clicks, nothing would be dropped and the unsigned
    // subtraction further down could wrap.
    ASSERT_LT(kept, std::size_t(kClicks));
    const QList<QByteArray> lines = contents(file(SessionFiles::kEvents)).split('\n');
    // The file ends with a newline, so the split gives one empty piece after the last event.
    EXPECT_EQ(std::size_t(lines.size() - 1), kept) << "one line per kept event";
    // Each set has exactly one full picture, so counting these counts the sets.
    EXPECT_EQ(std::size_t(QDir(m_folder).entryList({"*-full.jpg"}, QDir::Files).size()),
              PostProcessor::kMostShotSets);
    const JsonObject values = m_diag->lockedSnapshot();
    // The two limits are counted apart: first the events beyond what the recording holds, then,
    // among those kept, the ones beyond the number of sets.
    EXPECT_EQ(values.value("events_dropped").toInteger(), std::int64_t(kClicks - kept));
    EXPECT_EQ(values.value("shot_sets_dropped").toInteger(),
              std::int64_t(kept - PostProcessor::kMostShotSets));
}

TEST_F(PipelineRun, ATranscriptionThatRunsOutStillWritesTheSession)
{
    auto stream = std::make_shared<ScriptedStream>(spoken(), 1000);
    const QString session = run(input(stream));

    // Ten recorded seconds give 1.5 × 10 + 150 s.
    EXPECT_GE(m_took, 165.0);
    // The second bound shows that, once transcription is given up, the remaining stages add next
    // to no time.
    EXPECT_LT(m_took, 166.0);
    EXPECT_TRUE(stream->cancelled);
    const QString timeout = "Transcription took too long and was stopped.";
    // The failure stands first, where the speech would otherwise begin, and the action lines with
    // their screenshots follow, since they do not depend on the transcript.
    EXPECT_EQ(QString::fromUtf8(contents(session)),
              "Transcription failed: " + timeout +
                  " The recording is kept; you can transcribe it again.\n\n"
                  "> Clicked button「Subscribe」 (00:02, Safari, screenshot: `" +
                  file("1.jpg") + "`)\n\n> Selected \"Pricing plans\" (00:06-00:07, screenshot: `" +
                  file("2.jpg") + "`)\n\n" + kFooterShort + "\n");
    const std::optional<TranscriptOutput> written =
        TranscriptOutput::readFile(file(SessionFiles::kTranscript));
    ASSERT_TRUE(written);
    // The transcript file is written even without speech: it still names the transcriber, has no
    // segments and carries the error.
    EXPECT_EQ(written->model, "local");
    EXPECT_TRUE(written->segments.empty());
    EXPECT_EQ(written->transcribeError, timeout);
    EXPECT_EQ(m_diag->lockedSnapshot().value("transcribe_error").toString(), timeout);
}

TEST_F(PipelineRun, APolishThatRunsOutKeepsTheRecognisedText)
{
    PostProcessor::RunInput stalled = input(std::make_shared<ScriptedStream>(spoken(), 0));
    // Stands in for the real polish and sleeps for 600 s, well past the time the run allows. Its
    // result reports no failure, so the error checked below has to come from the run's own time
    // limit.
    stalled.services.polish =
        [](TranscriptOutput transcript, QString, std::optional<QString>, bool,
           std::optional<Tone::Value>, std::optional<QString>, std::shared_ptr<RecordingDiag>,
           TranscriptPolisher::Progress) -> Task<TranscriptPolisher::Polished> {
        co_await after(Seconds(600));
        co_return TranscriptPolisher::Polished{transcript, std::nullopt};
    };
    run(std::move(stalled));

    // The stream finishes at once, so the whole 45 s is the time allowed for the polish.
    EXPECT_GE(m_took, 45.0);
    EXPECT_LT(m_took, 46.0);
    const std::optional<TranscriptOutput> written =
        TranscriptOutput::readFile(file(SessionFiles::kTranscript));
    ASSERT_TRUE(written);
    // The full stop is the spoken one; a polish that runs out leaves the segments as they were
    // recognised.
    EXPECT_EQ(written->segments.at(0).text, "Look at this button.");
    EXPECT_EQ(written->polishError, "timeout");
    EXPECT_EQ(m_diag->lockedSnapshot().value("polish").toString(), "failed");
    EXPECT_TRUE(QFileInfo(file("session.md")).isFile());
}

TEST_F(PipelineRun, AReusedTranscriptIsWrittenBackWithoutPolish)
{
    // Numbered files of an earlier processing go; files of other names stay.
    for (const char* name : {"1.jpg", "10-full.jpg", "3.txt", "notes.txt", "1a.jpg"})
        writeAtomically(file(name), "old");
    PostProcessor::RunInput again = input(nullptr);
    again.reuse = spoken();
    run(std::move(again));

    // Nothing was sent at all, so no polish was asked for.
    EXPECT_TRUE(m_transport.sent().empty());
    // Compares the whole transcript, so a polish model or an error added on the way would fail as
    // well.
    EXPECT_EQ(TranscriptOutput::readFile(file(SessionFiles::kTranscript)), spoken());
    // An ordinary run does leave this file, as the first test shows; a run that reuses a
    // transcript does not.
    EXPECT_FALSE(QFileInfo(file(SessionFiles::kScreenFilter)).exists());
    // The click is shot 1 again, so this name is written anew. The two events need no shot 3 or
    // 10, so those old files are just removed.
    EXPECT_NE(contents(file("1.jpg")), "old");
    EXPECT_FALSE(QFileInfo(file("10-full.jpg")).exists());
    EXPECT_FALSE(QFileInfo(file("3.txt")).exists());
    EXPECT_EQ(contents(file("notes.txt")), "old");
    // Begins with a digit, but its name is not a plain number, so it does not count as a file of a
    // set.
    EXPECT_EQ(contents(file("1a.jpg")), "old");
}

// A session file that cannot be written ends the run with that write's failure, naming the
// file; the files after it are not written.
TEST_F(PipelineRun, AFileThatCannotBeWrittenEndsTheRunWithItsFailure)
{
    struct Case
    {
        const char* label;
        QString blocked;
        // Made to fail: a folder where the file goes, or a disk that takes nothing.
        std::function<std::shared_ptr<void>(const QString& path)> prevent;
    };
    // The inner folder keeps the outer one from being empty, so a plain delete cannot clear it out
    // of the way. There is nothing to hold on to, hence the null pointer; the obstacle stays on
    // disk until the next row removes it.
    const auto folderInTheWay = [](const QString& path) -> std::shared_ptr<void> {
        QDir().mkpath(QDir(path).filePath("inside"));
        return nullptr;
    };
    // Refuses a write of any size. The caller's pointer owns the hooks, and although its type is
    // void it still destroys them as FileHooks when it goes.
    const auto fullDisk = [](const QString&) -> std::shared_ptr<void> {
        auto hooks = std::make_shared<FileHooks>();
        hooks->allowWrite = [](qsizetype) { return false; };
        return hooks;
    };
    const Case cases[] = {
        {"a folder in place of the transcript", SessionFiles::kTranscript, folderInTheWay},
        {"a folder in place of the events", SessionFiles::kEvents, folderInTheWay},
        {"a folder in place of the session text", SessionFiles::kSession, folderInTheWay},
        {"a full disk", SessionFiles::kTranscript, fullDisk},
    };
    // Listed in the order the run writes them. The last check relies on this, as it takes the
    // names after the blocked one to be missing.
    const QString written[] = {SessionFiles::kTranscript, SessionFiles::kEvents,
                               SessionFiles::kSession};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears what the row before left, both its folder in the way and the files it did write;
        // otherwise an old file would look like one written after the failure.
        for (const QString& name : written)
            removeTree(file(name));
        PostProcessor::RunInput again = input(nullptr);
        again.reuse = spoken();
        // Declared outside the inner scope because the result is examined after the obstacle has
        // been lifted.
        Result<QString> session = Error{};
        {
            // Held for exactly the length of the run, so the full disk no longer applies when the
            // checks look at the folder.
            const std::shared_ptr<void> prevented = c.prevent(file(c.blocked));
            session = runToEnd(std::move(again));
        }
        // Ends the test at a row that succeeds unexpectedly, since the next lines need an error to
        // read.
        ASSERT_FALSE(session);
        EXPECT_EQ(session.error().kind, ErrorKind::Unwritable);
        EXPECT_TRUE(session.error().message.contains(file(c.blocked)))
            << session.error().message.toStdString();
        const auto blocked = std::find(std::begin(written), std::end(written), c.blocked);
        // With the transcript blocked this checks the events and the session text; with the
        // session text blocked there is no later file and the loop does nothing.
        for (auto later = blocked + 1; later != std::end(written); ++later)
            EXPECT_FALSE(QFileInfo::exists(file(*later))) << later->toStdString();
    }
}

namespace {

// The live cloud recognition as post-processing reads it: its provider, the screen terms it sent
// and its configuration wait, and the spoken transcript.
class ScriptedCloud : public PostProcessor::CloudSession
{
public:
    // The provider's name is the only thing that varies between rows; it decides whether the
    // screen read counts as used.
    explicit ScriptedCloud(QString provider)
        : m_provider(std::move(provider))
    {
    }
    QString provider() const override { return m_provider; }
    QString transcriberTag() const override { return QStringLiteral("cloud-c1"); }
    ConfidenceCounts confidenceCounts() const override { return {}; }
    std::optional<CloudError> failure() const override { return std::nullopt; }
    // Differs from the two terms of screenRead() on purpose of the check: a count of 3 can only be
    // what the session sent, not what was read.
    std::int64_t screenTermsSent() const override { return 3; }
    std::optional<std::int64_t> configWaitMs() const override { return 40; }
    // Finishes without waiting and gives the same transcript as the scripted stream, so rows with
    // and without a cloud session differ only in their diagnostics.
    Task<std::optional<TranscriptOutput>> finish(double) override { co_return spoken(); }
    void cancel() override {}

private:
    QString m_provider;
};

ScreenContext::Read screenRead(const QString& source)
{
    ScreenContext::Read read;
    read.source = source;
    read.reason = QStringLiteral("focused");
    read.readMs = 120;
    // A source of "none" keeps its reason and its read time but has no terms, which gives the
    // expected count of 0.
    if (source != u"none")
        read.terms = {QStringLiteral("Pricing"), QStringLiteral("Subscribe")};
    return read;
}

} // namespace

// What the recording's diagnostics learn of the key-down screen read, and when the read is kept
// as ".screen-context.json".
TEST_F(PipelineRun, ScreenContextDiagnostics)
{
    const struct
    {
        const char* name;
        std::optional<ScreenContext::Read> keyDownRead; // none: no key-down read
        std::optional<QString> cloudProvider;           // none: an on-device recording
        JsonObject expected;                            // every screen_ctx key and its value
        // True in the rows whose read found terms and was put to use; an empty read or an unused
        // one leaves no file.
        bool fileKept;
    } cases[] = {
        {"a read of the focused field",
         screenRead("ax"),
         std::nullopt,
         {{"screen_ctx_source", "ax"},
          {"screen_ctx_reason", "focused"},
          {"screen_ctx_terms", 2},
          {"screen_ctx_read_ms", 120}},
         true},
        {"a read that found nothing",
         screenRead("none"),
         std::nullopt,
         {{"screen_ctx_source", "none"},
          {"screen_ctx_reason", "focused"},
          {"screen_ctx_terms", 0},
          {"screen_ctx_read_ms", 120}},
         false},
        {"a cloud session that takes screen terms",
         screenRead("ocr"),
         QStringLiteral("soniox"),
         {{"screen_ctx_source", "ocr"},
          {"screen_ctx_reason", "focused"},
          {"screen_ctx_terms", 2},
          {"screen_ctx_read_ms", 120},
          {"screen_ctx_sent", 3}},
         true},
        {"a cloud session that takes none",
         screenRead("ax"),
         QStringLiteral("elevenlabs"),
         {{"screen_ctx_source", "unused"}},
         false},
        {"no key-down read", std::nullopt, std::nullopt, {}, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // The rows share one session folder, so a file kept by an earlier row has to go before
        // this one is judged.
        QFile::remove(file(ScreenContext::kScreenContextFile));
        m_diag = std::make_shared<RecordingDiag>();
        // The fresh record must be made current again, or the run would go on writing to the one
        // of the row before.
        RecordingDiag::setCurrent(m_diag);
        PostProcessor::RunInput recording = input(nullptr);
        // A row has either a cloud session or an on-device stream, never both, so the transcript
        // has a single source.
        if (test.cloudProvider)
            recording.cloud = std::make_shared<ScriptedCloud>(*test.cloudProvider);
        else
            recording.localStream = std::make_shared<ScriptedStream>(spoken(), 0);
        // The function captures its own copy of the read and returns it at once, with the start
        // time taken from the virtual clock.
        if (test.keyDownRead)
            recording.keyDownContext = ScreenContextRead::start(
                [read = *test.keyDownRead] { return read; }, m_time.uptime());
        // Hands the transcript back unchanged and without a wait, so the rows need no scripted
        // reply from the polish backend.
        recording.services.polish =
            [](TranscriptOutput transcript, QString, std::optional<QString>, bool,
               std::optional<Tone::Value>, std::optional<QString>, std::shared_ptr<RecordingDiag>,
               TranscriptPolisher::Progress) -> Task<TranscriptPolisher::Polished> {
            co_return TranscriptPolisher::Polished{transcript, std::nullopt};
        };
        run(std::move(recording));

        JsonObject written;
        const JsonObject values = m_diag->lockedSnapshot();
        // Collects every key with the prefix, not just the expected ones, so a surplus key fails
        // the row like a missing one. The unused read must leave its source and nothing else.
        for (const JsonMember& member : values.members()) {
            if (member.key.startsWith("screen_ctx_"))
                written.insert(member.key, member.value);
        }
        // Sorted keys make the comparison independent of the order in which the run recorded the
        // values.
        EXPECT_EQ(writeJson(written, {.sortedKeys = true}),
                  writeJson(test.expected, {.sortedKeys = true}));
        // An on-device row has no provider, which compares unequal here, so the wait is checked
        // just for the session that takes screen terms.
        if (test.cloudProvider == u"soniox") {
            EXPECT_EQ(values.value("config_wait_ms").toInteger(), 40);
        }
        EXPECT_EQ(QFileInfo(file(ScreenContext::kScreenContextFile)).isFile(), test.fileKept);
    }
}
