/*
 * Maps a safetensors file (an 8-byte header length, a JSON header, then the tensors' data) and
 * hands out its tensors by name. SafeTensors::open checks every entry's type, shape and byte
 * range, and that no two ranges overlap, before it returns an object; the accessors rely on this
 * and index the mapping without checking bounds again. They point into the mapping where the
 * stored type and alignment allow, and otherwise into float copies kept in m_converted. Their
 * pointers therefore depend on the mapping and the copies staying alive.
 */
#include "platform/whisper/SafeTensors.h"

#include "core/Json.h"
#include "platform/whisper/EngineError.h"

#include <QCryptographicHash>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <limits>

namespace quillon::whisper {

namespace {

// 104,857,600 bytes, tested before the header is parsed, so that a damaged length cannot make the
// JSON parser work through gigabytes.
constexpr std::uint64_t kMaxHeaderBytes = 100u << 20;
constexpr int kMaxRank = 8;

// I8 is accepted only when the caller asked for it, and is then called Q8 although the entry has
// no scales: those are a tensor of their own, joined to the values in quantisedMatrix.
std::optional<TensorType> parseType(const QString& name, ElementTypes accepted)
{
    if (name == QLatin1String("F32"))
        return TensorType::F32;
    if (name == QLatin1String("F16"))
        return TensorType::F16;
    if (name == QLatin1String("BF16"))
        return TensorType::BF16;
    if (name == QLatin1String("I8") && accepted == ElementTypes::withInt8)
        return TensorType::Q8;
    return std::nullopt;
}

// Where a tensor's description sits and what its file may hold.
struct EntryContext
{
    const std::string& fileName;
    ElementTypes accepted;
    // The 8 length bytes plus the header. An entry's data_offsets count from here, not from the
    // start of the file.
    std::size_t dataStart;
    std::size_t fileSize;
};

// Turns one header entry into a TensorInfo whose offset counts from the start of the file: with
// data starting at 1,000, an F32 tensor of shape [2, 2] at offsets 16..32 gets offset 1,016 and 16
// bytes.
Result<TensorInfo> parseEntry(const std::string& name, const JsonValue& entry,
                              const EntryContext& context)
{
    const std::string where = context.fileName + ": tensor " + name;
    if (!entry.isObject())
        return engineError(ErrorKind::Malformed, where + " is not described by an object");
    TensorInfo info;
    const auto type = parseType(entry["dtype"].toString(), context.accepted);
    if (!type)
        return engineError(ErrorKind::Unsupported, where + " has the unsupported dtype \"" +
                                                       entry["dtype"].toString().toStdString() +
                                                       "\"");
    info.type = *type;

    const JsonValue& shape = entry["shape"];
    if (!shape.isArray() || shape.toArray().size() > kMaxRank)
        return engineError(ErrorKind::Malformed, where + " has no valid shape");
    // Starting from 1 makes an empty shape a single element.
    std::uint64_t elements = 1;
    for (const JsonValue& dimension : shape.toArray()) {
        if (!dimension.isInteger() || dimension.toInteger() < 0)
            return engineError(ErrorKind::Malformed,
                               where + " has a shape that is not a list of sizes");
        const auto size = static_cast<std::uint64_t>(dimension.toInteger());
        // Dividing the limit tests for overflow before the multiplication can wrap. A dimension of
        // 0 is valid, gives an empty tensor, and must not become the divisor.
        if (size != 0 && elements > std::numeric_limits<std::uint64_t>::max() / size)
            return engineError(ErrorKind::TooLarge, where + " has a shape too large to hold");
        elements *= size;
        info.shape.push_back(dimension.toInteger());
    }

    const JsonValue& offsets = entry["data_offsets"];
    if (!offsets.isArray() || offsets.toArray().size() != 2 || !offsets.toArray()[0].isInteger() ||
        !offsets.toArray()[1].isInteger())
        return engineError(ErrorKind::Malformed, where + " has no valid data_offsets");
    const std::int64_t begin = offsets.toArray()[0].toInteger();
    const std::int64_t end = offsets.toArray()[1].toInteger();
    // This cannot wrap: open has already made sure that the header ends within the file.
    const std::size_t dataSize = context.fileSize - context.dataStart;
    // The order matters: once begin is known not to be negative and end not to be smaller, the
    // cast of end to unsigned keeps its value.
    if (begin < 0 || end < begin || static_cast<std::uint64_t>(end) > dataSize)
        return engineError(ErrorKind::Malformed, where + " lies outside the file (offsets " +
                                                     std::to_string(begin) + ".." +
                                                     std::to_string(end) + ", data of " +
                                                     std::to_string(dataSize) + " bytes)");
    // The byte range must fit the shape exactly: F16 of shape [3, 5] needs 30 bytes. Loops that
    // run over elementCount() rely on this to stay inside the tensor.
    if (elements > std::numeric_limits<std::uint64_t>::max() / elementBytes(info.type) ||
        elements * elementBytes(info.type) != static_cast<std::uint64_t>(end - begin))
        return engineError(ErrorKind::Malformed, where + " has shape " + describeShape(info.shape) +
                                                     " that does not match its " +
                                                     std::to_string(end - begin) + " bytes");
    info.offset = context.dataStart + static_cast<std::size_t>(begin);
    info.bytes = static_cast<std::size_t>(end - begin);
    return info;
}

} // namespace

std::string describeShape(const std::vector<std::int64_t>& shape)
{
    std::string text = "[";
    for (std::size_t i = 0; i < shape.size(); ++i)
        text += (i ? ", " : "") + std::to_string(shape[i]);
    return text + "]";
}

// Any failed check gives up the whole file, so a caller never gets an object with only some of its
// tensors.
Result<SafeTensors> SafeTensors::open(const std::string& path, ElementTypes accepted)
{
    auto mapped = MappedFile::open(path);
    if (!mapped)
        return mapped.error();
    const MappedFile& file = **mapped;
    const std::string name = std::filesystem::path(path).filename().string();
    if (file.size() < 8)
        return engineError(ErrorKind::Malformed, name + " is truncated: no header length");
    std::uint64_t headerBytes = 0;
    // The length is stored lowest byte first. Building it from the highest byte down gives the
    // same number on any processor: bytes 2, 1 and six zeros make 258.
    for (int i = 7; i >= 0; --i)
        headerBytes = (headerBytes << 8) | file.data()[i];
    if (headerBytes > kMaxHeaderBytes)
        return engineError(ErrorKind::TooLarge,
                           name + " declares a header of " + std::to_string(headerBytes) +
                               " bytes, over the limit of " + std::to_string(kMaxHeaderBytes));
    // Subtracting from the size, known to be at least 8, avoids the wrap that adding 8 to the
    // declared length could risk.
    if (headerBytes > file.size() - 8)
        return engineError(ErrorKind::Malformed, name + " is truncated or damaged: a header of " +
                                                     std::to_string(headerBytes) +
                                                     " bytes in a file of " +
                                                     std::to_string(file.size()));
    const auto parsed = parseJson(QByteArrayView(reinterpret_cast<const char*>(file.data() + 8),
                                                 static_cast<qsizetype>(headerBytes)));
    if (!parsed || !parsed->isObject())
        return engineError(ErrorKind::Malformed,
                           name + " has a damaged header: " + parsed.error().message.toStdString());

    SafeTensors tensors;
    tensors.m_name = name;
    tensors.m_file = *mapped;
    tensors.m_headerBytes = static_cast<std::size_t>(headerBytes);
    const EntryContext context{name, accepted, 8 + tensors.m_headerBytes, file.size()};
    for (const JsonMember& member : parsed->toObject().members()) {
        // The metadata entry describes no tensor and must not reach parseEntry. Only its string
        // values are kept; others are passed over without an error.
        if (member.key == QLatin1String("__metadata__")) {
            for (const JsonMember& entry : member.value.toObject().members()) {
                if (entry.value.isString())
                    tensors.m_metadata[entry.key.toStdString()] =
                        entry.value.toString().toStdString();
            }
            continue;
        }
        const std::string tensorName = member.key.toStdString();
        auto info = parseEntry(tensorName, member.value, context);
        if (!info)
            return info.error();
        tensors.m_tensors[tensorName] = *info;
    }

    // The names are pointers to the keys in m_tensors, so the map must not change while this list
    // is in use.
    std::vector<std::pair<std::size_t, const std::string*>> ranges;
    for (const auto& [name, info] : tensors.m_tensors)
        ranges.emplace_back(info.offset, &name);
    std::sort(ranges.begin(), ranges.end());
    // Once sorted by offset, comparing neighbours is enough: if each tensor ends by the start of
    // the next, it ends before all later ones too. Ranges 0..16 and 16..32 pass, 0..16 and 12..32
    // do not; gaps are allowed.
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        const TensorInfo& previous = tensors.m_tensors[*ranges[i - 1].second];
        if (previous.offset + previous.bytes > ranges[i].first)
            return engineError(ErrorKind::Malformed, name + ": tensors " + *ranges[i - 1].second +
                                                         " and " + *ranges[i].second + " overlap");
    }
    return tensors;
}

