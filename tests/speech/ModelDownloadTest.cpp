/*
 * Drives the on-device model's download against a mock hub, from the first request to a model that
 * loads. The fixture puts the settings, the folders and the hub's address in scoped replacements,
 * so LocalModel finds a tiny test variant and fetches it from the mock. A test sets up a fault on
 * the hub, runs download() to its end on the main loop, then checks three things: the error, the
 * requests the hub recorded and the files left on disk. Two tests skip LocalModel and call
 * fetchModelFiles on a thread under virtual time, to reach timeouts without waiting for them. The
 * plain tests at the end check the variant table and how the hub's address is chosen.
 */
#include "speech/FileTranscription.h"
#include "speech/LocalModel.h"
#include "speech/ModelFetch.h"
#include "speech/ModelManifest.h"
#include "speech/WhisperHost.h"

#include "core/Files.h"
#include "core/ScopedInstance.h"
#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "platform/whisper/ComputePool.h"
#include "platform/whisper/QuantisedDecoderFile.h"
#include "platform/whisper/WhisperModel.h"
#include "services/L.h"
#include "services/SessionStore.h"
#include "services/UrlError.h"
#include "tests/recording/AudioSignals.h"
#include "tests/speech/TinyModel.h"
#include "tests/support/MockModelHub.h"
#include "tests/support/RunTask.h"
#include "tests/support/ScopedEnvironment.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace quillon {
namespace {

// The settings store and the variant table must both carry this name, or the selected model would
// not be the one the hub serves.
const QString kVariant = QStringLiteral("test_tiny");

// The synthetic tiny model's files.
const std::map<QString, QByteArray>& tinyModelFiles()
{
    // Read once, on first use, and then shared by reference. The checks are EXPECT and not ASSERT
    // because ASSERT returns without a value, which a lambda that returns the map cannot do.
    static const std::map<QString, QByteArray> files = [] {
        std::map<QString, QByteArray> read;
        for (const char* name : {"config.json", "model.safetensors", "tokenizer.json"}) {
            QFile file(quillon::testing::tinyModelFolder() + u'/' + QString::fromLatin1(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            read[QString::fromLatin1(name)] = file.readAll();
        }
        return read;
    }();
    return files;
}

// With no list given, sizes and digests are computed from the very bytes the hub serves, so an
// undisturbed download verifies. The map iterates in name order: config.json, model.safetensors,
// tokenizer.json. The weights are therefore neither the first nor the last file.
ModelVariant tinyVariant(std::vector<ModelFile> files = {})
{
    if (files.empty()) {
        for (const auto& [path, bytes] : tinyModelFiles())
            files.push_back({path, bytes.size(),
                             QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()});
    }
    return {.name = kVariant,
            .owner = "quillon-test",
            .repository = "tiny",
            .revision = "main",
            .files = std::move(files)};
}

// Repeats the owner, repository and revision of tinyVariant(), which must change together with it:
// "config.json" becomes "/quillon-test/tiny/resolve/main/config.json".
std::string hubPath(const QString& file)
{
    return QString(QStringLiteral("/quillon-test/tiny/resolve/main/") + file).toStdString();
}

// Member order is part of the setup. Members are built from top to bottom and destroyed in
// reverse, so each one may use those above it: the sandbox needs the folder's path, and the
// environment variable needs the hub's address.
class ModelDownloadTest : public ::testing::Test
{
protected:
    ModelDownloadTest()
    {
        // The body runs once all the members exist, LocalModel included, so the variant is
        // selected and the files are served before a test starts a download.
        m_store->setString(QStringLiteral("whisperModel"), kVariant);
        for (const auto& [path, bytes] : tinyModelFiles())
            m_hub.serve(hubPath(path), bytes);
    }

    // Runs one download to its end on the main loop; the error text when it failed.
    std::optional<QString> download()
    {
        // Success is an absent value, so tests compare with std::nullopt for success and test the
        // optional for truth to expect a failure.
        auto outcome = quillon::testing::runOnMainLoop(waitForModel(), 60);
        // Let the end of the download reach the main thread.
        quillon::testing::runOnMainLoop([]() -> Task<int> { co_return 0; }());
        const ModelReady ready = outcome->get();
        if (ready)
            return std::nullopt;
        return ready.error().description();
    }

    // The progress texts are appended under m_lock, and the tests take the same lock before they
    // read m_texts.
    Task<ModelReady> waitForModel()
    {
        co_return co_await LocalModel::waitUntilReady([this](const QString& text) {
            std::lock_guard guard(m_lock);
            m_texts.push_back(text);
        });
    }

    // Dereferences the result unchecked, which relies on the tiny variant having a name that
    // modelFolder accepts.
    QString folder() const { return *modelFolder(tinyVariant()); }

    // Fetches the model's files on a thread of its own; returns once the hub has been asked for
    // `path`, or at `deadline`.
    std::future<FetchResult> fetchOnceAskedFor(const std::string& path, CancelToken& cancel,
                                               std::chrono::steady_clock::time_point deadline)
    {
        // std::launch::async forces a real thread; a deferred task would not start until get().
        // The token is captured by reference, so the caller must keep it alive until the future is
        // done.
        auto fetch = std::async(std::launch::async, [&cancel] {
            return fetchModelFiles(
                tinyVariant(), modelHubAddress(), [](double) {}, cancel);
        });
        // Looks only at the newest request. That is enough when the hub holds up `path`, because
        // no later file is asked for until that one is complete.
        const auto asked = [this, &path] {
            const auto requests = m_hub.requests();
            return !requests.empty() && requests.back().path == path;
        };
        // Polls on the real clock, which VirtualTime leaves alone. Reaching the deadline is not
        // reported here; the caller's own wait up to the same deadline shows it.
        while (!asked() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return fetch;
    }

    QTemporaryDir m_home{privateTempRoot() + QStringLiteral("/hub-home-XXXXXX")};
    platform::paths::ScopedSandbox m_sandbox{m_home.path()};
    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_store};
    quillon::testing::MockModelHub m_hub;
    // The address is read once, here, so the hub has to be declared above this line.
    quillon::testing::ScopedEnvironment m_hubAddress{"QUILLON_HUB", m_hub.address().toUtf8()};
    ScopedModelVariants m_variants{{tinyVariant()}};
    std::mutex m_lock;
    std::vector<QString> m_texts; // guarded by lock
    // The engine's compute threads, which write the decoder's 8-bit file.
    ScopedInstance<whisper::ComputePool> m_computePool{whisper::ComputePool::defaultThreadCount()};
    // Last, so the download it runs ends before the hub and the settings go.
    ScopedInstance<LocalModel> m_localModel;
};

TEST_F(ModelDownloadTest, DownloadsVerifiesAndReportsRisingProgress)
{
    std::vector<std::optional<double>> fractions;
    // The observer holds a reference to the local vector, so it is cleared below, before the
    // vector goes out of scope.
    LocalModel::shared().setObserver([&] { fractions.push_back(LocalModel::shared().fraction()); });
    EXPECT_FALSE(LocalModel::isReady());
    const auto first = LocalModel::start();
    EXPECT_EQ(LocalModel::start(), first); // a second start joins the running download
    EXPECT_EQ(download(), std::nullopt);
    LocalModel::shared().setObserver({});

    EXPECT_TRUE(LocalModel::isReady());
    EXPECT_TRUE(WhisperHost::isModelDownloaded());
    // At least the opening 0.0 and the closing absent value. With fewer than two entries, the
    // checks on front() and back() could not both hold.
    ASSERT_GE(fractions.size(), 2u);
    EXPECT_EQ(fractions.front(), 0.0);
    EXPECT_EQ(fractions.back(), std::nullopt); // absent once the download ended
    double last = 0;
    // Stops one short of the end, because the last entry is the absent one. Equal neighbours are
    // allowed: the fraction may repeat but not fall.
    for (std::size_t i = 0; i + 1 < fractions.size(); ++i) {
        ASSERT_TRUE(fractions[i]);
        EXPECT_GE(*fractions[i], last);
        last = *fractions[i];
    }
    EXPECT_EQ(LocalModel::shared().failure(), std::nullopt);
    // The best share seen, in percent.
    EXPECT_EQ(LocalModel::progressText(), "Downloading the on-device model… 100%");
    const QRegularExpression percent(QStringLiteral("^Downloading the on-device model… (\\d+)%$"));
    std::lock_guard guard(m_lock);
    ASSERT_FALSE(m_texts.empty());
    int previous = 0;
    // Captures the number in each text, so 7% then 7% then 12% passes, while 12% then 7% fails. A
    // text of any other form fails the match first.
    for (const QString& text : m_texts) {
        const auto match = percent.match(text);
        ASSERT_TRUE(match.hasMatch()) << text.toStdString();
        EXPECT_GE(match.captured(1).toInt(), previous);
        previous = match.captured(1).toInt();
    }
    // Each file was fetched once, and a ready model is not fetched again.
    EXPECT_EQ(m_hub.requests().size(), 3u);
    EXPECT_EQ(download(), std::nullopt);
    EXPECT_EQ(m_hub.requests().size(), 3u);
}

TEST_F(ModelDownloadTest, AFileTranscriptionWithoutTheModelDownloadsItAndWaits)
{
    const QString audio = m_home.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(testing::writeWav(audio, testing::tone(2, 440, 0.5f, 16000), 16000));
    // The loader always fails with words of its own. Seeing those words in the result proves that
    // transcribeFile got past the download and asked the host for a recogniser.
    WhisperHost host{[](const QString&) -> Result<LocalRecognizerPtr> {
        return Error{ErrorKind::Unreadable, QStringLiteral("no recogniser in this test")};
    }};
    ASSERT_FALSE(LocalModel::isReady());
    auto outcome = quillon::testing::runOnMainLoop(
        transcribeFile(audio, {},
                       [this](const QString& text) {
                           std::lock_guard guard(m_lock);
                           m_texts.push_back(text);
                       },
                       host),
        60);
    // Past the wait for the model, the recogniser's own failure.
    const LocalResult<TranscriptOutput> transcript = outcome->get();
    ASSERT_FALSE(transcript);
    EXPECT_EQ(transcript.error().description(), "no recogniser in this test");
    EXPECT_TRUE(LocalModel::isReady());
    EXPECT_EQ(m_hub.requests().size(), 3u);
    std::lock_guard guard(m_lock);
    ASSERT_FALSE(m_texts.empty());
    EXPECT_TRUE(m_texts.front().startsWith("Downloading the on-device model… "))
        << m_texts.front().toStdString();
}

TEST_F(ModelDownloadTest, TheInstallWritesTheDecodersEightBitFile)
{
    EXPECT_EQ(download(), std::nullopt);
    ASSERT_TRUE(LocalModel::isReady());
    const QString path = folder() + u'/' + QString::fromLatin1(whisper::kQuantisedDecoderFileName);
    EXPECT_TRUE(QFile::exists(path));
    // That the file exists does not show it is usable. Asking for q8 weights and finding
    // mappedFile as their origin shows that the loader took them from this file.
    const auto model =
        whisper::WhisperModel::load(folder().toStdString(), {whisper::DecoderWeights::q8});
    ASSERT_TRUE(model.ok()) << model.error().message.toStdString();
    EXPECT_EQ((*model)->quantisedOrigin(), whisper::QuantisedOrigin::mappedFile);
}

TEST_F(ModelDownloadTest, AnEightBitFileThatCannotBeWrittenNeverFailsTheInstall)
{
    const QString path = folder() + u'/' + QString::fromLatin1(whisper::kQuantisedDecoderFileName);
    // Puts a folder, with another folder inside it, where the 8-bit file should go. A file cannot
    // be written over a folder, and one that is not empty cannot simply be removed or replaced.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
    EXPECT_EQ(download(), std::nullopt);
    EXPECT_TRUE(LocalModel::isReady());
    EXPECT_EQ(LocalModel::shared().failure(), std::nullopt);
    // The recogniser must still load with the 8-bit file's path blocked, so that file is an aid
    // and not a requirement.
    EXPECT_TRUE(WhisperHost::loadRecognizer(folder()).ok());
}

TEST_F(ModelDownloadTest, ACutConnectionResumesWithARangeRequest)
{
    const QString weights = QStringLiteral("model.safetensors");
    // With a size of 1001, half is 500: bytes 0 to 499 arrive before the cut, and the second
    // request must ask for "bytes=500-". The first request carries no range at all.
    const qint64 half = tinyModelFiles().at(weights).size() / 2;
    m_hub.cutAfter(hubPath(weights), half);
    EXPECT_EQ(download(), std::nullopt);
    EXPECT_TRUE(LocalModel::isReady());
    std::vector<std::string> ranges;
    for (const auto& request : m_hub.requests()) {
        if (request.path == hubPath(weights))
            ranges.push_back(request.range);
    }
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], "");
    EXPECT_EQ(ranges[1], "bytes=" + std::to_string(half) + "-");
    QFile file(folder() + u'/' + weights);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing the whole content catches a byte lost or doubled where the two parts meet, which
    // the ranges alone would not show.
    EXPECT_EQ(file.readAll(), tinyModelFiles().at(weights));
}

TEST_F(ModelDownloadTest, ACorruptedFileIsRemovedAndFetchedAgain)
{
    const QString weights = QStringLiteral("model.safetensors");
    // Only one corrupt answer is set up. As download() is called once, the second fetch has to
    // come from within the same install.
    m_hub.corrupt(hubPath(weights), 1);
    EXPECT_EQ(download(), std::nullopt);
    EXPECT_TRUE(LocalModel::isReady());
    QFile file(folder() + u'/' + weights);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), tinyModelFiles().at(weights));
}

