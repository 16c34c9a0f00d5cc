/*
 * Encodes a QImage as HEIC and reads the resolution of an HEIC file back, both through libheif.
 * encodeHEIC() copies the pixels into a libheif image, encodes it, attaches a small TIFF block
 * with the resolution and writes the context to a byte array. heicDPI() goes the other way: it
 * fetches the primary image's Exif block, skips to the TIFF header and lets resolutionIn() walk
 * the first directory. The libheif objects are held by unique_ptrs with matching release
 * functions, so an early return frees what was made so far.
 */
#include "contribution/HeicImage.h"

#include <libheif/heif.h>

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <memory>

namespace quillon::Contribute {

namespace {

constexpr double kInchesPerMetre = 39.37007874;
constexpr double kCentimetresPerInch = 2.54;

// TIFF tags and types of the EXIF block.
constexpr quint16 kXResolution = 0x011A;
constexpr quint16 kYResolution = 0x011B;
constexpr quint16 kResolutionUnit = 0x0128;
constexpr quint16 kTypeShort = 3;
constexpr quint16 kTypeRational = 5;
constexpr quint16 kUnitInch = 2;
constexpr quint16 kUnitCentimetre = 3;
constexpr int kIfdEntryBytes = 12;

struct ContextFree
{
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct EncoderRelease
{
    void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
};
struct ImageRelease
{
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct HandleRelease
{
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Encoder = std::unique_ptr<heif_encoder, EncoderRelease>;
using Image = std::unique_ptr<heif_image, ImageRelease>;
using Handle = std::unique_ptr<heif_image_handle, HandleRelease>;

bool ok(const heif_error& error)
{
    return error.code == heif_error_Ok;
}

// The value is stored big-endian first and then copied byte by byte, so the result is the same on
// any host: 0x011A becomes 01 1A.
void appendBigEndian16(QByteArray& bytes, quint16 value)
{
    const quint16 stored = qToBigEndian(value);
    bytes.append(reinterpret_cast<const char*>(&stored), sizeof stored);
}

void appendBigEndian32(QByteArray& bytes, quint32 value)
{
    const quint32 stored = qToBigEndian(value);
    bytes.append(reinterpret_cast<const char*>(&stored), sizeof stored);
}

// A big-endian TIFF block whose first directory holds the resolution and its unit (inches).
QByteArray resolutionExif(quint32 dotsPerInch)
{
    constexpr quint32 kFirstDirectory = 8;
    constexpr quint16 kEntries = 3;
    // The two rationals follow the directory: 8 + 2 for the entry count + 3 * 12 for the entries +
    // 4 for the next directory's offset = 50. X lies at 50, Y at 58, and the block ends at 66.
    constexpr quint32 kValues = kFirstDirectory + 2 + kEntries * kIfdEntryBytes + 4;
    // The explicit length keeps the NUL byte and the one after it, which a plain C string would
    // lose.
    QByteArray tiff("MM\0*", 4);
    appendBigEndian32(tiff, kFirstDirectory);
    appendBigEndian16(tiff, kEntries);
    // An entry has four bytes for its value. A rational takes eight, so the entry holds the offset
    // of the rational instead.
    const auto rationalEntry = [&](quint16 tag, quint32 valueOffset) {
        appendBigEndian16(tiff, tag);
        appendBigEndian16(tiff, kTypeRational);
        appendBigEndian32(tiff, 1);
        appendBigEndian32(tiff, valueOffset);
    };
    rationalEntry(kXResolution, kValues);
    rationalEntry(kYResolution, kValues + 8);
    appendBigEndian16(tiff, kResolutionUnit);
    appendBigEndian16(tiff, kTypeShort);
    appendBigEndian32(tiff, 1);
    appendBigEndian16(tiff, kUnitInch);
    // A short fills only the first half of the four-byte value field; this pads the rest so that
    // the entry stays 12 bytes long.
    appendBigEndian16(tiff, 0);
    appendBigEndian32(tiff, 0); // no further directory
    for (int axis = 0; axis < 2; ++axis) {
        appendBigEndian32(tiff, dotsPerInch);
        appendBigEndian32(tiff, 1);
    }
    return tiff;
}

// Reads the numbers of a TIFF block in its own byte order; every read is bounds-checked.
class TiffReader
{
public:
    explicit TiffReader(QByteArrayView tiff)
        : m_tiff(tiff)
        , m_bigEndian(tiff.startsWith("MM"))
    {
    }

    // Builds the value from its most significant byte down, running the index backwards for a
    // little-endian block: 2C 01 read there as two bytes gives 0x012C, or 300. The result has 32
    // bits, so bytes may be at most 4.
    std::optional<quint32> number(qsizetype at, int bytes) const
    {
        if (at < 0 || at + bytes > m_tiff.size())
            return std::nullopt;
        quint32 value = 0;
        for (int i = 0; i < bytes; ++i) {
            const quint32 byte = quint8(m_tiff[at + (m_bigEndian ? i : bytes - 1 - i)]);
            value = (value << 8) | byte;
        }
        return value;
    }

private:
    // A view only: the block must outlive the reader.
    QByteArrayView m_tiff;
    bool m_bigEndian;
};

std::optional<double> resolutionIn(QByteArrayView tiff)
{
    if (!tiff.startsWith("MM\0*") && !tiff.startsWith(QByteArrayView("II*\0", 4)))
        return std::nullopt;
    const TiffReader read(tiff);
    // Bytes 4 to 7 hold the first directory's offset, and the directory opens with a two-byte
    // entry count. A read beyond the block gives none and ends the search.
    const std::optional<quint32> directory = read.number(4, 4);
    const std::optional<quint32> entries = directory ? read.number(*directory, 2) : std::nullopt;
    if (!entries)
        return std::nullopt;
    std::optional<double> resolution;
    quint32 unit = kUnitInch;
    for (quint32 i = 0; i < *entries; ++i) {
        // Entries follow the two-byte count: in a directory at 8, the first starts at 10 and the
        // second at 22. If the count promises more than the block holds, the tag reads as none and
        // matches neither case.
        const qsizetype entry = qsizetype(*directory) + 2 + qsizetype(i) * kIfdEntryBytes;
        const std::optional<quint32> tag = read.number(entry, 2);
        // Only the horizontal resolution is looked at. A zero denominator leaves the resolution
        // unset rather than dividing by it.
        if (tag == kXResolution) {
            const std::optional<quint32> at = read.number(entry + 8, 4);
            const std::optional<quint32> numerator = at ? read.number(*at, 4) : std::nullopt;
            const std::optional<quint32> denominator = at ? read.number(*at + 4, 4) : std::nullopt;
            if (numerator && denominator && *denominator != 0)
                resolution = double(*numerator) / *denominator;
        } else if (tag == kResolutionUnit) {
            unit = read.number(entry + 8, 2).value_or(kUnitInch);
        }
    }
    if (!resolution)
        return std::nullopt;
    // Converted after the loop because the unit's entry may come after the resolution's. 118.11
    // dots per centimetre times 2.54 gives about 300 per inch.
    return unit == kUnitCentimetre ? *resolution * kCentimetresPerInch : *resolution;
}

// Write callback for libheif; the last argument is the pointer given to heif_context_write, here
// the byte array being filled.
heif_error appendToBytes(heif_context*, const void* data, size_t size, void* bytes)
{
    static_cast<QByteArray*>(bytes)->append(static_cast<const char*>(data), qsizetype(size));
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

std::optional<Image> planeImage(const QImage& source)
{
    // Brings any source format to three bytes a pixel without alpha, the layout of the interleaved
    // RGB plane made below.
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    heif_image* created = nullptr;
    if (!ok(heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB,
                              heif_chroma_interleaved_RGB, &created)))
        return std::nullopt;
    Image image(created);
    if (!ok(heif_image_add_plane(image.get(), heif_channel_interleaved, rgb.width(), rgb.height(),
                                 8)))
        return std::nullopt;
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image.get(), heif_channel_interleaved, &stride);
    if (!plane)
        return std::nullopt;
    const qsizetype rowBytes = qsizetype(rgb.width()) * 3;
    // Copied row by row because both sides may pad their rows by different amounts: at a width of
    // 5, a row has 15 bytes of pixels but takes 16 in the QImage.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, rgb.constScanLine(y), size_t(rowBytes));
    return image;
}

} // namespace

bool heicEncoderAvailable()
{
    return heif_have_encoder_for_format(heif_compression_HEVC) != 0;
}

std::optional<QByteArray> encodeHEIC(const QImage& image, int quality)
{
    if (image.isNull())
        return std::nullopt;
    // Declared first and so destroyed last, after the encoder, the image and the handle used with
    // it.
    Context context(heif_context_alloc());
    heif_encoder* found = nullptr;
    if (!context ||
        !ok(heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &found)))
        return std::nullopt;
    Encoder encoder(found);
    if (!ok(heif_encoder_set_lossy_quality(encoder.get(), quality)))
        return std::nullopt;
    std::optional<Image> pixels = planeImage(image);
    if (!pixels)
        return std::nullopt;
    heif_image_handle* encoded = nullptr;
    if (!ok(heif_context_encode_image(context.get(), pixels->get(), encoder.get(), nullptr,
                                      &encoded)))
        return std::nullopt;
    Handle handle(encoded);
    // QImage counts dots per metre, the EXIF block whole dots per inch: 11811 / 39.37007874 is
    // 299.9994, rounded to 300. An image without a resolution gets no block. The block hangs on
    // the encoded image's handle, so it is added after encoding and before the context is written.
    if (image.dotsPerMeterX() > 0) {
        const QByteArray exif =
            resolutionExif(quint32(std::lround(image.dotsPerMeterX() / kInchesPerMetre)));
        if (!ok(heif_context_add_exif_metadata(context.get(), handle.get(), exif.constData(),
                                               int(exif.size()))))
            return std::nullopt;
    }
    QByteArray bytes;
    heif_writer writer{1, appendToBytes};
    if (!ok(heif_context_write(context.get(), &writer, &bytes)))
        return std::nullopt;
    return bytes;
}

std::optional<double> heicDPI(const QByteArray& file)
{
    Context context(heif_context_alloc());
    // The context reads straight from the caller's bytes, so file must stay unchanged while it
    // lives; both last for this call.
    if (!context || !ok(heif_context_read_from_memory_without_copy(context.get(), file.constData(),
                                                                   size_t(file.size()), nullptr)))
        return std::nullopt;
    heif_image_handle* primary = nullptr;
    if (!ok(heif_context_get_primary_image_handle(context.get(), &primary)))
        return std::nullopt;
    Handle handle(primary);
    heif_item_id exifBlock = 0;
    // Room for one ID is given, so a single Exif block is considered even if the image has more.
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle.get(), "Exif", &exifBlock, 1) < 1)
        return std::nullopt;
    QByteArray block(qsizetype(heif_image_handle_get_metadata_size(handle.get(), exifBlock)),
                     Qt::Uninitialized);
    if (!ok(heif_image_handle_get_metadata(handle.get(), exifBlock, block.data())))
        return std::nullopt;
    // HEIF stores EXIF behind the offset of its TIFF header.
    if (block.size() < 4)
        return std::nullopt;
    const quint32 headerAt = qFromBigEndian<quint32>(block.constData());
    // Comparing with the size less the four offset bytes keeps sliced() within range. An offset
    // that reaches exactly to the end leaves an empty view, which resolutionIn() turns down.
    if (qsizetype(headerAt) > block.size() - 4)
        return std::nullopt;
    return resolutionIn(QByteArrayView(block).sliced(4 + qsizetype(headerAt)));
}

} // namespace quillon::Contribute
