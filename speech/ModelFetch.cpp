#include "speech/ModelFetch.h"

#include "core/Clock.h"
#include "core/Files.h"
#include "platform/Defaults.h"
#include "services/CurlTransport.h"
#include "services/HttpTransport.h"
#include "services/L.h"
#include "services/UrlError.h"
#include "speech/LocalRecognitionError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <curl/curl.h>

#include <mutex>

namespace quillon {

namespace {

constexpr char kPublicHub[] = "https://huggingface.co";
// A cut connection resumes for as long as the attempts make progress; this many cuts in a row
// without a byte gained end the download, its partial file kept for the next one.
constexpr int kCutsWithoutProgress = 4;
// A file that arrives complete but corrupt starts over, this many times at most.
constexpr int kCorruptFetches = 4;
// The whole download ends with a time-out at a deadline fit for the slowest useful connection:
// this long plus the time the model takes at that speed.
constexpr double kDownloadBaseSeconds = 600;
constexpr double kSlowestBytesPerSecond = 32 * 1024;
// A transfer that stays below that speed for a whole minute has stalled: the download ends
// there, its partial file kept, and the user is told, rather than waiting out the deadline.
constexpr double kStallWindowSeconds = 60;
constexpr long kConnectTimeoutSeconds = 30;
// A transfer that moves less than this for kStallSeconds is given up (and resumed).
constexpr long kStallBytesPerSecond = 1;
constexpr long kStallSeconds = 30;
constexpr qint64 kHashChunkBytes = 4 * 1024 * 1024;

std::once_flag g_curlInit;

// What ends a download early: its deadline (on the process clock's uptime) and a cancel.
struct FetchLimits
{
    double deadline = 0;
    CancelToken cancel;
};

FetchFailure refusal(const QString& key, std::initializer_list<FormatArg> args = {})
{
    return LocalRecognitionError(L(key, args));
}

FetchFailure transferFailure(UrlError failure)
{
    return failure;
}

// The digest of a regular file of at most limitBytes; empty when there is none.
QByteArray sha256Of(const QString& path, qint64 limitBytes)
{
    const Result<FileDescriptor> opened = openRegularFile(path, limitBytes);
    QFile file;
    if (!opened || !file.open(opened->get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(kHashChunkBytes);
        if (chunk.isEmpty() && file.error() != QFile::NoError)
            return {};
        hash.addData(chunk);
    }
    return hash.result().toHex();
}

bool matchesManifest(const QString& path, const ModelFile& file)
{
    return QFileInfo(path).size() == *file.size && sha256Of(path, *file.size) == *file.sha256;
}

// One GET of a file from `offset` on, appended to the temporary file.
class Transfer
{
public:
    Transfer(const QUrl& address, QFile& target, qint64 offset, qint64 expected,
             const std::function<void(qint64)>& received, const FetchLimits& limits)
        : m_address(address)
        , m_target(target)
        , m_offset(offset)
        , m_expected(expected)
        , m_received(received)
        , m_limits(limits)
    {
    }

    enum class Outcome { complete, cut };

    Result<Outcome, FetchFailure> run()
    {
        CURL* easy = curl_easy_init();
        const QByteArray url = m_address.toEncoded();
        const QByteArray range = QByteArray::number(m_offset) + '-';
        const bool loopback = isLoopbackHost(m_address.host());
        curl_easy_setopt(easy, CURLOPT_URL, url.constData());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, loopback ? "http,https" : "https");
        // The hub sends large files on from a storage host: follow, over https only.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, loopback ? "http,https" : "https");
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, kStallBytesPerSecond);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
        if (loopback)
            curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
        if (m_offset > 0)
            curl_easy_setopt(easy, CURLOPT_RANGE, range.constData());
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::header);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::progress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
        const CURLcode result = curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        m_target.flush();