TEST_F(ModelDownloadTest, AFileThatStaysCorruptNeverMakesTheModelReady)
{
    const QString weights = QStringLiteral("model.safetensors");
    // A count far above the number of tries, so the download gives up before the hub runs out of
    // corrupt answers.
    m_hub.corrupt(hubPath(weights), 100);
    const auto failure = download();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains(weights)) << failure->toStdString();
    EXPECT_EQ(LocalModel::shared().failure(), failure);
    EXPECT_FALSE(LocalModel::isReady());
    // Neither the final file nor the partial one may remain. Bytes that failed the digest must not
    // be the start of a later resume, unlike the partial file of a cut connection.
    EXPECT_FALSE(QFile::exists(folder() + u'/' + weights));
    EXPECT_FALSE(QFile::exists(folder() + u'/' + weights + ".part"));

    // Starting again clears the failure.
    m_hub.corrupt(hubPath(weights), 0);
    EXPECT_EQ(download(), std::nullopt);
    EXPECT_EQ(LocalModel::shared().failure(), std::nullopt);
    EXPECT_TRUE(LocalModel::isReady());
}

TEST_F(ModelDownloadTest, ATruncatedFileInPlaceIsNotReady)
{
    EXPECT_EQ(download(), std::nullopt);
    QFile file(folder() + QStringLiteral("/tokenizer.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // One byte short is enough, and in one of the smaller files, so readiness depends on more than
    // the weights or on the files being there.
    file.resize(file.size() - 1);
    file.close();
    EXPECT_FALSE(WhisperHost::isModelDownloaded());
}

TEST_F(ModelDownloadTest, CutsThatKeepMakingProgressResumeUntilTheFileIsComplete)
{
    const QString weights = QStringLiteral("model.safetensors");
    const qint64 size = tinyModelFiles().at(weights).size();
    constexpr int kCuts = 7;
    // Seven cuts make eight requests. With a size of 8003 each piece is 8003 / 8 = 1000 bytes, so
    // the resumes start at 1000, 2000 and so on to 7000, and the last request brings the remaining
    // 1003. Each try gains bytes, which is why this many cuts must not end the download.
    m_hub.cutEachAfter(hubPath(weights), size / (kCuts + 1), kCuts);
    EXPECT_EQ(download(), std::nullopt);
    EXPECT_TRUE(LocalModel::isReady());
    std::vector<std::string> ranges;
    for (const auto& request : m_hub.requests()) {
        if (request.path == hubPath(weights))
            ranges.push_back(request.range);
    }
    ASSERT_EQ(ranges.size(), std::size_t(kCuts + 1));
    for (int cut = 1; cut <= kCuts; ++cut)
        EXPECT_EQ(ranges[cut], "bytes=" + std::to_string(cut * (size / (kCuts + 1))) + "-");
    QFile file(folder() + u'/' + weights);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), tinyModelFiles().at(weights));
}

