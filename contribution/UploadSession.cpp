#include "contribution/UploadSession.h"

#include "contribution/BusyTest.h"
#include "contribution/CleanedEvents.h"
#include "contribution/Consent.h"
#include "contribution/ContributeEnvironment.h"
#include "contribution/ContributePost.h"
#include "contribution/QueueDrain.h"
#include "contribution/SensitiveSessions.h"
#include "contribution/ShotEncoding.h"
#include "contribution/UploadParts.h"
#include "core/Deadline.h"
#include "core/Files.h"
#include "core/IsoDate.h"
#include "platform/DebugLog.h"
#include "services/AppVersion.h"
#include "services/Backend.h"
#include "services/HttpTransport.h"
#include "services/SessionFileReads.h"
#include "services/SessionStore.h"
#include "services/UILanguage.h"
#include "session/PostProcessor.h"
#include "speech/TranscriptOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <set>

namespace quillon::Contribute {

namespace {

std::atomic<bool> g_heicRefused{false};

const QString kStartPath = QStringLiteral("api/contrib/start");
const QString kFinishPath = QStringLiteral("api/contrib/finish");
const QString kEventsType = QStringLiteral("application/x-ndjson");
const QString kJsonType = QStringLiteral("application/json");
// How often an upload making a screenshot's copy looks whether a dictation has started.
constexpr double kBusyLookSeconds = 0.1;

// The optional session files sent as JSON parts: (file in the folder, part name).
const std::pair<const char*, const char*> kMetaFiles[] = {{".diag.json", "diag.json"},
                                                          {".meta.json", "meta.json"}};
// The correction record is not sent: it holds the whole field's text, not only the pasted one.
const std::pair<const char*, const char*> kListedFiles[] = {
    {".screen-filter.json", "screen-filter.json"}};

// What a run holds beside its part list; the copies are deleted when it goes.
struct Package
{
    QString folder;
    PartList parts;
    QStringList tempFiles;
    std::optional<QString> transcriptCopy;
    QHash<QString, QString> encodings;
    QHash<QString, QString> heicSources;

