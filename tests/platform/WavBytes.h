#pragma once
// A small WAV file made in memory, for the readers of media files.

#include <QByteArray>
#include <QtEndian>

namespace quillon::testing {

// A mono 16-bit PCM WAV file of the given length at 8 kHz.
inline QByteArray wavFile(double seconds)
{
    const quint32 rate = 8000;
    const quint32 dataBytes = quint32(seconds * rate) * 2;
    QByteArray bytes;
    const auto u32 = [&bytes](quint32 v) {
        v = qToLittleEndian(v);
        bytes.append(reinterpret_cast<const char*>(&v), 4);
    };
    const auto u16 = [&bytes](quint16 v) {
        v = qToLittleEndian(v);
        bytes.append(reinterpret_cast<const char*>(&v), 2);
    };
    bytes.append("RIFF");
    u32(36 + dataBytes);
    bytes.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    bytes.append("data");
    u32(dataBytes);
    bytes.append(QByteArray(int(dataBytes), '\0'));
    return bytes;
}

} // namespace quillon::testing
