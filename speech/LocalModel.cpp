#include "speech/LocalModel.h"

#include "core/ScopedOverride.h"
#include "core/Timer.h"
#include "platform/whisper/WhisperModel.h"
#include "services/L.h"
#include "services/SessionStore.h"
#include "services/UrlError.h"
#include "speech/DebugLine.h"
#include "speech/ModelFetch.h"
#include "speech/ModelManifest.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

namespace quillon {

namespace {

constexpr Seconds kProgressInterval{0.5};
// How far the running download has come: the best fraction seen, which never falls back.
struct DownloadProgress
{
    double bestFraction = 0;

    void advance(double fraction) { bestFraction = std::max(bestFraction, fraction); }
};

std::mutex g_downloadLock;
// Guarded by g_downloadLock.
LocalModel::Download g_download;
DownloadProgress g_progress;

// What the interface shows for a download that ended short.
QString shownText(const FetchFailure& failure)
{
    if (const auto* transfer = std::get_if<UrlError>(&failure))
        return L(QStringLiteral("error.modelTransfer"), {transfer->detail()});
    return std::get<LocalRecognitionError>(failure).description();
}

} // namespace

LocalModel::~LocalModel()
{
    std::thread downloader;
    {
        std::lock_guard guard(g_downloadLock);
        m_cancel.cancel();
        downloader = std::move(m_downloader);
    }
    // Outside the lock, which the download takes as it ends.
    if (downloader.joinable())
        downloader.join();
}

LocalModel& LocalModel::shared()
{
    return ScopedOverride<LocalModel>::required("on-device model's download");
}

void LocalModel::publishInPlace(Publication publication)
{
    // Posted from the download, which may have outlived the instance it ran on: with none in
    // place there is no one left to tell.
    mainExecutor().post([publication = std::move(publication)] {
        if (LocalModel* model = ScopedOverride<LocalModel>::active())
            publication(*model);
    });
}

void LocalModel::ensureDownloaded()
{
    start();
}

LocalModel::Download LocalModel::start()
{
    std::lock_guard guard(g_downloadLock);
    if (g_download)
        return g_download;
    g_progress = {};
    g_download = std::make_shared<Download::element_type>();
    // Posted under the lock, so this reset reaches the main thread before the download's end.
    publishInPlace([](LocalModel& model) { model.publish(0.0, std::nullopt); });
    shared().launch(g_download, whisperModelSetting());
    return g_download;
}

void LocalModel::launch(Download download, QString variant)
{
    // A download that ended has left its thread, or is about to.
    if (m_downloader.joinable())
        m_downloader.join();
    m_downloader = std::thread(runDownload, std::move(download), std::move(variant), m_cancel);
}

void LocalModel::runDownload(Download download, QString variantName, CancelToken cancel)
{
    const FetchResult fetched = fetchVariant(variantName, cancel);
    if (!fetched) {
        // The waiters fail with the words the interface shows.
        const QString text = shownText(fetched.error());
        publishInPlace([text](LocalModel& model) { model.publish(model.m_fraction, text); });
        endDownload();
        download->succeed(LocalRecognitionError(text));
        return;
    }
    endDownload();
    download->succeed(ModelInPlace());
}

FetchResult LocalModel::fetchVariant(const QString& variantName, const CancelToken& cancel)
{
    if (!QDir().mkpath(modelsDir()))
        return FetchFailure(
            LocalRecognitionError(L(QStringLiteral("error.modelWrite"), {modelsDir()})));
    const auto variant = findModelVariant(variantName);
    if (!variant)
        return FetchFailure(
            LocalRecognitionError(L(QStringLiteral("error.modelUnknown"), {variantName})));
    const FetchResult fetched =
        fetchModelFiles(*variant, modelHubAddress(), reportProgress, cancel);
    if (!fetched)
        return fetched;
    if (!isModelComplete(variantName))
        return FetchFailure(LocalRecognitionError(L(QStringLiteral("error.modelMissing"))));
    if (const auto folder = modelFolder(*variant))
        writeQuantisedDecoder(*folder);
    return Fetched();
}

void LocalModel::writeQuantisedDecoder(const QString& folder)
{
    // Best effort: a model without the file still loads, its 8-bit loads quantising instead.
    try {
        const Status written = whisper::WhisperModel::writeQuantisedDecoder(folder.toStdString());
        if (!written)
            debugLine(QStringLiteral("[local] no 8-bit decoder file: ") + written.error().message);
    } catch (const std::exception& failure) {
        debugLine(QStringLiteral("[local] no 8-bit decoder file: ") +
                  QString::fromUtf8(failure.what()));
    }
}

void LocalModel::reportProgress(double fraction)
{
    const double capped = std::min(fraction, 1.0);
    {
        std::lock_guard guard(g_downloadLock);
        g_progress.advance(capped);
    }
    publishInPlace([capped](LocalModel& model) {
        if (isDownloading())
            model.publish(std::max(model.m_fraction.value_or(0), capped), model.m_failure);
    });
}

void LocalModel::endDownload()
{
    {
        std::lock_guard guard(g_downloadLock);
        g_download.reset();
    }
    publishInPlace([](LocalModel& model) { model.publish(std::nullopt, model.m_failure); });
}

void LocalModel::publish(std::optional<double> fraction, std::optional<QString> failure)
{
    m_fraction = fraction;
    m_failure = std::move(failure);
    if (m_observer)
        m_observer();
}

Task<ModelReady> LocalModel::waitUntilReady(Progress progress)
{
    if (isReady())
        co_return ModelInPlace();
    const Download download = start();
    // At once, not posted: a post would outlive a wait that ends first and call a waiter that
    // is gone.
    progress(progressText());
    const Timer ticks =
        Timer::repeating(pool(), kProgressInterval, [progress] { progress(progressText()); });
    co_return co_await download->wait();
}

bool LocalModel::isReady()
{
    return isModelComplete(whisperModelSetting()) && !isDownloading();
}

bool LocalModel::isDownloading()
{
    std::lock_guard guard(g_downloadLock);
    return g_download != nullptr;
}

QString LocalModel::progressText()
{
    return L(QStringLiteral("progress.downloadModelPct"), {percentText()});
}

QString LocalModel::percentText()
{
    std::lock_guard guard(g_downloadLock);
    return percentOf(g_progress.bestFraction);
}

QString LocalModel::percentOf(double fraction)
{
    return QStringLiteral("%1%").arg(int(std::floor(fraction * 100)));
}

} // namespace quillon