// A missing name gives null rather than an error; the pointer leads into m_tensors.
const TensorInfo* SafeTensors::find(const std::string& name) const
{
    const auto found = m_tensors.find(name);
    return found == m_tensors.end() ? nullptr : &found->second;
}

// The digest covers the JSON header alone, without its 8 length bytes, so its cost does not grow
// with the tensors' data. A change to the data that leaves the header alone shows only in the size
// or the modification time.
FileStamp SafeTensors::stamp() const
{
    const QByteArrayView header(m_file->data() + 8, qsizetype(m_headerBytes));
    return {m_file->size(), m_file->modifiedNanoseconds(),
            QCryptographicHash::hash(header, QCryptographicHash::Sha256).toHex().toStdString()};
}

// Looks a tensor up and demands exactly this shape: [6] does not pass for [2, 3], though the
// counts agree. The type is not checked, which is left to the caller.
Result<const TensorInfo*> SafeTensors::tensor(const std::string& name,
                                              const std::vector<std::int64_t>& shape) const
{
    const TensorInfo* info = find(name);
    if (!info)
        return engineError(ErrorKind::Malformed, m_name + " lacks the tensor " + name);
    if (info->shape != shape)
        return engineError(ErrorKind::Malformed, m_name + ": tensor " + name + " has shape " +
                                                     describeShape(info->shape) +
                                                     ", the config needs " + describeShape(shape));
    return info;
}

