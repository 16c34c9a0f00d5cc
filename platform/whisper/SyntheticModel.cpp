/*
 * Writes a complete Whisper model folder with random weights, and makes speech-like audio to feed
 * it. writeSyntheticModel produces the configuration, then a tokenizer, then the weights; if a
 * phrase is to be spoken, the tokenizer text is parsed back to build a script whose rows replace
 * some of the random ones. tensorPlans describes each tensor as a name, a shape and a function per
 * element, and writeSafeTensors walks that list twice, once for the header and once for the data.
 * Everything random comes from generators seeded by the design and the tensor's name, so the same
 * design repeats the same values.
 */
#include "platform/whisper/SyntheticModel.h"

#include "platform/whisper/ByteLevel.h"
#include "platform/whisper/EngineError.h"
#include "platform/whisper/Sampler.h"
#include "platform/whisper/SpecialTokens.h"
#include "platform/whisper/SpokenScript.h"
#include "platform/whisper/Tokenizer.h"
#include "platform/whisper/TokenizerFile.h"

#include "core/Json.h"

#include <QByteArray>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <numbers>

namespace quillon::whisper {

namespace {

// Ordinary tokens take numbers 0 to 50256, so this is also the number of the first control token,
// end of text.
constexpr int kOrdinaryTokens = 50257;

// Encoder and decoder share one head count and one feed-forward width. The numbers of audio and
// text positions keep the defaults of ModelConfig.
ModelConfig shape(int melBins, int width, int heads, int encoderLayers, int decoderLayers,
                  int feedForward)
{
    ModelConfig config;
    config.melBins = melBins;
    config.width = width;
    config.encoderHeads = config.decoderHeads = heads;
    config.encoderLayers = encoderLayers;
    config.decoderLayers = decoderLayers;
    config.encoderFeedForward = config.decoderFeedForward = feedForward;
    // The one extra token at 128 mel bins makes room for a hundredth language; tokenizerJson
    // derives the language count from this size.
    config.vocabularySize = melBins == 128 ? 51866 : 51865;
    return config;
}

// --- tokenizer.json ---------------------------------------------------------------------

void appendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    for (char c : text) {
        // Quotes and backslashes need an escape in JSON, as do control characters below 0x20. The
        // unsigned cast in that second test matters: where char is signed, bytes from 0x80 up
        // would be negative and be escaped too. They are copied as they are, so the text must
        // already be UTF-8.
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
}

// Ordinary tokens as raw bytes, with the merges that build them: bytes first, then space and
// letter, letter pairs, space with a letter pair, letter triples, space with a triple and as
// many letter quadruples as fill the 50257 ordinary tokens.
struct SyntheticVocabulary
{
    // A token's place in this list is its number.
    std::vector<std::string> tokens;
    // In order of priority. Each merge is added together with the token it makes, so merge i
    // builds token 256 + i.
    std::vector<std::pair<std::string, std::string>> merges;