TEST_F(ModelDownloadTest, CutsWithoutProgressEndInANetworkErrorThatKeepsThePartialFile)
{
    const QString weights = QStringLiteral("model.safetensors");
    const qint64 half = tinyModelFiles().at(weights).size() / 2;
    // The cut stays at the same byte, so a resume from there gains nothing. This is the opposite
    // of the test above: tries without progress have to run out.
    m_hub.cutAfter(hubPath(weights), half, 100);
    const std::optional<QString> waitersError = download();
    const auto failure = LocalModel::shared().failure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(waitersError, failure) << "the waiters fail with the words the interface shows";
    EXPECT_TRUE(failure->startsWith("The model download was interrupted"))
        << failure->toStdString();
    EXPECT_EQ(QFileInfo(folder() + u'/' + weights + ".part").size(), half) << "kept for a resume";

    m_hub.cutAfter(hubPath(weights), half, 0);
    EXPECT_EQ(download(), std::nullopt);
    std::string lastRange;
    // The hub's record spans both downloads, so the last request for the weights belongs to the
    // second one. Its range shows that the kept half was used.
    for (const auto& request : m_hub.requests()) {
        if (request.path == hubPath(weights))
            lastRange = request.range;
    }
    EXPECT_EQ(lastRange, "bytes=" + std::to_string(half) + "-") << "resumed";
    EXPECT_TRUE(LocalModel::isReady());
}

