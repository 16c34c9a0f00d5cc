#pragma once

#include "platform/whisper/SafeTensors.h"
#include "platform/whisper/WhisperModel.h"

#include "core/Json.h"

#include <QByteArray>

#include <functional>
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

QByteArray readAll(const std::string& path);
// Replaces the file (never writes into it: the copies share their contents with the original).
void writeAll(const std::string& path, const QByteArray& bytes);
// Rewrites the header of a safetensors file through `change`, keeping the data.
void editSafeTensorsHeader(const std::string& path, const std::function<void(JsonObject&)>& change);

// The PyTorch reference's outputs for a test model (data/reference-NAME.json); null if missing.
JsonValue readReference(const std::string& name);
std::vector<int> tokensOf(const JsonValue& list);

// The normalised difference ‖a − b‖ / ‖b‖.
double normalisedError(const float* a, const float* b, std::size_t count);

} // namespace quillon::whisper::testing
