#pragma once
// "--contrib-audio-check REC": the sound of a recording taken out as the contribution upload
// sends it, reported as one line (sizes, length, bit rate, tracks, codec). The copy is removed.

#include <QString>

#include <cstdint>
#include <optional>

namespace quillon::diagnostics {

struct ExtractedAudio
{
    qint64 recordingBytes = 0;
    qint64 audioBytes = 0;
    double seconds = 0;
    int tracks = 0;
    std::optional<std::uint32_t> codec;
};

// The four characters of the code, most significant first; its decimal value when a byte is
// 128 or more; "?" without a code.
QString codecText(const std::optional<std::uint32_t>& code);

// "rec.mp4 … KB → audio.m4a … KB，… 秒， … kbps，音轨 … 条，编码 …".
QString audioCheckLine(const ExtractedAudio& audio);

// Prints the line (0), or "没拷出来" when nothing came out (1).
int runContribAudioCheck(const QString& recording);

} // namespace quillon::diagnostics