        if (m_failedStatus)
            return refusal(QStringLiteral("error.modelHttp"), {m_failedStatus, m_address.path()});
        if (result == CURLE_OK)
            return Outcome::complete;
        if (result == CURLE_ABORTED_BY_CALLBACK && m_tooSlow != TooSlow::no)
            return transferFailure(UrlError(UrlError::timedOut,
                                            m_tooSlow == TooSlow::stalled
                                                ? stallText()
                                                : QStringLiteral("the model hub sent too slowly")));
        if (result == CURLE_ABORTED_BY_CALLBACK)
            return transferFailure(urlErrorForCurl(result));
        if (result == CURLE_WRITE_ERROR && m_tooLong)
            return Outcome::complete; // verification rejects it
        switch (result) {
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_OPERATION_TIMEDOUT:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return Outcome::cut;
        default:
            return transferFailure(urlErrorForCurl(result));
        }
    }

private:
    static size_t header(char* data, size_t size, size_t count, void* self)
    {
        auto* transfer = static_cast<Transfer*>(self);
        const QByteArray line(data, qsizetype(size * count));
        // A status line starts every hop, redirects included; the last one decides.
        if (line.startsWith("HTTP/")) {
            const QList<QByteArray> parts = line.split(' ');
            transfer->m_status = parts.size() > 1 ? parts[1].toInt() : 0;
        }
        return size * count;
    }

    // The first body byte of the final hop decides whether the server honoured the range.
    bool startBody()
    {
        if (m_status == 200 && m_offset > 0) {
            m_target.resize(0);
            m_target.seek(0);
            m_offset = 0;
        } else if (m_status != 200 && m_status != 206) {
            m_failedStatus = m_status;
            return false;
        }
        return true;
    }

    static size_t write(char* data, size_t size, size_t count, void* self)
    {
        auto* transfer = static_cast<Transfer*>(self);
        const qint64 bytes = qint64(size * count);
        if (!transfer->m_bodyStarted) {
            transfer->m_bodyStarted = true;
            if (!transfer->startBody())
                return 0;
        }
        if (transfer->m_target.pos() + bytes > transfer->m_expected) {
            transfer->m_tooLong = true;
            transfer->m_target.write(data, bytes);
            return 0;
        }
        if (transfer->m_target.write(data, bytes) != bytes)
            return 0;
        transfer->m_received(transfer->m_target.pos());
        return size_t(bytes);
    }

    static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto* transfer = static_cast<Transfer*>(self);
        const double now = currentClock().uptime();
        if (now > transfer->m_limits.deadline)
            transfer->m_tooSlow = TooSlow::pastDeadline;
        else if (transfer->hasStalled(now))
            transfer->m_tooSlow = TooSlow::stalled;
        return transfer->m_tooSlow != TooSlow::no || transfer->m_limits.cancel.isCancelled() ? 1
                                                                                             : 0;
    }

    // Whether the minute that ends now brought less than the slowest useful speed; each whole
    // minute is measured from its start.
    bool hasStalled(double now)
    {
        const qint64 reached = m_target.pos();
        if (!m_windowStart) {
            m_windowStart = now;
            m_windowBytes = reached;
            return false;
        }
        const double elapsed = now - *m_windowStart;
        if (elapsed < kStallWindowSeconds)
            return false;
        if (double(reached - m_windowBytes) < kSlowestBytesPerSecond * elapsed)
            return true;
        m_windowStart = now;
        m_windowBytes = reached;
        return false;
    }

    static QString stallText()
    {
        return L(QStringLiteral("error.modelStalled"),
                 {QLocale().formattedDataSize(qint64(kSlowestBytesPerSecond), 0,
                                              QLocale::DataSizeTraditionalFormat)});
    }

    QUrl m_address;
    QFile& m_target;
    qint64 m_offset;
    qint64 m_expected;
    const std::function<void(qint64)>& m_received;
    const FetchLimits& m_limits;
    enum class TooSlow { no, pastDeadline, stalled };
    TooSlow m_tooSlow = TooSlow::no;
    // The start of the minute being measured, and the file's size then.
    std::optional<double> m_windowStart;
    qint64 m_windowBytes = 0;
    int m_status = 0;
    int m_failedStatus = 0;
    bool m_bodyStarted = false;
    bool m_tooLong = false;
};

// A file in place counts when its check still fits it, or when its digest matches now.
bool isInPlace(const QString& destination, const ModelFile& file)
{
    if (isVerifiedInPlace(destination, file))
        return true;
    return matchesManifest(destination, file) && recordVerified(destination, file);
}