    Package() = default;
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;
    ~Package()
    {
        if (transcriptCopy)
            TranscriptOutput::removeShareCopy(
                *transcriptCopy, QDir(folder).filePath(QStringLiteral("transcript.json")));
        removeFiles(tempFiles);
    }
};

QString inFolder(const QString& folder, const char* name)
{
    return QDir(folder).filePath(QString::fromLatin1(name));
}

bool valid(const UploadRequest& request)
{
    return request.entry ? isEntryValid(*request.entry) : consentBasis().has_value();
}

// The basis the run goes under: its queued terms, else the current one.
std::optional<QString> runBasis(const UploadRequest& request)
{
    if (request.terms)
        return request.terms;
    return consentBasis();
}

bool isConsentBasis(const UploadRequest& request)
{
    const std::optional<QString> basis = runBasis(request);
    return basis && basis->startsWith(QStringLiteral("consent"));
}

JsonObject startBody(const UploadRequest& request, const PartList& parts, bool consentFlag)
{
    JsonArray files;
    for (const UploadPart& part : parts)
        files.push_back(JsonObject{{QStringLiteral("name"), part.name},
                                   {QStringLiteral("type"), part.type},
                                   {QStringLiteral("size"), std::int64_t(part.size)}});
    JsonObject body{{QStringLiteral("contributor"), request.contributor},
                    {QStringLiteral("session"), request.session},
                    {QStringLiteral("files"), std::move(files)}};
    if (consentFlag)
        if (const std::optional<ConsentDetails> details = consentDetails())
            body.insert(QStringLiteral("consent_version"), details->version);
    return body;
}

QString isoOf(double secondsSince1970)
{
    return isoDate(WallTime(std::chrono::duration_cast<WallTime::duration>(
        std::chrono::duration<double>(secondsSince1970))));
}

JsonObject uploadRecord(const UploadRequest& request, const Package& package)
{
    JsonObject meta{
        {QStringLiteral("version"), appVersion()},
        {QStringLiteral("locale"), resolveUILanguage()},
        {QStringLiteral("os"), QString(QSysInfo::prettyProductName() + QStringLiteral(" (") +
                                       QSysInfo::kernelVersion() + QStringLiteral(")"))}};
    std::set<QString> labels;
    for (const UploadPart& part : package.parts)
        if (const auto label = package.encodings.constFind(part.name);
            label != package.encodings.constEnd())
            labels.insert(*label);
    if (!labels.empty())
        meta.insert(QStringLiteral("screenshot_encoding"),
                    QStringList(labels.begin(), labels.end()).join(u','));
    const std::optional<QString> basis = runBasis(request);
    if (basis && basis->startsWith(QStringLiteral("default_on"))) {
        meta.insert(QStringLiteral("basis"), QStringLiteral("default_on"));
        bool isNumber = false;
        const QStringList pieces = basis->split(u':', Qt::SkipEmptyParts);
        int required = pieces.isEmpty() ? 0 : pieces.last().toInt(&isNumber);
        if (!isNumber)
            required = kNoticeVersion;
        if (const std::optional<NoticeRecord> notice = noticeRecord();
            notice && notice->version >= required) {
            meta.insert(QStringLiteral("notice_version"), notice->version);
            meta.insert(QStringLiteral("notice_at"), isoOf(notice->at));
            meta.insert(QStringLiteral("notice_source"), notice->kind);
        }
    } else if (const std::optional<ConsentDetails> consent = consentDetails()) {
        meta.insert(QStringLiteral("basis"), QStringLiteral("consent"));
        meta.insert(QStringLiteral("consent_version"), consent->version);
        meta.insert(QStringLiteral("consented_at"), isoOf(consent->at));
        if (consent->source)
            meta.insert(QStringLiteral("consent_source"), *consent->source);
    }
    return meta;
}

JsonObject finishBody(const UploadRequest& request, const QStringList& paths, JsonObject meta)
{
    JsonArray files(paths.begin(), paths.end());
    return JsonObject{{QStringLiteral("contributor"), request.contributor},
                      {QStringLiteral("session"), request.session},
                      {QStringLiteral("files"), std::move(files)},
                      {QStringLiteral("meta"), std::move(meta)}};
}

void addPart(Package& package, const QString& name, const QString& file, const QString& type)
{
    package.parts.push_back({name, file, type, 0});
}

void addOptionalFiles(Package& package, const auto& table, const QSet<QString>* listing)
{
    for (const auto& [file, name] : table) {
        const QString path = inFolder(package.folder, file);
        const bool present =
            listing ? listing->contains(QString::fromLatin1(file)) : QFileInfo::exists(path);
        if (present)
            addPart(package, QString::fromLatin1(name), path, kJsonType);
    }
}

// Steps that make no copy: the transcript, the text and the cleaned events.
void packTexts(Package& package)
{
    const QString transcript = inFolder(package.folder, "transcript.json");
    if (QFileInfo::exists(transcript))
        if ((package.transcriptCopy = TranscriptOutput::shareCopy(transcript)))
            addPart(package, QStringLiteral("transcript.json"), *package.transcriptCopy, kJsonType);
    addPart(package, QStringLiteral("session.md"), inFolder(package.folder, "session.md"),
            QStringLiteral("text/markdown"));
    if (const std::optional<QString> events = cleanEvents(package.folder, CorrectionMarks::on)) {
        package.tempFiles.append(*events);
        addPart(package, QStringLiteral("events.jsonl"), *events, kEventsType);
    }
    addOptionalFiles(package, kMetaFiles, nullptr);
}

// The files of screenshot N, in the order they are sent.
QStringList shotFileNames(int number)
{
    const QString stem = QString::number(number);
    return {stem + QStringLiteral(".jpg"), stem + QStringLiteral(".txt"),
            stem + QStringLiteral("-full.jpg")};
}

// The screenshot numbers sent, ascending.
std::vector<int> keptShots(const QSet<QString>& listing, const QString& folder)
{
    const std::optional<QSet<int>> shown = PostProcessor::shownShots(folder);
    std::vector<int> numbers;
    for (const QString& name : listing)
        if (const std::optional<int> number = isKeptShot(name, shown))
            numbers.push_back(*number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The screenshot's copy (none when it goes as it is), made while the busy test is looked at every
// tenth of a second; nothing when a dictation started meanwhile, whose start then waits for
// nothing of the encoder.
Task<std::optional<std::optional<EncodedShot>>> copyUnlessBusy(QString stored, bool heic)
{
    AbandonUnlessTaken encoding(ShotEncoding::start(stored, heic));
    while (!co_await withDeadline(kBusyLookSeconds, encoding.finished())) {
        if (co_await dictationBusy())
            co_return std::nullopt;
    }
    co_return std::optional(encoding.take());
}

void addScreenshot(Package& package, const QString& name, const std::optional<EncodedShot>& encoded)
{
    const QString stored = QDir(package.folder).filePath(name);
    if (encoded) {
        package.tempFiles.append(encoded->file);
        const QString partName = name.chopped(4) + u'.' + encoded->extension;
        package.encodings.insert(partName, encoded->encoding);
        package.heicSources.insert(partName, stored);
        addPart(package, partName, encoded->file, encoded->type);
        return;
    }
    package.encodings.insert(name, QStringLiteral("original"));
    addPart(package, name, stored, QStringLiteral("image/jpeg"));
}

void measure(PartList& parts)
{
    for (UploadPart& part : parts)
        part.size = fileBytes(part.file);
    std::erase_if(
        parts, [](const UploadPart& part) { return part.size < 1 || part.size > maxPartBytes(); });
    if (parts.size() > std::size_t(kMaxParts))
        parts.resize(std::size_t(kMaxParts));
}

// Whether the failure is the backend refusing the listed parts.
bool refusesParts(const Backend::Failure& failure)
{
    return failure.isHttp(400) && Backend::errorCode(failure.body()) == QStringLiteral("bad_files");
}

// The part's file goes as it is read, never whole in memory: a video may be 30 MB.
HttpRequest putRequest(const QUrl& address, const UploadPart& part, FileDescriptor file,
                       CancelToken cancel)
{
    HttpRequest request;
    request.url = address;
    request.method = "PUT";
    request.headers = {{"Content-Type", part.type.toUtf8()}};
    request.bodyFile = std::make_shared<FileDescriptor>(std::move(file));
    request.timeoutSeconds = kPutTimeoutSeconds;
    request.redirects = HttpRequest::Redirects::report;
    request.cancel = std::move(cancel);
    return request;
}

const JsonObject* uploadFor(const JsonArray& uploads, const UploadPart& part)
{
    for (const JsonValue& upload : uploads)
        if (upload.toObject().value(QStringLiteral("name")).stringValue() == part.name)
            return &upload.toObject();
    return nullptr;
}

bool allObjects(const JsonValue& value)
{
    return value.isArray() && std::all_of(value.toArray().begin(), value.toArray().end(),
                                          [](const JsonValue& v) { return v.isObject(); });
}

void touch(const QStringList& files)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QString& file : files) {
        QFile copy(file);
        if (copy.open(QIODevice::ReadOnly))
            (void)copy.setFileTime(now, QFileDevice::FileModificationTime);
    }
}

// The start request with its narrower retries.
Task<Backend::Reply<JsonObject>> startUpload(const UploadRequest& request, Package& package,
                                             bool consentFlag)
{
    bool jpegRetried = false;
    bool optionalRemoved = false;
    for (;;) {
        Backend::Reply<JsonObject> reply =
            co_await post(kStartPath, startBody(request, package.parts, consentFlag),
                          kStartTimeoutSeconds, request.token, Anonymous::no);
        if (reply) {
            if (jpegRetried)
                g_heicRefused = true;
            co_return reply;
        }
        if (!refusesParts(reply.error()))
            co_return reply;
        if (!jpegRetried && containsHEIC(package.parts)) {
            package.parts = prepareScreenshots(package.parts, package.heicSources,
                                               package.tempFiles, package.encodings);
            jpegRetried = true;
        } else if (!optionalRemoved && hasOptionalParts(package.parts)) {
            removeOptionalParts(package.parts);
            substituteCleanedFiles(package.parts, package.folder, package.tempFiles);
            optionalRemoved = true;
        } else {
            co_return reply;
        }
    }
}

std::optional<QString> sessionAudio(const QString& recording)
{
    if (const ContributeEnvironment* environment = ContributeEnvironment::installed();
        environment && environment->audio)
        return environment->audio(recording);
    return extractAudio(recording);
}

// Packs the session; an outcome when it ends the run here.
Task<std::optional<UploadOutcome>> pack(const UploadRequest& request, Package& package)
{
    using Kind = UploadOutcome::Kind;
    packTexts(package);
    if (const std::optional<QString> audio = sessionAudio(inFolder(package.folder, "rec.mp4"))) {
        package.tempFiles.append(*audio);
        // A recording too long to send as one part is not sent at all.
        if (const qint64 bytes = QFileInfo(*audio).size(); bytes > maxPartBytes()) {
            platform::debugLog(QStringLiteral("contribute: 录音 %1 MB，超过上限，这段不传")
                                   .arg(bytes / 1'000'000));
            co_return UploadOutcome::of(Kind::skipped);
        }
        addPart(package, QStringLiteral("audio.m4a"), *audio, QStringLiteral("audio/mp4"));
    }
    QSet<QString> listing;
    for (const QString& name : QDir(package.folder).entryList(QDir::Files | QDir::Hidden))
        listing.insert(name);
    const bool heic = canEncodeHEIC() && !g_heicRefused;
    bool full = false;
    for (const int number : keptShots(listing, package.folder)) {
        for (const QString& name : shotFileNames(number)) {
            if (!listing.contains(name))
                continue;
            full = package.parts.size() >= std::size_t(kMaxParts);
            if (full)
                break;
            if (name.endsWith(QStringLiteral(".txt"))) {
                addPart(package, name, QDir(package.folder).filePath(name),
                        QStringLiteral("text/plain"));
                continue;
            }
            if (co_await dictationBusy())
                co_return UploadOutcome::of(Kind::deferred);
            const std::optional<std::optional<EncodedShot>> copy =
                co_await copyUnlessBusy(QDir(package.folder).filePath(name), heic);
            if (!copy)
                co_return UploadOutcome::of(Kind::deferred);
            addScreenshot(package, name, *copy);
        }
        if (full)
            break;
    }
    addOptionalFiles(package, kListedFiles, &listing);
    measure(package.parts);
    if (package.parts.empty())
        co_return UploadOutcome::of(Kind::skipped);
    if (!valid(request))
        co_return UploadOutcome::of(Kind::stopped);
    substituteCleanedFiles(package.parts, package.folder, package.tempFiles);
    if (request.entry && !recordSession(package.folder, request.session))
        co_return UploadOutcome::of(Kind::stopped);
    co_return std::nullopt;
}

} // namespace

bool heicRefused()
{
    return g_heicRefused;
}

void resetHeicRefused()
{
    g_heicRefused = false;
}

bool isSessionFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isAbsolute() || info.fileName().isEmpty() || info.fileName() == QStringLiteral(".") ||
        info.fileName() == QStringLiteral(".."))
        return false;
    const QString root = sessionFoldersRoot();
    return QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(root) && isRealFolder(root) &&
           isRealFolder(folder);
}