// Keeps the stored type when the matrix can be read in place. Everything else falls through to
// floats, which either converts a misaligned matrix or reports the error for a missing name, a
// wrong shape or integer values.
Result<WeightMatrix> SafeTensors::matrix(const std::string& name, int rows, int cols)
{
    const TensorInfo* info = find(name);
    if (info && info->type != TensorType::Q8 &&
        info->shape == std::vector<std::int64_t>{rows, cols}) {
        const unsigned char* bytes = m_file->data() + info->offset;
        // The header's length decides where the data starts, so a tensor may begin at an address
        // its type cannot be read from.
        if (reinterpret_cast<std::uintptr_t>(bytes) % elementBytes(info->type) == 0)
            return WeightMatrix{info->type, bytes, rows, cols};
    }
    auto widened = floats(name, {rows, cols});
    if (!widened)
        return widened.error();
    return WeightMatrix{TensorType::F32, *widened, rows, cols};
}

// Gives a tensor as 32-bit floats, without copying when it is stored as aligned F32. A converted
// tensor is not remembered: asking for it twice converts it twice and keeps both copies.
Result<const float*> SafeTensors::floats(const std::string& name,
                                         const std::vector<std::int64_t>& shape)
{
    const auto found = tensor(name, shape);
    if (!found)
        return found.error();
    const TensorInfo* info = *found;
    if (info->type == TensorType::Q8)
        return engineError(ErrorKind::Malformed, m_name + ": tensor " + name +
                                                     " holds integers where numbers are needed");
    const unsigned char* bytes = m_file->data() + info->offset;
    const std::size_t count = info->elementCount();
    if (info->type == TensorType::F32 && reinterpret_cast<std::uintptr_t>(bytes) % 4 == 0)
        return reinterpret_cast<const float*>(bytes);

    // Each conversion has a vector of its own, sized once, because the returned pointer leads into
    // its buffer.
    std::vector<float>& out = m_converted.emplace_back(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint16_t half;
        switch (info->type) {
        case TensorType::F32:
            // memcpy because these bytes may be misaligned: F32 reaches this loop only when it
            // could not be read in place.
            std::memcpy(&out[i], bytes + 4 * i, 4);
            break;
        case TensorType::F16:
            std::memcpy(&half, bytes + 2 * i, 2);
            out[i] = widenHalf(half);
            break;
        case TensorType::BF16:
            std::memcpy(&half, bytes + 2 * i, 2);
            out[i] = widenBFloat(half);
            break;
        case TensorType::Q8: // refused above
            break;
        }
    }
    // The engine reads the converted copy only: the stored bytes need not stay resident.
    m_file->release(bytes, info->bytes);
    return static_cast<const float*>(out.data());
}

// Joins an I8 tensor and its F16 scales into one Q8 matrix that points into the mapping. Unlike
// matrix, it never falls back to a copy: a wrong shape, type or alignment is an error.
Result<WeightMatrix> SafeTensors::quantisedMatrix(const std::string& values,
                                                  const std::string& scales, int rows,
                                                  int cols) const
{
    // Built first, without data, because groups() gives the width that the scales must have: 80
    // columns in groups of 32 need 3 scales per row, the last for 16 values.
    WeightMatrix matrix{TensorType::Q8, nullptr, rows, cols};
    const auto valueTensor = tensor(values, {rows, cols});
    if (!valueTensor)
        return valueTensor.error();
    const auto scaleTensor = tensor(scales, {rows, matrix.groups()});
    if (!scaleTensor)
        return scaleTensor.error();
    if ((*valueTensor)->type != TensorType::Q8 || (*scaleTensor)->type != TensorType::F16)
        return engineError(ErrorKind::Malformed, m_name + ": tensors " + values + " and " + scales +
                                                     " are not I8 values and F16 scales");
    const unsigned char* scaleBytes = m_file->data() + (*scaleTensor)->offset;
    // Only the scales need this test, as single bytes can be read from any address.
    if (reinterpret_cast<std::uintptr_t>(scaleBytes) % alignof(std::uint16_t) != 0)
        return engineError(ErrorKind::Malformed,
                           m_name + ": tensor " + scales + " is not aligned for its halves");
    matrix.data = m_file->data() + (*valueTensor)->offset;
    matrix.scales = reinterpret_cast<const std::uint16_t*>(scaleBytes);
    return matrix;
}

// An object that holds no mapping ignores the call. Only the address of the values is passed on,
// not that of a Q8 matrix's scales.
void SafeTensors::releasePages(const WeightMatrix& matrix) const
{
    if (m_file)
        m_file->release(matrix.data, matrix.bytes());
}

} // namespace quillon::whisper
