#pragma once
// Owners of the libav objects the Linux media code makes: each frees its object when it goes.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace quillon::platform {

// An output file's context and its open file.
struct FfmpegOutput
{
    AVFormatContext* context = nullptr;
    FfmpegOutput() = default;
    FfmpegOutput(const FfmpegOutput&) = delete;
    FfmpegOutput& operator=(const FfmpegOutput&) = delete;
    ~FfmpegOutput()
    {
        if (!context)
            return;
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};

struct FfmpegPacket
{
    AVPacket* packet = av_packet_alloc();
    FfmpegPacket() = default;
    FfmpegPacket(const FfmpegPacket&) = delete;
    FfmpegPacket& operator=(const FfmpegPacket&) = delete;
    ~FfmpegPacket() { av_packet_free(&packet); }
};

} // namespace quillon::platform
