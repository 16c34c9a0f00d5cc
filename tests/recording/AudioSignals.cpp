/*
 * Builds a WAVE file in memory, a 44-byte header followed by the samples bufferOf turns into
 * 16-bit integers, and writes it out in one call.
 */
#include "AudioSignals.h"

#include <QFile>
#include <QtEndian>

namespace quillon::testing {

bool writeWav(const QString& path, const std::vector<float>& mono, int rate)
{
    const QByteArray data = bufferOf(mono, {rate, 1, platform::SampleType::Int16}).data;
    QByteArray file;
    auto u32 = [&file](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        file.append(b, 4);
    };
    auto u16 = [&file](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        file.append(b, 2);
    };
    file.append("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 882000 bytes of samples give 882036.
    u32(quint32(36 + data.size()));
    file.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(quint32(rate));
    u32(quint32(rate * 2));
    u16(2);
    u16(16);
    file.append("data");
    u32(quint32(data.size()));
    file.append(data);
    QFile out(path);
    // A short write counts as a failure too.
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size();
}

} // namespace quillon::testing
