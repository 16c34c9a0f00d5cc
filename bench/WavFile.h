#pragma once

#include "core/Result.h"

#include <string>
#include <vector>

namespace quillon::whisper {

// Reads a RIFF WAVE file of 16-bit integer or 32-bit float samples as 16 kHz mono: channels
// are averaged, other rates resampled linearly (good enough for a benchmark input).
Result<std::vector<float>> readWavFile(const std::string& path);

// Writes 16 kHz mono 32-bit float samples as a WAVE file.
Status writeWavFile(const std::string& path, const std::vector<float>& samples);

} // namespace quillon::whisper
