#pragma once
// A media file opened by libavformat with its stream information read, closed when it goes.

#include <QString>

#include <chrono>

struct AVFormatContext;

namespace quillon::platform {

// Every blocking read on the file (opening, probing, later reads of packets) gives up once
// `limit` has passed since construction, so a damaged or endless file cannot hang the caller.
// Not movable: libavformat's interrupt callback points at the deadline held here.
class FfmpegInput
{
public:
    FfmpegInput(const QString& path, std::chrono::steady_clock::duration limit);
    ~FfmpegInput();
    FfmpegInput(const FfmpegInput&) = delete;
    FfmpegInput& operator=(const FfmpegInput&) = delete;

    // False when the file could not be opened or its streams could not be read.
    explicit operator bool() const { return context_ != nullptr; }
    AVFormatContext* get() const { return context_; }
    AVFormatContext* operator->() const { return context_; }
    std::chrono::steady_clock::time_point deadline() const { return deadline_; }

private:
    std::chrono::steady_clock::time_point deadline_;
    AVFormatContext* context_ = nullptr;
};

} // namespace quillon::platform
