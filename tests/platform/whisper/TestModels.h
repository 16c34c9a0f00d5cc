#pragma once

#include "platform/whisper/SafeTensors.h"
#include "platform/whisper/WhisperModel.h"

#include "core/Json.h"

#include <memory>
#include <string>
#include <vector>

namespace quillon::whisper::testing {

// The folder of a synthetic model written once per test run ("tiny-80", "tiny-128").
const std::string& syntheticModelFolder(const std::string& name,
                                        TensorType storage = TensorType::F32);

// The synthetic model, loaded once per test run.
std::shared_ptr<const WhisperModel> syntheticModel(const std::string& name,
                                                   TensorType storage = TensorType::F32);

// A fresh copy of a synthetic model's folder that a test may damage by replacing its files
// (the copies may share their contents with the original).
std::string copyOfModelFolder(const std::string& name);

// The PyTorch reference's outputs for a test model (data/reference-NAME.json); null if missing.
JsonValue readReference(const std::string& name);
std::vector<int> tokensOf(const JsonValue& list);

// The normalised difference ‖a − b‖ / ‖b‖.
double normalisedError(const float* a, const float* b, std::size_t count);

} // namespace quillon::whisper::testing
