#pragma once
// Stand-in for the recording subsystem's loadAudioSamples (recording/, FFmpeg, any media file):
// reads the audio files libsndfile knows (WAV, FLAC, Ogg) as 16 kHz mono floats. Replace it with
// the recording subsystem's function once that is on main, and delete this file.

#include <QString>

#include <vector>

namespace quillon {

// Throws LocalRecognitionError with the "error.audioTrack" text when the file has no audio.
std::vector<float> loadAudioSamples(const QString& path);

} // namespace quillon
