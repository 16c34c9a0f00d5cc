/*
 * Loads a WAVE file in one go, checks the RIFF header and walks its chunks: the "fmt " chunk fills
 * in the sample layout, and the first "data" chunk after it is decoded, averaged to mono and
 * brought to 16 kHz. The layout has to be known before the samples, so a "data" chunk that comes
 * first is refused as unsupported. Damaged or unsupported input comes back as an error value. The
 * writer produces 32-bit float mono at 16 kHz, which the reader takes back without resampling.
 */
#include "bench/WavFile.h"

#include "core/Files.h"
#include "platform/whisper/EngineError.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace quillon::whisper {

namespace {

// What audio files use; outside it a header is damaged (a 1 Hz rate would ask the resampler for
// gigabytes).
constexpr std::uint32_t kLowestRate = 8000;
constexpr std::uint32_t kHighestRate = 384000;
constexpr std::uint32_t kMostChannels = 32;
// Hours of audio; bigger files are not read into memory.
constexpr qint64 kWavLimitBytes = qint64(1) << 30;

// Builds a little-endian value from its last byte down; count may be at most 4. The bytes 80 3E 00
// 00 give 0x3E80, which is 16000.
std::uint32_t little(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// Linear interpolation between the two nearest input samples. At 44100 Hz, output 1 lies at input
// position 2.75625, so it takes about 0.244 of sample 2 and 0.756 of sample 3.
std::vector<float> resample(const std::vector<float>& samples, std::uint32_t rate)
{
    if (rate == 16000 || samples.empty())
        return samples;
    std::vector<float> out(std::size_t(double(samples.size()) * 16000 / rate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double source = double(i) * rate / 16000;
        const std::size_t left = std::size_t(source);
        // When the rate goes up, the last outputs lie past the last input sample: two samples at
        // 8000 Hz become four, and output 3 lies at 1.5. The clamp makes it repeat sample 1
        // instead of reading beyond the end.
        const std::size_t right = std::min(left + 1, samples.size() - 1);
        const double fraction = source - double(left);
        out[i] = float(samples[left] * (1 - fraction) + samples[right] * fraction);
    }
    return out;
}

} // namespace

Result<std::vector<float>> readWavFile(const std::string& path)
{
    const auto read = readRegularFile(QString::fromStdString(path), kWavLimitBytes);
    if (!read)
        return read.error();
    const auto* begin = reinterpret_cast<const unsigned char*>(read->constData());
    const std::vector<unsigned char> bytes(begin, begin + read->size());
    // The length test comes first, so that both comparisons stay inside the buffer.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return engineError(ErrorKind::Malformed, path + " is not a WAVE file");
    std::uint32_t format = 0, channels = 0, rate = 0, bits = 0;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::uint32_t size = little(&bytes[at + 4], 4);
        const std::size_t body = at + 8;
        // The loop condition guarantees body <= bytes.size(), so this subtraction cannot wrap;
        // everything below may read up to size bytes from body.
        if (size > bytes.size() - body)
            return engineError(ErrorKind::Malformed, path + " is truncated");
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
            format = little(&bytes[body], 2);
            channels = little(&bytes[body + 2], 2);
            rate = little(&bytes[body + 4], 4);
            bits = little(&bytes[body + 14], 2);
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            const bool pcm16 = format == 1 && bits == 16, float32 = format == 3 && bits == 32;
            if (!(pcm16 || float32) || channels == 0)
                return engineError(ErrorKind::Unsupported,
                                   path + ": only 16-bit PCM and 32-bit float WAVE files are read");
            if (rate < kLowestRate || rate > kHighestRate || channels > kMostChannels)
                return engineError(
                    ErrorKind::Unsupported,
                    path + ": a sample rate of " + std::to_string(rate) + " Hz and " +
                        std::to_string(channels) + " channels is no audio this reads (" +
                        std::to_string(kLowestRate) + " to " + std::to_string(kHighestRate) +
                        " Hz, at most " + std::to_string(kMostChannels) + " channels)");
            // At least 2 here, since channels and bits have been checked. An incomplete last frame
            // is dropped: 10 bytes of 16-bit stereo make two frames.
            const std::size_t frameBytes = channels * (bits / 8);
            std::vector<float> samples(size / frameBytes);
            for (std::size_t i = 0; i < samples.size(); ++i) {
                double sum = 0;
                for (std::uint32_t c = 0; c < channels; ++c) {
                    const unsigned char* sample = &bytes[body + i * frameBytes + c * (bits / 8)];
                    if (pcm16) {
                        // The cast restores the sign: 0x8000 becomes -32768 and so -1.0, while
                        // 32767 stays just below 1.
                        sum += std::int16_t(little(sample, 2)) / 32768.0;
                    } else {
                        float value;
                        // Copied, because the sample's address need not be aligned for a float.
                        std::memcpy(&value, sample, 4);
                        sum += value;
                    }
                }
                samples[i] = float(sum / channels);
            }
            return resample(samples, rate);
        }
        // RIFF pads a chunk of odd size with one byte that its size does not count.
        at = body + size + (size & 1);
    }
    return engineError(ErrorKind::Malformed, path + " has no audio data");
}

Status writeWavFile(const std::string& path, const std::vector<float>& samples)
{
    std::ofstream file(path, std::ios::binary);
    auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            file.put(char((value >> (8 * i)) & 0xFF));
    };
    const auto dataBytes = std::uint32_t(samples.size() * 4);
    file.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
    // the data header make 36. One second of audio is 64000 data bytes, so 64036 is written.
    put(36 + dataBytes, 4);
    file.write("WAVEfmt ", 8);
    put(16, 4);
    put(3, 2); // IEEE float
    put(1, 2);
    put(16000, 4);
    put(16000 * 4, 4);
    put(4, 2);
    put(32, 2);
    file.write("data", 4);
    put(dataBytes, 4);
    file.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(dataBytes));
    // A failed open also leaves the stream in a failed state, so this check covers it too.
    if (!file)
        return engineError(ErrorKind::Unwritable, "cannot write " + path);
    return {};
}

} // namespace quillon::whisper
