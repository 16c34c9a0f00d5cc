// The sending half of feedback: the attachments, their uploads and the feedback record.
#include "support/Feedback.h"

#include "core/Files.h"
#include "services/Backend.h"
#include "services/HttpTransport.h"
#include "services/SessionFiles.h"
#include "services/SessionStore.h"
#include "session/PostProcessor.h"
#include "speech/TranscriptOutput.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace quillon::support {

namespace {

constexpr double kUploadAddressTimeout = 10;
constexpr double kPutTimeout = 60;
constexpr double kFeedbackTimeout = 20;
const QString kPost = QStringLiteral("POST");

// A session folder the feedback may attach from: a real folder right inside the data folder.
bool isSessionOfTheDataFolder(const QString& folder)
{
    // The parent must be the data folder itself, so with a root of /data, /data/s1 passes and
    // /data/s1/sub does not. Canonical paths are compared so that a root reached through a
    // symbolic link still matches.
    const QFileInfo info(folder);
    return isRealFolder(folder) && QFileInfo(info.absolutePath()).canonicalFilePath() ==
                                       QFileInfo(sessionsRoot()).canonicalFilePath();
}

QStringList listedNames(const QString& folder)
{
    // Unsorted is enough because callers test for names or sort what they pick. Being listed says
    // nothing about a file being readable; upload() decides that when it opens the file.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
}

int shotNumber(const QString& name)
{
    // "12.jpg" gives 12. A digit run too long for int gives 0 and so sorts ahead of the numbered
    // shots.
    bool ok = false;
    const int number = QFileInfo(name).completeBaseName().toInt(&ok);
    return ok ? number : 0;
}

// Puts one file to its storage address; false when the storage answered anything but 2xx (the
// file is then left out), the failure when the transport failed.
Task<Backend::Reply<bool>> put(const QUrl& address, const QString& type,
                               std::shared_ptr<FileDescriptor> file)
{
    HttpRequest request;
    request.url = address;
    request.method = "PUT";
    request.headers = {{"Content-Type", type.toUtf8()}};
    // Shared ownership keeps the descriptor open for as long as the request holds it.
    request.bodyFile = std::move(file);
    request.timeoutSeconds = kPutTimeout;
    // A redirect is reported, never followed: it would take the file elsewhere.
    request.redirects = HttpRequest::Redirects::report;
    HttpExchange exchange{std::move(request), {}};
    const HttpOutcome outcome = co_await exchange;
    // A transport error travels as a failure, which ends the whole batch in upload(); a bad status
    // travels as the value false, which costs this one file.
    if (outcome.error)
        co_return Backend::Failure::transport(*outcome.error);
    // A reported redirect such as 302 falls outside 200 to 299 and counts as not stored, as does
    // an exchange without a reply.
    co_return outcome.reply && outcome.reply->status >= 200 && outcome.reply->status <= 299;
}

// Uploads the candidates one after the other; the names the backend gave the uploaded ones, or
// the first failure of an upload address or an upload's transport.
Task<Backend::Reply<QStringList>> upload(QStringList candidates)
{
    QStringList attached;
    for (const QString& file : candidates) {
        // The file is opened once, and that descriptor is both measured and later sent. Measuring
        // by name instead could announce the size of a file that has since been replaced.
        Result<FileDescriptor> opened = openRegularFile(file, kMaxFeedbackFileBytes, Links::Refuse);
        const qint64 size = opened ? QFileInfo(opened->procPath()).size() : 0;
        // A file that cannot be opened or is empty is skipped without ending the batch; the next
        // candidate still gets its turn.
        if (!opened || size < 1)
            continue;
        const QString type = feedbackContentType(file);
        Backend::RequestOptions ask;
        ask.body = JsonObject{{QStringLiteral("name"), QFileInfo(file).fileName()},
                              {QStringLiteral("type"), type},
                              {QStringLiteral("size"), std::int64_t(size)}};
        ask.timeout = kUploadAddressTimeout;
        const Backend::Reply<JsonObject> answer =
            co_await Backend::request(QStringLiteral("api/feedback/upload-url"), kPost, ask);
        // Returning here drops the names collected so far, so the caller gets either a complete
        // answer or a failure, not a partial list.
        if (!answer)
            co_return answer.error();
        const std::optional<QString> url = answer->value(QStringLiteral("url")).stringValue();
        const std::optional<QString> path = answer->value(QStringLiteral("path")).stringValue();
        const std::optional<QUrl> address = url ? storageAddress(*url) : std::nullopt;
        // Without a path there is no name to put in the record, and without an address accepted by
        // storageAddress() nowhere to send the file, so it is left out.
        if (!address || !path)
            continue;
        // The type must be the one announced in the address request, which is why it is computed
        // once per file. The descriptor moves out of `opened` here, so `opened` must not be used
        // afterwards.
        const Backend::Reply<bool> stored =
            co_await put(*address, type, std::make_shared<FileDescriptor>(std::move(*opened)));
        if (!stored)
            co_return stored.error();
        // The record refers to the backend's path, not to the local file name.
        if (*stored)
            attached.append(*path);
    }
    co_return attached;
}

// The share copy of the transcript, removed however the uploads end.
class ShareCopy
{
public:
    explicit ShareCopy(QString source)
        : m_source(std::move(source))
    {
        // Without a transcript m_copy stays empty, the candidates get no transcript entry and the
        // destructor has nothing to remove.
        if (QFileInfo::exists(m_source))
            m_copy = TranscriptOutput::shareCopy(m_source);
    }
    ~ShareCopy()
    {
        if (m_copy)
            TranscriptOutput::removeShareCopy(*m_copy, m_source);
    }
    // A second owner would remove the same copy again, possibly while the first still needs it.
    ShareCopy(const ShareCopy&) = delete;
    ShareCopy& operator=(const ShareCopy&) = delete;
    const std::optional<QString>& path() const { return m_copy; }

private:
    QString m_source;
    std::optional<QString> m_copy;
};

} // namespace

