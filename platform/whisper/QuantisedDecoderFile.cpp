/*
 * Stores the decoder's 8-bit matrices in a safetensors file and maps them back in later.
 * decoderMatrices() pairs each tensor name with a pointer into the loaded weights, and both other
 * functions work from that list. The writer expects matrices already quantised, while the mapper
 * overwrites the listed ones with those from the file. Metadata derived from the source weights
 * decides whether a file still belongs to them.
 */
#include "platform/whisper/QuantisedDecoderFile.h"

#include "platform/whisper/EngineError.h"

#include "core/Files.h"
#include "core/Json.h"

#include <map>

namespace quillon::whisper {

namespace {

// The form of the quantisation the file holds. Raise it with any change to what
// kernels::quantise makes of a matrix or to the layout here: files of the old form are then
// made again rather than used.
constexpr char kFormatVersion[] = "2";
// The data starts on a cache line; the mapping starts on a page.
constexpr std::size_t kDataAlignment = 64;
// A safetensors file opens with the header's length in this many bytes, little-endian.
constexpr int kLengthFieldBytes = 8;

std::string valuesName(const DecoderMatrix& matrix)
{
    return matrix.name + ".values";
}

std::string scalesName(const DecoderMatrix& matrix)
{
    return matrix.name + ".scales";
}

// What the file's metadata must say to be used with these weights.
std::map<std::string, std::string> expectedMetadata(const SafeTensors& source)
{
    // Writer and mapper both take their metadata from here, so a new entry is written and checked
    // alike, and files without it are refused.
    const FileStamp stamp = source.stamp();
    return {{"format", kFormatVersion},
            {"q8_group", std::to_string(kQ8Group)},
            {"source_bytes", std::to_string(stamp.bytes)},
            {"source_modified_ns", std::to_string(stamp.modifiedNanoseconds)},
            {"source_header_sha256", stamp.headerSha256}};
}

} // namespace

// The pointers aim into `weights`, which must outlive the list, and its decoderLayers must not be
// resized meanwhile. The order fixes the layout of a written file, but mapping goes by name.
std::vector<DecoderMatrix> decoderMatrices(WhisperWeights& weights)
{
    std::vector<DecoderMatrix> matrices;
    for (std::size_t i = 0; i < weights.decoderLayers.size(); ++i) {
        DecoderLayerWeights& layer = weights.decoderLayers[i];
        const std::string prefix = "decoder.layers." + std::to_string(i) + ".";
        matrices.push_back({prefix + "self_attn.q_proj.weight", &layer.selfAttention.query.weight});
        matrices.push_back(
            {prefix + "self_attn.out_proj.weight", &layer.selfAttention.output.weight});
        matrices.push_back(
            {prefix + "encoder_attn.q_proj.weight", &layer.crossAttention.query.weight});
        matrices.push_back(
            {prefix + "encoder_attn.out_proj.weight", &layer.crossAttention.output.weight});
        matrices.push_back({prefix + "self_attn.k_proj.weight", &layer.selfAttention.key.weight});
        matrices.push_back({prefix + "self_attn.v_proj.weight", &layer.selfAttention.value.weight});
        matrices.push_back({prefix + "fc1.weight", &layer.feedForwardIn.weight});
        matrices.push_back({prefix + "fc2.weight", &layer.feedForwardOut.weight});
    }
    // Its own entry even where it is the token embedding: the embedding stays as stored.
    matrices.push_back({"proj_out.weight", &weights.outputProjection});
    return matrices;
}

Status writeQuantisedDecoder(const std::string& path, const std::vector<DecoderMatrix>& matrices,
                             const SafeTensors& source)
{
    JsonObject metadata;
    for (const auto& [key, value] : expectedMetadata(source))
        metadata.insert(QString::fromStdString(key), QString::fromStdString(value));
    JsonObject header{{"__metadata__", metadata}};
    // These are views, not copies: the matrices' memory must stay valid until the write at the end
    // returns.
    std::vector<QByteArrayView> data;
    std::int64_t offset = 0;
    // Offsets count from the end of the header, so they don't depend on its length. A block of
    // 3072 bytes placed first is recorded as 0 to 3072, and the next starts at 3072.
    const auto add = [&](const std::string& name, const char* dtype, JsonArray shape,
                         const void* bytes, std::size_t count) {
        header.insert(
            QString::fromStdString(name),
            JsonObject{{"dtype", dtype},
                       {"shape", std::move(shape)},
                       {"data_offsets", JsonArray{offset, offset + std::int64_t(count)}}});
        data.emplace_back(static_cast<const char*>(bytes), qsizetype(count));
        offset += std::int64_t(count);
    };
    // All scales go before any values. Scales take two bytes each, so their offsets stay even,
    // whereas a values block with an odd byte count ahead of them would misalign them. A matrix of
    // another type ends the call before anything is written.
    for (const DecoderMatrix& entry : matrices) {
        const WeightMatrix& m = *entry.matrix;
        if (m.type != TensorType::Q8)
            return engineError(ErrorKind::Unsupported, entry.name + " is not in its 8-bit form");
        add(scalesName(entry), "F16", {m.rows, m.groups()}, m.scales,
            std::size_t(m.rows) * m.groups() * sizeof(std::uint16_t));
    }
    for (const DecoderMatrix& entry : matrices) {
        const WeightMatrix& m = *entry.matrix;
        add(valuesName(entry), "I8", {m.rows, m.cols}, m.data, std::size_t(m.rows) * m.cols);
    }

    // The format pads its header with spaces; here up to where the data is aligned.
    QByteArray text = writeJson(header);
    // The length field counts too: a header of 100 bytes grows to 120, as 8 + 120 = 128. The
    // padding must come before the length is encoded, because it is part of the header.
    while ((kLengthFieldBytes + std::size_t(text.size())) % kDataAlignment != 0)
        text.append(' ');
    QByteArray length(kLengthFieldBytes, '\0');
    for (int i = 0; i < kLengthFieldBytes; ++i)
        length[i] = char((std::uint64_t(text.size()) >> (8 * i)) & 0xFF);
    // Length and header go in front last, since the header is complete only once every offset is
    // known. Both arrays are locals that outlive the write.
    data.insert(data.begin(), {length, text});
    return writeAtomically(QString::fromStdString(path), data);
}

Result<SafeTensors> mapQuantisedDecoder(const std::string& path, const SafeTensors& source,
                                        const std::vector<DecoderMatrix>& matrices)
{
    auto file = SafeTensors::open(path, ElementTypes::withInt8);
    if (!file)
        return file.error();
    // A missing or different entry refuses the file; further entries in it are ignored.
    for (const auto& [key, value] : expectedMetadata(source)) {
        const auto found = file->metadata().find(key);
        if (found == file->metadata().end() || found->second != value)
            return engineError(ErrorKind::Malformed,
                               path + " was made from other weights or in another form (" + key +
                                   ")");
    }
    // Results are gathered first and assigned only when every matrix was found, so a failure
    // leaves the caller's weights as they were.
    std::vector<WeightMatrix> mapped;
    for (const DecoderMatrix& entry : matrices) {
        // The shape asked for is that of the matrix currently in place, so the source weights must
        // be loaded before this call.
        auto matrix = file->quantisedMatrix(valuesName(entry), scalesName(entry),
                                            entry.matrix->rows, entry.matrix->cols);
        if (!matrix)
            return matrix.error();
        mapped.push_back(*matrix);
    }
    for (std::size_t i = 0; i < matrices.size(); ++i)
        *matrices[i].matrix = mapped[i];
    return file;
}

} // namespace quillon::whisper
