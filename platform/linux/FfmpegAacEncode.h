#pragma once
// A media file's audio stream decoded and encoded anew as AAC into an "ipod" (M4A) container, for
// a sound whose own codec that container cannot hold: at most two channels, at most 48 kHz.

#include "platform/linux/FfmpegInput.h"

#include <QString>

namespace quillon::platform {

// False when the stream cannot be decoded or the copy cannot be written; the caller removes a
// partial file.
bool encodeAsAac(const FfmpegInput& input, int audioStream, const QString& destination);

} // namespace quillon::platform
