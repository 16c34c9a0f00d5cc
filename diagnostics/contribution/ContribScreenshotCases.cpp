// The cases of "--contrib-check" on screenshots and the fallbacks of audio and corrections.

#include "diagnostics/contribution/ContribCheckSupport.h"

#include "diagnostics/support/CaseLines.h"
#include "learning/CorrectionRecord.h"
#include "platform/JpegImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace quillon::diagnostics::contribcheck {

namespace {

// A screenshot-like JPEG: white, with 40 small black bars standing in for text.
void writeTextImage(const QString& name, int width, int height, const QString& folder)
{
    constexpr int kBars = 40;
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int i = 0; i < kBars; ++i)
        painter.fillRect(7 * i + 10, 9 * (i % 5) + 20, 4, 6, Qt::black);
    painter.end();
    (void)writeJpeg(image, QDir(folder).filePath(name));
}

// The copies an upload would make of the image, with HEIC allowed and without.
std::vector<EncodedShot> encodedCopies(const QString& image)
{
    std::vector<EncodedShot> copies;
    for (const bool heic : {true, false})
        if (std::optional<EncodedShot> copy = encodeScreenshot(image, heic))
            copies.push_back(*copy);
    return copies;
}

QStringList dpiLines(const std::vector<EncodedShot>& copies)
{
    QStringList lines;
    for (const EncodedShot& copy : copies)
        lines.append(copy.extension + u' ' +
                     QString::number(imageDPI(copy.file).value_or(0), 'f', 1));
    return lines;
}

// The "files" entries of the first start request since the last reset.
std::vector<JsonObject> firstStartFiles(const ContribCheckRun& run)
{
    const JsonObject start = firstBody(run, kStartPath);
    std::vector<JsonObject> files;
    for (const JsonValue& file : start.value(QStringLiteral("files")).toArray())
        if (file.isObject())
            files.push_back(file.toObject());
    return files;
}

QStringList namesOf(const std::vector<JsonObject>& files)
{
    return bodyTexts(files, QStringLiteral("name"));
}

QStringList firstStartNames(const ContribCheckRun& run)
{
    return namesOf(firstStartFiles(run));
}

QString screenshotEncoding(const ContribCheckRun& run)
{
    return finishMeta(run)
        .value(QStringLiteral("screenshot_encoding"))
        .stringValue()
        .value_or(QStringLiteral("nil"));
}

QString shotsFolder(const ContribCheckRun& run)
{
    return QDir(run.folder).filePath(QStringLiteral("shots"));
}

QString fieldFolder(const ContribCheckRun& run)
{
    return QDir(run.folder).filePath(QStringLiteral("field"));
}

const QByteArray kNotAJpeg = QByteArrayLiteral("not a jpeg");

// The finished recording of the folder handed over and drained under these answers.
Task<void> queueAndDrain(ContribCheckRun& run, const QString& folder,
                         std::vector<Answer> startAnswers)
{
    markAndEnqueue(run, folder);
    resetStub(run, {{kStartPath, std::move(startAnswers)}});
    co_await drain();
}

// A start refused for its files, then accepted.
std::vector<Answer> refusedThenAccepted()
{
    return {badFiles(), Answer::success(standardStart())};
}

bool containsAll(const QStringList& texts, const QStringList& wanted)
{
    return std::all_of(wanted.begin(), wanted.end(),
                       [&](const QString& each) { return texts.contains(each); });
}

// Answers whether a dictation is under way from a flag the case sets.
struct BusyFlag
{
    std::atomic<bool> busy{false};
    std::atomic<int> asked{0};
};

void askBusy(ContribCheckRun& run, std::shared_ptr<BusyFlag> flag)
{
    run.environment.busy = [flag] {
        ++flag->asked;
        return flag->busy.load();
    };
}

void neverBusy(ContribCheckRun& run)
{
    run.environment.busy = [] { return false; };
}

constexpr double kLongRetryDelay = 1000;

bool endsWithHeic(const QStringList& names)
{
    return std::any_of(names.begin(), names.end(),
                       [](const QString& name) { return name.endsWith(QStringLiteral(".heic")); });
}

const QString kFieldEvent =
    QStringLiteral("{\"id\":3,\"kind\":\"click\",\"shown\":true,\"t\":5.1,\"x\":1,\"y\":1}\n");
const QString kRemovedField = QStringLiteral("\"removed\":\"field\"");