bool isFeedbackShot(const QString& file, const std::optional<QSet<int>>& allowed)
{
    static const QRegularExpression kShotName(QStringLiteral("^\\d+\\.jpg$"));
    const QString name = QFileInfo(file).fileName();
    // The match is case-sensitive and needs digits alone before the suffix: "3.jpg" passes,
    // "3.JPG" and "shot3.jpg" do not.
    if (!kShotName.match(name).hasMatch())
        return false;
    // No set means no restriction, whereas an empty set refuses every shot.
    if (!allowed)
        return true;
    bool ok = false;
    // Comparison is by number, so "007.jpg" counts as 7. A number that overflows int is refused,
    // but only when there is a set to check against.
    const int number = QFileInfo(name).completeBaseName().toInt(&ok);
    return ok && allowed->contains(number);
}

QString feedbackContentType(const QString& file)
{
    // The comparison is case-sensitive, and whatever is neither "mp4" nor "jpg" goes out as plain
    // text, the session file and transcript copy included unless they carry one of those suffixes.
    const QString extension = QFileInfo(file).suffix();
    if (extension == u"mp4")
        return QStringLiteral("video/mp4");
    if (extension == u"jpg")
        return QStringLiteral("image/jpeg");
    return QStringLiteral("text/plain");
}

// The order of appending is a priority, because the list is cut at kMaxFeedbackFiles: session
// file, transcript and video come first, so the highest-numbered shots are the first to be
// dropped.
QStringList feedbackCandidates(const QString& sessionFolder,
                               const std::optional<QString>& transcriptCopy)
{
    const QStringList names = listedNames(sessionFolder);
    const QDir folder(sessionFolder);
    QStringList candidates;
    if (names.contains(SessionFiles::kSession))
        candidates.append(folder.filePath(SessionFiles::kSession));
    if (transcriptCopy)
        candidates.append(*transcriptCopy);
    if (names.contains(SessionFiles::kVideo))
        candidates.append(folder.filePath(SessionFiles::kVideo));
    const std::optional<QSet<int>> allowed = PostProcessor::shownShots(sessionFolder);
    QStringList shots;
    for (const QString& name : names)
        if (isFeedbackShot(name, allowed))
            shots.append(name);
    // Sorting by number puts 2.jpg before 10.jpg, which a text sort would reverse. Equal numbers
    // such as 1.jpg and 01.jpg keep their listing order.
    std::stable_sort(shots.begin(), shots.end(), [](const QString& a, const QString& b) {
        return shotNumber(a) < shotNumber(b);
    });
    for (const QString& shot : shots)
        candidates.append(folder.filePath(shot));
    return candidates.mid(0, kMaxFeedbackFiles);
}

// The parameters are taken by value because the coroutine still reads them after it has been
// suspended, when a caller's references might be gone.
Task<Backend::Reply<JsonObject>> submitFeedback(QString message, std::optional<QString> contact,
                                                std::optional<QString> session)
{
    QStringList attachments;
    // An absent or refused session is no error: the feedback goes out with an empty attachment
    // list.
    if (session && isSessionOfTheDataFolder(*session)) {
        // The copy must outlive the awaited uploads that read it. It is removed at the end of this
        // block, before the record is sent, and also on the early return.
        const ShareCopy transcript(QDir(*session).filePath(SessionFiles::kTranscript));
        Backend::Reply<QStringList> uploaded =
            co_await upload(feedbackCandidates(*session, transcript.path()));
        // A failed upload ends the submission before any record is sent, so the caller learns of
        // it instead of the feedback arriving without its files.
        if (!uploaded)
            co_return uploaded.error();
        attachments = std::move(*uploaded);
    }
    JsonArray attached;
    for (const QString& path : attachments)
        attached.push_back(path);
    JsonObject record{{QStringLiteral("message"), message},
                      {QStringLiteral("diagnostics"), recentDiagnostics(kFeedbackDiagnostics)},
                      {QStringLiteral("attachments"), std::move(attached)},
                      {QStringLiteral("os"), operatingSystemText()}};
    // An empty contact is treated like a missing one, and the key is then absent from the record.
    if (contact && !contact->isEmpty())
        record.insert(QStringLiteral("contact"), *contact);
    Backend::RequestOptions send;
    send.body = std::move(record);
    send.timeout = kFeedbackTimeout;
    co_return co_await Backend::request(QStringLiteral("api/feedback"), kPost, std::move(send));
}

} // namespace quillon::support
