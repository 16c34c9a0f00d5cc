#pragma once
// 8-bit weights (TensorType::Q8): quantising a matrix, and the products of a few activation
// rows with it. The activations are quantised the same way per call, so each group's product
// is an exact integer sum (AVX-512 VNNI or AVX2 where the processor has them), scaled once.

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

// Activation rows in Q8 form: [rows × cols] values and [rows × groups] scales, grouped as a
// Q8 matrix of the same width.
struct QuantisedRows
{
    std::vector<std::int8_t> values;
    std::vector<float> scales;
    int rows = 0;
    int cols = 0;
};

// Quantises [m × k] (row stride lda) into `out`, reusing its memory.
void quantiseRows(const float* a, int m, int lda, int k, QuantisedRows& out);

// out[i] = row i of the activations · weight row `row`, for every activation row.
void quantisedDots(const QuantisedRows& a, const WeightMatrix& w, int row, float* out,
                   Instructions instructions);

// Rows first … first + count − 1 of a Q8 matrix as 32-bit floats.
void dequantiseRows(const WeightMatrix& w, int first, int count, float* out);

} // namespace kernels
} // namespace quillon::whisper
