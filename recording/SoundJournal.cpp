/*
 * Writes microphone buffers to a binary file as they arrive and reads them back, even when the
 * file ends in the middle of a record. create() writes one header, append() adds a record per
 * buffer, and remove() deletes the file; destroying the writer just closes it and leaves the file
 * on disk. SoundJournal::read() walks the same layout at fixed offsets, so the order of the put()
 * calls and the reader's offsets have to change together.
 */
#include "recording/SoundJournal.h"

#include "core/Files.h"
#include "services/SessionFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace quillon {

using platform::AudioBuffer;
using platform::AudioFormat;
using platform::SampleType;

namespace {

constexpr char kMagic[8] = {'Q', 'L', 'N', 'S', 'O', 'U', 'N', 'D'};
constexpr quint32 kVersion = 1;
// 28 bytes: magic at 0, version at 8, width at 12, height at 16, t0 at 20.
constexpr qsizetype kHeaderBytes = 8 + 4 + 4 + 4 + 8;
// 20 bytes: host time at 0, sample rate at 8, channels at 12, two zero bytes at 14, frame count at
// 16.
constexpr qsizetype kRecordHeaderBytes = 8 + 4 + 2 + 2 + 4;
// About six hours of sound at the microphone's rate.
constexpr qint64 kLargestJournal = qint64(2) << 30;
// Beyond what any microphone delivers; a record claiming more is not one.
constexpr quint32 kHighestRate = 384'000;
constexpr quint16 kMostChannels = 8;
constexpr quint32 kMostFramesInARecord = 10 * kHighestRate;
// Records read back are joined into buffers of about this length: the rebuild places sound by
// sample count from the first buffer on, as the recorder's writer does.
constexpr double kJoinedSeconds = 1.0;

template <typename T>
void put(QByteArray& bytes, T value)
{
    char raw[sizeof(T)];
    qToLittleEndian(value, raw);
    bytes.append(raw, sizeof(T));
}

// Stores the double's bit pattern, so times come back without rounding.
void putTime(QByteArray& bytes, double seconds)
{
    put(bytes, std::bit_cast<quint64>(seconds));
}

template <typename T>
T take(const char* at)
{
    return qFromLittleEndian<T>(at);
}

double takeTime(const char* at)
{
    return std::bit_cast<double>(take<quint64>(at));
}

// Non-finite samples become silence, since a NaN would pass through the clamp and has no integer
// value. Others are clipped: 1.5 gives 32767, 0.5 gives 16384 and −1 gives −32767.
qint16 toInt16(float sample)
{
    if (!std::isfinite(sample))
        return 0;
    return qint16(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

// The buffer's samples as 16-bit integers.
QByteArray int16Samples(const AudioBuffer& buffer)
{
    if (buffer.format.sampleType == SampleType::Int16)
        return buffer.data;
    const auto* source = reinterpret_cast<const float*>(buffer.data.constData());
    const qsizetype count = buffer.data.size() / qsizetype(sizeof(float));
    QByteArray samples(count * qsizetype(sizeof(qint16)), Qt::Uninitialized);
    auto* target = reinterpret_cast<qint16*>(samples.data());
    for (qsizetype i = 0; i < count; ++i)
        target[i] = toInt16(source[i]);
    return samples;
}

// write() may take part of the bytes or be interrupted by a signal; the loop carries on after
// both. A result of 0 counts as failure, which keeps the loop from spinning.
bool writeWhole(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        written += wrote;
    }
    return true;
}

} // namespace

QString soundJournalPath(const QString& videoPath)
{
    return QFileInfo(videoPath).dir().filePath(SessionFiles::kSoundJournal);
}

SoundJournalWriter::SoundJournalWriter(QString path, int fd)
    : m_path(std::move(path))
    , m_fd(fd)
{
}

SoundJournalWriter::~SoundJournalWriter()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Gives null when the file cannot be opened or its header cannot be written. O_NOFOLLOW makes the
// open fail when a link sits under the name, and O_TRUNC clears an older journal.
std::unique_ptr<SoundJournalWriter> SoundJournalWriter::create(const QString& videoPath,
                                                               QSize videoSize, double t0)
{
    const QString path = soundJournalPath(videoPath);
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<SoundJournalWriter> journal(new SoundJournalWriter(path, fd));
    QByteArray header(kMagic, sizeof kMagic);
    put(header, kVersion);
    put(header, qint32(videoSize.width()));
    put(header, qint32(videoSize.height()));
    putTime(header, t0);
    if (!writeWhole(fd, header)) {
        journal->remove();
        return nullptr;
    }
    return journal;
}

// After one failed write nothing more is appended: the reader would take a record placed behind a
// torn one for the torn one's missing samples.
void SoundJournalWriter::append(const AudioBuffer& buffer)
{
    const std::int64_t frames = buffer.frameCount();
    if (m_failed || m_fd < 0 || frames <= 0 || !buffer.format.isValid())
        return;
    const QByteArray samples = int16Samples(buffer);
    QByteArray record;
    record.reserve(kRecordHeaderBytes + samples.size());
    putTime(record, buffer.hostTime);
    put(record, quint32(buffer.format.sampleRate));
    put(record, quint16(buffer.format.channels));
    put(record, quint16(0));
    put(record, quint32(frames));
    record.append(samples);
    // Straight to the file system, unbuffered: a kill takes only what the kernel never got.
    m_failed = !writeWhole(m_fd, record);
}

void SoundJournalWriter::remove()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Keeps the destructor from closing the descriptor a second time and makes a later append() do
    // nothing.
    m_fd = -1;
    ::unlink(QFile::encodeName(m_path).constData());
}

