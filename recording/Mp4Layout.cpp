#include "recording/Mp4Layout.h"

#include "core/Files.h"

extern "C" {
#include <libavutil/dict.h>
}

#include <QtEndian>

#include <QFile>

#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon::mp4layout {

namespace {

// A recording of several hours at the recorder's rates, with room to spare.
constexpr qint64 kLargestRecording = qint64(16) << 30;
constexpr qint64 kBoxHeader = 8;
constexpr qint64 kLargeBoxHeader = 16;

bool readAt(int fd, qint64 offset, void* into, qint64 size)
{
    return ::pread(fd, into, size_t(size), off_t(offset)) == ssize_t(size);
}

} // namespace

AVDictionary* muxerOptions()
{
    AVDictionary* options = nullptr;
    // A fragment at each key frame and at most every half second; the header waits for the first
    // fragment ("delay_moov") so that it carries the streams' start offsets: an empty header
    // written at once would shift every stream to start at 0, and the picture would no longer
    // meet the events timed from the recording's start.
    av_dict_set(&options, "movflags", "frag_keyframe+delay_moov+default_base_moof", 0);
    av_dict_set_int(&options, "frag_duration", kFragmentMicroseconds, 0);
    // Each fragment goes to the file as it closes, not when the write buffer fills.
    av_dict_set(&options, "flush_packets", "1", 0);
    return options;
}

namespace {

// One top-level box of the file.
struct Box
{
    QByteArrayView type;
    qint64 offset = 0;
    qint64 size = 0;
};

// Calls `visit` for each whole top-level box in file order; false when the boxes do not fill the
// file exactly (it was cut) or it cannot be read.
bool walkBoxes(const QString& path, const std::function<void(const Box&)>& visit)
{
    const Result<FileDescriptor> file = openRegularFile(path, kLargestRecording);
    struct stat facts = {};
    if (!file || ::fstat(file->get(), &facts) != 0)
        return false;
    const qint64 size = facts.st_size;
    qint64 offset = 0;
    while (offset < size) {
        std::array<uchar, kLargeBoxHeader> header = {};
        if (!readAt(file->get(), offset, header.data(), kBoxHeader))
            return false;
        qint64 boxSize = qFromBigEndian<quint32>(header.data());
        if (boxSize == 1) {
            if (!readAt(file->get(), offset, header.data(), kLargeBoxHeader))
                return false;
            boxSize = qint64(qFromBigEndian<quint64>(header.data() + kBoxHeader));
        }
        // A box that runs past the end was cut; one of size 0 (running to the end) is the
        // unfinished media of the older layout.
        if (boxSize < kBoxHeader || boxSize > size - offset)
            return false;
        const std::array<char, 4> type = {char(header[4]), char(header[5]), char(header[6]),
                                          char(header[7])};
        visit(Box{QByteArrayView(type.data(), 4), offset, boxSize});
        offset += boxSize;
    }
    return true;
}

} // namespace

bool isComplete(const QString& path)
{
    bool fragmented = false;
    bool indexed = false;
    bool endsWithIndex = false;
    const bool whole = walkBoxes(path, [&](const Box& box) {
        fragmented = fragmented || box.type == "moof";
        indexed = indexed || box.type == "moov";
        endsWithIndex = box.type == "mfra";
    });
    return whole && indexed && (!fragmented || endsWithIndex);
}

Status dropCutFragment(const QString& path)
{
    // A fragment is its "moof" and the "mdat" after it: the file keeps what ends with a "mdat",
    // or its header where no fragment is whole.
    qint64 kept = 0;
    walkBoxes(path, [&](const Box& box) {
        if (box.type == "mdat" || box.type == "moov" || box.type == "ftyp")
            kept = box.offset + box.size;
    });
    if (::truncate(QFile::encodeName(path).constData(), off_t(kept)) != 0)
        return Error{ErrorKind::Unwritable, path + QStringLiteral(": ") +
                                                QString::fromLocal8Bit(std::strerror(errno))};
    return {};
}

} // namespace quillon::mp4layout
