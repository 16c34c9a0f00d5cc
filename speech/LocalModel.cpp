#include "speech/LocalModel.h"

#include "core/ScopedOverride.h"
#include "core/Timer.h"
#include "platform/whisper/WhisperModel.h"
#include "services/L.h"
#include "services/SessionStore.h"
#include "services/UrlError.h"
#include "speech/DebugLine.h"
#include "speech/LocalRecognitionError.h"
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

std::mutex g_downloadLock;
// Guarded by g_downloadLock.
LocalModel::Download g_download;
double g_bestFraction = 0;

QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const LocalRecognitionError& failure) {
        return failure.description();
    } catch (const UrlError& failure) {
        return L(QStringLiteral("error.modelTransfer"), {failure.detail()});
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    }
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
    if (LocalModel* inPlace = ScopedOverride<LocalModel>::active())
        return *inPlace;
    static LocalModel outsideTheApplication;
    return outsideTheApplication;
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
    g_bestFraction = 0;
    g_download = std::make_shared<SharedResult<void>>();
    // Posted under the lock, so this reset reaches the main thread before the download's end.
    mainExecutor().post([] { shared().publish(0.0, std::nullopt); });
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
    try {
        if (!QDir().mkpath(modelsDir()))
            throw LocalRecognitionError(L(QStringLiteral("error.modelWrite"), {modelsDir()}));
        const auto variant = findModelVariant(variantName);
        if (!variant)
            throw LocalRecognitionError(L(QStringLiteral("error.modelUnknown"), {variantName}));
        fetchModelFiles(*variant, modelHubAddress(), reportProgress, cancel);
        if (!isModelComplete(variantName))
            throw LocalRecognitionError(L(QStringLiteral("error.modelMissing")));
        if (const auto folder = modelFolder(*variant))
            writeQuantisedDecoder(*folder);
        endDownload();
        download->succeed();
    } catch (...) {
        const auto error = std::current_exception();
        mainExecutor().post(
            [text = describe(error)] { shared().publish(shared().m_fraction, text); });
        endDownload();
        download->fail(error);
    }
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
        g_bestFraction = std::max(g_bestFraction, capped);
    }
    mainExecutor().post([capped] {
        if (!isDownloading())
            return;
        LocalModel& model = shared();
        model.publish(std::max(model.m_fraction.value_or(0), capped), model.m_failure);
    });
}

void LocalModel::endDownload()
{
    {
        std::lock_guard guard(g_downloadLock);
        g_download.reset();
    }
    mainExecutor().post([] { shared().publish(std::nullopt, shared().m_failure); });
}

void LocalModel::publish(std::optional<double> fraction, std::optional<QString> failure)
{
    m_fraction = fraction;
    m_failure = std::move(failure);
    if (m_observer)
        m_observer();
}

Task<void> LocalModel::waitUntilReady(Progress progress)
{
    if (isReady())
        co_return;
    const Download download = start();
    // At once, not posted: a post would outlive a wait that ends first and call a waiter that
    // is gone.
    progress(progressText());
    const Timer ticks =
        Timer::repeating(pool(), kProgressInterval, [progress] { progress(progressText()); });
    co_await download->wait();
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
    double best = 0;
    {
        std::lock_guard guard(g_downloadLock);
        best = g_bestFraction;
    }
    return QStringLiteral("%1%").arg(int(std::floor(best * 100)));
}

} // namespace quillon
