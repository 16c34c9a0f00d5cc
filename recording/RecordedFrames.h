#pragma once
// The picture of a recording read back frame by frame, in presentation order, for a copy that
// encodes it anew.

#include <QImage>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace quillon {

struct RecordedFrame
{
    QImage image;
    double seconds = 0; // the frame's presentation time in the file
};

class RecordedFrames
{
public:
    // Reads the first video stream of the file; yields nothing when it has none or cannot be
    // decoded. A cut file yields its frames up to the cut.
    RecordedFrames(const QString& path, std::chrono::steady_clock::duration limit);
    ~RecordedFrames();
    RecordedFrames(const RecordedFrames&) = delete;
    RecordedFrames& operator=(const RecordedFrames&) = delete;

    // The next frame; none once the file, or its reading's time limit, has ended.
    std::optional<RecordedFrame> next();

    struct Decoding;

private:
    std::unique_ptr<Decoding> m_decoding;
};

} // namespace quillon
