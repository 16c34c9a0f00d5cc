/*
 * Reads the model's shape from JSON through a table that ties each key to a struct member and its
 * accepted range. One loop does lookup, type check, range check and assignment, and the rules a
 * single range can't express follow it. The first failure ends the parse with an error, so a
 * caller never gets a partly filled config.
 */
#include "platform/whisper/ModelConfig.h"

#include "core/Json.h"
#include "platform/whisper/EngineError.h"

#include <string>

namespace quillon::whisper {

namespace {

struct Field
{
    const char* key;
    int ModelConfig::*member;
    int minimum;
    int maximum;
};

// Both limits are inclusive, and equal limits pin a value, as with the 1500 audio positions. Every
// member of ModelConfig has a row here, so a successful parse leaves none at its default; a new
// member needs a row to be read.
constexpr Field kFields[] = {
    {"num_mel_bins", &ModelConfig::melBins, 80, 128},
    {"d_model", &ModelConfig::width, 1, 8192},
    {"encoder_layers", &ModelConfig::encoderLayers, 1, 128},
    {"encoder_attention_heads", &ModelConfig::encoderHeads, 1, 256},
    {"encoder_ffn_dim", &ModelConfig::encoderFeedForward, 1, 65536},
    {"decoder_layers", &ModelConfig::decoderLayers, 1, 128},
    {"decoder_attention_heads", &ModelConfig::decoderHeads, 1, 256},
    {"decoder_ffn_dim", &ModelConfig::decoderFeedForward, 1, 65536},
    {"vocab_size", &ModelConfig::vocabularySize, 1, 1 << 20},
    {"max_source_positions", &ModelConfig::audioPositions, 1500, 1500},
    {"max_target_positions", &ModelConfig::textPositions, 8, 4096},
};

} // namespace

Result<ModelConfig> ModelConfig::parse(QByteArrayView json)
{
    const auto parsed = parseJson(json);
    if (!parsed)
        return engineError(ErrorKind::Malformed, "config.json is not valid JSON: " +
                                                     parsed.error().message.toStdString());
    if (!parsed->isObject())
        return engineError(ErrorKind::Malformed, "config.json does not hold an object");
    const JsonObject& object = parsed->toObject();
    ModelConfig config;
    for (const Field& field : kFields) {
        const JsonValue* value = object.find(QString::fromLatin1(field.key));
        // An absent key and a value that is not an integer give the same error; no key is
        // optional.
        if (!value || !value->isInteger())
            return engineError(ErrorKind::Malformed,
                               std::string("config.json lacks the whole number ") + field.key);
        // The range is tested before the cast to int, so an oversized number is refused instead of
        // being cut down to one that might pass.
        const auto number = value->toInteger();
        if (number < field.minimum || number > field.maximum)
            return engineError(ErrorKind::Malformed, std::string("config.json: ") + field.key +
                                                         " = " + std::to_string(number) +
                                                         " is outside " +
                                                         std::to_string(field.minimum) + ".." +
                                                         std::to_string(field.maximum));
        config.*field.member = static_cast<int>(number);
    }
    // The table's range lets 81 to 127 through; they are refused here.
    if (config.melBins != 80 && config.melBins != 128)
        return engineError(ErrorKind::Unsupported, "config.json: num_mel_bins must be 80 or 128");
    // The table has already ensured at least one head, so the remainder never divides by zero. A
    // width of 384 with 6 heads passes at 64 each, while 7 heads would leave 6 over.
    if (config.width % config.encoderHeads != 0 || config.width % config.decoderHeads != 0)
        return engineError(ErrorKind::Malformed,
                           "config.json: d_model is not divisible by the attention heads");
    return config;
}

} // namespace quillon::whisper
