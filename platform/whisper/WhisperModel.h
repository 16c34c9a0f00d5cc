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

// A loaded Whisper model: immutable and shared. Every decode holds its own reference, so the
// weights (mapped from model.safetensors) stay valid until the last user lets go, whatever
// unloads in the meantime.
class WhisperModel
{
public:
    // Loads config.json, tokenizer.json, model.safetensors and, when present,
    // generation_config.json from a folder in the Hugging Face layout.
    static Result<std::shared_ptr<const WhisperModel>> load(const std::string& folder,
                                                            const LoadOptions& options = {});

    const ModelConfig& config() const { return m_config; }
    const WhisperWeights& weights() const { return m_weights; }
    const Tokenizer& tokenizer() const { return *m_tokenizer; }
    std::shared_ptr<const Tokenizer> tokenizerHandle() const { return m_tokenizer; }
    const SpecialTokens& specialTokens() const { return m_special; }
    const LogMel& logMel() const { return *m_logMel; }

private:
    WhisperModel() = default;
    void quantiseDecoder(ComputePool& pool);

    ModelConfig m_config;
    SafeTensors m_tensors;
    WhisperWeights m_weights;
    std::shared_ptr<const Tokenizer> m_tokenizer;
    SpecialTokens m_special;
    std::unique_ptr<LogMel> m_logMel;
    std::list<QuantisedMatrix> m_quantised; // what Q8 views in m_weights point into
};

} // namespace quillon::whisper