    SyntheticVocabulary()
    {
        // Having each single byte as a token means any text can be encoded, even where no merge
        // applies.
        for (int byte = 0; byte < 256; ++byte)
            tokens.push_back(std::string(1, char(byte)));
        std::vector<std::string> letters;
        for (char c = 'a'; c <= 'z'; ++c)
            letters.push_back(std::string(1, c));
        // Appends every left part followed by every letter, and returns what it made so that a
        // later round can extend it. Each left part must already be a token, or its merge could
        // never apply; this fixes the order of the calls below. It stops as soon as the ordinary
        // tokens are complete.
        auto combine = [&](const std::vector<std::string>& lefts) {
            std::vector<std::string> made;
            for (const auto& left : lefts)
                for (const auto& right : letters) {
                    if (int(tokens.size()) == kOrdinaryTokens)
                        return made;
                    merges.emplace_back(left, right);
                    tokens.push_back(left + right);
                    made.push_back(left + right);
                }
            return made;
        };
        // The sizes add up as 256 bytes, 26 spaced letters, 676 pairs, 676 spaced pairs, 17576
        // triples and 17576 spaced triples, which is 36786.
        combine({" "});
        const auto pairs = combine(letters);
        std::vector<std::string> spacedLetters;
        for (const auto& letter : letters)
            spacedLetters.push_back(" " + letter);
        combine(spacedLetters);
        const auto triples = combine(pairs);
        std::vector<std::string> spacedPairs;
        for (const auto& pair : pairs)
            spacedPairs.push_back(" " + pair);
        combine(spacedPairs);
        // Only 13471 of the possible quadruples fit, so this round is the one that the limit cuts
        // short.
        combine(triples);
    }
};

// The order sets the token numbers, counted from 50257. With 99 languages, "en" is 50259,
// translate 50358, no-timestamps 50363 and the timestamp of 0 s 50364. Timestamps must come last
// and without gaps, because the projection's timestamp rows are found by counting back from the
// vocabulary's end. The language count may not exceed the list of codes.
std::vector<std::string> controlTokens(int languageCount)
{
    std::vector<std::string> contents = {"<|endoftext|>", "<|startoftranscript|>"};
    for (int i = 0; i < languageCount; ++i)
        contents.push_back("<|" + whisperLanguageCodes()[i] + "|>");
    for (const char* name : {"<|translate|>", "<|transcribe|>", "<|startoflm|>", "<|startofprev|>",
                             "<|nospeech|>", "<|notimestamps|>"})
        contents.push_back(name);
    for (int i = 0; i < SpecialTokens::kTimestampCount; ++i) {
        char text[16];
        // The longest text is that of the last timestamp, 1500 · 0.02 = 30.00 s, well within the
        // buffer. The two decimals must match the "<|0.00|>" that SpecialTokens::find looks up.
        std::snprintf(text, sizeof text, "<|%.2f|>", i * SpecialTokens::kSecondsPerTimestamp);
        contents.push_back(text);
    }
    return contents;
}

std::string tokenizerJson(int vocabularySize)
{
    // Made for each file rather than kept: its hundred thousand strings would stay in the
    // memory of every process that ever wrote a model, a benchmark's measured engine included.
    const SyntheticVocabulary vocabulary;
    // The 8 are the two control tokens before the languages and the six after them: 51865 − 50257
    // − 8 − 1501 leaves 99, and 51866 leaves 100.
    const int languageCount = vocabularySize - kOrdinaryTokens - 8 - SpecialTokens::kTimestampCount;
    std::string json = "{\"version\":\"1.0\",\"added_tokens\":[";
    const auto controls = controlTokens(languageCount);
    for (std::size_t i = 0; i < controls.size(); ++i) {
        json += i ? "," : "";
        json += "{\"id\":" + std::to_string(kOrdinaryTokens + i) + ",\"content\":";
        appendJsonString(json, controls[i]);
        json += ",\"special\":true}";
    }
    json += "],\"pre_tokenizer\":{\"type\":\"ByteLevel\",\"add_prefix_space\":false},"
            "\"decoder\":{\"type\":\"ByteLevel\"},\"model\":{\"type\":\"BPE\",\"vocab\":{";
    for (std::size_t id = 0; id < vocabulary.tokens.size(); ++id) {
        json += id ? "," : "";
        // A raw token may be a lone byte such as 0xFF, which is not valid UTF-8 and could not
        // stand in a JSON string; the byte-level alphabet gives each byte a printable character.
        appendJsonString(json, byteLevelEncode(vocabulary.tokens[id]));
        json += ":" + std::to_string(id);
    }
    json += "},\"merges\":[";
    for (std::size_t i = 0; i < vocabulary.merges.size(); ++i) {
        json += i ? "," : "";
        // The plain space separates the two halves. That is unambiguous only because a space
        // inside a token has been replaced by its byte-level character before.
        appendJsonString(json, byteLevelEncode(vocabulary.merges[i].first) + " " +
                                   byteLevelEncode(vocabulary.merges[i].second));
    }
    json += "]}}";
    return json;
}

// --- config.json ------------------------------------------------------------------------

QByteArray configJson(const ModelConfig& config)
{
    // The token numbers here must agree with the order in controlTokens: end of text comes first
    // and also serves as padding, and start of transcript is one above it.
    const JsonObject object{
        {"model_type", "whisper"},
        {"architectures", JsonArray{"WhisperForConditionalGeneration"}},
        {"activation_function", "gelu"},
        {"num_mel_bins", config.melBins},
        {"d_model", config.width},
        {"encoder_layers", config.encoderLayers},
        {"encoder_attention_heads", config.encoderHeads},
        {"encoder_ffn_dim", config.encoderFeedForward},
        {"decoder_layers", config.decoderLayers},
        {"decoder_attention_heads", config.decoderHeads},
        {"decoder_ffn_dim", config.decoderFeedForward},
        {"vocab_size", config.vocabularySize},
        {"max_source_positions", config.audioPositions},
        {"max_target_positions", config.textPositions},
        {"scale_embedding", false},
        {"decoder_start_token_id", kOrdinaryTokens + 1},
        {"eos_token_id", kOrdinaryTokens},
        {"pad_token_id", kOrdinaryTokens},
    };
    return writeJson(object, {.sortedKeys = true, .pretty = true});
}

// --- model.safetensors --------------------------------------------------------------------

struct TensorPlan
{
    using Value = std::function<float(std::size_t index, Random& random)>;
    std::string name;
    // Outermost dimension first; the data is written row by row in this order.
    std::vector<std::int64_t> shape;
    // Called once per element with a rising index. The generator is passed in and belongs to this
    // tensor alone, so the number of draws per element shapes the values after it.
    Value value;
};

// The values of a [tokens × width] matrix with the rows a speaking model's script replaces.
// The random values are drawn all the same, so every other row is the random model's.
TensorPlan::Value withScriptedRows(TensorPlan::Value random, int width,
                                   std::function<const float*(int token)> scriptedRow)
{
    return [random = std::move(random), width,
            scriptedRow = std::move(scriptedRow)](std::size_t index, Random& r) {
        // The draw has to come before the choice: skipping it for scripted rows would shift the
        // random sequence of all rows below them.
        const float value = random(index, r);
        // At width 64, index 130 is row 2, channel 2. A null row means that this token keeps its
        // random values.
        const float* row = scriptedRow(int(index / std::size_t(width)));
        return row ? row[index % std::size_t(width)] : value;
    };
}

float uniformSpread(Random& random, float deviation)
{
    // Uniform with the given standard deviation.
    return float((random.uniform() * 2 - 1) * std::sqrt(3.0) * deviation);
}

// Lists the tensors under the names and shapes of the Hugging Face Whisper layout. The returned
// functions keep the script pointer, so the script must outlive the plans; null means a purely
// random model.
std::vector<TensorPlan> tensorPlans(const SyntheticModelSpec& design, const SpokenScript* script)
{
    const ModelConfig& c = design.config;
    std::vector<TensorPlan> plans;
    auto random = [](float deviation) {
        return [deviation](std::size_t, Random& r) { return uniformSpread(r, deviation); };
    };
    // The function returned outlives this call, so it takes its parameters by copy.
    auto around = [](float centre, float deviation) {
        return [=](std::size_t, Random& r) { return centre + uniformSpread(r, deviation); };
    };
    // Weights are [out × in]. A deviation of 1/√in keeps the spread of a sum over in inputs about
    // equal to that of one input, so signals neither blow up nor fade from layer to layer; 64
    // inputs give 0.125.
    auto linear = [&](const std::string& name, int out, int in, bool bias) {
        plans.push_back({name + ".weight", {out, in}, random(1.0f / std::sqrt(float(in)))});
        if (bias)
            plans.push_back({name + ".bias", {out}, random(0.02f)});
    };
    // Scales stay near 1 and offsets near 0, so a normalised state remains roughly normalised.
    auto norm = [&](const std::string& name) {
        plans.push_back({name + ".weight", {c.width}, around(1.0f, 0.1f)});
        plans.push_back({name + ".bias", {c.width}, random(0.05f)});
    };
    // The key projection has no bias in Whisper, unlike the other three.
    auto attention = [&](const std::string& name) {
        linear(name + ".q_proj", c.width, c.width, true);
        linear(name + ".k_proj", c.width, c.width, false);
        linear(name + ".v_proj", c.width, c.width, true);
        linear(name + ".out_proj", c.width, c.width, true);
    };

    // Each output sums three frames of all mel bins, so the fan-in is 3 · 80 = 240 for 80 bins and
    // the deviation about 0.065.
    plans.push_back({"model.encoder.conv1.weight",
                     {c.width, c.melBins, 3},
                     random(1.0f / std::sqrt(3.0f * c.melBins))});
    plans.push_back({"model.encoder.conv1.bias", {c.width}, random(0.02f)});
    plans.push_back({"model.encoder.conv2.weight",
                     {c.width, c.width, 3},
                     random(1.0f / std::sqrt(3.0f * c.width))});
    plans.push_back({"model.encoder.conv2.bias", {c.width}, random(0.02f)});
    const int width = c.width;
    // This table draws nothing from the generator, so it is the same for every seed.
    plans.push_back(
        {"model.encoder.embed_positions.weight",
         {c.audioPositions, c.width},
         [width](std::size_t index, Random&) {
             // Sines in the first half of each row, cosines in the second.
             const int position = int(index / width), channel = int(index % width);
             const int half = width / 2;
             const int k = channel % half;
             // The rate falls geometrically from 1 at k = 0 to 1/10000 at k = half − 1. The lower
             // bound of 1 avoids dividing by zero when half is 1.
             const double rate = std::exp(-std::log(10000.0) * k / std::max(1, half - 1));
             return float(channel < half ? std::sin(position * rate) : std::cos(position * rate));
         }});
    for (int i = 0; i < c.encoderLayers; ++i) {
        const std::string layer = "model.encoder.layers." + std::to_string(i);
        norm(layer + ".self_attn_layer_norm");
        attention(layer + ".self_attn");
        norm(layer + ".final_layer_norm");
        linear(layer + ".fc1", c.encoderFeedForward, c.width, true);
        linear(layer + ".fc2", c.width, c.encoderFeedForward, true);
    }
    norm("model.encoder.layer_norm");
    TensorPlan::Value tokenEmbedding = random(design.embeddingScale);
    // Wrapping keeps the random function inside, so models with and without a script differ in the
    // scripted rows alone.
    if (script)
        tokenEmbedding = withScriptedRows(std::move(tokenEmbedding), c.width, [script](int token) {
            return script->embeddingRow(token);
        });
    plans.push_back(
        {"model.decoder.embed_tokens.weight", {c.vocabularySize, c.width}, tokenEmbedding});
    plans.push_back(
        {"model.decoder.embed_positions.weight", {c.textPositions, c.width}, random(0.1f)});
    for (int i = 0; i < c.decoderLayers; ++i) {
        const std::string layer = "model.decoder.layers." + std::to_string(i);
        norm(layer + ".self_attn_layer_norm");
        attention(layer + ".self_attn");
        norm(layer + ".encoder_attn_layer_norm");
        attention(layer + ".encoder_attn");
        norm(layer + ".final_layer_norm");
        linear(layer + ".fc1", c.decoderFeedForward, c.width, true);
        linear(layer + ".fc2", c.width, c.decoderFeedForward, true);
    }
    norm("model.decoder.layer_norm");
    // A projection of its own rather than the embedding: with random weights a tied one makes
    // every token predict itself.
    const std::size_t firstTimestamp =
        std::size_t(c.vocabularySize - SpecialTokens::kTimestampCount) * c.width;
    const float textSpread = design.embeddingScale;
    const int rowWidth = c.width;
    const float timestampScale = design.timestampScale;
    TensorPlan::Value projection = [=](std::size_t index, Random& r) {
        // Text and control rows share one spread. For a vocabulary of 51865, the timestamps start
        // at row 50364.
        if (index < firstTimestamp)
            return uniformSpread(r, textSpread);
        // The integer division gives the timestamp's row, so time runs from 0 at 0 s to 1 at 30 s
        // and is constant along a row. The spread falls linearly to half: at 15 s it is 0.75 of
        // the start. spokenScriptOf uses the spread at 0 s to size its logits, so the two must
        // change together.
        const double time =
            double((index - firstTimestamp) / rowWidth) / (SpecialTokens::kTimestampCount - 1);
        return uniformSpread(r, float(textSpread * timestampScale * (1.0 - 0.5 * time)));
    };
    if (script)
        projection = withScriptedRows(std::move(projection), c.width,
                                      [script](int token) { return script->projectionRow(token); });
    plans.push_back({"proj_out.weight", {c.vocabularySize, c.width}, projection});
    return plans;
}

// FNV-1a: the same tensor gets the same values on every platform and library version.
std::uint64_t stableHash(const std::string& text)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    // Reading the characters as unsigned keeps the hash independent of whether char is signed.
    for (unsigned char c : text)
        hash = (hash ^ c) * 0x100000001B3ull;
    return hash;
}

// An empty shape gives 1, the count of a scalar.
std::size_t elementCount(const std::vector<std::int64_t>& shape)
{
    std::size_t count = 1;
    for (auto dimension : shape)
        count *= std::size_t(dimension);
    return count;
}

std::uint16_t toHalf(float value)
{
    // Round to nearest; the random weights are far from the half range's limits.
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const std::uint32_t sign = (bits >> 16) & 0x8000;
    // Moves the exponent from a bias of 127 to one of 15: 1.0 has 127 stored and gets 15, which
    // ends up as 0x3C00.
    const int exponent = int((bits >> 23) & 0xFF) - 127 + 15;
    std::uint32_t mantissa = bits & 0x7FFFFF;
    // Magnitudes below 2^-14 become a zero of the same sign; half subnormals are not produced.
    if (exponent <= 0)
        return std::uint16_t(sign);
    // From 2^16 up the result is an infinity of the same sign.
    if (exponent >= 31)
        return std::uint16_t(sign | 0x7C00);
    std::uint32_t half = sign | (std::uint32_t(exponent) << 10) | (mantissa >> 13);
    // This is the highest of the 13 dropped bits, so ties round away from zero. A carry out of the
    // mantissa runs into the exponent, which is the right result: 0x3BFF plus one is 0x3C00,
    // exactly 1.0.
    if (mantissa & 0x1000)
        ++half;
    return std::uint16_t(half);
}

// The file is an 8-byte header length, the JSON header and then the tensors' bytes. Offsets are
// worked out from the shapes before any value exists, so the data loop must write the same plans
// in the same order and with the same element size. After a failed write, the incomplete file
// stays on disk.
Status writeSafeTensors(const SyntheticModelSpec& design, const SpokenScript* script,
                        const std::string& path)
{
    const auto plans = tensorPlans(design, script);
    // Any storage other than F32 or F16 is written as BF16.
    const std::size_t elementBytes = design.storage == TensorType::F32 ? 4 : 2;
    const char* dtype = design.storage == TensorType::F32   ? "F32"
                        : design.storage == TensorType::F16 ? "F16"
                                                            : "BF16";
    JsonObject header;
    // Counted from the end of the header, as the format wants, not from the start of the file.
    std::size_t offset = 0;
    for (const auto& plan : plans) {
        JsonArray shape;
        for (auto dimension : plan.shape)
            shape.push_back(JsonValue(dimension));
        const std::size_t bytes = elementCount(plan.shape) * elementBytes;
        header.insert(
            QString::fromStdString(plan.name),
            JsonObject{{"dtype", dtype},
                       {"shape", shape},
                       {"data_offsets", JsonArray{JsonValue(std::int64_t(offset)),
                                                  JsonValue(std::int64_t(offset + bytes))}}});
        offset += bytes;
    }
    // Trailing spaces are valid JSON and count towards the stored length. A header of 1003 bytes
    // grows to 1008, so the data begins at byte 1016, a multiple of 8, and F32 tensors are aligned
    // for use inside a mapping.
    QByteArray headerText = writeJson(header);
    while (headerText.size() % 8 != 0)
        headerText.append(' ');

    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        return engineError(ErrorKind::Unwritable, "cannot write " + path);
    // Shifting out one byte at a time gives little-endian order on any host.
    unsigned char length[8];
    for (int i = 0; i < 8; ++i)
        length[i] = static_cast<unsigned char>(std::uint64_t(headerText.size()) >> (8 * i));
    bool written = std::fwrite(length, 1, 8, file.get()) == 8 &&
                   std::fwrite(headerText.data(), 1, headerText.size(), file.get()) ==
                       std::size_t(headerText.size());
    // Reused for all tensors, so memory holds one tensor at a time rather than the whole model.
    std::vector<unsigned char> buffer;
    for (const auto& plan : plans) {
        if (!written)
            break;
        // A generator per tensor, seeded by its name, makes its values independent of the tensors
        // before it: adding layers leaves the existing ones unchanged.
        Random random(design.seed ^ stableHash(plan.name));
        const std::size_t count = elementCount(plan.shape);
        buffer.resize(count * elementBytes);
        for (std::size_t i = 0; i < count; ++i) {
            const float value = plan.value(i, random);
            if (design.storage == TensorType::F32) {
                std::memcpy(&buffer[i * 4], &value, 4);
            } else {
                std::uint32_t bits;
                std::memcpy(&bits, &value, 4);
                // BF16 is the upper half of a float's bits; adding 0x8000 first rounds to nearest
                // instead of cutting off, so 0x3F808000 becomes 0x3F81.
                const std::uint16_t half = design.storage == TensorType::F16
                                               ? toHalf(value)
                                               : std::uint16_t((bits + 0x8000) >> 16);
                std::memcpy(&buffer[i * 2], &half, 2);
            }
        }
        written = std::fwrite(buffer.data(), 1, buffer.size(), file.get()) == buffer.size();
    }
    if (!written)
        return engineError(ErrorKind::Unwritable, "cannot write " + path);
    return {};
}

// The script of the phrase in the tokens of the model's own tokenizer file.
Result<SpokenScript> spokenScriptOf(const SyntheticModelSpec& design,
                                    const std::string& tokenizerText)
{
    // The phrase goes through the parser and tokenizer on the very text that was written, so the
    // script's numbers are those a loaded model will use. The view does not own its bytes; the
    // caller's string must live through the parse.
    const Result<TokenizerData> data =
        parseTokenizerJson(QByteArrayView(tokenizerText.data(), qsizetype(tokenizerText.size())));
    if (!data)
        return data.error();
    const auto tokenizer = Tokenizer::create(*data);
    if (!tokenizer)
        return tokenizer.error();
    const Result<SpecialTokens> special =
        SpecialTokens::find(**tokenizer, design.config.vocabularySize);
    if (!special)
        return special.error();
    // The widest random logits are those of the timestamp at 0 s.
    return SpokenScript::make(design.spokenPhrase, **tokenizer, *special, design.config.width,
                              design.embeddingScale * design.timestampScale,
                              design.seed ^ stableHash("spoken script"));
}

// Replaces an existing file. Binary mode keeps the bytes exactly as given on every platform.
Status writeText(const std::string& path, std::string_view text)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file || std::fwrite(text.data(), 1, text.size(), file.get()) != text.size())
        return engineError(ErrorKind::Unwritable, "cannot write " + path);
    return {};
}

} // namespace

