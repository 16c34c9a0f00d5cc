#pragma once
// The one cancelled recording kept for a minute so that the user can take the cancel back. Its
// folder carries an empty ".cancelled" marker, so a folder parked when the program ended is
// deleted at the next launch. Used on the main executor only, except purgeMarked (files only).

#include "app/ControllerPorts.h"
#include "core/Timer.h"

#include <functional>
#include <optional>

namespace quillon::app {

inline constexpr double kRestoreWindowSeconds = 60.0;
inline constexpr std::int64_t kCancelledTagBase = 900000;
inline constexpr double kCancelNoticeSeconds = 6.0;

class CancelledRecording
{
public:
    struct Pending
    {
        QString dir;
        std::vector<InputEvent> events;
        SessionMeta meta;
        std::int64_t tag = 0;
        double until = 0; // uptime seconds
    };

    // Discards any current recording, marks the folder and keeps it for the restore window.
    const Pending& park(const QString& dir, std::vector<InputEvent> events, SessionMeta meta);
    // The current recording while it can still be restored; forgets it and removes its marker.
    std::optional<Pending> take();
    bool canRestore() const;
    // Forgets the current recording, tells onDiscard and deletes its folder.
    void discard();
    const std::optional<Pending>& current() const { return m_current; }

    // Runs when a parked recording is discarded; the launch drops its pill notice.
    std::function<void(const Pending&)> onDiscard = [](const Pending&) {};

    // Deletes every folder of the data folder that holds the marker, whatever its age.
    static void purgeMarked();

private:
    void expire(const QString& dir);

    std::optional<Pending> m_current;
    Timer m_expiry;
    std::int64_t m_parkedCount = 0;
};

} // namespace quillon::app
