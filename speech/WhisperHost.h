#pragma once
// The one loaded on-device recogniser of the process. Loads are shared (a second caller joins
// the running load), a pre-warm moves the slow first load of a new build or model to launch, and
// every transcription ends with an unload so an idle application holds no model in memory.
// Decodes do not run here: callers take the recogniser and decode on their own tasks. The engine
// counts its references, so an unload never frees weights under a running decode.

#include "core/Executor.h"
#include "core/SharedResult.h"
#include "core/Task.h"
#include "speech/LocalRecognitionError.h"
#include "speech/LocalRecognizer.h"

#include <functional>
#include <mutex>

namespace quillon {

class WhisperHost
{
public:
    using Factory = std::function<Result<LocalRecognizerPtr>(const QString& folder)>;

    // The engine's recogniser of a model folder, in the form the program decodes with.
    static Result<LocalRecognizerPtr> loadRecognizer(const QString& folder);

    // `factory` builds the recogniser of a model folder; the engine's by default.
    explicit WhisperHost(Factory factory = loadRecognizer);
    WhisperHost(const WhisperHost&) = delete;
    WhisperHost& operator=(const WhisperHost&) = delete;

    // The host in place (the application's services own one, or a test's scope).
    static WhisperHost& shared();

    // The recogniser, or why it cannot be created.
    Task<LocalResult<LocalRecognizerPtr>> load();
    // A dictation on the device is starting: load in the background, or ask for the download
    // in local mode when the model is missing. Never blocks.
    void warmUp();
    Task<void> prewarmOnce();
    Task<void> unload();

    bool hasRecognizer() const;
    // Whether a load runs or waits on the host's queue.
    bool isLoading() const;

    // Every file of the "whisperModel" variant in place (sizes as published).
    static bool isModelDownloaded();
    // The text to show while the recogniser is being made ready.
    static QString progressLabel();
    // Application path, "|", build, "|", model name.
    static QString prewarmKey();

private:
    using PendingLoad = std::shared_ptr<SharedResult<LocalResult<LocalRecognizerPtr>>>;
    void startLoad(const PendingLoad& pending);

    Factory m_factory;
    SerialQueue m_queue{"quillon.whisperhost"};
    mutable std::mutex m_lock;
    // Guarded by m_lock.
    LocalRecognizerPtr m_kit;
    PendingLoad m_loading;
    bool m_wanted = false;
};

} // namespace quillon