// Names must match exactly, so "tiny" and "tiny-80" are different designs. Only the configuration
// is set here; seed, storage, scales and phrase keep their defaults for the caller to change.
std::optional<SyntheticModelSpec> syntheticModelSpec(std::string_view name)
{
    SyntheticModelSpec design;
    if (name == "tiny-80")
        design.config = shape(80, 64, 4, 2, 2, 128);
    else if (name == "tiny-128")
        design.config = shape(128, 48, 2, 2, 2, 96);
    else if (name == "tiny")
        design.config = shape(80, 384, 6, 4, 4, 1536);
    else if (name == "base")
        design.config = shape(80, 512, 8, 6, 6, 2048);
    else if (name == "small")
        design.config = shape(80, 768, 12, 12, 12, 3072);
    else if (name == "large-v3-turbo")
        design.config = shape(128, 1280, 20, 32, 4, 5120);
    else
        return std::nullopt;
    return design;
}

// The folder must exist already, as opening a file does not create it. The first failure ends the
// work and leaves the files written before it.
Status writeSyntheticModel(const SyntheticModelSpec& design, const std::string& folder)
{
    if (Status status = writeText(folder + "/config.json", configJson(design.config).toStdString());
        !status)
        return status;
    // Kept in a variable because the script is built from the same text below.
    const std::string tokenizer = tokenizerJson(design.config.vocabularySize);
    if (Status status = writeText(folder + "/tokenizer.json", tokenizer); !status)
        return status;
    if (design.spokenPhrase.empty())
        return writeSafeTensors(design, nullptr, folder + "/model.safetensors");
    const Result<SpokenScript> script = spokenScriptOf(design, tokenizer);
    if (!script)
        return script.error();
    // The plans point into the script, which stays alive in this frame until the weights are
    // written.
    return writeSafeTensors(design, &*script, folder + "/model.safetensors");
}

