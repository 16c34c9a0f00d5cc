/*
 * Answers questions about media files from per-path scripts first and the file system second,
 * without looking into a file's contents. A scripted path therefore need not exist, while an
 * unscripted one must be a file, not a folder. One mutex guards the scripts, the default size and
 * the request log.
 */
#include "platform/sim/SimRecordedMedia.h"

#include <QFileInfo>

namespace quillon::platform::sim {

void SimRecordedMedia::script(const QString& path, Script script)
{
    std::lock_guard guard(m_lock);
    m_scripts.insert(path, std::move(script));
}

void SimRecordedMedia::setDefaultFrameSize(QSize size)
{
    std::lock_guard guard(m_lock);
    m_defaultSize = size;
}

std::vector<SimRecordedMedia::FrameRequest> SimRecordedMedia::frameRequests() const
{
    std::lock_guard guard(m_lock);
    return m_requests;
}

bool SimRecordedMedia::hasAudioTrack(const QString& path) const
{
    std::lock_guard guard(m_lock);
    if (const auto found = m_scripts.constFind(path); found != m_scripts.constEnd())
        return found->audio;
    return QFileInfo(path).isFile();
}

AudioTracks SimRecordedMedia::audioTracks(const QString& path) const
{
    constexpr std::uint32_t kAacCode = 0x61616320;
    // Asked without holding m_lock, as hasAudioTrack() takes that non-recursive mutex itself.
    if (!hasAudioTrack(path))
        return {};
    return {1, kAacCode};
}

std::optional<QImage> SimRecordedMedia::frameAt(const QString& path, double seconds,
                                                double tolerance) const
{
    std::lock_guard guard(m_lock);
    // Logged first, so that requests which give no frame count too. The time and tolerance have no
    // effect on the picture.
    m_requests.push_back({path, seconds, tolerance});
    if (const auto found = m_scripts.constFind(path); found != m_scripts.constEnd())
        return found->frame;
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QImage frame(m_defaultSize, QImage::Format_RGB32);
    frame.fill(QColor(236, 236, 236));
    return frame;
}

} // namespace quillon::platform::sim