TEST_F(ModelDownloadTest, AHubThatTricklesEndsTheDownloadAtItsDeadline)
{
    const std::string weights = hubPath(QStringLiteral("model.safetensors"));
    m_hub.trickle(weights);
    // Virtual time is in place before the fetch starts, and the fetch has asked for the weights
    // before time moves. The jump therefore falls within a running transfer.
    VirtualTime time;
    CancelToken cancel;
    const auto realDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto fetch = fetchOnceAskedFor(weights, cancel, realDeadline);
    time.advance(24 * 3600); // a day of trickling
    const bool ended = fetch.wait_until(realDeadline) == std::future_status::ready;
    // Cancelled before the first ASSERT. A failed ASSERT leaves the test, and the destructor of a
    // future from std::async waits for its thread, so a transfer still running would hang the test
    // there.
    cancel.cancel();
    ASSERT_TRUE(ended) << "the download was still running";
    const FetchResult fetched = fetch.get();
    ASSERT_FALSE(fetched) << "a trickle completed the model";
    // The error is a variant. get_if gives null for any other kind of error, which the next line
    // turns into a clean test failure.
    const auto* error = std::get_if<UrlError>(&fetched.error());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), UrlError::timedOut) << error->what();
}

TEST_F(ModelDownloadTest, AHubSlowerThanTheFloorForAMinuteIsAStall)
{
    const std::string weights = hubPath(QStringLiteral("model.safetensors"));
    m_hub.trickle(weights);
    VirtualTime time;
    CancelToken cancel;
    const auto realDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto fetch = fetchOnceAskedFor(weights, cancel, realDeadline);
    // Five seconds of trickling at a time, each given a moment to reach the transfer.
    constexpr double kStep = 5;
    constexpr double kLongest = 300; // well before the deadline
    double trickled = 0;
    bool ended = false;
    // At most 300 / 5 = 60 rounds, each waiting up to 200 ms of real time, so about 12 real
    // seconds at worst. One large jump could not tell this stall from the deadline in the test
    // above.
    while (!ended && trickled < kLongest) {
        time.advance(kStep);
        trickled += kStep;
        ended = fetch.wait_for(std::chrono::milliseconds(200)) == std::future_status::ready;
    }
    cancel.cancel();
    // The limit below is 60 + 2 * 5 = 70 virtual seconds, so the stall has to be seen by the
    // fourteenth step.
    ASSERT_TRUE(ended) << "still trickling after " << kLongest << " s";
    // The first minute measured may start a step late.
    EXPECT_LE(trickled, 60 + 2 * kStep);
    const FetchResult fetched = fetch.get();
    ASSERT_FALSE(fetched) << "a trickle completed the model";
    const auto* error = std::get_if<UrlError>(&fetched.error());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), UrlError::timedOut);
    // 32 * 1024 = 32768 bytes, shown in units of 1024 as 32; units of 1000 would round to 33.
    // Locale and L() are the same as for the message under test, so the comparison holds in any
    // language.
    const QString floor =
        QLocale().formattedDataSize(32 * 1024, 0, QLocale::DataSizeTraditionalFormat);
    EXPECT_EQ(error->detail(), L("error.modelStalled", {floor})) << error->what();
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("/model.safetensors.part")))
        << "the partial file is kept for the next download";
}