// Returns mono samples at 16 kHz; 2 seconds give 32000, and a fraction of a sample is dropped. The
// seed affects only the noise, not the voice.
std::vector<float> syntheticAudio(double seconds, std::uint64_t seed)
{
    constexpr int kRate = 16000;
    Random random(seed);
    std::vector<float> samples(std::size_t(seconds * kRate));
    // Summing the phase step by step keeps the wave continuous while the pitch moves; computing it
    // as pitch times time would distort the frequency.
    double phase = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / kRate;
        // Bursts of 1.2 s with 0.5 s pauses; the pitch glides within each burst.
        const double inBurst = std::fmod(t, 1.7);
        // A half sine that starts and ends at zero, so bursts begin and stop without clicks: at
        // 2.3 s the position in the burst is 0.6 s and the envelope is at its peak of 1.
        const double envelope = inBurst < 1.2 ? std::sin(std::numbers::pi * inBurst / 1.2) : 0.0;
        // Swings between 80 and 200 Hz, so even the sixth harmonic stays at or below 1200 Hz, far
        // under half the sample rate.
        const double pitch = 140 + 60 * std::sin(2 * std::numbers::pi * 0.7 * t);
        phase += 2 * std::numbers::pi * pitch / kRate;
        double voice = 0;
        for (int harmonic = 1; harmonic <= 6; ++harmonic)
            voice += std::sin(harmonic * phase) / harmonic;
        const double noise = (random.uniform() * 2 - 1) * 0.01;
        // The harmonics add up to at most 2.45, so samples stay within about ±0.63 and need no
        // clipping. The noise is outside the envelope, so pauses are quiet but not exactly zero.
        samples[i] = float(0.25 * envelope * voice + noise);
    }
    return samples;
}

} // namespace quillon::whisper
