#include "platform/whisper/SafeTensors.h"

#include "core/Json.h"
#include "platform/whisper/EngineError.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace quillon::whisper {

namespace {

constexpr std::uint64_t kMaxHeaderBytes = 100u << 20;
constexpr int kMaxRank = 8;

std::optional<TensorType> parseType(const QString& name)
{
    if (name == QLatin1String("F32"))
        return TensorType::F32;
    if (name == QLatin1String("F16"))
        return TensorType::F16;
    if (name == QLatin1String("BF16"))
        return TensorType::BF16;
    return std::nullopt;
}

Result<TensorInfo> parseEntry(const std::string& name, const JsonValue& entry,
                              std::size_t dataStart, std::size_t fileSize)
{
    const std::string where = "model.safetensors: tensor " + name;
    if (!entry.isObject())
        return engineError(ErrorKind::Malformed, where + " is not described by an object");
    TensorInfo info;
    const auto type = parseType(entry["dtype"].toString());
    if (!type)
        return engineError(ErrorKind::Unsupported, where + " has the unsupported dtype \"" +
                                                       entry["dtype"].toString().toStdString() +
                                                       "\"");
    info.type = *type;

    const JsonValue& shape = entry["shape"];
    if (!shape.isArray() || shape.toArray().size() > kMaxRank)
        return engineError(ErrorKind::Malformed, where + " has no valid shape");
    std::uint64_t elements = 1;
    for (const JsonValue& dimension : shape.toArray()) {
        if (!dimension.isInteger() || dimension.toInteger() < 0)
            return engineError(ErrorKind::Malformed,
                               where + " has a shape that is not a list of sizes");
        const auto size = static_cast<std::uint64_t>(dimension.toInteger());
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
    const std::size_t dataSize = fileSize - dataStart;
    if (begin < 0 || end < begin || static_cast<std::uint64_t>(end) > dataSize)
        return engineError(ErrorKind::Malformed, where + " lies outside the file (offsets " +
                                                     std::to_string(begin) + ".." +
                                                     std::to_string(end) + ", data of " +
                                                     std::to_string(dataSize) + " bytes)");
    if (elements > std::numeric_limits<std::uint64_t>::max() / elementBytes(info.type) ||
        elements * elementBytes(info.type) != static_cast<std::uint64_t>(end - begin))
        return engineError(ErrorKind::Malformed, where + " has shape " + describeShape(info.shape) +
                                                     " that does not match its " +
                                                     std::to_string(end - begin) + " bytes");
    info.offset = dataStart + static_cast<std::size_t>(begin);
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

Result<SafeTensors> SafeTensors::open(const std::string& path)
{
    auto mapped = MappedFile::open(path);
    if (!mapped)
        return mapped.error();
    const MappedFile& file = **mapped;
    if (file.size() < 8)
        return engineError(ErrorKind::Malformed,
                           "model.safetensors is truncated: no header length");
    std::uint64_t headerBytes = 0;
    for (int i = 7; i >= 0; --i)
        headerBytes = (headerBytes << 8) | file.data()[i];
    if (headerBytes > kMaxHeaderBytes)
        return engineError(ErrorKind::TooLarge,
                           "model.safetensors declares a header of " + std::to_string(headerBytes) +
                               " bytes, over the limit of " + std::to_string(kMaxHeaderBytes));
    if (headerBytes > file.size() - 8)
        return engineError(ErrorKind::Malformed,
                           "model.safetensors is truncated or damaged: a header of " +
                               std::to_string(headerBytes) + " bytes in a file of " +
                               std::to_string(file.size()));
    const auto parsed = parseJson(QByteArrayView(reinterpret_cast<const char*>(file.data() + 8),
                                                 static_cast<qsizetype>(headerBytes)));
    if (!parsed || !parsed->isObject())
        return engineError(ErrorKind::Malformed, "model.safetensors has a damaged header: " +
                                                     parsed.error().message.toStdString());

    SafeTensors tensors;
    tensors.m_file = *mapped;
    const std::size_t dataStart = 8 + static_cast<std::size_t>(headerBytes);
    for (const JsonMember& member : parsed->toObject().members()) {
        if (member.key == QLatin1String("__metadata__"))
            continue;
        const std::string name = member.key.toStdString();
        auto info = parseEntry(name, member.value, dataStart, file.size());
        if (!info)
            return info.error();
        tensors.m_tensors[name] = *info;
    }

    std::vector<std::pair<std::size_t, const std::string*>> ranges;
    for (const auto& [name, info] : tensors.m_tensors)
        ranges.emplace_back(info.offset, &name);
    std::sort(ranges.begin(), ranges.end());
    for (std::size_t i = 1; i < ranges.size(); ++i) {
        const TensorInfo& previous = tensors.m_tensors[*ranges[i - 1].second];
        if (previous.offset + previous.bytes > ranges[i].first)
            return engineError(ErrorKind::Malformed, "model.safetensors: tensors " +
                                                         *ranges[i - 1].second + " and " +
                                                         *ranges[i].second + " overlap");
    }
    return tensors;
}

const TensorInfo* SafeTensors::find(const std::string& name) const
{
    const auto found = m_tensors.find(name);
    return found == m_tensors.end() ? nullptr : &found->second;
}

Result<WeightMatrix> SafeTensors::matrix(const std::string& name, int rows, int cols)
{
    const TensorInfo* info = find(name);
    if (info && info->shape == std::vector<std::int64_t>{rows, cols}) {
        const unsigned char* bytes = m_file->data() + info->offset;
        if (reinterpret_cast<std::uintptr_t>(bytes) % elementBytes(info->type) == 0)
            return WeightMatrix{info->type, bytes, rows, cols};
    }
    auto widened = floats(name, {rows, cols});
    if (!widened)
        return widened.error();
    return WeightMatrix{TensorType::F32, *widened, rows, cols};
}

Result<const float*> SafeTensors::floats(const std::string& name,
                                         const std::vector<std::int64_t>& shape)
{
    const TensorInfo* info = find(name);
    if (!info)
        return engineError(ErrorKind::Malformed, "model.safetensors lacks the tensor " + name);
    if (info->shape != shape)
        return engineError(ErrorKind::Malformed, "model.safetensors: tensor " + name +
                                                     " has shape " + describeShape(info->shape) +
                                                     ", the config needs " + describeShape(shape));
    const unsigned char* bytes = m_file->data() + info->offset;
    const std::size_t count = info->elementCount();
    if (info->type == TensorType::F32 && reinterpret_cast<std::uintptr_t>(bytes) % 4 == 0)
        return reinterpret_cast<const float*>(bytes);

    std::vector<float>& out = m_converted.emplace_back(count);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint16_t half;
        switch (info->type) {
        case TensorType::F32:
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
        case TensorType::Q8: // never in a file
            break;
        }
    }
    // The engine reads the converted copy only: the stored bytes need not stay resident.
    m_file->release(bytes, info->bytes);
    return static_cast<const float*>(out.data());
}

void SafeTensors::releasePages(const WeightMatrix& matrix) const
{
    if (m_file)
        m_file->release(matrix.data, matrix.bytes());
}

} // namespace quillon::whisper