TEST_F(ModelDownloadTest, AFileChangedInPlaceIsCheckedAgainAndFetchedAgain)
{
    EXPECT_EQ(download(), std::nullopt);
    const QString weights = QStringLiteral("model.safetensors");
    const QString path = folder() + u'/' + weights;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(file.size() / 2);
        // peek leaves the position where it is, so the write replaces that same byte. XOR with
        // 0x01 flips its lowest bit, 0x61 to 0x60 for example, and the size stays as published.
        const char byte = file.peek(1).at(0);
        file.write(QByteArray(1, char(byte ^ 0x01)));
        // Closed first, so that the write is flushed and cannot reset the modification time set
        // after it.
        file.close();
        // Later than the download, as a change by anything else would be.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(3600),
                                     QFileDevice::FileModificationTime));
    }
    EXPECT_FALSE(WhisperHost::isModelDownloaded()) << "a flipped byte is not a ready model";
    EXPECT_FALSE(LocalModel::isReady());

    const std::size_t before = m_hub.requests().size();
    EXPECT_EQ(download(), std::nullopt);
    EXPECT_TRUE(LocalModel::isReady());
    EXPECT_EQ(m_hub.requests().size(), before + 1) << "only the changed file is fetched again";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), tinyModelFiles().at(weights));
}

