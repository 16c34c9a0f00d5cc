#pragma once
// The decoder's matrices in 8 bits, kept in a file beside the model's weights so that a load maps
// them instead of quantising every matrix again (about half a second for the large shapes).
// A safetensors file of its own: every matrix's group scales ("NAME.scales", F16 [rows × groups])
// and then every matrix's values ("NAME.values", I8 [rows × cols]), the scales first so that
// each lies aligned for its halves in a file without gaps. Its metadata names the form of the
// quantisation and the weights file it was made from (size, modification time, a digest of the
// header): a file of another form or of other weights, or a damaged one, is never used.

#include "core/Result.h"
#include "platform/whisper/SafeTensors.h"
#include "platform/whisper/WhisperWeights.h"

#include <string>
#include <vector>

namespace quillon::whisper {

inline constexpr char kQuantisedDecoderFileName[] = "decoder-q8.safetensors";

// A decoder matrix that has an 8-bit form, by its name in the weights file.
struct DecoderMatrix
{
    std::string name;
    WeightMatrix* matrix = nullptr;
};

// Every matrix a decoding step reads, in a fixed order. Cross-attention's keys and values are not
// among them: they are computed once per window, by dense products.
std::vector<DecoderMatrix> decoderMatrices(WhisperWeights& weights);

// Writes the file (atomically) of the matrices, each already in its 8-bit form, made from the
// weights file `source`.
Status writeQuantisedDecoder(const std::string& path, const std::vector<DecoderMatrix>& matrices,
                             const SafeTensors& source);

// Maps the file when it was made from `source` in this form and holds every matrix in its shape,
// then points each matrix at its 8-bit form inside the mapping the result keeps. On any failure
// the matrices stay as they were.
Result<SafeTensors> mapQuantisedDecoder(const std::string& path, const SafeTensors& source,
                                        const std::vector<DecoderMatrix>& matrices);

} // namespace quillon::whisper
