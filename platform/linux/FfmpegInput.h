#pragma once
// A media file opened by libavformat with its stream information read, closed when it goes.

#include "core/Files.h"

#include <QString>

#include <chrono>

struct AVFormatContext;

namespace quillon::platform {

// Only a regular file is opened (a FIFO would block the open, a device never end), of at most
// kMediaLimitBytes. Every blocking read on the file (opening, probing, later reads of packets)
// gives up once `limit` has passed since construction, so a damaged or endless file cannot hang the
// caller. Not movable: libavformat's interrupt callback points at the deadline held here.
class FfmpegInput
{
public:
    FfmpegInput(const QString& path, std::chrono::steady_clock::duration limit);
    ~FfmpegInput();
    FfmpegInput(const FfmpegInput&) = delete;
    FfmpegInput& operator=(const FfmpegInput&) = delete;

    // False when the file could not be opened or its streams could not be read.
    explicit operator bool() const { return m_context != nullptr; }
    AVFormatContext* get() const { return m_context; }
    AVFormatContext* operator->() const { return m_context; }
    std::chrono::steady_clock::time_point deadline() const { return m_deadline; }

    // A recording of several hours at the recorder's rates, with room to spare.
    static constexpr qint64 kMediaLimitBytes = qint64(16) << 30;

private:
    std::chrono::steady_clock::time_point m_deadline;
    // Held open while libavformat reads it through its /proc/self/fd name.
    FileDescriptor m_file;
    AVFormatContext* m_context = nullptr;
};

} // namespace quillon::platform
