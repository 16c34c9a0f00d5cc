/*
 * Keeps at most one recogniser in m_kit and runs its creation on the serial queue. load() returns
 * the one in place, joins the load in m_loading, or starts a new one; warmUp() and prewarmOnce()
 * both go through it. m_lock guards the three state fields and is never held across a co_await.
 * m_wanted tells a pre-warm that a dictation has asked for the model in the meantime, so that it
 * leaves the recogniser loaded; unload() clears it.
 */
#include "speech/WhisperHost.h"

#include "core/ScopedOverride.h"
#include "platform/Defaults.h"
#include "services/AppVersion.h"
#include "services/L.h"
#include "speech/LocalModel.h"
#include "speech/ModelManifest.h"

#include <QCoreApplication>

namespace quillon {

namespace {

const QString kPrewarmedModelKey = QStringLiteral("prewarmedModel");
// The decoder in 8 bits, mapped from the file that installing the model wrote: a decoding step
// reads little more than half the bytes of f16, and the f16 decoder's pages are never read in.
// The encoder and the language choice keep the stored weights.
constexpr whisper::LoadOptions kLoadOptions{.decoderWeights = whisper::DecoderWeights::q8};

QString applicationPath()
{
    // Without an application object there is no path to ask Qt for, so the result is empty.
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

Task<void> loadIgnoringFailure(WhisperHost& host)
{
    // A warm-up that fails leaves the error to the transcriber that needs the model.
    [[maybe_unused]] const LocalResult<LocalRecognizerPtr> loaded = co_await host.load();
}

} // namespace

WhisperHost::WhisperHost(Factory factory)
    : m_factory(std::move(factory))
{
}

Result<LocalRecognizerPtr> WhisperHost::loadRecognizer(const QString& folder)
{
    return loadEngineRecognizer(folder, kLoadOptions);
}

WhisperHost& WhisperHost::shared()
{
    return ScopedOverride<WhisperHost>::required("on-device recogniser's host");
}

Task<LocalResult<LocalRecognizerPtr>> WhisperHost::load()
{
    // This reference keeps the shared result alive after the queue has reset m_loading. The wait
    // comes after the block because the queue needs m_lock to finish the load.
    PendingLoad pending;
    {
        std::lock_guard guard(m_lock);
        if (m_kit)
            co_return m_kit;
        if (!m_loading) {
            m_loading = std::make_shared<SharedResult<LocalResult<LocalRecognizerPtr>>>();
            startLoad(m_loading);
        }
        pending = m_loading;
    }
    co_return co_await pending->wait();
}

// Called with m_lock held, so it only posts; the model is looked up and built later on the queue,
// without the lock.
void WhisperHost::startLoad(const PendingLoad& pending)
{
    m_queue.post([this, pending] {
        const auto variant = findModelVariant(whisperModelSetting());
        const auto folder = variant ? modelFolder(*variant) : std::nullopt;
        auto created =
            folder ? m_factory(*folder)
                   : Result<LocalRecognizerPtr>(
                         Error{ErrorKind::NotFound,
                               L(QStringLiteral("error.modelUnknown"), {whisperModelSetting()})});
        {
            // m_loading is cleared and m_kit set under one lock, so no caller finds both empty
            // after a successful load and starts a second one. After a failure both are empty, and
            // the next load() tries again.
            std::lock_guard guard(m_lock);
            m_loading.reset();
            if (created)
                m_kit = *created;
        }
        // Waiters are woken after the lock is released. A failure also goes through succeed(), as
        // an error value inside the result.
        if (created)
            pending->succeed(*created);
        else
            pending->succeed(LocalRecognitionError(created.error().message));
    });
}

void WhisperHost::warmUp()
{
    {
        std::lock_guard guard(m_lock);
        m_wanted = true;
    }
    if (isModelDownloaded() && !LocalModel::isDownloading()) {
        spawn(m_queue, loadIgnoringFailure(*this));
        return;
    }
    // Without a stored mode the answer is "cloud", so a missing model is not downloaded unless
    // another mode was chosen.
    const QString mode = platform::settings()
                             ->string(QStringLiteral("transcriptionMode"))
                             .value_or(QStringLiteral("cloud"));
    if (mode == u"cloud")
        return;
    mainExecutor().post([] { LocalModel::shared().ensureDownloaded(); });
}

Task<void> WhisperHost::prewarmOnce()
{
    // Taken before the load, so the key recorded afterwards is the one that was checked, even if
    // the model setting changes meanwhile.
    const QString key = prewarmKey();
    {
        std::lock_guard guard(m_lock);
        if (m_kit || m_loading)
            co_return;
    }
    if (!isModelDownloaded() || LocalModel::isDownloading() ||
        platform::settings()->string(kPrewarmedModelKey) == key)
        co_return;
    if (!co_await load())
        co_return; // the key stays unrecorded, so the next launch tries again
    platform::settings()->setString(kPrewarmedModelKey, key);
    bool wanted = false;
    {
        std::lock_guard guard(m_lock);
        // Read before unload(), which resets it.
        wanted = m_wanted;
    }
    if (!wanted)
        co_await unload();
}

Task<void> WhisperHost::unload()
{
    PendingLoad pending;
    {
        std::lock_guard guard(m_lock);
        // Cleared before the wait, so a warmUp() that arrives during the wait can set it again.
        m_wanted = false;
        pending = m_loading;
    }
    if (pending) {
        try {
            // A load that failed leaves nothing to free.
            [[maybe_unused]] const LocalResult<LocalRecognizerPtr> loaded =
                co_await pending->wait();
        } catch (const Cancelled&) {
            // A cancelled caller still frees what the load made.
        }
    }
    LocalRecognizerPtr taken;
    {
        std::lock_guard guard(m_lock);
        // Emptied under the lock, so of two unloads at once only one gets the recogniser; its own
        // unload() then runs outside the lock.
        taken = std::exchange(m_kit, nullptr);
    }
    if (taken)
        taken->unload();
}

bool WhisperHost::hasRecognizer() const
{
    std::lock_guard guard(m_lock);
    return m_kit != nullptr;
}

bool WhisperHost::isLoading() const
{
    std::lock_guard guard(m_lock);
    return m_loading != nullptr;
}

bool WhisperHost::isModelDownloaded()
{
    return isModelComplete(whisperModelSetting());
}

QString WhisperHost::progressLabel()
{
    if (isModelDownloaded() && !LocalModel::isDownloading()) {
        const auto stored = platform::settings()->string(kPrewarmedModelKey);
        // The "|" ends the path, so a key for "/opt/app2" does not match "/opt/app".
        const bool prewarmedHere = stored && stored->startsWith(applicationPath() + u'|');
        return L(prewarmedHere ? QStringLiteral("progress.loadModel")
                               : QStringLiteral("progress.firstLoadModel"));
    }
    return L(QStringLiteral("progress.downloadModel"));
}

QString WhisperHost::prewarmKey()
{
    return applicationPath() + u'|' + appVersion() + u'|' + whisperModelSetting();
}

} // namespace quillon