// The confirmed paste whose action line of the click at 00:05 the user took out.
void saveFieldCorrection(const QString& folder)
{
    JsonObject record;
    record.insert(QStringLiteral("version"), 1);
    record.insert(QStringLiteral("confirmed"), true);
    record.insert(QStringLiteral("before"),
                  QStringLiteral("这里改一下\n\n> 点击 (00:05, Safari)\n\n发给 Agent"));
    record.insert(QStringLiteral("after"), QStringLiteral("这里改一下\n\n发给 Agent"));
    record.insert(QStringLiteral("changes"), JsonArray{});
    CorrectionRecord::save(record, folder);
}

} // namespace

std::vector<ContribCase> screenshotCases()
{
    return {
        {QStringLiteral(
             "截图传 HEIC 0.5 的副本，meta 记 heic-0.5，原图一个字节都不变，临时副本删掉"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             setConsent(true, std::nullopt);
             const QString shots = makeSession(QStringLiteral("shots"), kClickEvent, run.folder);
             writeTextImage(QStringLiteral("1.jpg"), 320, 200, shots);
             writeTextImage(QStringLiteral("1-full.jpg"), 1280, 800, shots);
             writeQuietly(QDir(shots).filePath(QStringLiteral("1.txt")), QStringLiteral("OK 提交"));
             const QString full = QDir(shots).filePath(QStringLiteral("1-full.jpg"));
             const Result<QByteArray> before = readRegularFile(full, kMaxPartBytes, Links::Refuse);
             co_await queueAndDrain(run, shots, standardStartAnswers());
             const std::vector<JsonObject> files = firstStartFiles(run);
             const QStringList names = namesOf(files);
             const QStringList types = bodyTexts(files, QStringLiteral("type"));
             const Result<QByteArray> after = readRegularFile(full, kMaxPartBytes, Links::Refuse);
             const QStringList leftovers = leftoverTempFiles(run.folder);
             co_return ContribOutcome{
                 canEncodeHEIC() &&
                     containsAll(names, {QStringLiteral("1.heic"), QStringLiteral("1-full.heic"),
                                         QStringLiteral("1.txt")}) &&
                     !names.contains(QStringLiteral("1.jpg")) &&
                     types.contains(QStringLiteral("image/heic")) &&
                     screenshotEncoding(run) == QStringLiteral("heic-0.5") && before && after &&
                     *before == *after && leftovers.isEmpty(),
                 QStringLiteral("截图传 HEIC 0.5 的副本，meta 记 heic-0.5，原图一个字节都不变，"
                                "临时副本删掉（%1，%2，留下 %3）")
                     .arg(quotedList(names), screenshotEncoding(run), quotedList(leftovers))};
         }},
        at(QStringLiteral("副本带上原图的 DPI"),
           [](ContribCheckRun& run) {
               constexpr int kSide = 64;
               constexpr double kDpi = 144;
               constexpr double kInchesPerMetre = 39.37007874;
               QImage image(kSide, kSide, QImage::Format_RGB888);
               image.fill(Qt::white);
               image.setDotsPerMeterX(int(std::lround(kDpi * kInchesPerMetre)));
               image.setDotsPerMeterY(int(std::lround(kDpi * kInchesPerMetre)));
               const QString source = QDir(run.folder).filePath(QStringLiteral("dpi144.jpg"));
               (void)writeJpeg(image, source);
               const std::vector<EncodedShot> copies = encodedCopies(source);
               const QStringList lines = dpiLines(copies);
               const bool held =
                   imageDPI(source) == kDpi && copies.size() == 2 &&
                   std::all_of(copies.begin(), copies.end(), [&](const EncodedShot& copy) {
                       return imageDPI(copy.file) == kDpi;
                   });
               for (const EncodedShot& copy : copies)
                   (void)QFile::remove(copy.file);
               return ContribOutcome{
                   held, QStringLiteral("副本带上原图的 DPI（%1）").arg(quotedList(lines))};
           }),
        {QStringLiteral("坏图传原图，meta 记 heic-0.5,original"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             (void)writeAtomically(QDir(shotsFolder(run)).filePath(QStringLiteral("2.jpg")),
                                   kNotAJpeg);
             co_await queueAndDrain(run, shotsFolder(run), standardStartAnswers());
             const QStringList names = firstStartNames(run);
             co_return ContribOutcome{
                 containsAll(names, {QStringLiteral("2.jpg"), QStringLiteral("1.heic")}) &&
                     screenshotEncoding(run) == QStringLiteral("heic-0.5,original"),
                 QStringLiteral("坏图传原图，meta 记 heic-0.5,original（%1）")
                     .arg(quotedList(names))};
         }},
        {QStringLiteral("录制中不传、留着；空闲了自己再传"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             constexpr double kShortRetryDelay = 0.3;
             run.environment.retryDelay = kShortRetryDelay;
             auto flag = std::make_shared<BusyFlag>();
             flag->busy = true;
             askBusy(run, flag);
             co_await queueAndDrain(run, shotsFolder(run), standardStartAnswers());
             const bool deferred = run.stub->bodies(kStartPath).empty() && queuedCount() == 1 &&
                                   leftoverTempFiles(run.folder).isEmpty();
             flag->busy = false;
             co_await pollUntil([&run] { return finishCalls(run) == 1 && queuedCount() == 0; });
             run.environment.retryDelay = kLongRetryDelay;
             const int starts = int(run.stub->bodies(kStartPath).size());
             const std::size_t queued = queuedCount();
             co_return ContribOutcome{
                 deferred && starts == 1 && queued == 0,
                 QStringLiteral("录制中不传、留着；空闲了自己再传（%1 次，还排着 %2 段）")
                     .arg(starts)
                     .arg(queued)};
         }},
        {QStringLiteral(
             "编截图时开始录制：停下、副本删掉、留着（还没问过后台，不记 session），之后照常传"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             constexpr int kBusyFrom = 3;
             run.environment.retryDelay = kLongRetryDelay;
             auto flag = std::make_shared<BusyFlag>();
             run.environment.busy = [flag] { return ++flag->asked >= kBusyFrom; };
             co_await queueAndDrain(run, shotsFolder(run), standardStartAnswers());
             const std::vector<QueueSnapshotEntry> rows = queuedRows();
             const int asked = flag->asked;
             const bool stopped = run.stub->bodies(kStartPath).empty() && rows.size() == 1 &&
                                  !rows.front().session &&
                                  leftoverTempFiles(run.folder).isEmpty() && asked == kBusyFrom;
             neverBusy(run);
             co_await drain();
             co_return ContribOutcome{
                 stopped && run.stub->bodies(kStartPath).size() == 1 && queuedCount() == 0,
                 QStringLiteral("编截图时开始录制：停下、副本删掉、留着（还没问过后台，不记 "
                                "session），之后照常传（问了 %1 次）")
                     .arg(asked)};
         }},
        {QStringLiteral("编不了 HEIC：传 JPEG 0.6 的副本"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             run.environment.retryDelay = kRetryDelaySeconds;
             (void)QFile::remove(QDir(shotsFolder(run)).filePath(QStringLiteral("2.jpg")));
             run.environment.heic = false;
             co_await queueAndDrain(run, shotsFolder(run), standardStartAnswers());
             co_return containsAll(firstStartNames(run),
                                   {QStringLiteral("1.jpg"), QStringLiteral("1-full.jpg")}) &&
                 screenshotEncoding(run) == QStringLiteral("jpeg-0.6");
         }},
        {QStringLiteral("后台不收 .heic：换成 JPEG 再试"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             run.environment.heic = std::nullopt;
             co_await queueAndDrain(run, shotsFolder(run), refusedThenAccepted());
             const QStringList last = run.stub->startFileNames();
             co_return ContribOutcome{
                 run.stub->bodies(kStartPath).size() == 2 &&
                     last.contains(QStringLiteral("1.jpg")) &&
                     !last.contains(QStringLiteral("1.heic")) &&
                     screenshotEncoding(run) == QStringLiteral("jpeg-0.6") && heicRefused(),
                 QStringLiteral("后台不收 .heic：换成 JPEG 再试（%1）").arg(quotedList(last))};
         }},
    };
}

