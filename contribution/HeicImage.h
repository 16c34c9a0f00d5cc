#pragma once
// HEIC copies of screenshots through libheif and its HEVC encoder. A copy keeps the pixels and
// the resolution only: the resolution travels in a minimal EXIF block (X and Y resolution in
// dots per inch), nothing else of the source goes along.

#include <QByteArray>
#include <QImage>

#include <optional>

namespace quillon::Contribute {

// Whether this system's libheif has an HEVC encoder.
bool heicEncoderAvailable();

// The image as HEIC at the quality (0 to 100); none when encoding fails.
std::optional<QByteArray> encodeHEIC(const QImage& image, int quality);

// The resolution an HEIC file's EXIF block gives, in dots per inch; none without one.
std::optional<double> heicDPI(const QByteArray& file);

} // namespace quillon::Contribute