TEST_F(ModelDownloadTest, NamesThatLeaveTheModelsFolderAreRefused)
{
    // The digest has the 64 characters of a SHA-256 in hex, which leaves the path as the part to
    // object to. The second variant is the reverse: good files under the name "..".
    auto escaping = tinyVariant({{"../../escape.bin", 4, QByteArray(64, 'a')}});
    escaping.name = QStringLiteral("escaping");
    ScopedModelVariants more{{escaping, [] {
                                  auto variant = tinyVariant();
                                  variant.name = QStringLiteral("..");
                                  return variant;
                              }()}};
    m_store->setString(QStringLiteral("whisperModel"), QStringLiteral("escaping"));
    const auto failure = download();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains("not allowed")) << failure->toStdString();
    // No request at all: the names are refused before anything is fetched. The last check adds
    // that no folder was made for the repository either.
    EXPECT_TRUE(m_hub.requests().empty());

    m_store->setString(QStringLiteral("whisperModel"), QStringLiteral(".."));
    EXPECT_TRUE(download());
    EXPECT_FALSE(WhisperHost::isModelDownloaded());
    EXPECT_TRUE(m_hub.requests().empty());
    EXPECT_FALSE(QDir(modelsDir() + QStringLiteral("/models/quillon-test")).exists());
}

