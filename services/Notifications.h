#pragma once
// In-process notifications by name, such as "QuillonShortcutsChanged": a component posts one when
// something others show or act on has changed. Observers run synchronously in the posting call,
// which is always made on the main thread.

#include <QString>

#include <functional>
#include <map>
#include <mutex>

namespace quillon {

namespace notification {
inline const QString kShortcutsChanged = QStringLiteral("QuillonShortcutsChanged");
inline const QString kSettingsChanged = QStringLiteral("QuillonSettingsChanged");
inline const QString kMouseTalkKeyChanged = QStringLiteral("QuillonMouseTalkKeyChanged");
// The program became the active application: one of its windows took the focus.
inline const QString kApplicationBecameActive = QStringLiteral("QuillonApplicationBecameActive");
// The vocabulary's key is kept in a file: this desktop has no keychain.
inline const QString kVocabularyKeyInFile = QStringLiteral("QuillonVocabularyKeyInFile");
} // namespace notification

class NotificationCenter
{
public:
    using Observer = std::function<void()>;

    int observe(const QString& name, Observer observer);
    void remove(int token);
    void post(const QString& name);

private:
    struct Entry
    {
        QString name;
        Observer observer;
    };
    // Guards m_entries and m_nextToken; observers run with it released.
    std::mutex m_lock;
    std::map<int, Entry> m_entries;
    int m_nextToken = 1;
};

// The process-wide centre.
NotificationCenter& notifications();

// Removes its observation when it goes, so an owner never hears of a notification after it is
// gone.
class NotificationObservation
{
public:
    NotificationObservation() = default;
    NotificationObservation(NotificationCenter& center, const QString& name,
                            NotificationCenter::Observer observer);
    NotificationObservation(NotificationObservation&& other) noexcept;
    NotificationObservation& operator=(NotificationObservation&& other) noexcept;
    ~NotificationObservation() { reset(); }
    void reset();

private:
    NotificationCenter* m_center = nullptr;
    int m_token = 0;
};

} // namespace quillon
