#pragma once
// Recorded media of the simulated desktop: every existing file has sound and shows one plain
// frame of the default size, unless a test scripts the file otherwise. Frame requests are logged.

#include "platform/RecordedMedia.h"

#include <QHash>
#include <QSize>

#include <mutex>
#include <vector>

namespace quillon::platform::sim {

class SimRecordedMedia : public RecordedMedia
{
public:
    struct Script
    {
        bool audio = true;
        // None: no frame can be taken.
        std::optional<QImage> frame;
    };
    struct FrameRequest
    {
        QString path;
        double seconds = 0;
        double tolerance = 0;
    };

    void script(const QString& path, Script script);
    void setDefaultFrameSize(QSize size);
    std::vector<FrameRequest> frameRequests() const;

    bool hasAudioTrack(const QString& path) const override;
    // One AAC track for a file with sound.
    AudioTracks audioTracks(const QString& path) const override;
    std::optional<QImage> frameAt(const QString& path, double seconds,
                                  double tolerance) const override;

private:
    mutable std::mutex m_lock; // guards every member below
    QHash<QString, Script> m_scripts;
    QSize m_defaultSize{1920, 1080};
    mutable std::vector<FrameRequest> m_requests;
};

} // namespace quillon::platform::sim