TEST(ModelManifest, PublishedVariantsAreVerifiable)
{
    for (const char* name : {kDefaultWhisperModel, "openai_whisper-small", "openai_whisper-base"}) {
        SCOPED_TRACE(name);
        const auto variant = findModelVariant(QString::fromLatin1(name));
        ASSERT_TRUE(variant);
        EXPECT_TRUE(variant->isVerifiable());
        EXPECT_TRUE(modelFolder(*variant));
        for (const ModelFile& file : variant->files)
            EXPECT_TRUE(isSafeRelativePath(file.path)) << file.path.toStdString();
    }
    // Refused although it would resolve to "b" inside the folder: a ".." part is not accepted even
    // where it does no harm. Plain subfolders are fine.
    EXPECT_FALSE(isSafeRelativePath("a/../b"));
    EXPECT_FALSE(isSafeRelativePath("/etc/passwd"));
    EXPECT_TRUE(isSafeRelativePath("sub/model.safetensors"));
}

// The default variant's digests belong to one commit of its repository: the download asks for
// that commit, and a file of the published size but other bytes is not kept.
TEST_F(ModelDownloadTest, TheDefaultVariantIsFetchedAtItsPinnedCommitAndVerified)
{
    const auto turbo = findModelVariant(QString::fromLatin1(kDefaultWhisperModel));
    ASSERT_TRUE(turbo);
    // The sizes of the three files, 1620536457 bytes in all, which still fits in an int.
    EXPECT_EQ(turbo->totalBytes(), 1256 + 1617824864 + 2710337);
    const std::string config = "/openai/whisper-large-v3-turbo/resolve/"
                               "41f01f3fe87f28c78e2fbf8b568835947dd65ed9/config.json";
    // Has exactly the published size of config.json, so a size check passes and only the digest
    // can reject it. The failure then ends the install before the large weights are asked for.
    m_hub.serve(config, QByteArray(1256, '{'));
    m_store->setString(QStringLiteral("whisperModel"), QString::fromLatin1(kDefaultWhisperModel));

    const auto failure = download();
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->contains("config.json")) << failure->toStdString();
    // Without this check the loop below would pass on an empty record.
    ASSERT_FALSE(m_hub.requests().empty());
    for (const auto& request : m_hub.requests())
        EXPECT_EQ(request.path, config); // never "main", never a later file
    EXPECT_FALSE(QFile::exists(*modelFolder(*turbo) + QStringLiteral("/config.json")));
    EXPECT_FALSE(WhisperHost::isModelDownloaded());
}

TEST(ModelHub, AddressComesFromTheEnvironmentThenTheSetting)
{
    auto store = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings settings{store};
    // Removes the variable for this test, so a value set on the machine cannot hide the default or
    // the setting.
    quillon::testing::ScopedEnvironment unset{"QUILLON_HUB", std::nullopt};
    EXPECT_EQ(modelHubAddress(), QUrl("https://huggingface.co"));
    store->setString(QStringLiteral("modelHub"), QStringLiteral("https://hub.example"));
    EXPECT_EQ(modelHubAddress(), QUrl("https://hub.example"));
    // The setting is still stored, so the environment has to win over it. The refusal is a
    // LocalRecognitionError, not the UrlError that a failed transfer gives.
    quillon::testing::ScopedEnvironment set{"QUILLON_HUB", QByteArray("http://example.com")};
    ModelVariant variant = *findModelVariant("openai_whisper-base");
    const FetchResult refused = fetchModelFiles(variant, modelHubAddress(), [](double) {});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(std::holds_alternative<LocalRecognitionError>(refused.error()));
    // The hub's address ends in "/" here, and the result must not contain a double slash.
    EXPECT_EQ(modelFileAddress(QUrl("https://hub.example/"), variant, variant.files[0]),
              QUrl("https://hub.example/openai/whisper-base/resolve/main/config.json"));
}

} // namespace
} // namespace quillon
