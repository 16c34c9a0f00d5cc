/*
 * Walks the chunks of a RIFF file, remembering the last format chunk it understood, and returns
 * the first data chunk that follows a valid one. Other chunks are stepped over by their size.
 * Sizes come from the file, so each is checked against the bytes present before a body is read.
 */
#include "platform/sim/WavData.h"
#include "core/Files.h"

#include <QtEndian>

#include <optional>

namespace quillon::platform::sim {

namespace {

constexpr quint16 kPcmTag = 1;
constexpr quint16 kFloatTag = 3;
constexpr quint16 kExtensibleTag = 0xFFFE;
// Microphone test files are short; anything larger is refused rather than read into memory.
constexpr qint64 kLargestFile = 512LL * 1024 * 1024;

// Works at any alignment but checks no range: the caller makes sure that two bytes exist at that
// offset.
quint16 u16(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 u32(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

} // namespace

Result<WavData> readWav(const QString& path)
{
    const Result<QByteArray> read = readRegularFile(path, kLargestFile);
    if (!read)
        return read.error();
    const QByteArray& bytes = *read;
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return Error{ErrorKind::Malformed, path + QStringLiteral(" is not a WAVE file")};
    std::optional<AudioFormat> format;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const qsizetype size = u32(bytes, at + 4);
        const qsizetype body = at + 8;
        // Clipped to what the file holds, so a size past the end can't lead to reads beyond it.
        const qsizetype available = std::min<qsizetype>(size, bytes.size() - body);
        if (id == "fmt " && available >= 16) {
            quint16 tag = u16(bytes, body);
            // The extensible form keeps the real tag at offset 24, hence the 26 bytes asked for.
            if (tag == kExtensibleTag && available >= 26)
                tag = u16(bytes, body + 24);
            const int channels = u16(bytes, body + 2);
            const int rate = int(u32(bytes, body + 4));
            const int bits = u16(bytes, body + 14);
            if (tag == kPcmTag && bits == 16)
                format = AudioFormat{rate, channels, SampleType::Int16};
            else if (tag == kFloatTag && bits == 32)
                format = AudioFormat{rate, channels, SampleType::Float32};
            else
                return Error{ErrorKind::Unsupported,
                             path + QStringLiteral(": only 16-bit PCM and 32-bit float audio is "
                                                   "read, not format %1 of %2 bits")
                                        .arg(tag)
                                        .arg(bits)};
        } else if (id == "data" && format && format->isValid()) {
            // Writers that stream (espeak-ng to a pipe) leave the size at its maximum.
            QByteArray samples = bytes.mid(body, available);
            // Only whole frames are kept: 10 bytes of 16-bit stereo, at 4 per frame, become 8.
            samples.truncate(samples.size() - samples.size() % format->bytesPerFrame());
            return WavData{*format, samples};
        }
        // Chunks are padded to an even length: a body of 5 bytes at 20 puts the next header at 26.
        at = body + size + (size & 1);
    }
    return Error{ErrorKind::Malformed,
                 path + QStringLiteral(" has no audio data after its format")};
}

} // namespace quillon::platform::sim