std::vector<ContribCase> fallbackCases()
{
    return {
        {QStringLiteral("后台拒过 .heic：之后直接传 JPEG"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             co_await queueAndDrain(run, shotsFolder(run), standardStartAnswers());
             const QStringList names = firstStartNames(run);
             co_return ContribOutcome{
                 run.stub->bodies(kStartPath).size() == 1 &&
                     names.contains(QStringLiteral("1.jpg")) &&
                     !names.contains(QStringLiteral("1.heic")),
                 QStringLiteral("后台拒过 .heic：之后直接传 JPEG（%1）").arg(quotedList(names))};
         }},
        {QStringLiteral("两样都不收：也记下不收 .heic"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             resetHeicRefused();
             markAndEnqueue(run, shotsFolder(run));
             writeQuietly(QDir(shotsFolder(run)).filePath(QStringLiteral(".screen-filter.json")),
                          QStringLiteral("{}"));
             resetStub(run,
                       {{kStartPath, {badFiles(), badFiles(), Answer::success(standardStart())}}});
             co_await drain();
             const int starts = int(run.stub->bodies(kStartPath).size());
             co_return ContribOutcome{
                 starts == 3 && heicRefused(),
                 QStringLiteral("两样都不收：也记下不收 .heic（问了 %1 次）").arg(starts)};
         }},
        {QStringLiteral("换 JPEG 重试：坏图仍记 original，换过的记 jpeg-0.6"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             (void)QFile::remove(
                 QDir(shotsFolder(run)).filePath(QStringLiteral(".screen-filter.json")));
             resetHeicRefused();
             (void)writeAtomically(QDir(shotsFolder(run)).filePath(QStringLiteral("2.jpg")),
                                   kNotAJpeg);
             co_await queueAndDrain(run, shotsFolder(run), refusedThenAccepted());
             const QStringList names = run.stub->startFileNames();
             co_return ContribOutcome{
                 !endsWithHeic(names) && names.contains(QStringLiteral("2.jpg")) &&
                     screenshotEncoding(run) == QStringLiteral("jpeg-0.6,original") &&
                     leftoverTempFiles(run.folder).isEmpty(),
                 QStringLiteral("换 JPEG 重试：坏图仍记 original，换过的记 jpeg-0.6（%1）")
                     .arg(quotedList(names))};
         }},
        // The correction record holds the whole field's text, so it never goes; without it the
        // timeline marks no action lines the user took out of the field.
        {QStringLiteral(
             "corrections.json 不传（记的是整个输入框的字）：时间线里也不带 removed field"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             resetHeicRefused();
             (void)QFile::remove(QDir(shotsFolder(run)).filePath(QStringLiteral("2.jpg")));
             const QString field = makeSession(QStringLiteral("field"), kFieldEvent, run.folder);
             saveFieldCorrection(field);
             co_await queueAndDrain(run, field, standardStartAnswers());
             const QStringList names = run.stub->startFileNames();
             const QString events = run.stub->lastEventsPut();
             co_return ContribOutcome{
                 QFileInfo::exists(QDir(field).filePath(QStringLiteral(".corrections.json"))) &&
                     !names.contains(QStringLiteral("corrections.json")) &&
                     events.contains(QStringLiteral("\"id\":3")) && !events.contains(kRemovedField),
                 QStringLiteral("corrections.json 不传（记的是整个输入框的字）：时间线里也不带 "
                                "removed field（%1）")
                     .arg(quotedList(names))};
         }},
        {QStringLiteral("后台不收这份清单、也没有能去掉的：不再重试、不传"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             co_await queueAndDrain(run, fieldFolder(run), refusedThenAccepted());
             const int starts = int(run.stub->bodies(kStartPath).size());
             co_return ContribOutcome{
                 starts == 1 && run.stub->putCount() == 0 && queuedCount() == 0,
                 QStringLiteral("后台不收这份清单、也没有能去掉的：不再重试、不传（问了 %1 次）")
                     .arg(starts)};
         }},
        {QStringLiteral("截图多、corrections.json 被挤出 60 个：时间线里也不带 field"),
         [](ContribCheckRun& run) -> Task<ContribOutcome> {
             constexpr int kShots = 20;
             const QDir field(fieldFolder(run));
             for (int i = 1; i <= kShots; ++i) {
                 (void)writeAtomically(field.filePath(QStringLiteral("%1.jpg").arg(i)), kNotAJpeg);
                 (void)writeAtomically(field.filePath(QStringLiteral("%1-full.jpg").arg(i)),
                                       kNotAJpeg);
                 writeQuietly(field.filePath(QStringLiteral("%1.txt").arg(i)),
                              QStringLiteral("ocr"));
             }
             co_await queueAndDrain(run, fieldFolder(run), standardStartAnswers());
             const QStringList names = run.stub->startFileNames();
             co_return ContribOutcome{
                 names.size() == kMaxParts && !names.contains(QStringLiteral("corrections.json")) &&
                     !run.stub->lastEventsPut().contains(QStringLiteral("removed")),
                 QStringLiteral(
                     "截图多、corrections.json 被挤出 60 个：时间线里也不带 field（传了 %1 个）")
                     .arg(names.size())};
         }},
    };
}

} // namespace quillon::diagnostics::contribcheck
