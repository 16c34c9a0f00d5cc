#pragma once

#include "core/Result.h"
#include "platform/whisper/LoadOptions.h"
#include "platform/whisper/LogMel.h"
#include "platform/whisper/ModelConfig.h"
#include "platform/whisper/QuantisedKernels.h"
#include "platform/whisper/SafeTensors.h"
#include "platform/whisper/SpecialTokens.h"
#include "platform/whisper/Tokenizer.h"
#include "platform/whisper/WhisperWeights.h"

#include <list>
#include <memory>
#include <string>

namespace quillon::whisper {

class ComputePool;

// Where a model's 8-bit decoder matrices came from.
enum class QuantisedOrigin {
    none,            // the decoder keeps the stored weights
    mappedFile,      // the file beside the weights, made by an earlier load or the install
    quantisedAtLoad, // quantised by this load (which then tried to write that file)
};

// A loaded Whisper model: immutable and shared. Every decode holds its own reference, so the
// weights (mapped from model.safetensors) stay valid until the last user lets go, whatever
// unloads in the meantime.
class WhisperModel
{
public:
    // Loads config.json, tokenizer.json, model.safetensors and, when present,
    // generation_config.json from a folder in the Hugging Face layout.
    // With DecoderWeights::q8 the decoder's 8-bit matrices come from the file beside the weights
    // (kQuantisedDecoderFileName) when it fits them; else they are quantised, and the file is
    // written for the next load (a folder that cannot take it costs that load the work again).
    static Result<std::shared_ptr<const WhisperModel>> load(const std::string& folder,
                                                            const LoadOptions& options = {});
    // Writes the file of the 8-bit decoder matrices beside the weights unless one that fits them
    // is there: what installing a model does, so that its loads with 8-bit weights map it.
    static Status writeQuantisedDecoder(const std::string& folder, ComputePool* pool = nullptr);

    const ModelConfig& config() const { return m_config; }
    const WhisperWeights& weights() const { return m_weights; }
    const Tokenizer& tokenizer() const { return *m_tokenizer; }
    std::shared_ptr<const Tokenizer> tokenizerHandle() const { return m_tokenizer; }
    const SpecialTokens& specialTokens() const { return m_special; }
    const LogMel& logMel() const { return *m_logMel; }
    QuantisedOrigin quantisedOrigin() const { return m_quantisedOrigin; }

private:
    WhisperModel() = default;
    // config.json, generation_config.json when present, and the weights.
    Status readWeights(const std::string& folder);
    // Maps or makes the decoder's 8-bit matrices; the status of the file's writing.
    Status useQuantisedDecoder(const std::string& folder, ComputePool& pool);
    void quantiseDecoder(ComputePool& pool);

    ModelConfig m_config;
    SafeTensors m_tensors;
    SafeTensors m_quantisedFile; // when the 8-bit matrices are mapped from it
    WhisperWeights m_weights;
    std::shared_ptr<const Tokenizer> m_tokenizer;
    SpecialTokens m_special;
    std::unique_ptr<LogMel> m_logMel;
    std::list<QuantisedMatrix> m_quantised; // what Q8 views in m_weights point into
    QuantisedOrigin m_quantisedOrigin = QuantisedOrigin::none;
};

} // namespace quillon::whisper
