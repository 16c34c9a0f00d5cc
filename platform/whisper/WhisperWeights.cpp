/*
 * Resolves the tensor names of a Whisper checkpoint into the views the encoder and decoder read. A
 * small reader adds the name prefix, passes the expected shape to the file and keeps the first
 * error; after that its reads return empty views without touching the file. The loader can
 * therefore run through the whole layout and check for failure once at the end. Until that check
 * the views may be null, so nothing may dereference them while loading.
 */
#include "platform/whisper/WhisperWeights.h"

#include "platform/whisper/SafeTensors.h"

#include <optional>
#include <string>

namespace quillon::whisper {

namespace {

using Shape = std::vector<std::int64_t>;

// Reads tensors one after another and remembers the first failure, so the loading code below
// stays a plain list of names and shapes.
class TensorReader
{
public:
    TensorReader(SafeTensors& file, std::string prefix)
        : m_file(file)
        , m_prefix(std::move(prefix))
    {
    }

    // Gives null on failure, which the caller cannot tell from a result without asking error().
    // Once an error is set it is never replaced, so the message names the first tensor that
    // failed.
    const float* read(const std::string& name, const Shape& shape)
    {
        if (m_error)
            return nullptr;
        auto floats = m_file.floats(m_prefix + name, shape);
        if (!floats) {
            m_error = floats.error();
            return nullptr;
        }
        return *floats;
    }

    WeightMatrix matrix(const std::string& name, int rows, int cols)
    {
        if (m_error)
            return {};
        auto matrix = m_file.matrix(m_prefix + name, rows, cols);
        if (!matrix) {
            m_error = matrix.error();
            return {};
        }
        return *matrix;
    }

    // Rows are outputs and columns are inputs. With a width of 384 and a feed-forward size of
    // 1536, fc1 is read as 1536 by 384 with 1536 biases, and fc2 as 384 by 1536 with 384 biases.
    LinearWeights linear(const std::string& name, int out, int in, bool bias = true)
    {
        LinearWeights weights{matrix(name + ".weight", out, in), nullptr, out, in};
        if (bias)
            weights.bias = read(name + ".bias", {out});
        return weights;
    }

    LayerNormWeights layerNorm(const std::string& name, int width)
    {
        return {read(name + ".weight", {width}), read(name + ".bias", {width})};
    }

    // The key projection is read without a bias, so its pointer stays null; asking for one would
    // turn a missing tensor into a load error.
    AttentionWeights attention(const std::string& name, int width)
    {
        return {linear(name + ".q_proj", width, width),
                linear(name + ".k_proj", width, width, false),
                linear(name + ".v_proj", width, width), linear(name + ".out_proj", width, width)};
    }

    const std::optional<Error>& error() const { return m_error; }

private:
    // Held by reference, so the reader must not outlive the file.
    SafeTensors& m_file;
    std::string m_prefix;
    std::optional<Error> m_error;
};

} // namespace

Result<WhisperWeights> WhisperWeights::load(SafeTensors& file, const ModelConfig& config)
{
    // One known tensor decides the prefix for all the others. If it is absent under the long name,
    // the short names are tried, and a file with neither fails at the first read.
    const std::string prefix = file.find("model.encoder.conv1.weight") ? "model." : "";
    TensorReader reader(file, prefix);
    const int width = config.width;
    WhisperWeights weights;

    weights.conv1Weight = reader.read("encoder.conv1.weight", {width, config.melBins, 3});
    weights.conv1Bias = reader.read("encoder.conv1.bias", {width});
    weights.conv2Weight = reader.read("encoder.conv2.weight", {width, width, 3});
    weights.conv2Bias = reader.read("encoder.conv2.bias", {width});
    weights.audioPositions =
        reader.read("encoder.embed_positions.weight", {config.audioPositions, width});
    for (int i = 0; i < config.encoderLayers; ++i) {
        const std::string layer = "encoder.layers." + std::to_string(i);
        // The braces fill the struct by position, so the order here must match the fields of
        // EncoderLayerWeights. Swapping the two norms would still compile and load, as both have
        // the same shape.
        weights.encoderLayers.push_back({
            reader.layerNorm(layer + ".self_attn_layer_norm", width),
            reader.attention(layer + ".self_attn", width),
            reader.layerNorm(layer + ".final_layer_norm", width),
            reader.linear(layer + ".fc1", config.encoderFeedForward, width),
            reader.linear(layer + ".fc2", width, config.encoderFeedForward),
        });
    }
    weights.encoderNorm = reader.layerNorm("encoder.layer_norm", width);

    weights.tokenEmbedding =
        reader.matrix("decoder.embed_tokens.weight", config.vocabularySize, width);
    weights.textPositions =
        reader.read("decoder.embed_positions.weight", {config.textPositions, width});
    for (int i = 0; i < config.decoderLayers; ++i) {
        const std::string layer = "decoder.layers." + std::to_string(i);
        // Positional as well: self-attention comes first, then attention over the encoder's
        // output, then the feed-forward pair.
        weights.decoderLayers.push_back({
            reader.layerNorm(layer + ".self_attn_layer_norm", width),
            reader.attention(layer + ".self_attn", width),
            reader.layerNorm(layer + ".encoder_attn_layer_norm", width),
            reader.attention(layer + ".encoder_attn", width),
            reader.layerNorm(layer + ".final_layer_norm", width),
            reader.linear(layer + ".fc1", config.decoderFeedForward, width),
            reader.linear(layer + ".fc2", width, config.decoderFeedForward),
        });
    }
    weights.decoderNorm = reader.layerNorm("decoder.layer_norm", width);
    // Without a separate output head, the embedding matrix also turns the decoder's output into
    // one logit per vocabulary entry.
    weights.outputProjection = weights.tokenEmbedding;
    if (file.find("proj_out.weight")) {
        // The head's name takes no prefix even when the other tensors have one, hence a second
        // reader. It has its own error, which must be checked here because the final check sees
        // only the first reader.
        TensorReader head(file, "");
        weights.outputProjection = head.matrix("proj_out.weight", config.vocabularySize, width);
        if (head.error())
            return *head.error();
    }
    // Taken after the head is settled, so both fields start out as the same view.
    weights.storedOutputProjection = weights.outputProjection;
    if (reader.error())
        return *reader.error();
    return weights;
}

} // namespace quillon::whisper
