#pragma once
// 8-bit weights (TensorType::Q8): quantising a matrix, and the products of a few activation
// rows with it. The activations are rounded to 15-bit integers, one scale per row, so that a
// group's product is exact in 32-bit integer arithmetic (AVX2's multiply-add of 16-bit pairs)
// and only its sum is scaled in floating point: fewer instructions than widening every weight
// to a float, and the activations' rounding (a 32,766th of their largest) is a hundred times
// finer than the weights'. Rounding the activations to 8 bits instead moved the language
// probabilities of models of the large shapes several hundredths.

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
    std::vector<std::uint16_t> scales; // halves, [rows × groups]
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

// One row of `count` values to Q8 as a matrix row is: the values in order, and the scales of
// its groups (the last one shorter when the row is).
void quantiseRow(const float* in, int count, std::int8_t* out, std::uint16_t* scales);

// A few activation rows rounded for the products with Q8 weights. Kept by its user and reused,
// so that a decoding step allocates nothing.
struct RoundedActivations
{
    std::vector<std::int16_t> values; // [rows × cols]
    std::vector<float> scales;        // per row: what one unit of its integers is worth
    int rows = 0;
    int cols = 0;

    void round(const float* a, int m, int lda, int columns, Instructions instructions);
};

// out[r × a.rows + i] = activation row i · weight row first + r, for r < count.
void quantisedRows(const RoundedActivations& a, const WeightMatrix& w, int first, int count,
                   float* out, Instructions instructions);

// Rows first … first + count − 1 of a Q8 matrix as 32-bit floats.
void dequantiseRows(const WeightMatrix& w, int first, int count, float* out);

} // namespace kernels
} // namespace quillon::whisper
