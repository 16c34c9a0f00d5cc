/*
 * Turns writes to the settings store into one Qt signal by comparing snapshots. The store's
 * observer hops to the main executor, scheduleCompare queues a comparison there, and
 * compareAndPublish emits only if the stored values differ from the last snapshot. Vocabulary
 * changes and notifyChanged bypass the comparison. Nothing is observed until start() has run, and
 * the destructor takes both observers back. The free functions at the end read single settings
 * straight from the store.
 */
#include "ui/settings/Prefs.h"

#include "core/Executor.h"
#include "core/ScopedOverride.h"
#include "platform/Defaults.h"
#include "services/Notifications.h"
#include "vocabulary/VocabularyStore.h"

namespace quillon::ui {

namespace {

// Each one becomes a watched key, such as "tone.work".
const QStringList kToneCategories{QStringLiteral("personal"), QStringLiteral("work"),
                                  QStringLiteral("email"), QStringLiteral("agent"),
                                  QStringLiteral("other")};

} // namespace

Prefs& Prefs::shared()
{
    if (Prefs* replacement = ScopedOverride<Prefs>::active())
        return *replacement;
    static Prefs* const prefs = new Prefs; // kept for the process, as its observers may be
    return *prefs;
}

Prefs::Prefs() = default;

Prefs::~Prefs()
{
    // An engaged id means start() has run, so m_observedStore is set; without it there is nothing
    // to take back.
    if (m_settingsObserver)
        m_observedStore->removeObserver(*m_settingsObserver);
    if (m_vocabularyObserver)
        VocabularyStore::stopObservingChanges(m_vocabularyObserver);
}

const QStringList& Prefs::watchedKeys()
{
    static const QStringList keys = [] {
        QStringList list{
            QStringLiteral("uiLanguage"),
            QStringLiteral("spokenLanguages"),
            QStringLiteral("fnHotkey"),
            QStringLiteral("talkShortcut"),
            QStringLiteral("toggleShortcut"),
            QStringLiteral("pasteLastShortcut"),
            QStringLiteral("transcriptionMode"),
            QStringLiteral("polishTranscript"),
            QStringLiteral("dropFinalPeriod"),
            QStringLiteral("vocabularyAutoLearn"),
            QStringLiteral("pointerSensitivity2"),
            QStringLiteral("pointerEffect"),
            QStringLiteral("pointerColor"),
            QStringLiteral("finishSound"),
            QStringLiteral("autoPasteIntoInput"),
            QStringLiteral("attachVideo"),
            QStringLiteral("keepDays"),
            QStringLiteral("keepVideoDays"),
            QStringLiteral("maxTotalGB"),
            QStringLiteral("guideReference"),
            QStringLiteral("dockIconAlways"),
            QStringLiteral("appearance"),
            QStringLiteral("shareUsageData"),
            QStringLiteral("microphoneID"),
            QStringLiteral("contributeConsent"),
            QStringLiteral("contributorAccount"),
        };
        for (const QString& category : kToneCategories)
            list.append(QStringLiteral("tone.") + category);
        return list;
    }();
    return keys;
}

// Values are matched by position, so snapshots are comparable only because watchedKeys() keeps one
// order for the whole process.
Prefs::Snapshot Prefs::snapshot(const platform::Defaults& store)
{
    Snapshot values;
    values.reserve(watchedKeys().size());
    for (const QString& key : watchedKeys())
        values.append(store.object(key));
    return values;
}

void Prefs::start()
{
    if (m_settingsObserver)
        return;
    m_observedStore = platform::settings();
    std::weak_ptr<int> alive = m_alive;
    // The store may tell of a write on the writer's thread: everything after this hop runs on
    // the main executor.
    m_settingsObserver = m_observedStore->addObserver([this, alive](const QString&) {
        mainExecutor().post([this, alive] {
            if (alive.lock())
                scheduleCompare();
        });
    });
    m_vocabularyObserver = VocabularyStore::observeChanges([this, alive](VocabularyStore&) {
        if (alive.lock())
            emit changed();
    });
    // Taken once the observer is in place: a write landing in between is already in the baseline,
    // whereas in the other order it could go unnoticed until the next write.
    m_last = snapshot(*m_observedStore);
}

void Prefs::notifyChanged()
{
    emit changed();
    notifications().post(notification::kSettingsChanged);
}

// Lets several writes share a comparison: with three hops queued, the first sets m_pending and
// posts the comparison, and the two behind it return here.
void Prefs::scheduleCompare()
{
    if (m_pending)
        return;
    m_pending = true;
    std::weak_ptr<int> alive = m_alive;
    mainExecutor().post([this, alive] {
        if (alive.lock())
            compareAndPublish();
    });
}

void Prefs::compareAndPublish()
{
    // Cleared before the signal goes out, so a slot that writes a setting can schedule the next
    // comparison.
    m_pending = false;
    Snapshot now = snapshot(*m_observedStore);
    if (!m_last)
        m_last = now;
    // A value changed and put back before this turn, such as light, dark, light, compares equal
    // and stays silent.
    if (now == *m_last)
        return;
    m_last = std::move(now);
    emit changed();
}

std::optional<Appearance> currentAppearance()
{
    const std::optional<QString> stored =
        platform::settings()->string(QStringLiteral("appearance"));
    if (stored == QStringLiteral("light"))
        return Appearance::light;
    if (stored == QStringLiteral("dark"))
        return Appearance::dark;
    return std::nullopt;
}

bool finishSoundEnabled()
{
    const auto store = platform::settings();
    const QString key = QStringLiteral("finishSound");
    // The type is tested before the value, so a stored false counts, while a missing key gives
    // true.
    return platform::Defaults::isNumber(store->object(key)) ? store->boolValue(key) : true;
}

} // namespace quillon::ui