Task<Backend::Reply<UploadOutcome>> uploadSession(UploadRequest request)
{
    using Kind = UploadOutcome::Kind;
    if (!valid(request))
        co_return UploadOutcome::of(Kind::stopped);
    if (!isSessionFolder(request.folder) ||
        !QFileInfo(inFolder(request.folder, "session.md")).isFile() ||
        hasSensitiveWindow(request.folder))
        co_return UploadOutcome::of(Kind::skipped);

    Package package;
    package.folder = request.folder;
    if (const std::optional<UploadOutcome> ended = co_await pack(request, package))
        co_return *ended;
    const bool consentFlag = isConsentBasis(request);

    const Backend::Reply<JsonObject> started = co_await startUpload(request, package, consentFlag);
    if (!started)
        co_return started.error();
    const JsonObject& reply = *started;
    const JsonValue& uploads = reply.value(QStringLiteral("uploads"));
    if (reply.value(QStringLiteral("accept")) != JsonValue(true) || !allObjects(uploads)) {
        const QString reason = reply.value(QStringLiteral("reason")).toString();
        if (reason == QStringLiteral("deleted"))
            dropContributor(request.contributor);
        else if (reason == QStringLiteral("consent"))
            storeServerDefault(QStringLiteral("ask"));
        co_return UploadOutcome::refused(reason);
    }

    const CancelToken cancel = co_await currentCancelToken();
    QStringList uploaded;
    int attempted = 0;
    for (const UploadPart& part : package.parts) {
        if (cancel.isCancelled() || !valid(request))
            co_return UploadOutcome::of(Kind::stopped);
        const JsonObject* slot = uploadFor(uploads.toArray(), part);
        if (!slot)
            continue;
        const std::optional<QString> url = slot->value(QStringLiteral("url")).stringValue();
        const std::optional<QUrl> address = url ? storageAddress(*url) : std::nullopt;
        const std::optional<QString> path = slot->value(QStringLiteral("path")).stringValue();
        Result<FileDescriptor> file = SessionFiles::openSessionPart(part.file, maxPartBytes());
        if (!address || !path || !file)
            continue;
        ++attempted;
        if (const ContributeEnvironment* environment = ContributeEnvironment::installed();
            environment && environment->put) {
            co_await environment->put(*address, part.file);
            if (cancel.isCancelled() || !valid(request))
                co_return UploadOutcome::of(Kind::stopped);
            uploaded.append(*path);
            continue;
        }
        HttpExchange exchange{putRequest(*address, part, std::move(*file), cancel), {}};
        const HttpOutcome outcome = co_await exchange;
        if (outcome.error) {
            if (cancel.isCancelled() || !valid(request))
                co_return UploadOutcome::of(Kind::stopped);
            co_return Backend::Failure::transport(*outcome.error);
        }
        if (outcome.reply && outcome.reply->status >= 200 && outcome.reply->status <= 299)
            uploaded.append(*path);
        touch(package.tempFiles);
    }
    if (cancel.isCancelled() || !valid(request))
        co_return UploadOutcome::of(Kind::stopped);
    if (attempted > 0 && uploaded.isEmpty())
        co_return UploadOutcome::of(Kind::nothingStored);
    JsonObject meta = uploadRecord(request, package);
    markFinishing(request.folder);
    const Backend::Reply<JsonObject> finished =
        co_await post(kFinishPath, finishBody(request, uploaded, std::move(meta)),
                      kStartTimeoutSeconds, request.token, Anonymous::no);
    if (!finished)
        co_return finished.error();
    co_return UploadOutcome::of(Kind::finished);
}

} // namespace quillon::Contribute
