#pragma once
// The download of the on-device model: at most one at a time, observable by the interface (the
// fraction done, the text of the last failure), and a wait with a live progress text (the share,
// the bytes of the whole and the speed) every 0.5 s. The download runs on a thread of the
// instance in place (the application's services own one): destroying it cancels the download
// and joins that thread.

#include "core/CancelToken.h"
#include "core/SharedResult.h"
#include "core/Task.h"
#include "speech/LocalRecognitionError.h"
#include "speech/ModelFetch.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace quillon {

// Every file of the model in place.
struct ModelInPlace
{
};
using ModelReady = LocalResult<ModelInPlace>;

class LocalModel
{
public:
    using Download = std::shared_ptr<SharedResult<ModelReady>>;
    using Progress = std::function<void(const QString& text)>;

    LocalModel() = default;
    ~LocalModel();
    LocalModel(const LocalModel&) = delete;
    LocalModel& operator=(const LocalModel&) = delete;

    // The instance in place (the application's services own one, or a test's scope).
    static LocalModel& shared();

    // ---- published state, changed and read on the main thread only ----
    // 0 to 1 while a download runs, never decreasing; absent otherwise.
    std::optional<double> fraction() const { return m_fraction; }
    // The text of the error that ended the last download.
    std::optional<QString> failure() const { return m_failure; }
    // Called on the main thread after either changes.
    void setObserver(std::function<void()> observer) { m_observer = std::move(observer); }

    // Starts a download unless one runs.
    void ensureDownloaded();

    // The running download, started when none runs.
    static Download start();
    // Returns once the model is ready, or with the download's error. `progress` gets the
    // percent text at once and every 0.5 s from the pool while it waits.
    static Task<ModelReady> waitUntilReady(Progress progress);
    // Every model file in place and no download running.
    static bool isReady();
    static bool isDownloading();
    // The best fraction seen in this download, as the percent text the interface shows.
    static QString progressText();
    // That fraction alone, as "37%".
    static QString percentText();

private:
    // Runs a download on this instance's thread; with the download lock held.
    void launch(Download download, QString variant);
    static void runDownload(Download download, QString variant, CancelToken cancel);
    // The variant's files fetched and checked, with the 8-bit decoder written beside them.
    static FetchResult fetchVariant(const QString& variantName, const CancelToken& cancel);
    // The decoder's 8-bit file beside the installed weights, made once here rather than by
    // every load that asks for 8-bit weights.
    static void writeQuantisedDecoder(const QString& folder);
    static void reportProgress(double fraction);
    static QString percentOf(double fraction);
    static void endDownload();
    void publish(std::optional<double> fraction, std::optional<QString> failure);
    using Publication = std::function<void(LocalModel&)>;
    // Runs on the main thread with the instance in place then, if any.
    static void publishInPlace(Publication publication);

    std::optional<double> m_fraction;
    std::optional<QString> m_failure;
    std::function<void()> m_observer;
    // Guarded by the download lock.
    CancelToken m_cancel;
    std::thread m_downloader;
};

} // namespace quillon
