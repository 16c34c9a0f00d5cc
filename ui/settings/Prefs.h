#pragma once
// The settings observer of the main window's views: any write to the settings store, whoever
// makes it, reaches the views as one `changed` per main-executor turn, and only when one of the
// watched keys really holds another value. Every vocabulary change is announced at once. Also the
// small app-wide settings the window and its pages share (appearance, the finish sound).

#include "ui/looks/Palette.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>

namespace quillon::platform {
class Defaults;
}

namespace quillon::ui {

class Prefs : public QObject
{
    Q_OBJECT

public:
    // The values of the watched keys, in their order; an invalid QVariant where nothing is stored.
    using Snapshot = QVariantList;

    // The process's observer, made on first use; a ScopedOverride<Prefs> replaces it.
    static Prefs& shared();
    Prefs();
    ~Prefs() override;

    // The 26 settings keys, then "tone." and each tone category.
    static const QStringList& watchedKeys();
    static Snapshot snapshot(const platform::Defaults& store);

    // Starts observing the process's settings store and the vocabulary, and takes the baseline
    // now, so the first change after the start is announced. A second call does nothing.
    void start();
    bool started() const { return m_settingsObserver.has_value(); }
    // Announces a change and posts the settings-changed notification.
    void notifyChanged();

signals:
    void changed();

private:
    void scheduleCompare();
    void compareAndPublish();

    // All members belong to the main executor.
    std::optional<int> m_settingsObserver;
    std::shared_ptr<platform::Defaults> m_observedStore;
    int m_vocabularyObserver = 0;
    bool m_pending = false;
    std::optional<Snapshot> m_last;
    // Posted work holds this weakly, so it does nothing once the observer is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// The `appearance` setting as the window's appearance: light for "light", dark for "dark", none
// (the desktop's) for anything else, "Dark" included.
std::optional<Appearance> currentAppearance();
// The `finishSound` setting when a bool is stored, else true.
bool finishSoundEnabled();

} // namespace quillon::ui