double SoundJournal::endTime() const
{
    return buffers.empty() ? t0 : buffers.back().hostTime + buffers.back().duration();
}

Result<SoundJournal> SoundJournal::read(const QString& path)
{
    const Result<QByteArray> file = readRegularFile(path, kLargestJournal, Links::Refuse);
    if (!file)
        return file.error();
    const QByteArray& bytes = *file;
    if (bytes.size() < kHeaderBytes || !bytes.startsWith(QByteArrayView(kMagic, sizeof kMagic)) ||
        take<quint32>(bytes.constData() + 8) != kVersion)
        return Error{ErrorKind::Malformed, path + QStringLiteral(": no sound journal")};
    SoundJournal journal;
    journal.videoSize = QSize(take<qint32>(bytes.constData() + 12),
                              take<qint32>(bytes.constData() + 16));
    journal.t0 = takeTime(bytes.constData() + 20);
    qsizetype at = kHeaderBytes;
    while (bytes.size() - at >= kRecordHeaderBytes) {
        const char* record = bytes.constData() + at;
        const double hostTime = takeTime(record);
        const quint32 rate = take<quint32>(record + 8);
        const quint16 channels = take<quint16>(record + 12);
        const quint32 frames = take<quint32>(record + 16);
        // A header with impossible values ends the reading; the sound before it is kept.
        if (!std::isfinite(hostTime) || rate == 0 || rate > kHighestRate || channels == 0 ||
            channels > kMostChannels || frames == 0 || frames > kMostFramesInARecord)
            break;
        const AudioFormat format{int(rate), int(channels), SampleType::Int16};
        const qsizetype wanted = qsizetype(frames) * format.bytesPerFrame();
        const qsizetype there = std::min(wanted, bytes.size() - at - kRecordHeaderBytes);
        // Cuts a torn record back to whole frames: with 4 bytes a frame and 1001 bytes left, 1000
        // are kept.
        const qsizetype whole = there - there % format.bytesPerFrame();
        if (whole > 0) {
            const QByteArrayView samples(record + kRecordHeaderBytes, whole);
            // The length is checked before joining, so a buffer can pass one second: of 0.3 s
            // records the fourth still joins at 0.9 s and the fifth starts a new buffer. A joined
            // record's own host time is dropped.
            const bool joins = !journal.buffers.empty() &&
                               journal.buffers.back().format == format &&
                               journal.buffers.back().duration() < kJoinedSeconds;
            if (joins)
                journal.buffers.back().data.append(samples);
            else
                journal.buffers.push_back(AudioBuffer{format, samples.toByteArray(), hostTime});
        }
        if (there < wanted)
            break;
        at += kRecordHeaderBytes + wanted;
    }
    // A journal with a header and no sound is a success with no buffers.
    return journal;
}

} // namespace quillon