FetchResult fetchFile(const QUrl& address, const QString& destination, const ModelFile& file,
                      const std::function<void(qint64)>& received, const FetchLimits& limits)
{
    const QString partial = destination + QStringLiteral(".part");
    if (isInPlace(destination, file)) {
        received(*file.size);
        return Fetched{};
    }
    QFile::remove(destination);
    int cutsWithoutProgress = 0;
    int corruptFetches = 0;
    while (true) {
        if (!hasNoLinksBelowModels(partial))
            return refusal(QStringLiteral("error.modelUnsafeName"), {file.path});
        QFile target(partial);
        if (!target.open(QIODevice::ReadWrite))
            return refusal(QStringLiteral("error.modelWrite"), {file.path});
        qint64 offset = target.size();
        if (offset > *file.size) {
            target.resize(0);
            offset = 0;
        }
        target.seek(offset);
        Result<Transfer::Outcome, FetchFailure> outcome = Transfer::Outcome::complete;
        if (offset < *file.size)
            outcome = Transfer(address, target, offset, *file.size, received, limits).run();
        const qint64 reached = target.size();
        target.close();
        if (!outcome)
            return outcome.error();
        if (*outcome == Transfer::Outcome::cut) {
            cutsWithoutProgress = reached > offset ? 0 : cutsWithoutProgress + 1;
            if (cutsWithoutProgress == kCutsWithoutProgress)
                return transferFailure(
                    UrlError(UrlError::networkConnectionLost,
                             QStringLiteral("the model hub kept cutting the connection")));
            continue;
        }
        if (matchesManifest(partial, file)) {
            if (!QFile::rename(partial, destination) || !recordVerified(destination, file))
                return refusal(QStringLiteral("error.modelWrite"), {file.path});
            return Fetched{};
        }
        // Truncated, too long or corrupted: never kept, fetched again from the start.
        QFile::remove(partial);
        if (++corruptFetches == kCorruptFetches)
            return refusal(QStringLiteral("error.modelCorrupt"), {file.path});
    }
}

} // namespace

double downloadLimitSeconds(const ModelVariant& variant)
{
    return kDownloadBaseSeconds + double(variant.totalBytes()) / kSlowestBytesPerSecond;
}

QUrl modelHubAddress()
{
    if (qEnvironmentVariableIsSet("QUILLON_HUB"))
        return QUrl(qEnvironmentVariable("QUILLON_HUB"));
    return QUrl(platform::settings()
                    ->string(QStringLiteral("modelHub"))
                    .value_or(QString::fromLatin1(kPublicHub)));
}

QUrl modelFileAddress(const QUrl& hub, const ModelVariant& variant, const ModelFile& file)
{
    QUrl address = hub;
    QString base = hub.path();
    if (base.endsWith(u'/'))
        base.chop(1);
    address.setPath(base + u'/' + variant.owner + u'/' + variant.repository +
                    QStringLiteral("/resolve/") + variant.revision + u'/' + file.path);
    return address;
}

FetchResult fetchModelFiles(const ModelVariant& variant, const QUrl& hub,
                            const FetchProgress& progress, const CancelToken& cancel)
{
    const FetchLimits limits{.deadline = currentClock().uptime() + downloadLimitSeconds(variant),
                             .cancel = cancel};
    std::call_once(g_curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (!hub.isValid() || !isPermittedAddress(hub))
        return refusal(QStringLiteral("error.modelHubAddress"));
    if (!variant.isVerifiable())
        return refusal(QStringLiteral("error.modelUnverified"), {variant.name});
    const auto folder = modelFolder(variant);
    if (!folder || !isSafePathComponent(variant.revision))
        return refusal(QStringLiteral("error.modelUnsafeName"), {variant.name});
    const qint64 total = std::max<qint64>(1, variant.totalBytes());
    qint64 before = 0;
    for (const ModelFile& file : variant.files) {
        if (!isSafeRelativePath(file.path))
            return refusal(QStringLiteral("error.modelUnsafeName"), {file.path});
        const QString destination = *folder + u'/' + file.path;
        if (!QDir().mkpath(QFileInfo(destination).path()) || !hasNoLinksBelowModels(destination))
            return refusal(QStringLiteral("error.modelUnsafeName"), {file.path});
        const std::function<void(qint64)> received = [&](qint64 bytesOfFile) {
            progress(double(before + bytesOfFile) / double(total));
        };
        const FetchResult fetched =
            fetchFile(modelFileAddress(hub, variant, file), destination, file, received, limits);
        if (!fetched)
            return fetched;
        before += *file.size;
    }
    progress(1.0);
    return Fetched{};
}

} // namespace quillon
