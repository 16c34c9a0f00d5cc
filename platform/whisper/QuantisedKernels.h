#pragma once
// 8-bit weights (TensorType::Q8): quantising a matrix, and the products of a few activation
// rows with it. The activations stay in 32 bits: each group of weights is widened and scaled
// inside the product (AVX2 where the processor has it), so the weights' rounding is the only
// one. Rounding the activations to 8 bits as well moved the language probabilities of models
// of the large shapes several hundredths.

#include "platform/whisper/Kernels.h"
#include "platform/whisper/WeightMatrix.h"

#include <cstdint>
#include <vector>

namespace quillon::whisper {

class ComputePool;

// A Q8 matrix and the memory it owns.
struct QuantisedMatrix
{
    std::vector<std::int8_t> values;
    std::vector<float> scales;
    int rows = 0;
    int cols = 0;

    WeightMatrix view() const { return {TensorType::Q8, values.data(), rows, cols, scales.data()}; }
};

namespace kernels {

inline bool quantisable(const WeightMatrix& w)
{
    return w.type != TensorType::Q8 && w.rows > 0 && w.cols > 0;
}

QuantisedMatrix quantise(const WeightMatrix& w, ComputePool& pool);

// out[i] = activation row i of [m × w.cols] (row stride lda) · weight row `row`, for every row.
void quantisedDots(const float* a, int m, int lda, const WeightMatrix& w, int row, float* out,
                   Instructions instructions);

// Rows first … first + count − 1 of a Q8 matrix as 32-bit floats.
void dequantiseRows(const WeightMatrix& w, int first, int count, float* out);

} // namespace kernels
} // namespace quillon::whisper
