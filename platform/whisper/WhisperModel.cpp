/*
 * Loads a speech model from a folder and, on request, swaps its decoder matrices for 8-bit ones.
 * readWeights fills the configuration, the tensors and the weights, in that order because each
 * needs the one before. load adds the tokenizer, the special tokens and the mel front end, while
 * writeQuantisedDecoder needs only the weights. Both reach the 8-bit matrices through
 * useQuantisedDecoder, which prefers a file already in the folder over quantising again.
 */
#include "platform/whisper/WhisperModel.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/EngineError.h"
#include "platform/whisper/QuantisedDecoderFile.h"
#include "platform/whisper/TokenizerFile.h"

#include "core/Files.h"
#include "core/Json.h"

#include <QFile>

namespace quillon::whisper {

namespace {

// Size limits handed to the reader: 1 MiB for the configuration files and 64 MiB for the
// tokenizer.
constexpr qint64 kMaxConfigBytes = 1 << 20;
constexpr qint64 kMaxTokenizerBytes = 64 << 20;

Result<QByteArray> readSmallFile(const std::string& path, qint64 limit)
{
    auto read = readRegularFile(QString::fromStdString(path), limit);
    if (!read)
        return read.error();
    return std::move(*read);
}

} // namespace

// Rewrites entries of m_weights in place, so the weights must be loaded first. The new matrices
// are views of what m_quantised holds, which therefore has to live as long as they are used.
// Matrices that cannot be quantised stay as stored.
void WhisperModel::quantiseDecoder(ComputePool& pool)
{
    for (const DecoderMatrix& entry : decoderMatrices(m_weights)) {
        WeightMatrix& matrix = *entry.matrix;
        if (!kernels::quantisable(matrix))
            continue;
        // A copy, because the next statement overwrites the matrix while releasePages still needs
        // the old location.
        const WeightMatrix stored = matrix;
        matrix = m_quantised.emplace_back(kernels::quantise(stored, pool)).view();
        // The token embedding may share these bytes; it reads one row per token from the file.
        m_tensors.releasePages(stored);
    }
}

// A file that cannot be mapped is no error: the matrices are quantised now and the file is written
// for later. The returned status then tells only whether the writing worked; the model in memory
// is already switched over.
Status WhisperModel::useQuantisedDecoder(const std::string& folder, ComputePool& pool)
{
    const std::string path = folder + "/" + kQuantisedDecoderFileName;
    if (auto mapped = mapQuantisedDecoder(path, m_tensors, decoderMatrices(m_weights))) {
        m_quantisedFile = std::move(*mapped);
        m_quantisedOrigin = QuantisedOrigin::mappedFile;
        return {};
    }
    quantiseDecoder(pool);
    m_quantisedOrigin = QuantisedOrigin::quantisedAtLoad;
    return whisper::writeQuantisedDecoder(path, decoderMatrices(m_weights), m_tensors);
}

Status WhisperModel::readWeights(const std::string& folder)
{
    auto configBytes = readSmallFile(folder + "/config.json", kMaxConfigBytes);
    if (!configBytes)
        return configBytes.error();
    auto config = ModelConfig::parse(*configBytes);
    if (!config)
        return config.error();
    m_config = *config;

    // The cheap checks first: the tokenizer is the largest text to parse.
    if (QFile::exists(QString::fromStdString(folder + "/generation_config.json"))) {
        // The file is optional, but if present it must hold a JSON object. It is only checked
        // here; nothing from it is kept.
        auto bytes = readSmallFile(folder + "/generation_config.json", kMaxConfigBytes);
        if (!bytes)
            return bytes.error();
        const auto parsed = parseJson(*bytes);
        if (!parsed || !parsed->isObject())
            return engineError(ErrorKind::Malformed,
                               "generation_config.json is not a valid JSON object");
    }

    auto tensors = SafeTensors::open(folder + "/model.safetensors");
    if (!tensors)
        return tensors.error();
    // Moved into the member first, so that the weights are loaded from tensors that live with the
    // model and not from a local.
    m_tensors = std::move(*tensors);
    auto weights = WhisperWeights::load(m_tensors, m_config);
    if (!weights)
        return weights.error();
    m_weights = *weights;
    return {};
}

// Works on a temporary model that is dropped afterwards; the file is what remains. If a usable
// file is already there, it is mapped and nothing is written.
Status WhisperModel::writeQuantisedDecoder(const std::string& folder, ComputePool* pool)
{
    WhisperModel model;
    if (Status read = model.readWeights(folder); !read)
        return read;
    return model.useQuantisedDecoder(folder, pool ? *pool : ComputePool::shared());
}

Result<std::shared_ptr<const WhisperModel>> WhisperModel::load(const std::string& folder,
                                                               const LoadOptions& options)
{
    std::shared_ptr<WhisperModel> model(new WhisperModel);
    if (Status read = model->readWeights(folder); !read)
        return read.error();

    auto tokenizerBytes = readSmallFile(folder + "/tokenizer.json", kMaxTokenizerBytes);
    if (!tokenizerBytes)
        return tokenizerBytes.error();
    auto tokenizerData = parseTokenizerJson(*tokenizerBytes);
    if (!tokenizerData)
        return tokenizerData.error();
    auto tokenizer = Tokenizer::create(*tokenizerData);
    if (!tokenizer)
        return tokenizer.error();
    model->m_tokenizer = *tokenizer;
    // The vocabulary size comes from the configuration, so this has to follow readWeights.
    auto special = SpecialTokens::find(**tokenizer, model->m_config.vocabularySize);
    if (!special)
        return special.error();
    model->m_special = *special;

    // A file that cannot be written only costs the next load the quantisation again.
    if (options.decoderWeights == DecoderWeights::q8)
        model->useQuantisedDecoder(folder, options.pool ? *options.pool : ComputePool::shared());
    model->m_logMel = std::make_unique<LogMel>(model->m_config.melBins);
    // The model is changed freely up to this point and handed out as const, so holders share it
    // read-only.
    return std::shared_ptr<const WhisperModel>(model);
}

} // namespace quillon::whisper
