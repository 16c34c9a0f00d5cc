#pragma once
// Reads a written MPEG-4 file back with FFmpeg: its streams and every packet's time.

#include <QString>

#include <optional>
#include <vector>

namespace quillon::testing {

struct Mp4Probe
{
    QString videoCodec;
    int width = 0;
    int height = 0;
    double averageFrameRate = 0;
    QString audioCodec;
    int audioRate = 0;
    int audioChannels = 0;
    std::vector<double> videoTimes; // presentation times of the packets, seconds, in file order
    std::vector<double> audioTimes;
    int decodedVideoFrames = 0;
    double duration = 0;
};

std::optional<Mp4Probe> probeMp4(const QString& path);

} // namespace quillon::testing
